#include "core/bank/cp1252.h"
#include "core/bank/formats/importformats.h"
#include "core/bank/formats/importtext.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <utility>

namespace quizora {

namespace {

    // The columns a question file in CSV names in its first row, in the order of QuestionTexts and
    // then the answer.
    constexpr std::array<const char *, 6> ColumnNames
        = { "question", "a", "b", "c", "d", "answer" };

    class CsvQuestions
    {
    public:
        explicit CsvQuestions(bool utf8)
            : m_utf8(utf8)
        {
        }

        // libcsv hands over each field, then the end of each row. A field too long for any text
        // of the game is not kept: a UTF-8 character takes at most three bytes per UTF-16 unit.
        static void onField(void *bytes, size_t length, void *self)
        {
            auto &row = static_cast<CsvQuestions *>(self)->m_row;
            if (qsizetype(length) > 3 * MaxImportTextLength)
                row.append({ {}, true });
            else
                row.append({ QByteArrayView(static_cast<const char *>(bytes), qsizetype(length))
                                 .toByteArray(),
                    false });
        }
        static void onRowEnd(int, void *self) { static_cast<CsvQuestions *>(self)->endRow(); }

        // Called before each line is handed over: a row starts on the first line with something on
        // it after the end of the row before.
        void startLine(qint64 line, bool blank)
        {
            m_line = line;
            if (m_rowLine == 0 && !blank) m_rowLine = line;
        }

        bool headerRead() const { return m_headerRead; }

        ImportFile file;

    private:
        struct Field
        {
            QByteArray bytes;
            bool overlong = false;
        };

        // The text of a field; false, with the item's problem, when it is longer than the game
        // can hold.
        bool decoded(const Field &field, QString &text, QLatin1String name, ImportItem &item) const
        {
            if (!field.overlong)
                text = m_utf8 ? QString::fromUtf8(field.bytes) : fromCp1252(field.bytes);
            if (!field.overlong && text.size() <= MaxImportTextLength) return true;
            text.clear();
            if (item.problem.isEmpty()) item.problem = overlongText(name);
            return false;
        }

        void endRow()
        {
            const qint64 line = m_rowLine ? m_rowLine : m_line;
            m_rowLine = 0;
            const QList<Field> row = std::exchange(m_row, {});
            if (!m_headerRead) {
                m_headerRead = true;
                readHeader(row);
                return;
            }
            if (!file.error.isEmpty()) return;
            ImportItem item;
            item.line = line;
            const qsizetype needed = *std::max_element(m_columns.begin(), m_columns.end()) + 1;
            if (row.size() < needed) {
                item.problem = QStringLiteral("has %1 fields where its first row names %2")
                                   .arg(row.size())
                                   .arg(m_header);
                file.items.append(item);
                return;
            }
            decoded(row[m_columns[0]], item.question, QLatin1String("the question"), item);
            for (int i = 1; i <= 4; ++i) {
                QString choice;
                decoded(row[m_columns[i]], choice, QLatin1String("an answer"), item);
                item.choices.append(choice);
            }
            QString answer;
            decoded(row[m_columns[5]], answer, QLatin1String("the answer"), item);
            answer = answer.trimmed().toUpper();
            if (!item.problem.isEmpty()) {
                file.items.append(item);
                return;
            }
            const int letter = answer.size() == 1 ? answer[0].unicode() - u'A' : -1;
            const int digit = answer.size() == 1 ? answer[0].unicode() - u'1' : -1;
            if (letter >= 0 && letter < 4)
                item.right = { letter };
            else if (digit >= 0 && digit < 4)
                item.right = { digit };
            else
                item.problem
                    = QStringLiteral("its answer \"%1\" is not A to D or 1 to 4").arg(answer);
            file.items.append(item);
        }

        void readHeader(const QList<Field> &row)
        {
            m_header = row.size();
            for (qsizetype c = 0; c < qsizetype(ColumnNames.size()); ++c) {
                m_columns[c] = -1;
                for (qsizetype i = 0; i < row.size(); ++i) {
                    if (row[i].bytes.trimmed().compare(ColumnNames[c], Qt::CaseInsensitive) == 0)
                        m_columns[c] = i;
                }
                if (m_columns[c] < 0)
                    file.error = QStringLiteral("does not name its columns question, A, B, C, D "
                                                "and answer in its first row");
            }
        }

        bool m_utf8;
        bool m_headerRead = false;
        qsizetype m_header = 0; // the number of fields of the first row
        std::array<qsizetype, ColumnNames.size()> m_columns {};
        QList<Field> m_row;
        qint64 m_line = 0;
        qint64 m_rowLine = 0;
    };

