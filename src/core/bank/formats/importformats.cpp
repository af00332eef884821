/*
 * Entry points for reading question files: the format names, a guess at a file's format, the
 * choice and decoding of a text file's encoding, and the line-based Aiken and Open Trivia QA
 * readers. parseImportFile hands OpenTDB, CSV and Moodle files to their readers as bytes. For the
 * three line formats it decodes first, through fileEncoding and decodeWith, then parses. Each line
 * reader builds one ImportItem at a time, keeps the first problem it finds while reading on, and
 * appends the item when it ends. encodedLook separately reports text that looks URL-encoded or
 * base64.
 */
#include "core/bank/formats/importformats.h"

#include "core/bank/cp1252.h"
#include "core/bank/formats/importtext.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace quizora {

namespace {

    struct FormatName
    {
        ImportFormat format;
        const char *name;
    };

    // One table serves both importFormatName and importFormatNamed, so a format's name and the
    // name it is found by stay the same.
    constexpr FormatName FormatNames[] = {
        { ImportFormat::Aiken, "aiken" },
        { ImportFormat::Gift, "gift" },
        { ImportFormat::OpenTdb, "opentdb" },
        { ImportFormat::OpenTriviaQa, "otqa" },
        { ImportFormat::Csv, "csv" },
        { ImportFormat::Moodle, "moodle" },
    };

    // Labels handed to addText along with the text being added.
    constexpr QLatin1String Question("the question");
    constexpr QLatin1String AnAnswer("an answer");

    // "A) text" or "A. text": the letter's index and the text, or -1.
    int choiceLetter(QStringView line, QStringView *text)
    {
        // Only a capital letter counts, followed by ")" or "." and then white space or the end.
        // "A) Paris" gives 0 with "Paris", "B." gives 1 with empty text, and "A)Paris" or "a)
        // Paris" give -1.
        if (line.size() < 2 || line[0] < u'A' || line[0] > u'Z') return -1;
        if (line[1] != u')' && line[1] != u'.') return -1;
        if (line.size() > 2 && !line[2].isSpace()) return -1;
        *text = line.sliced(2).trimmed();
        return line[0].unicode() - u'A';
    }

    // "ANSWER: B": true, with what follows the colon.
    bool answerLine(QStringView line, QStringView *letter)
    {
        // The word is matched without case, and spaces may come before the colon, so "answer : b"
        // gives "b", while "ANSWERS: B" is no answer line.
        if (!line.startsWith(u"ANSWER", Qt::CaseInsensitive)) return false;
        const QStringView rest = line.sliced(6).trimmed();
        if (!rest.startsWith(u':')) return false;
        *letter = rest.sliced(1).trimmed();
        return true;
    }

} // namespace

QString importFormatName(ImportFormat format)
{
    for (const FormatName &entry : FormatNames) {
        // An unlisted format gives an empty name.
        if (entry.format == format) return QLatin1String(entry.name);
    }
    return {};
}

std::optional<ImportFormat> importFormatNamed(const QString &name)
{
    for (const FormatName &entry : FormatNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) return entry.format;
    }
    return std::nullopt;
}

namespace {

    bool isAsciiAlnum(QChar c)
    {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }

    qint64 lineAtByte(QByteArrayView bytes, qsizetype offset)
    {
        // Lines count from 1: the newlines before the offset, plus one.
        return bytes.first(offset).count('\n') + 1;
    }

    QString byteName(char c)
    {
        // Always two upper-case hex digits, so byte 9 reads "0x09".
        return QStringLiteral("0x")
            + QString::number(uchar(c), 16).toUpper().rightJustified(2, u'0');
    }

