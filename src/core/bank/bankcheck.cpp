#include "core/bank/bankcheck.h"

#include "core/bank/cp1252.h"
#include "core/bank/formats/importformats.h"
#include "core/bank/questionindex.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace quizora {

namespace {

    // A question as the scan leaves it: where it stands is worked out only for the few that the
    // report names, so that half a million questions take little memory.
    struct ScannedQuestion
    {
        quint64 hash;
        qint64 offset; // of the question's text in its file
        quint32 length;
    };
    // The questions that one thread has scanned, file after file.
    using ScannedQuestions = std::vector<ScannedQuestion, LargeAllocator<ScannedQuestion>>;
    // On a cache line of its own, which no other thread writes.
    struct alignas(64) ThreadQuestions
    {
        ScannedQuestions questions;
    };

    // One category file as the check reads it.
    struct FileCheck : public CategoryScanVisitor
    {
        void problem(const BankProblem &problem) override { problems.push_back(problem); }
        void record(const ScannedRecord &record) override
        {
            warnOfEncodedTexts(record);
            const QByteArrayView question = record.texts[0];
            // A question without a letter or digit is the same as no other.
            if (const quint64 hash = questionHash(question))
                scanned->push_back({ hash, record.questionOffset,
                    quint32(std::min<qsizetype>(question.size(), UINT32_MAX)) });
        }
        // Texts that an import stored still URL-encoded or in base64, as older imports of Open
        // Trivia Database downloads did.
        void warnOfEncodedTexts(const ScannedRecord &record)
        {
            for (int i = 0; i < 5; ++i) {
                const QByteArrayView text = record.texts[i];
                // Most texts have spaces, which neither encoding leaves.
                if (text.contains(' ') && !text.contains("%20")) continue;
                const QString look = encodedLook(fromCp1252(text));
                if (!look.isEmpty())
                    problems.push_back({ record.lines[i], record.number, Severity::Warning, false,
                        QStringLiteral("%1 looks %2: it may have been imported without being "
                                       "decoded")
                            .arg(textName(i), look) });
            }
        }

        const ScannedQuestion &scannedQuestion(size_t k) const
        {
            return (*scanned)[firstQuestion + k];
        }

        // The text of a question, read again from the file, whose bytes are not kept after the
        // scan; empty when the file no longer holds it.
        QByteArray question(const ScannedQuestion &question)
        {
            if (!reread.isOpen()) {
                reread.setFileName(path);
                if (!reread.open(QIODevice::ReadOnly)) return {};
            }
            if (!reread.seek(question.offset)) return {};
            const QByteArray text = reread.read(question.length);
            return text.size() == qsizetype(question.length) ? text : QByteArray();
        }

        QString name;
        QString path;
        bool exists = false;
        bool readable = false;
        qint64 records = 0;
        QList<BankProblem> problems;
        ScannedQuestions *scanned = nullptr; // of the thread that scans the file
        size_t firstQuestion = 0;
        size_t questionCount = 0;
        QFile reread;
    };

    // The line and record number of the questions at the given offsets of a file, found by reading
    // the file again.
    class PlaceFinder : public CategoryScanVisitor
    {
    public:
        explicit PlaceFinder(std::vector<qint64> offsets)
            : m_offsets(std::move(offsets))
        {
            std::sort(m_offsets.begin(), m_offsets.end());
        }
        void problem(const BankProblem &) override { }
        void record(const ScannedRecord &record) override
        {
            const qint64 offset = record.questionOffset;
            if (std::binary_search(m_offsets.begin(), m_offsets.end(), offset))
                places.insert(offset, { record.lines[0], record.number });
        }

        QHash<qint64, std::pair<qint64, qint64>> places; // offset: line, record

    private:
        std::vector<qint64> m_offsets;
    };

    struct SameQuestion
    {
        int file;
        qint64 offset;
        int earlierFile;
        qint64 earlierOffset;
    };

    QString plural(qint64 n, const QString &one, const QString &many)
    {
        return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
    }

} // namespace

QString categoryFileName(const QuestionFiles &files, int n)
{
    return QFileInfo(files.categoryPath(n)).fileName();
}