    // The separator of the first line with something on it: the one of comma, semicolon and tab
    // that it has most of outside quotes, as spreadsheets of different languages write.
    char headerSeparator(QByteArrayView bytes)
    {
        qsizetype start = 0;
        while (start < bytes.size() && QByteArrayView(" \t\r\n").contains(bytes[start]))
            ++start;
        qsizetype counts[3] = {};
        bool quoted = false;
        for (qsizetype i = start;
             i < bytes.size() && (quoted || (bytes[i] != '\n' && bytes[i] != '\r')); ++i) {
            const char c = bytes[i];
            if (c == '"') quoted = !quoted;
            if (quoted) continue;
            if (c == ',') ++counts[0];
            if (c == ';') ++counts[1];
            if (c == '\t') ++counts[2];
        }
        const char separators[3] = { ',', ';', '\t' };
        int best = 0;
        for (int i = 1; i < 3; ++i) {
            if (counts[i] > counts[best]) best = i;
        }
        return separators[best];
    }

    // Follows the double quotes of the lines as libcsv reads them, to tell whether a quoted field
    // is still open at the end and on which line it was opened.
    class QuoteTracker
    {
    public:
        explicit QuoteTracker(char separator)
            : m_separator(separator)
        {
        }

        void line(QByteArrayView bytes, qint64 number)
        {
            for (const char c : bytes) {
                const bool space = c == ' ' || (c == '\t' && m_separator != '\t');
                const bool fieldEnd = c == m_separator || c == '\n' || c == '\r';
                switch (m_state) {
                case State::Outside:
                    if (c == '"' && m_fieldStart) {
                        m_state = State::Quoted;
                        m_openedOn = number;
                    }
                    m_fieldStart = fieldEnd || (m_fieldStart && space);
                    break;
                case State::Quoted:
                    if (c == '"') {
                        m_state = State::MightHaveEnded;
                        m_spaces = false;
                    }
                    break;
                case State::MightHaveEnded:
                    // Only a separator or a line end closes the field; "" is a quote in it, and
                    // anything else goes on with it.
                    if (fieldEnd) {
                        m_state = State::Outside;
                        m_fieldStart = true;
                    } else if (space) {
                        m_spaces = true;
                    } else if (c == '"' && m_spaces) {
                        m_spaces = false;
                    } else {
                        m_state = State::Quoted;
                    }
                    break;
                }
            }
        }

        bool open() const { return m_state == State::Quoted; }
        qint64 openedOn() const { return m_openedOn; }

    private:
        enum class State { Outside, Quoted, MightHaveEnded };
        char m_separator;
        State m_state = State::Outside;
        bool m_fieldStart = true;
        bool m_spaces = false;
        qint64 m_openedOn = 0;
    };

    int isSpace(unsigned char c)
    {
        return c == ' ';
    }

} // namespace

ImportFile parseCsv(QByteArrayView bytes)
{
    const FileEncoding encoding = fileEncoding(bytes);
    if (!encoding.error.isEmpty()) return { {}, encoding.error };
    QByteArray utf8; // the text of a UTF-16 file, which the reader takes as UTF-8
    if (encoding.encoding == TextEncoding::Utf16Le || encoding.encoding == TextEncoding::Utf16Be) {
        const ImportText text = decodeImportText(bytes);
        if (!text.error.isEmpty()) return { {}, text.error };
        utf8 = text.text.toUtf8();
        bytes = utf8;
    } else {
        bytes = bytes.sliced(encoding.bom);
    }
    CsvQuestions questions(encoding.encoding != TextEncoding::Cp1252);
    questions.file.items.reserve(bytes.size() / 64);

    csv_parser parser;
    if (csv_init(&parser, 0) != 0) {
        questions.file.error = QStringLiteral("cannot be read: out of memory");
        return questions.file;
    }
    const char separator = headerSeparator(bytes);
    csv_set_delim(&parser, static_cast<unsigned char>(separator));
    // A tab between fields is no space around a field.
    if (separator == '\t') csv_set_space_func(&parser, isSpace);
    QuoteTracker quotes(separator);
    // Fed a line at a time, so that each row knows the line it starts on.
    qint64 line = 0;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        const qsizetype next = lf < 0 ? bytes.size() : lf + 1;
        const QByteArrayView piece = bytes.sliced(pos, next - pos);
        questions.startLine(++line, piece.trimmed().isEmpty());
        quotes.line(piece, line);
        if (csv_parse(&parser, piece.data(), size_t(piece.size()), CsvQuestions::onField,
                CsvQuestions::onRowEnd, &questions)
            != size_t(piece.size())) {
            questions.file.error = QStringLiteral("cannot be read as CSV on line %1: %2")
                                       .arg(line)
                                       .arg(QString::fromLatin1(csv_strerror(csv_error(&parser))));
            break;
        }
        pos = next;
    }
    csv_fini(&parser, CsvQuestions::onField, CsvQuestions::onRowEnd, &questions);
    if (quotes.open() && questions.file.error.isEmpty())
        questions.file.error = QStringLiteral("cannot be read as CSV: the double quote that opens "
                                              "a field on line %1 is never closed")
                                   .arg(quotes.openedOn());
    csv_free(&parser);
    if (!questions.headerRead() && questions.file.error.isEmpty())
        questions.file.error = QStringLiteral("is empty");
    if (!questions.file.error.isEmpty()) questions.file.items.clear();
    return questions.file;
}

} // namespace quizora
