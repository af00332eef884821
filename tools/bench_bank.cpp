// Speed of reading the category files at their largest: 32,767 records a file, as many as the
// game can count; and of counting damaged files that once froze the game: one line of 80 MB
// without a line end, and a 2 GiB region of NUL bytes (left as a hole, as a crash can leave it),
// each with the peak memory that counting it takes. Run with --keep_bank=DIR to leave the
// generated files in DIR/Trivora/ and DIR/Damaged/ for a comparison with other tools.

#include "core/bank/questionfiles.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

using namespace quizora;

namespace {

constexpr qint64 RecordsPerFile = 32767;

// Question-like lines: a question of six to sixteen words ending in "?", answers of one to
// three words, keys spread over 1 to 4.
QByteArray makeCategoryFile(unsigned seed)
{
    static const char vocabulary[]
        = "Which city river was the capital first of what country painter famous for in year "
          "who wrote novel island largest planet element symbol is by mountain highest ocean "
          "animal known as a composer opera king queen empire invented bridge song film "
          "director sport team won cup language spoken";
    static const QList<QByteArray> words = QByteArray(vocabulary).split(' ');
    const int wordCount = int(words.size());
    std::mt19937 random(seed);
    const auto pick
        = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const auto phrase = [&](int count) {
        QByteArray text;
        for (int w = 0; w < count; ++w) {
            if (w > 0) text += ' ';
            text += words[pick(0, wordCount - 1)];
        }
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    };

    QByteArray bytes;
    bytes.reserve(RecordsPerFile * 150);
    for (qint64 r = 0; r < RecordsPerFile; ++r) {
        bytes += "*\r\n" + phrase(pick(6, 16)) + "?\r\n";
        for (int a = 0; a < 4; ++a)
            bytes += phrase(pick(1, 3)) + "\r\n";
        bytes += QByteArray::number(pick(1, 4)) + "\r\n";
    }
    return bytes;
}

qint64 fileSize(int n)
{
    return QFileInfo(QuestionFiles().categoryPath(n)).size();
}

// The damaged files, in a folder of their own.
QString damagedFolder;
constexpr int LongLineFile = 1;
constexpr int NulRegionFile = 2;
constexpr qint64 LongLineBytes = 80'000'000;
constexpr qint64 NulRegionBytes = qint64(2) << 30;

qint64 damagedSize(int n)
{
    return QFileInfo(QuestionFiles(damagedFolder).categoryPath(n)).size();
}

// A value in kB from /proc/self/status, or -1 where there is none.
qint64 statusKilobytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
    }
    return -1;
}

// Peak memory of the process while a benchmark runs: the kernel's high-water mark of resident
// memory, reset first to what is resident now. Linux only; elsewhere nothing is reported.
class PeakMemory
{
public:
    PeakMemory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_before = statusKilobytes("VmRSS:");
    }
    void report(benchmark::State &state) const
    {
        const qint64 peak = statusKilobytes("VmHWM:");
        if (m_before < 0 || peak < 0) return;
        state.counters["peak_MB"] = double(peak) / 1024;
        state.counters["added_MB"] = double(peak - m_before) / 1024;
    }

private:
    qint64 m_before = -1;
};

void countRecords(benchmark::State &state)
{
    const PeakMemory memory;
    for (auto _ : state) {
        const qint64 count = QuestionFiles().countRecords(1);
        if (count != RecordsPerFile) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * fileSize(1));
    memory.report(state);
}

// A record, then one line of 80 MB of question-like text with no line end.
void countLongLine(benchmark::State &state)
{
    const PeakMemory memory;
    for (auto _ : state) {
        const qint64 count = QuestionFiles(damagedFolder).countRecords(LongLineFile);
        if (count != 1) state.SkipWithError("wrong count");
    }
    state.SetBytesProcessed(state.iterations() * damagedSize(LongLineFile));
    memory.report(state);
}

// A record, 2 GiB of NUL bytes, a record.
void countNulRegion(benchmark::State &state)
{
    const PeakMemory memory;
    for (auto _ : state) {
        const qint64 count = QuestionFiles(damagedFolder).countRecords(NulRegionFile);
        if (count != 2) state.SkipWithError("wrong count");
    }
    state.SetBytesProcessed(state.iterations() * damagedSize(NulRegionFile));
    memory.report(state);
}

// The game's read of the record after the NUL region: the region is passed over, never kept.
void readAfterNulRegion(benchmark::State &state)
{
    const PeakMemory memory;
    for (auto _ : state) {
        const QuestionRecord record = QuestionFiles(damagedFolder).readRecord(NulRegionFile, 2);
        benchmark::DoNotOptimize(record.key);
    }
    state.SetBytesProcessed(state.iterations() * damagedSize(NulRegionFile));
    memory.report(state);
}