BankCheckSummary checkBank(
    const QuestionFiles &files, const std::function<void(const QString &line)> &report)
{
    std::array<FileCheck, CategoryCount> checks;
    qint64 bankSize = 0;
    for (int n = 1; n <= CategoryCount; ++n) {
        FileCheck &check = checks[n - 1];
        check.name = categoryFileName(files, n);
        check.path = files.categoryPath(n);
        const QFileInfo info(check.path);
        check.exists = info.exists();
        if (check.exists)
            bankSize += info.size();
        else
            check.problems.push_back(
                { 0, 0, Severity::Error, false, QStringLiteral("the file is missing") });
    }

    // The files are scanned side by side, each thread reading file after file into the same
    // memory; the same question is looked for afterwards, in file order, so that the report does
    // not depend on which file was scanned first.
    const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<ThreadQuestions> scanned(helpers);
    std::atomic<int> next = 0;
    const auto scanFiles = [&](ScannedQuestions &questions) {
        // Room for the questions of usual files, whose records take well over 64 bytes; a
        // damaged bank of huge files is given no more room than a bank of full files needs.
        questions.reserve(size_t(std::min<qint64>(bankSize / 64 / helpers, 1 << 19)));
        for (int i; (i = next++) < CategoryCount;) {
            FileCheck &check = checks[i];
            if (!check.exists) continue;
            check.scanned = &questions;
            check.firstQuestion = questions.size();
            QString error;
            const auto counts = scanCategoryFile(check.path, check, &error);
            check.questionCount = questions.size() - check.firstQuestion;
            if (!counts) {
                check.problems.push_back(
                    { 0, 0, Severity::Error, false, QStringLiteral("cannot be read: ") + error });
                continue;
            }
            check.readable = true;
            check.records = counts->records;
        }
    };
    {
        std::vector<std::jthread> threads;
        for (unsigned t = 1; t < helpers; ++t)
            threads.emplace_back(scanFiles, std::ref(scanned[t].questions));
        scanFiles(scanned[0].questions);
    }

    // Questions are numbered through the bank in file order.
    std::array<quint32, CategoryCount + 1> firstId {};
    for (int i = 0; i < CategoryCount; ++i)
        firstId[i + 1] = firstId[i] + quint32(checks[i].questionCount);
    const auto fileOf = [&](quint32 id) {
        return int(std::upper_bound(firstId.begin(), firstId.end(), id) - firstId.begin()) - 1;
    };
    QuestionIndex index;
    index.reserve(firstId[CategoryCount]);
    std::vector<SameQuestion> repeats;
    for (int file = 0; file < CategoryCount; ++file) {
        FileCheck &check = checks[file];
        // Far enough ahead that the slot has arrived when its question's turn comes.
        constexpr size_t Ahead = 16;
        for (size_t k = 0; k < check.questionCount; ++k) {
            if (k + Ahead < check.questionCount)
                index.prefetch(check.scannedQuestion(k + Ahead).hash);
            const ScannedQuestion &question = check.scannedQuestion(k);
            // Questions of another hash differ, and are told apart without reading their texts.
            const auto isSame = [&](quint32 earlier) {
                FileCheck &earlierCheck = checks[fileOf(earlier)];
                const ScannedQuestion &earlierQuestion
                    = earlierCheck.scannedQuestion(earlier - firstId[fileOf(earlier)]);
                if (earlierQuestion.hash != question.hash) return false;
                const QByteArray earlierText = earlierCheck.question(earlierQuestion);
                const QByteArray text = check.question(question);
                return !earlierText.isEmpty() && !text.isEmpty() && sameQuestion(earlierText, text);
            };
            if (const auto earlier = index.add(question.hash, firstId[file] + quint32(k), isSame)) {
                const int earlierFile = fileOf(*earlier);
                repeats.push_back({ file, question.offset, earlierFile,
                    checks[earlierFile].scannedQuestion(*earlier - firstId[earlierFile]).offset });
            }
        }
    }
    if (!repeats.empty()) {
        std::array<std::vector<qint64>, CategoryCount> wanted;
        for (const SameQuestion &repeat : repeats) {
            wanted[repeat.file].push_back(repeat.offset);
            wanted[repeat.earlierFile].push_back(repeat.earlierOffset);
        }
        std::array<QHash<qint64, std::pair<qint64, qint64>>, CategoryCount> places;
        for (int file = 0; file < CategoryCount; ++file) {
            if (wanted[file].empty()) continue;
            PlaceFinder finder(std::move(wanted[file]));
            QString error;
            scanCategoryFile(checks[file].path, finder, &error);
            places[file] = std::move(finder.places);
        }
        for (const SameQuestion &repeat : repeats) {
            const auto [line, record] = places[repeat.file].value(repeat.offset);
            const auto [earlierLine, earlierRecord]
                = places[repeat.earlierFile].value(repeat.earlierOffset);
            checks[repeat.file].problems.push_back({ line, record, Severity::Warning, false,
                QStringLiteral("the same question as %1:%2 (record %3)")
                    .arg(checks[repeat.earlierFile].name)
                    .arg(earlierLine)
                    .arg(earlierRecord) });
        }
    }

    BankCheckSummary summary;
    for (int n = 1; n <= CategoryCount; ++n) {
        FileCheck &check = checks[n - 1];
        if (check.readable && check.records == 0) {
            // The game never reaches the last file; it draws from every other one.
            if (n < CategoryCount)
                check.problems.push_back({ 0, 0, Severity::Error, false,
                    QStringLiteral("holds no records, so a game that reaches question %1 "
                                   "cannot go on")
                        .arg(n) });
            else
                check.problems.push_back(
                    { 0, 0, Severity::Warning, false, QStringLiteral("holds no records") });
        }
        std::stable_sort(check.problems.begin(), check.problems.end(),
            [](const BankProblem &a, const BankProblem &b) { return a.line < b.line; });
        summary.records += check.records;
        for (const BankProblem &problem : std::as_const(check.problems)) {
            ++(problem.severity == Severity::Error ? summary.errors : summary.warnings);
            report(describeProblem(check.name, problem));
        }
    }
    return summary;
}

QString describeSummary(const BankCheckSummary &summary)
{
    QString text
        = QStringLiteral("checked %1 category files, %2: ")
              .arg(CategoryCount)
              .arg(plural(summary.records, QStringLiteral("record"), QStringLiteral("records")));
    if (summary.errors == 0 && summary.warnings == 0) return text + QStringLiteral("no problems");
    return text + plural(summary.errors, QStringLiteral("error"), QStringLiteral("errors"))
        + QStringLiteral(", ")
        + plural(summary.warnings, QStringLiteral("warning"), QStringLiteral("warnings"));
}

} // namespace quizora
