/*
 * Checks the category files of a bank and reports their problems a line at a time. Each file is
 * opened and mapped, then scanned by up to four threads, and each file's visitor gathers its own
 * problems plus a hash, offset and length for every question. The questions then go into one
 * QuestionIndex in file order to find repeats. Only the files that hold a repeat are scanned a
 * second time, to turn offsets into lines and record numbers. Last, each file's problems are
 * sorted by line, counted into the summary and passed to the report callback in file order.
 */
#include "core/bankcheck.h"

#include "core/questionindex.h"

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
        // From questionHash(); it is 0 for a question with no letter or digit, which the index
        // never adds, so such a question is never reported as a repeat.
        quint64 hash;
        qint64 offset; // of the question's text in its file
        quint32 length;
    };

    // One category file as the check reads it.
    struct FileCheck : public CategoryScanVisitor
    {
        void problem(const BankProblem &problem) override { problems.push_back(problem); }
        // Each record adds one entry, whose offset is measured from the start of the file's bytes;
        // this holds because the scan hands out views into those same bytes. Keeping offset and
        // length rather than the view lets question() rebuild the text later.
        void record(const ScannedRecord &record) override
        {
            const QByteArrayView question = record.texts[0];
            questions.push_back({ questionHash(question), question.data() - file.bytes().data(),
                quint32(std::min<qsizetype>(question.size(), UINT32_MAX)) });
        }
        // Valid only while file stays open, since its bytes may be a mapping of the file.
        QByteArrayView question(const ScannedQuestion &scanned) const
        {
            return file.bytes().sliced(scanned.offset, scanned.length);
        }

        QString name;
        CategoryFileBytes file;
        // Set only when the file opened; the scan and the empty-file check skip any file left
        // false.
        bool readable = false;
        qint64 records = 0;
        QList<BankProblem> problems;
        std::vector<ScannedQuestion> questions;
    };

    // The line and record number of the questions at the given offsets of a file, found by reading
    // the file again.
    class PlaceFinder : public CategoryScanVisitor
    {
    public:
        // Offsets are sorted so that record() can binary_search them; a repeated offset does no
        // harm, since places is keyed by offset.
        PlaceFinder(const char *base, std::vector<qint64> offsets)
            : m_base(base)
            , m_offsets(std::move(offsets))
        {
            std::sort(m_offsets.begin(), m_offsets.end());
        }
        void problem(const BankProblem &) override { }
        void record(const ScannedRecord &record) override
        {
            // Finds the same offsets as the first scan because both scans walk the same bytes from
            // the same base.
            const qint64 offset = record.texts[0].data() - m_base;
            if (std::binary_search(m_offsets.begin(), m_offsets.end(), offset))
                places.insert(offset, { record.lines[0], record.number });
        }

        QHash<qint64, std::pair<qint64, qint64>> places; // offset: line, record

    private:
        const char *m_base;
        std::vector<qint64> m_offsets;
    };

    // A repeated question and the earlier one it repeats, each given by file index and the offset
    // of its text.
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

// Maps the whole file when it can, so the views taken by the scans point straight into the
// mapping.
bool CategoryFileBytes::open(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = m_file.size();
    // A size of 0 skips mapping and falls through to readAll().
    if (size > 0) {
        if (uchar *map = m_file.map(0, size)) {
            m_bytes = QByteArrayView(reinterpret_cast<const char *>(map), size);
            return true;
        }
    }
    // Not a regular file, or one the system cannot map.
    m_read = m_file.readAll();
    m_bytes = m_read;
    // Success here rests on the error state alone, so an empty regular file opens with empty bytes
    // and counts as readable.
    return m_file.error() == QFileDevice::NoError;
}

QString categoryFileName(const QuestionFiles &files, int n)
{
    return QFileInfo(files.categoryPath(n)).fileName();
}