void readLastRecord(benchmark::State &state)
{
    for (auto _ : state) {
        const QuestionRecord record = QuestionFiles().readRecord(1, RecordsPerFile);
        benchmark::DoNotOptimize(record.key);
    }
    state.SetBytesProcessed(state.iterations() * fileSize(1));
}

// What the status window does when it opens.
void countAllFiles(benchmark::State &state)
{
    qint64 bytes = 0;
    for (int n = 1; n <= CategoryCount; ++n)
        bytes += fileSize(n);
    for (auto _ : state) {
        qint64 total = 0;
        for (int n = 1; n <= CategoryCount; ++n)
            total += QuestionFiles().countRecords(n);
        if (total != CategoryCount * RecordsPerFile) state.SkipWithError("wrong count");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The floor for any reader: reading the file in the same pieces and counting line feeds.
void countLineFeeds(benchmark::State &state)
{
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(QuestionFiles().categoryPath(1));
        if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("cannot open");
        qint64 lines = 0;
        for (qint64 got; (got = file.read(chunk.data(), chunk.size())) > 0;) {
            for (const char *p = chunk.constData(), *end = p + got;
                 (p = static_cast<const char *>(std::memchr(p, '\n', end - p))); ++p)
                ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * fileSize(1));
}

BENCHMARK(countRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(readLastRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(countAllFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(countLineFeeds)->Unit(benchmark::kMillisecond);
BENCHMARK(countLongLine)->Unit(benchmark::kMillisecond);
BENCHMARK(countNulRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(readAfterNulRegion)->Unit(benchmark::kMillisecond);

// Writes the damaged files without ever holding them in memory.
bool writeDamagedFiles()
{
    damagedFolder
        = QDir::cleanPath(QuestionFiles::defaultFolder() + QStringLiteral("../Damaged")) + '/';
    QDir().mkpath(damagedFolder);
    const QByteArray record
        = "*\r\nWhich planet is largest?\r\nMars\r\nJupiter\r\nVenus\r\nEarth\r\n2\r\n";

    QFile longLine(QuestionFiles(damagedFolder).categoryPath(LongLineFile));
    if (!longLine.open(QIODevice::WriteOnly | QIODevice::Truncate) || longLine.write(record) < 0)
        return false;
    const QByteArray words
        = QByteArray("which city was the capital of what country first ").repeated(20000);
    for (qint64 left = LongLineBytes; left > 0; left -= words.size()) {
        if (longLine.write(words.constData(), std::min<qint64>(left, words.size())) < 0)
            return false;
    }
    longLine.close();

    // The NUL region is a hole: resizing past the end leaves it unwritten.
    QFile nulRegion(QuestionFiles(damagedFolder).categoryPath(NulRegionFile));
    if (!nulRegion.open(QIODevice::WriteOnly | QIODevice::Truncate) || nulRegion.write(record) < 0
        || !nulRegion.resize(record.size() + NulRegionBytes) || !nulRegion.seek(nulRegion.size())
        || nulRegion.write("\r\n" + record) < 0)
        return false;
    nulRegion.close();

    // The first read of a hole has the system fill it with zeros, at the same cost for any
    // reader; it is done here so that the benchmarks time the reading code.
    QFile warm(nulRegion.fileName());
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    if (!warm.open(QIODevice::ReadOnly)) return false;
    while (warm.read(chunk.data(), chunk.size()) > 0) { }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QString keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--keep_bank=", 12) == 0) {
            keep = QString::fromLocal8Bit(argv[i] + 12);
        } else {
            benchmark::ReportUnrecognizedArguments(argc, argv);
            return 1;
        }
    }

    std::unique_ptr<QTemporaryDir> temporary;
    if (keep.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        keep = temporary->path();
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(QDir(keep).absolutePath()));
    QDir().mkpath(QuestionFiles::defaultFolder());
    for (int n = 1; n <= CategoryCount; ++n) {
        QFile file(QuestionFiles().categoryPath(n));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(makeCategoryFile(n)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    std::printf("bank: %s (%lld bytes a file)\n", qPrintable(QuestionFiles::defaultFolder()),
        static_cast<long long>(fileSize(1)));
    if (!writeDamagedFiles()) {
        std::fprintf(stderr, "cannot write the damaged files in %s\n", qPrintable(damagedFolder));
        return 1;
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
