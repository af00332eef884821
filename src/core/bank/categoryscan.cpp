#include "core/bank/categoryscan.h"

#include "core/bank/cp1252.h"
#include "core/bank/fieldscanner.h"
#include "core/bank/questionfiles.h"

#include <QFile>
#include <QFileInfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

namespace quizora {

namespace {

    constexpr int FieldsAfterMarker = 6; // the question, four answers, the key

    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 Highs = 0x8080808080808080ULL;

    quint64 load8(const char *p)
    {
        quint64 v;
        std::memcpy(&v, p, 8);
        return v;
    }

    // High bit set in the bytes of v that equal b, and possibly in bytes after such a byte: enough
    // to tell whether any does and to find the first one.
    quint64 bytesEqual(quint64 v, unsigned char b)
    {
        const quint64 x = v ^ (Ones * b);
        return (x - Ones) & ~x & Highs;
    }

    // Whether one of the eight bytes needs a closer look: a line end or another control character,
    // DEL, a byte of the upper half, a comma or a double quote. Most lines hold none, and are
    // passed over eight bytes at a time.
    bool holdsSpecial(quint64 v)
    {
        const quint64 controls = (v - Ones * 0x20) & ~v & Highs;
        return (controls | (v & Highs) | bytesEqual(v, ',') | bytesEqual(v, '"')
                   | bytesEqual(v, 0x7F))
            != 0;
    }

    bool isSpecial(unsigned char c)
    {
        return c < 0x20 || c >= 0x7F || c == ',' || c == '"';
    }

    bool isUndefinedInCp1252(unsigned char c)
    {
        return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
    }

    bool isContinuation(const char *data, qsizetype at, qsizetype size, unsigned char low = 0x80,
        unsigned char high = 0xBF)
    {
        if (at >= size) return false;
        const auto c = static_cast<unsigned char>(data[at]);
        return c >= low && c <= high;
    }

    // The length of the well-formed UTF-8 sequence of two or more bytes at data[at], or 0.
    qsizetype utf8SequenceAt(const char *data, qsizetype at, qsizetype size)
    {
        const auto lead = static_cast<unsigned char>(data[at]);
        if (lead >= 0xC2 && lead <= 0xDF) return isContinuation(data, at + 1, size) ? 2 : 0;
        if (lead >= 0xE0 && lead <= 0xEF) {
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            return isContinuation(data, at + 1, size, low, high)
                    && isContinuation(data, at + 2, size)
                ? 3
                : 0;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            return isContinuation(data, at + 1, size, low, high)
                    && isContinuation(data, at + 2, size) && isContinuation(data, at + 3, size)
                ? 4
                : 0;
        }
        return 0;
    }

    enum class LineEnd { CrLf, Cr, Lf, None };

    struct Line
    {
        qsizetype begin = 0; // the text is [begin, end)
        qsizetype end = 0;
        qsizetype next = 0; // where the next line starts
        LineEnd ending = LineEnd::None;
        bool comma = false;
        bool quote = false;
        qsizetype control = -1; // the first control character, or -1
        qsizetype undefinedByte = -1; // the first byte that Windows-1252 leaves undefined
        qsizetype utf8 = -1; // the first sequence that reads as UTF-8
        qsizetype utf8Length = 0;
    };

    Line takeLine(const char *data, qsizetype begin, qsizetype size)
    {
        Line line;
        line.begin = begin;
        for (qsizetype p = begin;; ++p) {
            while (p + 8 <= size && !holdsSpecial(load8(data + p)))
                p += 8;
            if (p >= size) {
                line.end = line.next = size;
                return line;
            }
            const auto c = static_cast<unsigned char>(data[p]);
            if (!isSpecial(c)) continue;
            if (c == '\r' || c == '\n') {
                line.end = p;
                if (c == '\n') {
                    line.ending = LineEnd::Lf;
                    line.next = p + 1;
                } else if (p + 1 < size && data[p + 1] == '\n') {
                    line.ending = LineEnd::CrLf;
                    line.next = p + 2;
                } else {
                    line.ending = LineEnd::Cr;
                    line.next = p + 1;
                }
                return line;
            }
            if (c == ',') {
                line.comma = true;
            } else if (c == '"') {
                line.quote = true;
            } else if (c < 0x20 || c == 0x7F) {
                if (line.control < 0) line.control = p;
            } else if (isUndefinedInCp1252(c)) {
                if (line.undefinedByte < 0) line.undefinedByte = p;
            } else if (const qsizetype length = utf8SequenceAt(data, p, size)) {
                if (line.utf8 < 0) {
                    line.utf8 = p;
                    line.utf8Length = length;
                }
                p += length - 1;
            }
        }
    }