    // The length of the well-formed UTF-8 sequence at bytes[at]: 1 for ASCII, 0 when none.
    qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype at)
    {
        // Bytes past the end read as 0, which no continuation range accepts, so a sequence cut off
        // at the end is not well formed.
        const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
        const uchar lead = byte(at);
        if (lead < 0x80) return 1;
        const auto follows = [&](qsizetype i, uchar low = 0x80, uchar high = 0xBF) {
            return byte(i) >= low && byte(i) <= high;
        };
        // The ranges follow Unicode's table of well-formed UTF-8. C0, C1 and F5 to FF never lead,
        // and the narrowed second-byte ranges after E0, ED, F0 and F4 shut out overlong forms,
        // surrogates and values above U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) return follows(at + 1) ? 2 : 0;
        if (lead >= 0xE0 && lead <= 0xEF)
            return follows(at + 1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF)
                    && follows(at + 2)
                ? 3
                : 0;
        if (lead >= 0xF0 && lead <= 0xF4)
            return follows(at + 1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF)
                    && follows(at + 2) && follows(at + 3)
                ? 4
                : 0;
        return 0;
    }

} // namespace

FileEncoding fileEncoding(QByteArrayView bytes)
{
    FileEncoding found;
    // A UTF-16 byte-order mark decides at once: FF FE for little-endian, FE FF for big-endian. An
    // odd length sets an error, which decodeWith then returns instead of text.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        found.encoding = bytes[0] == '\xFF' ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
        found.bom = 2;
        if (bytes.size() % 2 != 0)
            found.error = QStringLiteral("is UTF-16 by its byte-order mark, but ends in half "
                                         "a character (its length is an odd number of bytes)");
        return found;
    }
    const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
    found.bom = utf8Mark ? 3 : 0;
    // UTF-16 without a mark shows as NUL bytes between ASCII letters.
    const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 4096));
    // A quarter or more NUL bytes in the first 4096 counts as unmarked UTF-16; "A\0B\0" has two in
    // four. This is checked before any UTF-8 is tried.
    if (head.size() >= 4 && head.count('\0') * 4 >= head.size())
        return { TextEncoding::Utf8, 0,
            QStringLiteral("looks like UTF-16 without a byte-order mark, which cannot be told "
                           "apart from other encodings; save it as UTF-8, or as UTF-16 with a "
                           "byte-order mark") };
    qsizetype firstBad = -1;
    qsizetype firstWide = -1; // the first sequence of two or more bytes
    // The scan stops once both a bad byte and a well-formed multi-byte sequence have been seen,
    // since nothing later changes the outcome.
    for (qsizetype i = found.bom; i < bytes.size();) {
        if (uchar(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = utf8SequenceAt(bytes, i);
        if (length == 0) {
            if (firstBad < 0) firstBad = i;
            if (firstWide >= 0) break;
            ++i;
            continue;
        }
        if (firstWide < 0) firstWide = i;
        if (firstBad >= 0) break;
        i += length;
    }
    // With no bad byte the file is UTF-8, plain ASCII included.
    if (firstBad < 0) return found;
    const QString bad = QStringLiteral("line %1 has the byte %2, which is not UTF-8")
                            .arg(lineAtByte(bytes, firstBad))
                            .arg(byteName(bytes[firstBad]));
    // A bad byte under a UTF-8 mark, or alongside real UTF-8 sequences, is an error naming the
    // first bad byte and its line. Where no multi-byte UTF-8 occurs at all, the file is read as
    // Windows-1252.
    if (utf8Mark)
        found.error = QStringLiteral("is UTF-8 by its byte-order mark, but %1").arg(bad);
    else if (firstWide >= 0)
        found.error = QStringLiteral("mixes encodings: line %1 is UTF-8, but %2; save the "
                                     "file in one encoding")
                          .arg(lineAtByte(bytes, firstWide))
                          .arg(bad);
    else
        found.encoding = TextEncoding::Cp1252;
    return found;
}

namespace {

    ImportText decodeWith(QByteArrayView bytes, const FileEncoding &encoding)
    {
        ImportText result;
        result.error = encoding.error;
        // An encoding error ends decoding with empty text.
        if (!result.error.isEmpty()) return result;
        // The mark's length, 0, 2 or 3 bytes, is cut off before decoding.
        bytes = bytes.sliced(encoding.bom);
        switch (encoding.encoding) {
        case TextEncoding::Utf8:
            result.text = QString::fromUtf8(bytes);
            break;
        case TextEncoding::Cp1252:
            result.text = fromCp1252(bytes);
            break;
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be: {
            QStringDecoder decoder(encoding.encoding == TextEncoding::Utf16Le
                    ? QStringDecoder::Utf16LE
                    : QStringDecoder::Utf16BE,
                QStringDecoder::Flag::Stateless);
            result.text = decoder.decode(bytes);
            // A lone half of a surrogate pair is no character.
            const QString &text = result.text;
            // Each well-formed surrogate pair is stepped over. Any other surrogate ends decoding
            // with an error naming its line, and no text.
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i].isHighSurrogate() && i + 1 < text.size()
                    && text[i + 1].isLowSurrogate())
                    ++i;
                else if (text[i].isSurrogate()) {
                    result.error = QStringLiteral("is UTF-16 by its byte-order mark, but line %1 "
                                                  "holds half of a character, which is not UTF-16")
                                       .arg(QStringView(text).first(i).count(u'\n') + 1);
                    result.text.clear();
                    return result;
                }
            }
            break;
        }
        }
        return result;
    }

} // namespace

