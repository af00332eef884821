// Speed and memory of the Question Bank window on fifteen category files of 32,767 records each
// (491,505 records, about 60 MB), in the window itself on the offscreen platform:
// - open: from creating the window to its table shown;
// - filter: each keystroke of a search typed letter by letter, and the level filter;
// - save: one edit, one delete and one move in a full file, each on the disk with its fsync;
// - memory: the peak resident size against the bank's size.
// Usage: bench_bankwindow [FOLDER]   (without FOLDER the bank is generated in a temporary one and
// left there only while the benchmark runs)

#include "app/bank/questionbankwindow.h"
#include "app/game/qtdesktop.h"
#include "core/bank/banktablemodel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <cctype>
#include <cstdio>
#include <random>

#include <sys/resource.h>
#include <time.h>

using namespace quizora;

namespace {

constexpr int RecordsPerFile = 32767;

qint64 writeBank(const QString &folder)
{
    std::mt19937 random(17);
    static const QList<QByteArray> words = QByteArray(
        "which city river was the capital first of what country painter famous for in year who "
        "wrote novel island largest planet element symbol is by mountain highest ocean animal "
        "known as a composer opera king queen empire invented bridge song film director sport "
        "team won cup language spoken")
                                               .split(' ');
    const auto phrase = [&](int count) {
        QByteArray text;
        for (int w = 0; w < count; ++w) {
            if (w > 0) text += ' ';
            text += words[std::uniform_int_distribution<int>(0, int(words.size()) - 1)(random)];
        }
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    };
    qint64 total = 0;
    for (int n = 1; n <= CategoryCount; ++n) {
        QByteArray bytes;
        bytes.reserve(RecordsPerFile * 130);
        for (int r = 0; r < RecordsPerFile; ++r) {
            bytes += "*\r\n" + phrase(9) + " " + QByteArray::number(n * 100000 + r) + "?\r\n";
            for (int a = 0; a < 4; ++a)
                bytes += phrase(3) + "\r\n";
            bytes += QByteArray::number(r % 4 + 1) + "\r\n";
        }
        QFile file(folder + QStringLiteral("Questions%1.txt").arg(n, 2, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return -1;
        total += bytes.size();
    }
    return total;
}

qint64 bankSize(const QString &folder)
{
    qint64 total = 0;
    for (int n = 1; n <= CategoryCount; ++n)
        total += QFileInfo(QuestionFiles(folder).categoryPath(n)).size();
    return total;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The processor time the program has used, in milliseconds: on a machine busy with other work
// it says what the wall clock would on a quiet one, waits for the disk aside.
double cpuMillis()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall-clock time since the timer started, with the processor time since `cpuStart` beside it.
struct Stopwatch
{
    QElapsedTimer wall;
    double cpuStart = 0;
    void restart()
    {
        cpuStart = cpuMillis();
        wall.restart();
    }
    double nsecsElapsed() const { return double(wall.nsecsElapsed()); }
    double cpu() const { return cpuMillis() - cpuStart; }
};

double millis(const Stopwatch &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    QString folder = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + '/'
                              : temporary.path() + '/';
    if (argc <= 1 && writeBank(folder) < 0) {
        std::fprintf(stderr, "cannot write the bank\n");
        return 2;
    }
    const double bankMb = double(bankSize(folder)) / (1024.0 * 1024.0);
    const double baseMb = peakMegabytes();
    std::printf("bank: %s, %.1f MB\n", qPrintable(folder), bankMb);

    QtDesktop desktop;
    Stopwatch timer;
    timer.restart();
    auto *window = new QuestionBankWindow(desktop, QuestionFiles(folder), nullptr);
    window->load();
    window->show();
    QApplication::processEvents();
    std::printf("open: %.0f ms to the table shown (%.0f ms of processor time), %d rows\n",
        millis(timer), timer.cpu(), window->table()->model()->rowCount());

    double worst = 0;
    double total = 0;
    const QString typed = QStringLiteral("capital 1234");
    for (qsizetype i = 1; i <= typed.size(); ++i) {
        timer.restart();
        window->searchField()->setText(typed.left(i));
        QApplication::processEvents();
        const double ms = millis(timer);
        const double cpu = timer.cpu();
        worst = std::max(worst, cpu);
        total += cpu;
        std::printf("  \"%s\": %.1f ms (%.1f ms of processor time), %d rows\n",
            qPrintable(typed.left(i)), ms, cpu, window->table()->model()->rowCount());
    }
    std::printf("filter: %.1f ms of processor time a keystroke on average, %.1f ms at worst\n",
        total / double(typed.size()), worst);
    timer.restart();
    window->searchField()->clear();
    QApplication::processEvents();
    std::printf("filter cleared: %.1f ms\n", millis(timer));
    timer.restart();
    window->levelCombo()->setCurrentIndex(7);
    QApplication::processEvents();
    std::printf("level 7: %.1f ms\n", millis(timer));
    window->levelCombo()->setCurrentIndex(0);

    BankTableModel *model = window->model();
    const QuestionFiles::NewRecord edited { { "Edited question?", "A", "B", "C", "D" }, "2" };
    timer.restart();
    model->replaceRecord({ 7, 16000 }, edited);
    std::printf("save, edit: %.1f ms (with the first file's copy), %.1f ms of processor time\n",
        millis(timer), timer.cpu());
    timer.restart();
    model->replaceRecord({ 7, 16001 }, edited);
    std::printf("save, edit: %.1f ms, %.1f ms of processor time\n", millis(timer), timer.cpu());
    timer.restart();
    model->deleteRecords({ { 8, 100 } });
    std::printf("save, delete: %.1f ms (with the file's copy), %.1f ms of processor time\n",
        millis(timer), timer.cpu());
    timer.restart();
    model->deleteRecords({ { 8, 200 } });
    std::printf("save, delete: %.1f ms, %.1f ms of processor time\n", millis(timer), timer.cpu());
    timer.restart();
    model->moveRecords({ { 9, 5 } }, 10);
    std::printf("save, move: %.1f ms (two files and their copies), %.1f ms of processor time\n",
        millis(timer), timer.cpu());
    timer.restart();
    model->moveRecords({ { 9, 6 } }, 10);
    std::printf("save, move: %.1f ms, %.1f ms of processor time\n", millis(timer), timer.cpu());

    // The write alone, as a change does it: compare under the lock, temporary file, fsync,
    // rename, fsync of the folder; the rest of a change is the table catching up.
    {
        const QuestionFiles files(folder);
        QFile file(files.categoryPath(11));
        file.open(QIODevice::ReadOnly);
        const QByteArray before = file.readAll();
        file.close();
        const QByteArray after = before.sliced(0, before.size() / 2)
            + "*\r\nNew?\r\nA\r\nB\r\nC\r\nD\r\n1\r\n" + before.sliced(before.size() / 2);
        timer.restart();
        files.replaceFile(11, before, after);
        std::printf("on the disk alone: %.1f ms to rewrite a file of %lld bytes\n", millis(timer),
            qint64(after.size()));
        files.replaceFile(11, after, before);
    }

    const double peak = peakMegabytes();
    std::printf("memory: peak %.0f MB resident, %.0f MB before the window; %.0f MB for a %.0f MB "
                "bank (%.2f x)\n",
        peak, baseMb, peak - baseMb, bankMb, (peak - baseMb) / bankMb);
    delete window;
    return 0;
}
