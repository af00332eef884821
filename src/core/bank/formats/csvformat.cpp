#include "core/bank/cp1252.h"
#include "core/bank/formats/importformats.h"

#include <QStringDecoder>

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

        // libcsv hands over each field, then the end of each row.
        static void onField(void *bytes, size_t length, void *self)
        {
            static_cast<CsvQuestions *>(self)->m_row.append(
                QByteArrayView(static_cast<const char *>(bytes), qsizetype(length)).toByteArray());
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
        QString decoded(const QByteArray &bytes) const
        {
            return m_utf8 ? QString::fromUtf8(bytes) : fromCp1252(bytes);
        }

        void endRow()
        {
            const qint64 line = m_rowLine ? m_rowLine : m_line;
            m_rowLine = 0;
            const QList<QByteArray> row = std::exchange(m_row, {});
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
            item.question = decoded(row[m_columns[0]]);
            for (int i = 1; i <= 4; ++i)
                item.choices.append(decoded(row[m_columns[i]]));
            const QString answer = decoded(row[m_columns[5]]).trimmed().toUpper();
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

        void readHeader(const QList<QByteArray> &row)
        {
            m_header = row.size();
            for (qsizetype c = 0; c < qsizetype(ColumnNames.size()); ++c) {
                m_columns[c] = -1;
                for (qsizetype i = 0; i < row.size(); ++i) {
                    if (row[i].trimmed().compare(ColumnNames[c], Qt::CaseInsensitive) == 0)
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
        QList<QByteArray> m_row;
        qint64 m_line = 0;
        qint64 m_rowLine = 0;
    };

} // namespace

ImportFile parseCsv(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString ignored = check.decode(bytes);
    CsvQuestions questions(!check.hasError());
    questions.file.items.reserve(bytes.size() / 64);

    csv_parser parser;
    if (csv_init(&parser, 0) != 0) {
        questions.file.error = QStringLiteral("cannot be read: out of memory");
        return questions.file;
    }
    // Fed a line at a time, so that each row knows the line it starts on.
    qint64 line = 0;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        const qsizetype next = lf < 0 ? bytes.size() : lf + 1;
        const QByteArrayView piece = bytes.sliced(pos, next - pos);
        questions.startLine(++line, piece.trimmed().isEmpty());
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
    csv_free(&parser);
    if (!questions.headerRead() && questions.file.error.isEmpty())
        questions.file.error = QStringLiteral("is empty");
    if (!questions.file.error.isEmpty()) questions.file.items.clear();
    return questions.file;
}

} // namespace quizora