ImportText decodeImportText(QByteArrayView bytes)
{
    return decodeWith(bytes, fileEncoding(bytes));
}

QString encodedLook(QStringView text)
{
    const auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    };
    const bool spaced = text.contains(u' ');
    // "%20" marks URL encoding even in text that has spaces.
    if (text.contains(u"%20")) return QStringLiteral("URL-encoded");
    if (!spaced) {
        // Without spaces, a "%" followed by two hex digits also marks URL encoding, as do two or
        // more "+" in text longer than 12 characters, as in "What+is+the+capital".
        for (qsizetype i = 0; i + 2 < text.size(); ++i) {
            if (text[i] == u'%' && isHex(text[i + 1]) && isHex(text[i + 2]))
                return QStringLiteral("URL-encoded");
        }
        if (text.count(u'+') >= 2 && text.size() > 12) return QStringLiteral("URL-encoded");
    }
    // Base64 of a text: one word of its alphabet, in groups of four, that decodes to text. A word
    // of letters that is capitalised or all small ("Smolensk") is a word, whatever it decodes to.
    if (spaced || text.size() < 8 || text.size() % 4 != 0) return {};
    QByteArray ascii;
    ascii.reserve(text.size());
    bool mixed = false; // a digit, a sign, or a capital after the first character
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!(isAsciiAlnum(c) || c == u'+' || c == u'/' || c == u'=')) return {};
        mixed = mixed || !c.isLetter() || (i > 0 && c.isUpper());
        ascii += char(c.unicode());
    }
    if (!mixed) return {};
    const auto decoded
        = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString plain = utf8.decode(*decoded);
    if (utf8.hasError()) return {};
    bool letter = false;
    for (const QChar c : plain) {
        if (c.category() == QChar::Other_Control) return {};
        letter = letter || c.isLetter();
    }
    return letter ? QStringLiteral("base64") : QString();
}
std::optional<ImportFormat> detectImportFormat(const QString &fileName, QByteArrayView content)
{
    // The file name's suffix, compared without case, decides before the content does: "json" and
    // "xml" by themselves, and the rest through the format names table, so "quiz.gift" is GIFT
    // whatever it holds.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("json")) return ImportFormat::OpenTdb;
    if (suffix == QLatin1String("xml")) return ImportFormat::Moodle;
    if (const auto named = importFormatNamed(suffix)) return named;

    // The start is enough to tell, and a character cut in two there does not matter.
    const QByteArrayView head = content.first(std::min<qsizetype>(content.size(), 65536));
    const FileEncoding encoding = fileEncoding(head);
    const bool utf16
        = encoding.encoding == TextEncoding::Utf16Le || encoding.encoding == TextEncoding::Utf16Be;
    // UTF-16 is cut to an even length and decoded past its 2-byte mark, with any odd-length error
    // dropped. Everything else, Windows-1252 included, is read as UTF-8; the markers sought below
    // are all ASCII.
    const QString text = utf16
        ? decodeWith(head.first(head.size() & ~qsizetype(1)), { encoding.encoding, 2, {} }).text
        : QString::fromUtf8(head.sliced(encoding.bom));
    const QStringView start = QStringView(text).trimmed();
    // JSON starts with a brace or a bracket. Markup counts as Moodle only if it has "<quiz";
    // otherwise the format is unknown.
    if (start.startsWith(u'{') || start.startsWith(u'[')) return ImportFormat::OpenTdb;
    if (start.startsWith(u'<')) {
        if (start.contains(u"<quiz")) return ImportFormat::Moodle;
        return std::nullopt;
    }
    bool gift = false;
    bool firstLine = true;
    for (const QStringView line : TextLines(text)) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        // Only the first non-empty line can be a CSV header. Spaces and quotes are dropped and
        // case is ignored, so "\"Question\", \"Answer\"" reads "question,answer".
        if (firstLine) {
            firstLine = false;
            QString header = trimmed.toString().toLower();
            header.remove(u' ').remove(u'"');
            const bool separated = header.startsWith(QLatin1String("question,"))
                || header.startsWith(QLatin1String("question;"))
                || header.startsWith(QLatin1String("question\t"));
            if (separated && header.contains(u"answer")) return ImportFormat::Csv;
        }
        // Lines are read in order, and the first "#Q" or "ANSWER:" line decides. GIFT's braces and
        // a leading "~" or "=" count only when neither is found.
        if (trimmed.startsWith(u"#Q")) return ImportFormat::OpenTriviaQa;
        QStringView letter;
        if (answerLine(trimmed, &letter)) return ImportFormat::Aiken;
        if (trimmed.contains(u'{') || trimmed.startsWith(u'~') || trimmed.startsWith(u'='))
            gift = true;
    }
    if (gift) return ImportFormat::Gift;
    return std::nullopt;
}