    // Finds line ends 64 bytes at a time: for each block, one mask of its CR and LF bytes and one
    // of the other bytes that need a closer look. Most lines end within the block they start in and
    // hold none of the others, so they are found with a few bit operations.
    class LineFinder
    {
    public:
        LineFinder(const char *data, qsizetype size)
            : m_data(data)
            , m_size(size)
        {
        }

        // The end of the line that starts at `begin` (its CR or LF, or the end of the bytes), and
        // whether the line holds a byte that needs a closer look.
        qsizetype lineEnd(qsizetype begin, bool *special)
        {
            *special = false;
            for (qsizetype block = begin & ~qsizetype(63); block < m_size; block += 64) {
                if (block != m_block) load(block);
                const int offset = int(std::max(begin, block) - block);
                const quint64 from = ~quint64(0) << offset;
                const quint64 ends = m_ends & from;
                if (ends) {
                    const int at = std::countr_zero(ends);
                    *special = *special || (m_others & from & ((quint64(1) << at) - 1)) != 0;
                    return block + at;
                }
                *special = *special || (m_others & from) != 0;
            }
            return m_size;
        }

    private:
        void load(qsizetype block)
        {
            m_block = block;
            const qsizetype valid = std::min<qsizetype>(64, m_size - block);
            if (valid == 64) {
                classify(m_data + block);
                return;
            }
            char tail[64] = {};
            std::memcpy(tail, m_data + block, size_t(valid));
            classify(tail);
            const quint64 mask = (quint64(1) << valid) - 1;
            m_ends &= mask;
            m_others &= mask;
        }

        void classify(const char *p)
        {
#if defined(__SSE2__)
            m_ends = 0;
            m_others = 0;
            for (int k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
                const __m128i ends = _mm_or_si128(
                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
                // A signed comparison: below 0x20 are the control characters and the upper half.
                const __m128i others
                    = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))),
                        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')),
                            _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
                m_ends |= quint64(quint16(_mm_movemask_epi8(ends))) << (16 * k);
                m_others |= quint64(quint16(_mm_movemask_epi8(_mm_andnot_si128(ends, others))))
                    << (16 * k);
            }
#else
            m_ends = 0;
            m_others = 0;
            for (int i = 0; i < 64; ++i) {
                const auto c = static_cast<unsigned char>(p[i]);
                if (c == '\r' || c == '\n')
                    m_ends |= quint64(1) << i;
                else if (isSpecial(c))
                    m_others |= quint64(1) << i;
            }
#endif
        }

