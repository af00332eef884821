#include "bank/categoryfiles.h"

#include "bank/cp1252.h"
#include "bank/numbertext.h"

#include <QDir>
#include <QStandardPaths>

#include <charconv>
#include <cstring>

namespace {

constexpr qsizetype ChunkSize = 256 * 1024;

QString fileProblem(const QString &path, const QString &what)
{
    return QStringLiteral("The question file %1 %2.").arg(QDir::toNativeSeparators(path), what);
}

void openForReading(QFile &file, const QString &path)
{
    if (!file.open(QIODevice::ReadOnly))
        throw BankError(fileProblem(
            path, QStringLiteral("cannot be opened for reading: ") + file.errorString()));
}

// Appends the next piece of the file to buffer; false at the end of the file.
bool readPiece(QFile &file, const QString &path, QByteArray &buffer)
{
    const qsizetype old = buffer.size();
    buffer.resize(old + ChunkSize);
    const qint64 got = file.read(buffer.data() + old, ChunkSize);
    if (got < 0)
        throw BankError(fileProblem(path, QStringLiteral("cannot be read: ") + file.errorString()));
    buffer.resize(old + got);
    return got > 0;
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The start of the line that holds data[at]: just after the last line end before it, but not
// before `from`.
qsizetype lineStartOf(const char *data, qsizetype from, qsizetype at)
{
    while (at > from && !isLineEnd(data[at - 1]))
        --at;
    return at;
}

struct Field
{
    qsizetype begin; // the field's text is data[begin, end)
    qsizetype end;
    qsizetype delimiter; // the comma that ends the field, or the end of the line
};

// Takes the field that starts at p on a line whose text ends at lineEnd.
Field takeField(const char *data, qsizetype p, qsizetype lineEnd)
{
    while (p < lineEnd && data[p] == ' ')
        ++p;
    if (p < lineEnd && data[p] == '"') {
        const char *open = data + p + 1;
        const void *close = std::memchr(open, '"', lineEnd - p - 1);
        // An unclosed quote runs to the end of the line.
        const qsizetype stop = close ? static_cast<const char *>(close) - data : lineEnd;
        // Whatever follows the closing quote up to the next comma is dropped.
        const void *comma = std::memchr(data + stop, ',', lineEnd - stop);
        return { p + 1, stop, comma ? static_cast<const char *>(comma) - data : lineEnd };
    }
    const void *comma = std::memchr(data + p, ',', lineEnd - p);
    const qsizetype delimiter = comma ? static_cast<const char *>(comma) - data : lineEnd;
    qsizetype end = delimiter;
    while (end > p && data[end - 1] == ' ')
        --end;
    return { p, end, delimiter };
}

bool isMarker(const char *data, const Field &field)
{
    return field.end - field.begin == 1 && data[field.begin] == '*';
}

qint64 markersInLine(const char *data, qsizetype p, qsizetype lineEnd)
{
    qint64 markers = 0;
    for (;;) {
        const Field field = takeField(data, p, lineEnd);
        markers += isMarker(data, field);
        if (field.delimiter >= lineEnd) return markers;
        p = field.delimiter + 1;
    }
}

} // namespace

QString BankFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\Program Files\\Trivora\\");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Trivora/");
#endif
}

QString CategoryPath(int n)
{
    // The two digits come from the spaced form: " 7" gives "07", " 12" gives "12".
    const QString s = spacedNumber(n);
    const QString digits = s.size() == 2 ? QLatin1Char('0') + s.right(1) : s.right(2);
    return BankFolder() + QStringLiteral("Questions") + digits + QStringLiteral(".txt");
}

FieldReader::FieldReader(const QString &path)
    : m_path(path)
    , m_file(path)
{
    openForReading(m_file, path);
}

bool FieldReader::fill()
{
    if (m_eof) return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_lineEnd -= m_pos;
        m_nextLine -= m_pos;
        m_pos = 0;
    }
    if (!readPiece(m_file, m_path, m_buffer)) m_eof = true;
    return !m_eof;
}

// Finds the line that starts at m_pos. A line ends at CR LF, or at a lone CR or LF, or at the
// end of the file. Returns false when nothing is left.
bool FieldReader::startLine()
{
    for (;;) {
        const char *begin = m_buffer.constData() + m_pos;
        const qsizetype left = m_buffer.size() - m_pos;
        const void *lf = std::memchr(begin, '\n', left);
        const qsizetype span = lf ? static_cast<const char *>(lf) - begin : left;
        const void *cr = std::memchr(begin, '\r', span);
        if (cr) {
            const qsizetype at = static_cast<const char *>(cr) - begin;
            // A CR at the end of the buffer may be the first half of CR LF.
            if (at + 1 == left && !m_eof && fill()) continue;
            m_lineEnd = m_pos + at;
            m_nextLine = m_lineEnd + ((at + 1 < left && begin[at + 1] == '\n') ? 2 : 1);
        } else if (lf) {
            m_lineEnd = m_pos + span;
            m_nextLine = m_lineEnd + 1;
        } else if (!m_eof && fill()) {
            continue;
        } else if (left > 0) {
            m_lineEnd = m_nextLine = m_buffer.size();
        } else {
            return false;
        }
        m_inLine = true;
        return true;
    }
}

bool FieldReader::atEnd()
{
    if (m_inLine) return false;
    if (m_pos < m_buffer.size()) return false;
    return !fill();
}