ImportFile parseAiken(QStringView text)
{
    ImportFile file;
    ImportItem item;
    bool open = false; // an item is being read
    bool answered = false;
    // Appends the open item. One with no ANSWER line gets that problem unless an earlier problem
    // was kept.
    const auto finish = [&] {
        if (!open) return;
        if (!answered && item.problem.isEmpty())
            item.problem = QStringLiteral("has no \"ANSWER:\" line");
        file.items.append(item);
        open = false;
    };
    qint64 number = 0;
    for (const QStringView raw : TextLines(text)) {
        ++number;
        const QStringView line = raw.trimmed();
        // A blank line ends an item, so one without its ANSWER line is reported as such.
        if (line.isEmpty()) {
            finish();
            continue;
        }
        // An item's first line is its question, and item.line is that line's number.
        if (!open) {
            item = ImportItem();
            open = true;
            item.line = number;
            addText(item, item.question, line, Question);
            answered = false;
            continue;
        }
        QStringView rest;
        if (answerLine(line, &rest)) {
            // The answer must be one letter in either case, so "b" names the second choice and
            // "BC" names none.
            const int index = rest.size() == 1 ? rest[0].toUpper().unicode() - u'A' : -1;
            // Only the first problem is kept, and later lines are still read.
            if (item.choices.isEmpty() && item.problem.isEmpty())
                item.problem = QStringLiteral("has no choices");
            else if ((index < 0 || index >= item.choices.size()) && item.problem.isEmpty())
                item.problem
                    = QStringLiteral("its answer \"%1\" names none of its choices").arg(rest);
            else if (index >= 0 && index < item.choices.size())
                item.right = { index };
            answered = true;
            // The ANSWER line ends the item at once, so the next non-empty line starts a new item
            // even with no blank line between them.
            finish();
            continue;
        }
        const int letter = choiceLetter(line, &rest);
        if (letter >= 0) {
            // A choice out of order, such as B before A, is still kept but marks the item.
            if (letter != item.choices.size() && item.problem.isEmpty())
                item.problem = QStringLiteral("its choices are not lettered A, B, C, D in order");
            QString choice;
            addText(item, choice, rest, AnAnswer);
            item.choices.append(choice);
        } else if (item.choices.isEmpty()) {
            // A question over several lines, which some files have.
            addText(item, item.question, line, Question);
        } else if (item.problem.isEmpty()) {
            item.problem = QStringLiteral("line %1 is neither a choice nor the \"ANSWER:\" line")
                               .arg(number);
        }
    }
    finish();
    return file;
}

