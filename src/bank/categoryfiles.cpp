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
    if (!m_file.open(QIODevice::ReadOnly))
        throw BankError(fileProblem(path, QStringLiteral("cannot be opened for reading: ")
                                              + m_file.errorString()));
}

bool FieldReader::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_lineEnd -= m_pos;
        m_nextLine -= m_pos;
        m_pos = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + ChunkSize);
    const qint64 got = m_file.read(m_buffer.data() + old, ChunkSize);
    if (got < 0)
        throw BankError(fileProblem(m_path, QStringLiteral("cannot be read: ")
                                                + m_file.errorString()));
    m_buffer.resize(old + got);
    if (got == 0)
        m_eof = true;
    return got > 0;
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
            if (at + 1 == left && !m_eof && fill())
                continue;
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
    if (m_inLine)
        return false;
    if (m_pos < m_buffer.size())
        return false;
    return !fill();
}

QByteArrayView FieldReader::nextField()
{
    if (!m_inLine && !startLine())
        throw BankError(fileProblem(m_path, m_markers == 0
                                        ? QStringLiteral("ends before its first record")
                                        : QStringLiteral("ends in the middle of record %1")
                                              .arg(m_markers)));
    const char *data = m_buffer.constData();
    qsizetype p = m_pos;
    while (p < m_lineEnd && data[p] == ' ')
        ++p;

    QByteArrayView field;
    qsizetype delimiter; // where the comma or the line end stands
    if (p < m_lineEnd && data[p] == '"') {
        const char *open = data + p + 1;
        const void *close = std::memchr(open, '"', m_lineEnd - p - 1);
        // An unclosed quote runs to the end of the line.
        const char *stop = close ? static_cast<const char *>(close) : data + m_lineEnd;
        field = QByteArrayView(open, stop - open);
        // Whatever follows the closing quote up to the next comma is dropped.
        const qsizetype after = stop - data;
        const void *comma = std::memchr(data + after, ',', m_lineEnd - after);
        delimiter = comma ? static_cast<const char *>(comma) - data : m_lineEnd;
    } else {
        const void *comma = std::memchr(data + p, ',', m_lineEnd - p);
        delimiter = comma ? static_cast<const char *>(comma) - data : m_lineEnd;
        qsizetype end = delimiter;
        while (end > p && data[end - 1] == ' ')
            --end;
        field = QByteArrayView(data + p, end - p);
    }

    if (delimiter < m_lineEnd) {
        m_pos = delimiter + 1;
    } else {
        m_pos = m_nextLine;
        m_inLine = false;
    }
    return field;
}

bool FieldReader::readMarker()
{
    const QByteArrayView field = nextField();
    const bool marker = field.size() == 1 && field[0] == '*';
    if (marker)
        ++m_markers;
    return marker;
}

QString FieldReader::readText()
{
    const QByteArrayView field = nextField();
    if (field.size() == 1 && field[0] == '*')
        ++m_markers;
    return fromCp1252(field);
}

qint64 FieldReader::readInteger()
{
    const qint64 record = m_markers;
    QByteArrayView field = nextField();
    const QString shown = fromCp1252(field);
    if (!field.isEmpty() && field[0] == '+')
        field = field.sliced(1);
    qint64 value = 0;
    const char *end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (field.isEmpty() || error != std::errc() || stop != end)
        throw BankError(fileProblem(m_path, QStringLiteral("has a damaged record %1: its answer "
                                                           "key \"%2\" is not a whole number")
                                                .arg(record)
                                                .arg(shown)));
    return value;
}

void FieldReader::skipToRecord(qint64 k)
{
    while (m_markers < k)
        readMarker();
}

qint64 CountRecords(int n)
{
    FieldReader reader(CategoryPath(n));
    qint64 count = 0;
    while (!reader.atEnd())
        count += reader.readMarker();
    return count;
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
            throw BankError(fileProblem(
                path, QStringLiteral("cannot hold the text \"%1\": it has a character that "
                                     "the question files cannot store")
                          .arg(text)));
        lines += *bytes;
        lines += "\r\n";
    };
    addLine(QStringLiteral("*"));
    for (const QString &text : texts)
        addLine(text);
    addLine(key);

    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw BankError(fileProblem(path, QStringLiteral("cannot be opened for adding: ")
                                              + file.errorString()));
    const qint64 oldSize = file.size();
    // A last line without its line end (the file was edited by hand) gets one first, or the new
    // marker would be glued to it and never read as a marker.
    if (oldSize > 0 && file.seek(oldSize - 1)) {
        char last = 0;
        if (file.getChar(&last) && last != '\n' && last != '\r')
            lines.prepend("\r\n");
    }
    const bool written = file.seek(oldSize) && file.write(lines) == lines.size() && file.flush();
    if (!written) {
        const QString reason = file.errorString();
        file.resize(oldSize);
        throw BankError(fileProblem(path, QStringLiteral("could not be written: ") + reason));
    }
}
