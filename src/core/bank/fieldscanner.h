#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace quizora {

// The longest text that a field may have and still be read as a text: far more than any box of
// the game or the editor can show. A longer field is still passed over correctly.
inline constexpr qsizetype MaxTextLength = 65536;

// Splits a category file into fields, one piece of the file at a time, looking at each byte a
// bounded number of times and keeping at most the start of one text: so a file of any size and
// content is read in time linear in its size and in bounded memory.
//
// The rules: a line ends at CR LF, a lone CR or a lone LF, or at the end of the file; a UTF-8
// byte-order mark at the start of the file is passed over. Commas and line ends delimit fields.
// Spaces before a field are skipped; a field that then starts with a double quote runs to the
// next double quote on its line (or to the line end), and whatever follows the closing quote up
// to the next comma is dropped; any other field runs to the next comma or line end, less its
// trailing spaces. An empty line is one empty field. A field whose text is "*" is a record
// marker.
class FieldScanner
{
public:
    // Texts are kept up to `textLimit` bytes; a longer text is cut there and flagged.
    explicit FieldScanner(qsizetype textLimit = MaxTextLength);

    // Hands over the next piece of the file. Its bytes must stay unchanged until the piece has
    // been used up, that is until nextField() or nextMarker() returns false.
    void feed(QByteArrayView piece);
    // Reads on to the end of the next field; false when the piece is used up first.
    bool nextField();
    // Reads on to the end of the next record marker, passing over every other field without
    // keeping its text; false when the piece is used up first. A field begun by nextMarker() is
    // ended by nextMarker() or finish().
    bool nextMarker();
    // To be called once the file has ended: ends the field of a last line that has no line end;
    // false when there is none.
    bool finish();

    // The field just ended.
    bool isMarker() const { return m_length == 1 && m_first == '*'; }
    // Its text, at most `textLimit` bytes; only fields read by nextField() keep their text.
    const QByteArray &text() const { return m_text; }
    // Its text is longer than `textLimit` bytes.
    bool isOverlong() const { return m_length > m_limit; }

private:
    enum class State : quint8 {
        LineStart, // no byte of the line taken yet
        AfterCr, // a CR ended the line; an LF right after it belongs to it
        Leading, // skipping the spaces before a field
        Plain, // in a field without quotes
        Quoted, // between a field's double quotes
        AfterQuote, // dropping what follows the closing quote
    };

    bool takeByteOrderMark();
    bool scanField();
    bool endField();
    void startField();
    bool mayBeMarker() const { return m_length == 0 || isMarker(); }
    void takePlain(qsizetype from, qsizetype to);
    void takeText(const char *bytes, qsizetype count);
    void takeSpaces(qint64 count);
    qsizetype nextOf(qsizetype &cache, char c);
    qsizetype lastLineEndBefore(qsizetype to) const;

    qsizetype m_limit;
    const char *m_data = nullptr; // the piece
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    // Where each byte that the scanner looks for next stands in the piece, m_size when nowhere;
    // searched again only once m_pos has passed it, so that no byte is searched twice.
    qsizetype m_nextLf = 0;
    qsizetype m_nextCr = 0;
    qsizetype m_nextComma = 0;
    qsizetype m_nextQuote = 0;
    qsizetype m_nextStar = 0;
    qsizetype m_noLineEndBefore = 0; // no line end lies between m_pos and this '*'

    State m_state = State::LineStart;
    int m_markMatched = 0; // bytes of the byte-order mark seen at the start of the file
    bool m_markDone = false;

    bool m_keep = true; // the field in progress keeps its text
    bool m_ended = false; // the field in progress has ended; the next call starts a new one
    QByteArray m_text;
    qint64 m_length = 0; // the text's whole length, trailing spaces aside
    char m_first = 0;
    qint64 m_pendingSpaces = 0; // spaces after the text so far; they count if more text follows
};

} // namespace quizora