ImportFile parseOpenTriviaQa(QStringView text)
{
    ImportFile file;
    ImportItem item;
    bool open = false; // an item is being read
    QString rightAnswer;
    bool hasRight = false;
    // True from a "#Q" line until its "^" line, while lines still belong to the question.
    bool inQuestion = false;
    // Exact matches come first and all are kept, so each copy of a duplicated choice is right.
    // Only when none matches is case ignored, and then only the first match is taken, as that loop
    // stops once right is non-empty.
    const auto finish = [&] {
        if (!open) return;
        if (item.problem.isEmpty()) {
            if (!hasRight) {
                item.problem = QStringLiteral("has no right answer (a line starting with ^)");
            } else {
                for (int i = 0; i < item.choices.size(); ++i) {
                    if (item.choices[i] == rightAnswer) item.right.append(i);
                }
                // Some files spell the right answer in another case than its choice.
                for (int i = 0; item.right.isEmpty() && i < item.choices.size(); ++i) {
                    if (item.choices[i].compare(rightAnswer, Qt::CaseInsensitive) == 0)
                        item.right.append(i);
                }
                if (item.right.isEmpty())
                    item.problem = QStringLiteral("its right answer \"%1\" is none of its choices")
                                       .arg(rightAnswer);
            }
        }
        file.items.append(item);
        open = false;
    };
    qint64 number = 0;
    for (const QStringView raw : TextLines(text)) {
        ++number;
        const QStringView line = raw.trimmed();
        // "#Q" closes the previous item and starts a new one, and text before the first "#Q" is
        // ignored. The question may begin on the same line.
        if (line.startsWith(u"#Q")) {
            finish();
            item = ImportItem();
            open = true;
            item.line = number;
            addText(item, item.question, line.sliced(2).trimmed(), Question);
            hasRight = false;
            inQuestion = true;
            continue;
        }
        // Blank lines neither end an item nor add to it.
        if (!open || line.isEmpty()) continue;
        // The "^" line ends the question, so choices must come after it; a later "^" line replaces
        // the right answer.
        if (line.startsWith(u'^')) {
            rightAnswer.clear();
            addText(item, rightAnswer, line.sliced(1).trimmed(), AnAnswer);
            hasRight = true;
            inQuestion = false;
        } else if (inQuestion) {
            // The question may start on the line after "#Q".
            addText(item, item.question, line, Question);
        } else if (line[0] >= u'A' && line[0] <= u'Z' && (line.size() == 1 || line[1].isSpace())) {
            if (line[0].unicode() - u'A' != item.choices.size() && item.problem.isEmpty())
                item.problem = QStringLiteral("its choices are not lettered A, B, C, D in order");
            QString choice;
            addText(item, choice, line.sliced(1).trimmed(), AnAnswer);
            item.choices.append(choice);
        } else if (item.problem.isEmpty()) {
            item.problem
                = QStringLiteral("line %1 is neither a choice nor a right answer").arg(number);
        }
    }
    finish();
    return file;
}

ImportFile parseImportFile(ImportFormat format, QByteArrayView bytes)
{
    // The OpenTDB, CSV and Moodle readers take the raw bytes, while the three line formats share
    // the decoding below.
    switch (format) {
    case ImportFormat::OpenTdb:
        return parseOpenTdb(bytes);
    case ImportFormat::Csv:
        return parseCsv(bytes);
    case ImportFormat::Moodle:
        return parseMoodleXml(bytes);
    case ImportFormat::Aiken:
    case ImportFormat::Gift:
    case ImportFormat::OpenTriviaQa:
        break;
    }
    const ImportText text = decodeImportText(bytes);
    // A decoding error gives a file with no items that carries that error.
    if (!text.error.isEmpty()) return { {}, text.error };
    if (format == ImportFormat::Aiken) return parseAiken(text.text);
    if (format == ImportFormat::Gift) return parseGift(text.text);
    return parseOpenTriviaQa(text.text);
}

} // namespace quizora