        const char *m_data;
        qsizetype m_size;
        qsizetype m_block = -1;
        quint64 m_ends = 0;
        quint64 m_others = 0;
    };

    struct Field
    {
        qsizetype begin; // the text the game reads is [begin, end)
        qsizetype end;
        qsizetype delimiter; // the comma that ends it, or the end of the line
        bool quoted;
    };

    // The game's rule for one field of a line: spaces before it are skipped; a field that starts
    // with a double quote runs to the next double quote (or the end of the line) and whatever
    // follows up to the next comma is dropped; any other field runs to the next comma, without its
    // trailing spaces.
    Field takeField(const char *data, qsizetype p, qsizetype lineEnd)
    {
        while (p < lineEnd && data[p] == ' ')
            ++p;
        if (p < lineEnd && data[p] == '"') {
            const void *close = std::memchr(data + p + 1, '"', lineEnd - p - 1);
            const qsizetype stop = close ? static_cast<const char *>(close) - data : lineEnd;
            const void *comma = std::memchr(data + stop, ',', lineEnd - stop);
            return { p + 1, stop, comma ? static_cast<const char *>(comma) - data : lineEnd, true };
        }
        const void *comma = std::memchr(data + p, ',', lineEnd - p);
        const qsizetype delimiter = comma ? static_cast<const char *>(comma) - data : lineEnd;
        qsizetype end = delimiter;
        while (end > p && data[end - 1] == ' ')
            --end;
        return { p, end, delimiter, false };
    }

    QString quoted(QByteArrayView bytes)
    {
        return QLatin1Char('"') + fromCp1252(bytes) + QLatin1Char('"');
    }

    QString byteName(unsigned char c)
    {
        return QStringLiteral("0x") + QString::number(c, 16).rightJustified(2, u'0').toUpper();
    }

    QString controlName(unsigned char c)
    {
        switch (c) {
        case 0:
            return QStringLiteral("a NUL byte");
        case '\t':
            return QStringLiteral("a tab (byte 0x09)");
        default:
            return QStringLiteral("a control character (byte %1)").arg(byteName(c));
        }
    }

    QString lineCount(qint64 n)
    {
        return n == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(n);
    }

    class Scanner
    {
    public:
        explicit Scanner(CategoryScanVisitor &visitor)
            : m_visitor(visitor)
        {
        }

        // Scans the next piece of the file, which starts at `offset` in the file and ends with a
        // line end unless it is the last. The texts of the last stay where they are.
        void feed(QByteArrayView bytes, qint64 offset, bool last);
        // After the last piece.
        CategoryScanCounts finish();

    private:
        // The record being read keeps its texts across pieces in memory of its own.
        void keepOpenRecord();
        qint64 offsetOf(const char *p) const { return m_offset + (p - m_data); }

    public:
        qint64 lines() const { return m_line; }

    private:
        struct OpenRecord
        {
            ScannedRecord scanned;
            bool bareMarker = true; // the marker line holds nothing but the marker
            int fields = 0; // fields read after the marker
            bool misread = false;
            qint64 commaLine = 0; // the first line of the record that holds a comma, or 0
            qint64 keyLine = 0;
            QByteArrayView keyField;
            qint64 extraLines = 0; // lines after the key
            qint64 firstExtraLine = 0;
            qint64 lastExtraLine = 0;
            bool strayMarker = false; // a line after the key looks like a marker but is none
        };
        struct ShortRecord
        {
            qint64 number;
            qint64 markerLine;
            int fields;
        };

        qsizetype plainRecord(qsizetype begin, LineFinder &finder);
        bool plainLine(qsizetype begin, qsizetype end);
        void scanLine(const Line &line);
        void field(const Field &field, const Line &line, bool wholeLine);
        void startRecord(bool bareMarker, qsizetype lineBegin, bool alone);
        void closeRecord(bool atEnd);
        void report(qint64 line, Severity severity, bool misread, const QString &reason,
            qint64 record = -1);
        qint64 currentRecord() const { return m_inRecord ? m_record.scanned.number : 0; }
        void lineProblems(const Line &line, qsizetype fieldCount, int fieldsAtStart, bool marker);

        const char *m_data = nullptr;
        qsizetype m_size = 0;
        qint64 m_offset = 0; // of m_data in the file
        bool m_started = false;
        LineEnd m_lastEnding = LineEnd::None;
        std::array<QByteArray, 11> m_kept; // the open record's texts, stored texts and key
        CategoryScanVisitor &m_visitor;

        qint64 m_line = 0;
        qint64 m_records = 0;
        bool m_inRecord = false;
        OpenRecord m_record;
        std::optional<ShortRecord> m_short; // a short record whose cause the next one may show
        std::vector<Field> m_fields;

        qint64 m_preambleLines = 0;
        qint64 m_firstPreambleLine = 0;
        qint64 m_loneCr = 0;
        qint64 m_firstLoneCr = 0;
        qint64 m_loneLf = 0;
        qint64 m_firstLoneLf = 0;
    };

    void Scanner::report(
        qint64 line, Severity severity, bool misread, const QString &reason, qint64 record)
    {
        BankProblem problem;
        problem.line = line;
        problem.record = record < 0 ? currentRecord() : record;
        problem.severity = severity;
        problem.misread = misread;
        problem.reason = reason;
        if (misread && m_inRecord && problem.record == m_record.scanned.number)
            m_record.misread = true;
        m_visitor.problem(problem);
    }

    void Scanner::feed(QByteArrayView bytes, qint64 offset, bool last)
    {
        m_data = bytes.data();
        m_size = bytes.size();
        m_offset = offset;
        qsizetype pos = 0;
        const bool first = !m_started;
        m_started = true;
        if (first && m_size >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0) {
            report(1, Severity::Error, false,
                QStringLiteral("starts with a UTF-8 byte-order mark: the file was saved as UTF-8, "
                               "but the game reads Windows-1252"));
            pos = 3;
        }
        LineFinder finder(m_data, m_size);
        LineEnd &lastEnding = m_lastEnding;
        while (pos < m_size) {
            if (m_data[pos] == '*') {
                if (const qsizetype next = plainRecord(pos, finder); next >= 0) {
                    pos = next;
                    lastEnding = LineEnd::CrLf;
                    continue;
                }
            }
            bool special = false;
            const qsizetype end = finder.lineEnd(pos, &special);
            if (!special && end + 1 < m_size && m_data[end] == '\r' && m_data[end + 1] == '\n'
                && plainLine(pos, end)) {
                pos = end + 2;
                lastEnding = LineEnd::CrLf;
                continue;
            }
            const Line line = takeLine(m_data, pos, m_size);
            ++m_line;
            scanLine(line);
            pos = line.next;
            lastEnding = line.ending;
        }
        if (!last) keepOpenRecord();
    }

    void Scanner::keepOpenRecord()
    {
        if (!m_inRecord) return;
        // A text longer than the game reads has been reported already; what is kept of it only
        // needs to be as long.
        const auto keep = [&](QByteArrayView &view, QByteArray &kept) {
            if (view.data() < m_data || view.data() > m_data + m_size) return; // kept already
            kept = view.first(std::min(view.size(), MaxTextLength + 1)).toByteArray();
            view = kept;
        };
        ScannedRecord &scanned = m_record.scanned;
        const int texts = std::min(m_record.fields, 5);
        for (int i = 0; i < texts; ++i) {
            const bool same = scanned.storedTexts[i].data() == scanned.texts[i].data()
                && scanned.storedTexts[i].size() == scanned.texts[i].size();
            keep(scanned.texts[i], m_kept[i]);
            if (same)
                scanned.storedTexts[i] = scanned.texts[i];
            else
                keep(scanned.storedTexts[i], m_kept[5 + i]);
        }
        if (m_record.fields > 5) keep(m_record.keyField, m_kept[10]);
    }

    CategoryScanCounts Scanner::finish()
    {
        const LineEnd lastEnding = m_lastEnding;
        closeRecord(true);

        if (m_preambleLines > 0)
            report(m_firstPreambleLine, Severity::Warning, false,
                QStringLiteral("%1 before the first record marker, which the game never reads")
                    .arg(lineCount(m_preambleLines)),
                0);
        if (m_loneLf > 0)
            report(m_firstLoneLf, Severity::Warning, false,
                QStringLiteral(
                    "%1 end with a lone LF rather than CR LF: readable, but not what the "
                    "game writes")
                    .arg(lineCount(m_loneLf)),
                0);
        if (m_loneCr > 0)
            report(m_firstLoneCr, Severity::Warning, false,
                QStringLiteral(
                    "%1 end with a lone CR rather than CR LF: readable, but not what the "
                    "game writes")
                    .arg(lineCount(m_loneCr)),
                0);
        if (m_line > 0 && lastEnding == LineEnd::None)
            report(m_line, Severity::Warning, false,
                QStringLiteral("the last line has no line end: readable, but not what the game "
                               "writes"),
                0);
        return { m_records, m_line };
    }

    // The usual record, taken whole: a marker line "*" alone at `begin`, then its six lines, each
    // ended by CR LF and holding no byte that needs a closer look, and each a text or key that the
    // game reads as it stands. Returns where the next line starts, or -1 when the record is any
    // other, which is then left to the line-by-line scan as it stands.
    qsizetype Scanner::plainRecord(qsizetype begin, LineFinder &finder)
    {
        // Each line is checked as soon as it is found, so that a record that is not taken here
        // costs no more than the lines up to the first that stops it.
        std::array<qsizetype, FieldsAfterMarker + 1> ends; // of the marker line and the six
        qsizetype at = begin;
        for (int i = 0; i <= FieldsAfterMarker; ++i) {
            bool special = false;
            const qsizetype end = finder.lineEnd(at, &special);
            if (special || end + 1 >= m_size || m_data[end] != '\r' || m_data[end + 1] != '\n')
                return -1;
            const char *text = m_data + at;
            const qsizetype length = end - at;
            if (i == 0) {
                if (length != 1) return -1; // the marker is "*" alone
            } else if (length == 0 || length > MaxTextLength || text[0] == ' '
                || text[length - 1] == ' ' || (length == 1 && text[0] == '*')) {
                return -1;
            }
            ends[i] = end;
            at = end + 2;
        }

        // What scanning it line by line would do.
        ++m_line;
        closeRecord(false);
        startRecord(true, begin, true);
        ScannedRecord &scanned = m_record.scanned;
        scanned.questionOffset = offsetOf(m_data + ends[0] + 2);
        for (int i = 0; i < 5; ++i) {
            const qsizetype from = ends[i] + 2;
            const QByteArrayView text(m_data + from, ends[i + 1] - from);
            scanned.texts[i] = text;
            scanned.storedTexts[i] = text;
            scanned.lines[i] = m_line + 1 + i;
        }
        m_record.keyField = QByteArrayView(m_data + ends[5] + 2, ends[6] - ends[5] - 2);
        m_record.keyLine = m_line + FieldsAfterMarker;
        m_record.fields = FieldsAfterMarker;
        m_line += FieldsAfterMarker;
        return at;
    }

    // The usual line, ended by CR LF and holding no byte that needs a closer look: a marker, or a
    // text or key of the record being read. Takes it and returns true, or returns false and leaves
    // it to scanLine(), when it is anything else.
    bool Scanner::plainLine(qsizetype begin, qsizetype end)
    {
        const qsizetype length = end - begin;
        if (length == 0 || m_data[begin] == ' ' || m_data[end - 1] == ' ') return false;
        if (length == 1 && m_data[begin] == '*') {
            ++m_line;
            closeRecord(false);
            startRecord(true, begin, true);
            return true;
        }
        if (!m_inRecord || m_record.fields >= FieldsAfterMarker) return false;
        ++m_line;
        Line line;
        line.begin = begin;
        line.end = end;
        field({ begin, end, end, false }, line, true);
        return true;
    }

    void Scanner::scanLine(const Line &line)
    {
        if (line.ending == LineEnd::Lf && m_loneLf++ == 0) m_firstLoneLf = m_line;
        if (line.ending == LineEnd::Cr && m_loneCr++ == 0) m_firstLoneCr = m_line;

        const int fieldsAtStart = m_inRecord ? m_record.fields : -1;
        m_fields.clear();
        if (!line.comma && !line.quote) {
            // The usual line: one field, the line without the spaces around it.
            qsizetype begin = line.begin;
            qsizetype end = line.end;
            while (begin < end && m_data[begin] == ' ')
                ++begin;
            while (end > begin && m_data[end - 1] == ' ')
                --end;
            m_fields.push_back({ begin, end, line.end, false });
        } else {
            for (qsizetype p = line.begin;;) {
                const Field field = takeField(m_data, p, line.end);
                m_fields.push_back(field);
                if (field.delimiter >= line.end) break;
                p = field.delimiter + 1;
            }
        }

        bool marker = false;
        const bool wholeLine = m_fields.size() == 1;
        for (const Field &field : m_fields) {
            if (field.end - field.begin == 1 && m_data[field.begin] == '*') {
                marker = true;
                closeRecord(false);
                startRecord(wholeLine && line.end - line.begin == 1, line.begin, wholeLine);
                continue;
            }
            this->field(field, line, wholeLine);
        }
        if (!m_inRecord && !marker && m_preambleLines++ == 0) m_firstPreambleLine = m_line;
        lineProblems(line, qsizetype(m_fields.size()), fieldsAtStart, marker);
    }

    void Scanner::lineProblems(
        const Line &line, qsizetype fieldCount, int fieldsAtStart, bool marker)
    {
        const bool read = m_inRecord && fieldsAtStart < FieldsAfterMarker;
        const char *text = m_data + line.begin;
        const qsizetype length = line.end - line.begin;
        if (fieldCount > 1 && (read || marker)) {
            report(m_line, Severity::Error, true,
                QStringLiteral("holds a comma outside double quotes, so the game reads it as %1 "
                               "fields and every later line of the record shifts%2")
                    .arg(fieldCount)
                    .arg(marker ? QStringLiteral("; its \"*\" starts a new record") : QString()));
            if (m_record.commaLine == 0) m_record.commaLine = m_line;
        } else if (fieldCount == 1 && marker && length != 1) {
            report(m_line, Severity::Warning, false,
                QStringLiteral("the record marker line holds %1 rather than \"*\" alone; the game "
                               "still reads it as a marker")
                    .arg(quoted(QByteArrayView(text, length))));
        } else if (fieldCount == 1 && read && m_fields[0].quoted) {
            const Field &field = m_fields[0];
            qsizetype after = field.end + 1;
            while (after < line.end && m_data[after] == ' ')
                ++after;
            if (field.end >= line.end) {
                report(m_line, Severity::Error, true,
                    QStringLiteral("starts with a double quote that is never closed; the game "
                                   "reads the line without it"));
            } else if (after < line.end) {
                report(m_line, Severity::Error, true,
                    QStringLiteral("starts with a double quote, so the game reads only %1 from it: "
                                   "a field that starts with a double quote ends at the next one")
                        .arg(
                            quoted(QByteArrayView(m_data + field.begin, field.end - field.begin))));
            }
        }
        if (!m_inRecord || fieldsAtStart >= FieldsAfterMarker) {
            // A line the game never reads; one that looks like a marker hides the record after it.
            const QByteArrayView trimmed = QByteArrayView(text, length).trimmed();
            if (m_inRecord && !marker && trimmed.startsWith('*')) {
                m_record.strayMarker = true;
                report(m_line, Severity::Error, false,
                    QStringLiteral("starts with \"*\" but is not a record marker (a marker line "
                                   "holds \"*\" alone), so the game reads no record here"));
            }
        }
        if (line.control >= 0)
            report(m_line, Severity::Error, false,
                QStringLiteral("holds %1")
                    .arg(controlName(static_cast<unsigned char>(m_data[line.control]))));
        if (line.undefinedByte >= 0)
            report(m_line, Severity::Error, false,
                QStringLiteral("holds the byte %1, which Windows-1252 does not define")
                    .arg(byteName(static_cast<unsigned char>(m_data[line.undefinedByte]))));
        if (line.utf8 >= 0) {
            const QByteArrayView sequence(m_data + line.utf8, line.utf8Length);
            report(m_line, Severity::Error, false,
                QStringLiteral("looks like UTF-8: %1 is how the game shows %2, as it reads "
                               "Windows-1252")
                    .arg(quoted(sequence),
                        QLatin1Char('"') + QString::fromUtf8(sequence) + QLatin1Char('"')));
        }
    }

    void Scanner::startRecord(bool bareMarker, qsizetype lineBegin, bool alone)
    {
        ++m_records;
        m_visitor.recordStart(m_records, offsetOf(m_data + lineBegin), alone);
        m_inRecord = true;
        // Field by field rather than all at once: the texts are set before a record is delivered.
        OpenRecord &record = m_record;
        record.scanned.number = m_records;
        record.scanned.markerLine = m_line;
        record.scanned.key = 0;
        record.scanned.readable = false;
        record.bareMarker = bareMarker;
        record.fields = 0;
        record.misread = false;
        record.commaLine = 0;
        record.keyLine = 0;
        record.keyField = {};
        record.extraLines = 0;
        record.firstExtraLine = 0;
        record.lastExtraLine = 0;
        record.strayMarker = false;
    }

    void Scanner::field(const Field &field, const Line &line, bool wholeLine)
    {
        if (!m_inRecord) return;
        const int pos = m_record.fields++;
        const QByteArrayView text(m_data + field.begin, field.end - field.begin);
        if (pos < 5) {
            ScannedRecord &scanned = m_record.scanned;
            if (pos == 0) scanned.questionOffset = offsetOf(text.data());
            scanned.texts[pos] = text;
            scanned.storedTexts[pos] = wholeLine && !field.quoted
                ? QByteArrayView(m_data + line.begin, line.end - line.begin)
                : text;
            scanned.lines[pos] = m_line;
            if (text.isEmpty())
                report(m_line, Severity::Error, true, textName(pos) + QStringLiteral(" is empty"));
            else if (text.size() > MaxTextLength)
                report(m_line, Severity::Error, true,
                    QStringLiteral("%1 is longer than %2 characters, so the game takes the record "
                                   "for a damaged one")
                        .arg(textName(pos))
                        .arg(MaxTextLength));
        } else if (pos == 5) {
            m_record.keyField = text;
            m_record.keyLine = m_line;
        } else if (m_record.lastExtraLine != m_line) {
            // Counted once a line, whatever its commas.
            if (m_record.extraLines++ == 0) m_record.firstExtraLine = m_line;
            m_record.lastExtraLine = m_line;
        }
    }

    void Scanner::closeRecord(bool atEnd)
    {
        if (m_short) {
            const ShortRecord held = *m_short;
            m_short.reset();
            const int together = held.fields + 1 + (m_inRecord ? m_record.fields : 0);
            if (m_inRecord && m_record.bareMarker && together == FieldsAfterMarker) {
                // The marker that cut the record short stands where one of its lines belongs.
                const QString what = held.fields < 5 ? textName(held.fields) + QStringLiteral(" is")
                                                     : QStringLiteral("the answer key is");
                report(m_record.scanned.markerLine, Severity::Error, true,
                    QStringLiteral("%1 \"*\", which the game reads as a record marker: it counts "
                                   "a record too many and cannot read records %2 and %3")
                        .arg(what)
                        .arg(held.number)
                        .arg(held.number + 1),
                    held.number);
                m_inRecord = false;
                return;
            }
            report(held.markerLine, Severity::Error, true,
                QStringLiteral("cut short: %1 after its marker where a record has six (the "
                               "question, four answers, the key); the game cannot read it")
                    .arg(lineCount(held.fields)),
                held.number);
        }
        if (!m_inRecord) return;
        OpenRecord &record = m_record;
        ScannedRecord &scanned = record.scanned;
        if (record.fields < FieldsAfterMarker) {
            if (atEnd) {
                report(scanned.markerLine, Severity::Error, true,
                    QStringLiteral("cut short: the file ends %1 after its marker where a record "
                                   "has six (the question, four answers, the key); the game cannot "
                                   "read it")
                        .arg(lineCount(record.fields)));
            } else {
                m_short = ShortRecord { scanned.number, scanned.markerLine, record.fields };
            }
            m_inRecord = false;
            return;
        }

        // The key as the game reads it: a whole number, with an optional plus sign.
        QByteArrayView digits = record.keyField;
        if (!digits.isEmpty() && digits[0] == '+') digits = digits.sliced(1);
        qint64 key = 0;
        const auto [stop, error]
            = std::from_chars(digits.data(), digits.data() + digits.size(), key);
        const bool number
            = !digits.isEmpty() && error == std::errc() && stop == digits.data() + digits.size();
        const QString shifted = record.commaLine > 0 && record.commaLine != record.keyLine
            ? QStringLiteral(" (the comma on line %1 shifted the lines)").arg(record.commaLine)
            : QString();
        if (!number) {
            report(record.keyLine, Severity::Error, true,
                QStringLiteral("the answer key %1 is not a whole number%2")
                    .arg(quoted(record.keyField), shifted));
        } else if (key < 1 || key > 4) {
            report(record.keyLine, Severity::Error, true,
                QStringLiteral("the answer key %1 is not from 1 to 4%2")
                    .arg(fromCp1252(record.keyField), shifted));
        }
        scanned.key = number ? key : 0;
        if (record.extraLines > 0 && record.commaLine == 0 && !record.strayMarker)
            report(record.firstExtraLine, Severity::Warning, false,
                QStringLiteral("%1 after the answer key, which the game never reads")
                    .arg(lineCount(record.extraLines)));
        scanned.readable = !record.misread && key >= 1 && key <= 4;
        m_inRecord = false;
        m_visitor.record(scanned);
    }

} // namespace

