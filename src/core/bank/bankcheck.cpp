#include "core/bank/bankcheck.h"

#include "core/bank/cp1252.h"
#include "core/bank/formats/importformats.h"
#include "core/bank/questionindex.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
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
                scanned->push_back({ hash, question.data() - scanning,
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

        // The file's bytes after the scan. The memory it was scanned in has gone on to other
        // files; it is read again only when its questions' texts are needed.
        QByteArrayView bytes()
        {
            if (!reread) {
                reread = true;
                file.open(path);
            }
            return file.bytes();
        }
        // Empty when the file no longer holds it.
        QByteArrayView question(const ScannedQuestion &question)
        {
            const QByteArrayView all = bytes();
            if (question.offset + question.length > all.size()) return {};
            return all.sliced(question.offset, question.length);
        }

        QString name;
        QString path;
        bool exists = false;
        bool readable = false;
        qint64 records = 0;
        QList<BankProblem> problems;
        const char *scanning = nullptr; // the bytes being scanned
        ScannedQuestions *scanned = nullptr; // of the thread that scans the file
        size_t firstQuestion = 0;
        size_t questionCount = 0;
        CategoryFileBytes file;
        bool reread = false;
    };

    // The line and record number of the questions at the given offsets of a file, found by reading
    // the file again.
    class PlaceFinder : public CategoryScanVisitor
    {
    public:
        PlaceFinder(const char *base, std::vector<qint64> offsets)
            : m_base(base)
            , m_offsets(std::move(offsets))
        {
            std::sort(m_offsets.begin(), m_offsets.end());
        }
        void problem(const BankProblem &) override { }
        void record(const ScannedRecord &record) override
        {
            const qint64 offset = record.texts[0].data() - m_base;
            if (std::binary_search(m_offsets.begin(), m_offsets.end(), offset))
                places.insert(offset, { record.lines[0], record.number });
        }

        QHash<qint64, std::pair<qint64, qint64>> places; // offset: line, record

    private:
        const char *m_base;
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

bool CategoryFileBytes::open(const QString &path, bool lock)
{
    // More than a file of as many records as the game counts, each with texts as long as its
    // windows show.
    constexpr qint64 ReadUpTo = qint64(16) << 20;
    m_file.close();
    m_readAll.clear();
    m_bytes = {};
    m_error.clear();
    // Reading a pipe would wait for a writer, and a device could go on for ever.
    const QFileInfo info(path);
    if (info.isDir()) {
        m_error = QStringLiteral("it is a folder, not a file");
        return false;
    }
    if (info.exists() && !info.isFile()) {
        m_error = QStringLiteral("it is not an ordinary file but a device, a pipe or a socket");
        return false;
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    std::optional<CategoryReadLock> readLock;
    try {
        if (lock) readLock.emplace(m_file, path);
    } catch (const BankError &error) {
        m_error = QString::fromUtf8(error.what());
        return false;
    }
    qint64 size = m_file.size();
    if (readLock && readLock->readableEnd() >= 0) size = std::min(size, readLock->readableEnd());
    if (size > 0 && size <= ReadUpTo && !m_file.isSequential()) {
        m_read.clear(); // so that growing copies nothing
        m_read.resize(size_t(size));
        qint64 done = 0;
        while (done < size) {
            const qint64 got = m_file.read(m_read.data() + done, size - done);
            if (got < 0) return false;
            if (got == 0) break; // the file was cut short meanwhile
            done += got;
        }
        m_bytes = QByteArrayView(m_read.data(), done);
        return true;
    }
    if (size > 0) {
        if (uchar *map = m_file.map(0, size)) {
            m_bytes = QByteArrayView(reinterpret_cast<const char *>(map), size);
            return true;
        }
    }
    // Empty, or a file the system cannot map.
    m_readAll = m_file.readAll();
    m_bytes = m_readAll;
    return m_file.error() == QFileDevice::NoError;
}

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
        CategoryFileBytes file;
        for (int i; (i = next++) < CategoryCount;) {
            FileCheck &check = checks[i];
            if (!check.exists) continue;
            if (!file.open(check.path)) {
                check.problems.push_back({ 0, 0, Severity::Error, false,
                    QStringLiteral("cannot be read: ") + file.errorString() });
                continue;
            }
            check.readable = true;
            check.scanning = file.bytes().data();
            check.scanned = &questions;
            check.firstQuestion = questions.size();
            check.records = scanCategoryFile(file.bytes(), check).records;
            check.questionCount = questions.size() - check.firstQuestion;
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
                const QByteArrayView earlierText = earlierCheck.question(earlierQuestion);
                const QByteArrayView text = check.question(question);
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
            const QByteArrayView bytes = checks[file].bytes();
            PlaceFinder finder(bytes.data(), std::move(wanted[file]));
            scanCategoryFile(bytes, finder);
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
