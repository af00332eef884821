// Fuzz target of the import path, every format. The first byte of an input picks the format; the
// rest is the file to import. The file is parsed and imported into category file 1 of a bank of
// its own (in a RAM disk where there is one), and then read back: whatever the import stores, the
// bank's check must find no error in, and the game must read back as the texts and keys that the
// import meant to store. Any disagreement, not only a crash, is a finding.
//
// Built twice: with libFuzzer (tools/fuzz/run.sh import) for campaigns, and as a plain replay of
// the seed corpus among the normal tests (tools/fuzz/replay.cpp). QUIZORA_FUZZ_FORMAT=gift (or
// any other name that import's --format takes) holds a campaign to one format.

#include "core/bank/bankimport.h"
#include "core/bank/categoryscan.h"
#include "core/bank/cp1252.h"
#include "core/bank/formats/importformats.h"
#include "core/bank/questionfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace quizora;

namespace {

constexpr ImportFormat Formats[] = { ImportFormat::Aiken, ImportFormat::Gift, ImportFormat::OpenTdb,
    ImportFormat::OpenTriviaQa, ImportFormat::Csv, ImportFormat::Moodle };

[[noreturn]] void finding(const QString &what)
{
    std::fprintf(stderr, "finding: %s\n", qPrintable(what));
    std::abort();
}

// The bank's folder, for the whole run.
const QString &bankFolder()
{
    static const QString shm = QStringLiteral("/dev/shm");
    static QTemporaryDir dir(
        (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath())
        + QStringLiteral("/quizora-import-fuzz-XXXXXX"));
    static const QString folder = dir.path() + QLatin1Char('/');
    return folder;
}

// The errors of the category file, as the bank's check reports them, and its records as the
// game reads them.
class ReadBack : public CategoryScanVisitor
{
public:
    void problem(const BankProblem &problem) override
    {
        if (problem.severity == Severity::Error && error.isEmpty())
            error = QStringLiteral("line %1: %2").arg(problem.line).arg(problem.reason);
    }
    void record(const ScannedRecord &record) override
    {
        QStringList texts;
        for (const QByteArrayView text : record.texts)
            texts.append(fromCp1252(text));
        records.append({ texts, record.key });
    }
    QString error;
    QList<std::pair<QStringList, qint64>> records;
};

// A text as the game reads it back from its stored form: a quoted text without its quotes, any
// other without the spaces (only the plain space) around it.
QString readAs(const QString &stored)
{
    if (stored.size() >= 2 && stored.startsWith(u'"') && stored.endsWith(u'"'))
        return stored.sliced(1, stored.size() - 2);
    qsizetype begin = 0;
    qsizetype end = stored.size();
    while (begin < end && stored[begin] == u' ')
        ++begin;
    while (end > begin && stored[end - 1] == u' ')
        --end;
    return stored.sliced(begin, end - begin);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65536) return 0;
    // A campaign may hold to one format, named as import's --format names it.
    static const std::optional<ImportFormat> only
        = importFormatNamed(qEnvironmentVariable("QUIZORA_FUZZ_FORMAT"));
    const ImportFormat format = only ? *only : Formats[data[0] % std::size(Formats)];
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const ImportFile file = parseImportFile(format, bytes);
    if (!file.error.isEmpty()) return 0;

    const QuestionFiles files(bankFolder());
    const QString path = files.categoryPath(1);
    QFile::remove(path);
    BankImport import(files, 1, {}, 1);
    QString error;
    try {
        if (!import.importLocked(
                [&] { import.addItems(QStringLiteral("fuzz"), file.items); }, &error))
            finding(QStringLiteral("the bank could not be read: ") + error);
    } catch (const BankError &refused) {
        finding(QStringLiteral("the import passed a record that the file refused: ")
            + QString::fromUtf8(refused.what()));
    }
    const QList<QuestionFiles::NewRecord> &stored = import.records();
    if (stored.isEmpty()) return 0;

    ReadBack back;
    if (!scanCategoryFile(path, back, &error)) finding(QStringLiteral("unreadable: ") + error);
    if (!back.error.isEmpty()) finding(QStringLiteral("the check finds an error at ") + back.error);
    if (back.records.size() != stored.size())
        finding(QStringLiteral("%1 records stored, %2 read back")
                    .arg(stored.size())
                    .arg(back.records.size()));
    for (qsizetype k = 0; k < stored.size(); ++k) {
        for (int i = 0; i < 5; ++i) {
            if (back.records[k].first[i] != readAs(stored[k].texts[i]))
                finding(QStringLiteral("record %1 text %2 stored as \"%3\" reads back as \"%4\"")
                            .arg(k + 1)
                            .arg(i)
                            .arg(stored[k].texts[i], back.records[k].first[i]));
        }
        if (QString::number(back.records[k].second) != stored[k].key.trimmed())
            finding(QStringLiteral("record %1 key %2 reads back as %3")
                        .arg(k + 1)
                        .arg(stored[k].key)
                        .arg(back.records[k].second));
    }
    return 0;
}
