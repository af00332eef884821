/*
 * Exports one category file as CSV, Aiken or GIFT text. scanCategoryFile walks the file and calls
 * the Exporter visitor once for each problem and each record. The Exporter appends every readable
 * record that `include` accepts to one growing text, and lists misread records as not exported.
 * exportCategory sets this up, turns the finished text into UTF-8, and on a read failure throws
 * away everything gathered.
 */
#include "core/bank/formats/bankexport.h"

#include "core/bank/bankcheck.h"
#include "core/bank/categoryscan.h"
#include "core/bank/cp1252.h"

#include <QFileInfo>

namespace quizora {

namespace {

    // Quotes a field that holds a comma, quote or line end, or that starts or ends with a space or
    // tab, so that a reader keeps it whole and untrimmed. Quotes inside are doubled: say "hi"
    // becomes "say ""hi""".
    QString csvField(const QString &text)
    {
        const bool quote = text.contains(u',') || text.contains(u'"') || text.contains(u'\n')
            || text.contains(u'\r') || text.startsWith(u' ') || text.endsWith(u' ')
            || text.startsWith(u'\t') || text.endsWith(u'\t');
        if (!quote) return text;
        QString doubled = text;
        return QLatin1Char('"') + doubled.replace(u'"', QLatin1String("\"\"")) + QLatin1Char('"');
    }

    // Puts a backslash before each GIFT control character, so that 1+1=2 becomes 1+1\=2.
    QString giftText(const QString &text)
    {
        QString escaped;
        escaped.reserve(text.size() + 8);
        for (const QChar c : text) {
            // A "%" at the start would read as the answer's weight.
            if (QStringView(u"~=#{}:\\").contains(c) || (c == u'%' && escaped.isEmpty()))
                escaped += QLatin1Char('\\');
            escaped += c;
        }
        return escaped;
    }

    // Keeps references to the file name, the result and the filter, so all three must outlive it;
    // exportCategory's locals do.
    class Exporter : public CategoryScanVisitor
    {
    public:
        Exporter(const QString &fileName, ExportFormat format, CategoryExport &result,
            const std::function<bool(qint64)> &include)
            : m_fileName(fileName)
            , m_format(format)
            , m_result(result)
            , m_include(include)
        {
            if (format == ExportFormat::Csv) m_text = QStringLiteral("question,A,B,C,D,answer\r\n");
        }

        void problem(const BankProblem &problem) override
        {
            // Only misread problems are listed, and a record with several problems is listed once,
            // since m_lastNotExported holds the last record listed.
            if (!problem.misread || problem.record == m_lastNotExported) return;
            if (m_include && !m_include(problem.record)) return;
            m_lastNotExported = problem.record;
            BankProblem said = problem;
            said.reason = QStringLiteral("not exported: ") + problem.reason;
            m_result.notExported.append(describeProblem(m_fileName, said));
        }

        void record(const ScannedRecord &record) override
        {
            if (!record.readable || (m_include && !m_include(record.number))) return;
            ++m_result.exported;
            // Key 1 to 4 gives letter A to D; key 3 gives 'C'.
            const QChar letter(char16_t(u'A' + record.key - 1));
            std::array<QString, 5> texts;
            for (int i = 0; i < 5; ++i)
                texts[i] = fromCp1252(
                    m_format == ExportFormat::Csv ? record.storedTexts[i] : record.texts[i]);
            switch (m_format) {
            case ExportFormat::Csv:
                for (const QString &text : texts)
                    m_text += csvField(text) + QLatin1Char(',');
                // The five texts, each followed by a comma, then the letter fill the six columns
                // of the header row.
                m_text += letter + QStringLiteral("\r\n");
                break;
            case ExportFormat::Aiken:
                m_text += texts[0] + QLatin1Char('\n');
                for (int i = 1; i <= 4; ++i)
                    m_text += QChar(char16_t(u'A' + i - 1)) + QStringLiteral(") ") + texts[i]
                        + QLatin1Char('\n');
                m_text += QStringLiteral("ANSWER: ") + letter + QStringLiteral("\n\n");
                break;
            case ExportFormat::Gift:
                // A question that starts like a format tag gets a tag of its own, which is
                // taken off again instead of its first word.
                m_text += QStringLiteral("::Record %1:: ").arg(record.number)
                    + (texts[0].startsWith(u'[') ? QStringLiteral("[plain]") : QString())
                    + giftText(texts[0]) + QStringLiteral(" {\n");
                // The right answer is marked '=' and the others '~'.
                for (int i = 1; i <= 4; ++i)
                    m_text += (i == record.key ? QLatin1Char('=') : QLatin1Char('~'))
                        + giftText(texts[i]) + QLatin1Char('\n');
                m_text += QStringLiteral("}\n\n");
                break;
            }
        }

        // Moves the text out and leaves the exporter empty, so it is taken once.
        QString takeText() { return std::move(m_text); }

    private:
        const QString &m_fileName;
        ExportFormat m_format;
        CategoryExport &m_result;
        const std::function<bool(qint64)> &m_include;
        QString m_text;
        qint64 m_lastNotExported = 0;
    };

} // namespace

std::optional<ExportFormat> exportFormatNamed(const QString &name)
{
    // Case does not matter: "GIFT" and "Gift" both give Gift.
    const QString lower = name.toLower();
    if (lower == QLatin1String("csv")) return ExportFormat::Csv;
    if (lower == QLatin1String("aiken")) return ExportFormat::Aiken;
    if (lower == QLatin1String("gift")) return ExportFormat::Gift;
    return std::nullopt;
}

CategoryExport exportCategory(const QuestionFiles &files, int n, ExportFormat format,
    const std::function<bool(qint64 record)> &include)
{
    CategoryExport result;
    const QString name = categoryFileName(files, n);
    const QString path = files.categoryPath(n);
    if (!QFileInfo::exists(path)) {
        result.error = QStringLiteral("%1 is missing").arg(name);
        return result;
    }
    Exporter exporter(name, format, result, include);
    QString error;
    if (!scanCategoryFile(path, exporter, &error)) {
        // Resets the result so that no count or not-exported line from the part already scanned is
        // left beside the error.
        result = CategoryExport();
        result.error = QStringLiteral("cannot read %1: %2").arg(name, error);
        return result;
    }
    result.text = exporter.takeText().toUtf8();
    return result;
}

} // namespace quizora