BankCheckSummary checkBank(
    const QuestionFiles &files, const std::function<void(const QString &line)> &report)
{
    // Each file keeps its own problems and questions, so the scanning threads share no state but
    // the counter.
    std::array<FileCheck, CategoryCount> checks;
    for (int n = 1; n <= CategoryCount; ++n) {
        FileCheck &check = checks[n - 1];
        check.name = categoryFileName(files, n);
        const QString path = files.categoryPath(n);
        if (!QFileInfo::exists(path))
            check.problems.push_back(
                { 0, 0, Severity::Error, false, QStringLiteral("the file is missing") });
        else if (!check.file.open(path))
            check.problems.push_back({ 0, 0, Severity::Error, false,
                QStringLiteral("cannot be read: ") + check.file.errorString() });
        else
            check.readable = true;
    }

    // The files are scanned side by side; the same question is looked for afterwards, in file
    // order, so that the report does not depend on which file was scanned first.
    std::atomic<int> next = 0;
    const auto scanFiles = [&] {
        // Each next++ hands one file index to exactly one thread; a thread stops once the counter
        // passes the last file.
        for (int i; (i = next++) < CategoryCount;) {
            FileCheck &check = checks[i];
            if (!check.readable) continue;
            // Room for the questions of a usual file, whose records take well over 48 bytes.
            check.questions.reserve(
                size_t(std::min<qsizetype>(check.file.bytes().size() / 48, 1 << 16)));
            // The reserve above is capped at 65536: a 1 MB file asks for 1048576 / 48 = 21845
            // entries, a 10 MB file for the cap. The visitor is the FileCheck itself, so problems
            // and questions land in this file's own entry.
            check.records = scanCategoryFile(check.file.bytes(), check).records;
        }
    };
    {
        // hardware_concurrency() may return 0, which starts no helper; the calling thread always
        // scans too, so at most four threads run. The jthreads join when this block ends, before
        // any result is read.
        const unsigned helpers = std::min(std::thread::hardware_concurrency(), 4u);
        std::vector<std::jthread> threads;
        for (unsigned t = 1; t < helpers; ++t)
            threads.emplace_back(scanFiles);
        scanFiles();
    }

    // Questions are numbered through the bank in file order.
    std::array<quint32, CategoryCount + 1> firstId {};
    // A running sum: with files of 3, 0 and 5 questions, firstId begins 0, 3, 3, 8.
    for (int i = 0; i < CategoryCount; ++i)
        firstId[i + 1] = firstId[i] + quint32(checks[i].questions.size());
    const auto fileOf = [&](quint32 id) {
        // upper_bound skips empty files: with firstId 0, 3, 3, 8, id 3 finds 8 at index 3, so the
        // file is 2 and not the empty file 1.
        return int(std::upper_bound(firstId.begin(), firstId.end(), id) - firstId.begin()) - 1;
    };
    // The index keeps only fingerprints and ids, and calls back here for an earlier question's
    // text whenever fingerprints match.
    QuestionIndex index([&](quint32 id) {
        const int file = fileOf(id);
        return checks[file].question(checks[file].questions[id - firstId[file]]);
    });
    // Reserving for every question up front spares rehashing while adding.
    index.reserve(firstId[CategoryCount]);
    std::vector<SameQuestion> repeats;
    for (int file = 0; file < CategoryCount; ++file) {
        quint32 id = firstId[file];
        for (const ScannedQuestion &question : checks[file].questions) {
            // Questions are added in file order, so the earlier one is always in the same or an
            // earlier file, and the warning goes on the later question.
            if (const auto earlier
                = index.add(question.hash, id++, checks[file].question(question))) {
                const int earlierFile = fileOf(*earlier);
                repeats.push_back({ file, question.offset, earlierFile,
                    checks[earlierFile].questions[*earlier - firstId[earlierFile]].offset });
            }
        }
    }
    // Line and record numbers are found only for files that hold a repeat, by scanning those files
    // a second time.
    if (!repeats.empty()) {
        std::array<std::vector<qint64>, CategoryCount> wanted;
        for (const SameQuestion &repeat : repeats) {
            wanted[repeat.file].push_back(repeat.offset);
            // Both sides are wanted, since the warning also names the earlier question's line and
            // record.
            wanted[repeat.earlierFile].push_back(repeat.earlierOffset);
        }
        std::array<QHash<qint64, std::pair<qint64, qint64>>, CategoryCount> places;
        for (int file = 0; file < CategoryCount; ++file) {
            if (wanted[file].empty()) continue;
            PlaceFinder finder(checks[file].file.bytes().data(), std::move(wanted[file]));
            scanCategoryFile(checks[file].file.bytes(), finder);
            places[file] = std::move(finder.places);
        }
        for (const SameQuestion &repeat : repeats) {
            // value() gives 0, 0 for an offset that the second scan did not reach.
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
            // The conditional picks which counter is incremented.
            ++(problem.severity == Severity::Error ? summary.errors : summary.warnings);
            report(describeProblem(check.name, problem));
        }
    }
    return summary;
}

// With no problems this gives text such as "checked N category files, 1 record: no problems";
// otherwise both counts are given, even a zero one.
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