QByteArrayView FieldReader::nextField()
{
    if (!m_inLine && !startLine())
        throw BankError(fileProblem(m_path,
            m_markers == 0 ? QStringLiteral("ends before its first record")
                           : QStringLiteral("ends in the middle of record %1").arg(m_markers)));
    const char *data = m_buffer.constData();
    const Field field = takeField(data, m_pos, m_lineEnd);
    if (field.delimiter < m_lineEnd) {
        m_pos = field.delimiter + 1;
    } else {
        m_pos = m_nextLine;
        m_inLine = false;
    }
    return QByteArrayView(data + field.begin, field.end - field.begin);
}

bool FieldReader::readMarker()
{
    const QByteArrayView field = nextField();
    const bool marker = field.size() == 1 && field[0] == '*';
    if (marker) ++m_markers;
    return marker;
}

// A "*" read as a text is not counted: the errors name the record that the caller is reading,
// not one whose marker a damaged record swallowed.
QString FieldReader::readText()
{
    return fromCp1252(nextField());
}

qint64 FieldReader::readInteger()
{
    const qint64 record = m_markers;
    QByteArrayView field = nextField();
    const QString shown = fromCp1252(field);
    if (!field.isEmpty() && field[0] == '+') field = field.sliced(1);
    qint64 value = 0;
    const char *end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (field.isEmpty() || error != std::errc() || stop != end)
        throw BankError(fileProblem(m_path,
            QStringLiteral("has a damaged record %1: its answer "
                           "key \"%2\" is not a whole number")
                .arg(record)
                .arg(shown)));
    return value;
}

// Only a line that holds a '*' can hold a marker, so the lines in between are passed over
// without being split into fields. The line of a '*' is read field by field as usual.
void FieldReader::skipToRecord(qint64 k)
{
    while (m_markers < k) {
        if (m_inLine) {
            readMarker();
            continue;
        }
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        if (const void *star = std::memchr(data + m_pos, '*', size - m_pos)) {
            m_pos = lineStartOf(data, m_pos, static_cast<const char *>(star) - data);
            readMarker();
            continue;
        }
        // Keep the last line, which may go on in the next piece.
        m_pos = lineStartOf(data, m_pos, size);
        if (!fill())
            throw BankError(fileProblem(
                m_path, QStringLiteral("has no record %1; it holds %2").arg(k).arg(m_markers)));
    }
}

// Counts as FieldReader would, field by field, but looks only at the lines that hold a '*'.
qint64 CountRecords(int n)
{
    const QString path = CategoryPath(n);
    QFile file(path);
    openForReading(file, path);
    QByteArray buffer;
    qsizetype pos = 0;
    qint64 count = 0;
    for (bool more = true;;) {
        const char *data = buffer.constData();
        const qsizetype size = buffer.size();
        if (const void *star = std::memchr(data + pos, '*', size - pos)) {
            const qsizetype at = static_cast<const char *>(star) - data;
            const qsizetype start = lineStartOf(data, pos, at);
            qsizetype end = at;
            while (end < size && !isLineEnd(data[end]))
                ++end;
            if (end < size || !more) {
                count += markersInLine(data, start, end);
                pos = end;
                continue;
            }
            pos = start; // the line goes on in the next piece
        } else if (!more) {
            return count;
        } else {
            pos = lineStartOf(data, pos, size);
        }
        buffer.remove(0, pos);
        pos = 0;
        more = readPiece(file, path, buffer);
    }
}

QuestionRecord ReadRecord(int n, qint64 k)
{
    FieldReader reader(CategoryPath(n));
    reader.skipToRecord(k);
    QuestionRecord record;
    for (QString &text : record.texts)
        text = reader.readText();
    record.key = reader.readInteger();
    return record;
}

void AppendRecord(int n, const std::array<QString, 5> &texts, const QString &key)
{
    const QString path = CategoryPath(n);
    QByteArray lines;
    const auto addLine = [&](const QString &text) {
        const auto bytes = toCp1252(text);
        if (!bytes)
            throw BankError(fileProblem(path,
                QStringLiteral("cannot hold the text \"%1\": it has a character that "
                               "the question files cannot store")
                    .arg(text)));
        lines += *bytes;
        lines += "\r\n";
    };
    addLine(QStringLiteral("*"));
    for (const QString &text : texts)
        addLine(text);
    addLine(key);

    // Unbuffered, so that a failed write leaves nothing behind for close() to write after the
    // file has been cut back.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw BankError(fileProblem(
            path, QStringLiteral("cannot be opened for adding: ") + file.errorString()));
    const qint64 oldSize = file.size();
    // A last line without its line end (the file was edited by hand) gets one first, or the new
    // marker would be glued to it and never read as a marker.
    if (oldSize > 0 && file.seek(oldSize - 1)) {
        char last = 0;
        if (file.getChar(&last) && last != '\n' && last != '\r') lines.prepend("\r\n");
    }
    // A short write is retried so that a full disk ends in an error that says why.
    bool written = file.seek(oldSize);
    for (qsizetype done = 0; written && done < lines.size();) {
        const qint64 wrote = file.write(lines.constData() + done, lines.size() - done);
        written = wrote > 0;
        done += wrote;
    }
    if (!written) {
        const QString reason = file.errorString();
        file.resize(oldSize);
        throw BankError(fileProblem(path, QStringLiteral("could not be written: ") + reason));
    }
}