QString textName(int index)
{
    return index == 0 ? QStringLiteral("the question")
                      : QStringLiteral("answer ") + QChar(u'A' + index - 1);
}

QString describeProblem(const QString &fileName, const BankProblem &problem)
{
    QString text = fileName;
    if (problem.line > 0) text += QLatin1Char(':') + QString::number(problem.line);
    text += QStringLiteral(": ");
    if (problem.record > 0) text += QStringLiteral("record %1: ").arg(problem.record);
    if (problem.severity == Severity::Warning) text += QStringLiteral("warning: ");
    return text + problem.reason;
}

CategoryScanCounts scanCategoryFile(QByteArrayView bytes, CategoryScanVisitor &visitor)
{
    Scanner scanner(visitor);
    scanner.feed(bytes, 0, true);
    return scanner.finish();
}

std::optional<CategoryScanCounts> scanCategoryFile(
    const QString &path, CategoryScanVisitor &visitor, QString *error, bool lock)
{
    // Reading a pipe would wait for a writer, and a device could go on for ever.
    const QFileInfo info(path);
    if (info.isDir()) {
        *error = QStringLiteral("it is a folder, not a file");
        return std::nullopt;
    }
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("it is not an ordinary file but a device, a pipe or a socket");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return std::nullopt;
    }
    std::optional<CategoryReadLock> readLock;
    try {
        if (lock) readLock.emplace(file, path);
    } catch (const BankError &failure) {
        *error = QString::fromUtf8(failure.what());
        return std::nullopt;
    }
    const qint64 end = readLock && readLock->readableEnd() >= 0 ? readLock->readableEnd() : -1;

    // Read in pieces, each scanned up to its last line end: the memory stays the same whatever
    // the size of the file, and a file cut short by another program meanwhile only ends sooner.
    // A line longer than LongestLine is scanned in its first LongestLine bytes alone, and said so.
    constexpr qsizetype PieceSize = qsizetype(4) << 20;
    constexpr qsizetype LongestLine = qsizetype(16) << 20;
    Scanner scanner(visitor);
    QByteArray buffer;
    qsizetype held = 0; // bytes of buffer not scanned yet
    qint64 offset = 0; // of buffer[0] in the file
    qint64 position = 0; // of the end of what was read
    bool ended = false;
    bool skipping = false; // passing over the rest of a line too long to scan
    while (!ended) {
        // No more than the file holds, so that a small file does not cost a whole piece; one
        // byte more shows a file that grew meanwhile or ends here.
        qint64 wanted = qBound<qint64>(1, file.size() - position + 1, PieceSize);
        if (end >= 0) wanted = std::min<qint64>(wanted, end - position);
        if (buffer.size() < held + wanted) buffer.resize(held + wanted);
        const qint64 got = wanted > 0 ? file.read(buffer.data() + held, wanted) : 0;
        if (got < 0) {
            *error = QStringLiteral("cannot be read: ") + file.errorString();
            return std::nullopt;
        }
        ended = got == 0;
        position += got;
        qsizetype filled = held + qsizetype(got);
        if (skipping) {
            const void *lf = std::memchr(buffer.constData(), '\n', size_t(filled));
            if (!lf) {
                held = 0;
                offset = position;
                continue;
            }
            const qsizetype after = static_cast<const char *>(lf) - buffer.constData() + 1;
            std::memmove(buffer.data(), buffer.constData() + after, size_t(filled - after));
            held = filled = filled - after;
            offset = position - held;
            skipping = false;
            if (!ended) continue;
        }
        qsizetype cut = ended ? filled : 0;
        if (!ended) {
            for (qsizetype i = filled; i > 0; --i) {
                if (buffer[i - 1] == '\n') {
                    cut = i;
                    break;
                }
            }
            const bool longLine = filled > LongestLine
                && !std::memchr(buffer.constData(), '\n', size_t(LongestLine));
            if (longLine) {
                BankProblem problem;
                problem.line = scanner.lines() + 1;
                problem.reason = QStringLiteral("is longer than %1 MB; only its first %1 MB are "
                                                "checked")
                                     .arg(LongestLine >> 20);
                visitor.problem(problem);
                cut = LongestLine;
                skipping = true;
            }
        }
        if (cut > 0) {
            scanner.feed(QByteArrayView(buffer.constData(), cut), offset, false);
            std::memmove(buffer.data(), buffer.constData() + cut, size_t(filled - cut));
            held = filled - cut;
            offset += cut;
        } else {
            held = filled;
        }
    }
    return scanner.finish();
}

} // namespace quizora
