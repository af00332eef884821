// Speed of reading the category files at their largest: 32,767 records a file, as many as the
// game can count. Run with --keep_bank=DIR to leave the generated files in DIR/Trivora/ for a
// comparison with other tools.

#include "bank/categoryfiles.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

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
    return QFileInfo(CategoryPath(n)).size();
}

void countRecords(benchmark::State &state)
{
    for (auto _ : state) {
        const qint64 count = CountRecords(1);
        if (count != RecordsPerFile) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * fileSize(1));
}

void readLastRecord(benchmark::State &state)
{
    for (auto _ : state) {
        const QuestionRecord record = ReadRecord(1, RecordsPerFile);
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
            total += CountRecords(n);
        if (total != CategoryCount * RecordsPerFile) state.SkipWithError("wrong count");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The floor for any reader: reading the file in the same pieces and counting line feeds.
void countLineFeeds(benchmark::State &state)
{
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(CategoryPath(1));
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
    QDir().mkpath(BankFolder());
    for (int n = 1; n <= CategoryCount; ++n) {
        QFile file(CategoryPath(n));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(makeCategoryFile(n)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    std::printf("bank: %s (%lld bytes a file)\n", qPrintable(BankFolder()),
        static_cast<long long>(fileSize(1)));

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
