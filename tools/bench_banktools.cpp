// Speed of the bank commands, timed as a user sees them, from start to exit:
// - `quizora check` on fifteen category files of 32,767 records each, beside `wc -l` on the same
//   files (the check should take at most twice as long);
// - `quizora import` of 50,000 questions in each format into an empty category file (Moodle XML:
//   under a second);
// - `quizora import --dry-run` of hostile inputs (huge runs of "&", deeply nested HTML, fields of
//   tens of megabytes), with time and peak memory: each must end within 10 s and 1 GB, or the
//   benchmark exits 1.
// Usage: bench_banktools PATH-TO-QUIZORA [RUNS]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace {

// The same fifteen files feed both `wc -l` and `quizora check`, so the two times compare the same
// bytes.
constexpr int CategoryCount = 15;
constexpr int RecordsPerFile = 32767;
constexpr int ImportItems = 50000;

// Generates deterministic text. Each instance owns its own engine, so a given seed always yields
// the same sequence, and every file built from it is the same from run to run. Every draw moves
// that one engine on, so the order of the calls decides the output.
class Phrases
{
public:
    explicit Phrases(unsigned seed)
        : m_random(seed)
    {
    }

    // Both ends are inclusive: pick(1, 4) gives 1, 2, 3 or 4. A fresh distribution is made per
    // call, but the state lives in the shared engine.
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }

    // A question-like text of `count` words with a capital first letter.
    QByteArray phrase(int count)
    {
        // Built once and split on single spaces; the list holds no doubled spaces, so no word is
        // empty.
        static const QList<QByteArray> words = QByteArray(
            "which city river was the capital first of what country painter famous for in year "
            "who wrote novel island largest planet element symbol is by mountain highest ocean "
            "animal known as a composer opera king queen empire invented bridge song film "
            "director sport team won cup language spoken")
                                                   .split(' ');
        // `count` must be at least one, or `text` stays empty and there is no first letter to
        // capitalise. The callers pass 1 to 3, 2, or 6 to 14.
        QByteArray text;
        for (int w = 0; w < count; ++w) {
            if (w > 0) text += ' ';
            text += words[pick(0, int(words.size()) - 1)];
        }
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    }

    // Six to fourteen words and a number, so that no two are the same question.
    QByteArray question(int serial)
    {
        return phrase(pick(6, 14)) + ' ' + QByteArray::number(serial) + '?';
    }

private:
    std::mt19937 m_random;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Generates the bank as fifteen category files of seven CRLF lines per record: a marker "*", the
// question, four answers and a key from 1 to 4. The serial runs on across files, so the questions
// are numbered 1 to 491,505 and no two are the same; the reservation of 120 bytes a record is only
// an estimate of the record's size.
void writeBank(const QString &folder)
{
    Phrases phrases(1);
    int serial = 0;
    for (int n = 1; n <= CategoryCount; ++n) {
        QByteArray bytes;
        bytes.reserve(qsizetype(RecordsPerFile) * 120);
        for (int r = 0; r < RecordsPerFile; ++r) {
            bytes += "*\r\n" + phrases.question(++serial) + "\r\n";
            for (int a = 0; a < 4; ++a)
                bytes += phrases.phrase(phrases.pick(1, 3)) + "\r\n";
            bytes += QByteArray::number(phrases.pick(1, 4)) + "\r\n";
        }
        // The number is zero-filled to two digits, so n = 3 gives Questions03.txt. The result of
        // writeFile is not looked at here.
        writeFile(
            folder + QStringLiteral("/Questions%1.txt").arg(n, 2, 10, QLatin1Char('0')), bytes);
    }
}

// 50,000 questions in one of the formats.
QByteArray importFile(const QString &format)
{
    Phrases phrases(2);
    QByteArray bytes;
    // Only CSV, Open Trivia and Moodle get a header. Aiken, GIFT and otqa files start with their
    // first question.
    if (format == QLatin1String("csv")) bytes = "question,A,B,C,D,answer\r\n";
    if (format == QLatin1String("opentdb")) bytes = "{\"response_code\":0,\"results\":[\n";
    if (format == QLatin1String("moodle"))
        bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n  <question "
                "type=\"category\">\n    <category><text>$course$/top/Bench</text></category>\n"
                "  </question>\n";
    for (int i = 1; i <= ImportItems; ++i) {
        const QByteArray question = phrases.question(i);
        QList<QByteArray> answers;
        for (int a = 0; a < 4; ++a)
            answers.append(phrases.phrase(phrases.pick(1, 3)));
        // `right` is 0 to 3 and becomes the letter 'A' + right, so 2 gives C.
        const int right = phrases.pick(0, 3);
        if (format == QLatin1String("csv")) {
            // The generated words hold no commas or quotes, so the fields go out unquoted.
            bytes += question + ',' + answers.join(',') + ',' + char('A' + right) + "\r\n";
        } else if (format == QLatin1String("aiken")) {
            bytes += question + '\n';
            for (int a = 0; a < 4; ++a)
                bytes += char('A' + a) + QByteArray(") ") + answers[a] + '\n';
            bytes += QByteArray("ANSWER: ") + char('A' + right) + "\n\n";
        } else if (format == QLatin1String("gift")) {
            bytes += "::Q" + QByteArray::number(i) + ":: " + question + " {\n";
            for (int a = 0; a < 4; ++a)
                bytes += (a == right ? "=" : "~") + answers[a] + '\n';
            bytes += "}\n\n";
        } else if (format == QLatin1String("otqa")) {
            // The "^ " line repeats the right answer's text; the lettered options follow it.
            bytes += "#Q " + question + "\n^ " + answers[right] + '\n';
            for (int a = 0; a < 4; ++a)
                bytes += char('A' + a) + QByteArray(" ") + answers[a] + '\n';
            bytes += '\n';
        } else if (format == QLatin1String("moodle")) {
            bytes += "  <question type=\"multichoice\">\n    <name><text>Q" + QByteArray::number(i)
                + "</text></name>\n    <questiontext format=\"html\">\n      <text><![CDATA[<p "
                  "dir=\"ltr\">"
                + question
                + "</p>]]></text>\n    </questiontext>\n    <generalfeedback "
                  "format=\"html\"><text></text></generalfeedback>\n    "
                  "<defaultgrade>1.0000000</defaultgrade>\n    <penalty>0.3333333</penalty>\n    "
                  "<hidden>0</hidden>\n    <single>true</single>\n    "
                  "<shuffleanswers>true</shuffleanswers>\n    "
                  "<answernumbering>abc</answernumbering>\n";
            for (int a = 0; a < 4; ++a)
                bytes += QByteArray("    <answer fraction=\"") + (a == right ? "100" : "0")
                    + "\" format=\"html\">\n      <text><![CDATA[<p>" + answers[a]
                    + "</p>]]></text>\n      <feedback format=\"html\"><text></text></feedback>\n"
                      "    </answer>\n";
            bytes += "  </question>\n";
        } else {
            // This branch serves opentdb, the only other format passed in. The right answer is
            // removed, leaving three incorrect ones, while correct_answer is a fresh two-word
            // phrase. That extra draw makes this format's later questions differ from the other
            // formats'. A comma goes before each item after the first.
            answers.removeAt(right);
            bytes += QByteArray(i > 1 ? "," : "")
                + "{\"type\":\"multiple\",\"difficulty\":\"easy\",\"category\":\"General\","
                  "\"question\":\""
                + question + "\",\"correct_answer\":\"" + phrases.phrase(2)
                + "\",\"incorrect_answers\":[\"" + answers.join("\",\"") + "\"]}\n";
        }
    }
    if (format == QLatin1String("opentdb")) bytes += "]}\n";
    if (format == QLatin1String("moodle")) bytes += "</quiz>\n";
    return bytes;
}

// `name` is only printed, `format` goes to --format, and `bytes` is the file written for the
// import.
struct HostileInput
{
    const char *name;
    const char *format;
    QByteArray bytes;
};

// Inputs that once took minutes or gigabytes: each text far over what a category file holds, or
// markup that a rich-text layout chokes on.
QList<HostileInput> hostileInputs()
{
    // Wraps one question in a one-result document. The text is inserted as it is, so its "&" and
    // tags stay raw inside the JSON string.
    const auto opentdb = [](const QByteArray &question) {
        return "{\"response_code\":0,\"results\":[{\"type\":\"multiple\",\"question\":\"" + question
            + "\",\"correct_answer\":\"a\",\"incorrect_answers\":[\"b\",\"c\",\"d\"]}]}\n";
    };
    const QByteArray shortHtml = QByteArray(40000, '&');
    return {
        { "1 MB of & in an Open Trivia question", "opentdb", opentdb(QByteArray(1000000, '&')) },
        { "1 MB of & in a GIFT [html] question", "gift",
            "[html]" + QByteArray(1000000, '&') + " {=a ~b ~c ~d}\n" },
        { "40 KB of & in a GIFT [html] question", "gift",
            "[html]" + shortHtml + " {=a ~b ~c ~d}\n" },
        { "100 KB of nested div in Open Trivia", "opentdb",
            opentdb(
                QByteArray("<div>").repeated(20000) + "x" + QByteArray("</div>").repeated(20000)) },
        { "60 KB of nested div in GIFT [html]", "gift",
            "[html]" + QByteArray("<div>").repeated(6000) + "x"
                + QByteArray("</div>").repeated(6000) + " {=a ~b ~c ~d}\n" },
        { "300 KB of nested tables in Open Trivia", "opentdb",
            opentdb(QByteArray("<table><tr><td>").repeated(20000)) },
        { "40 MB CSV field", "csv",
            "question,A,B,C,D,answer\n\"" + QByteArray(40000000, 'x') + "\",a,b,c,d,A\n" },
        { "60 MB Aiken question", "aiken",
            QByteArray(60000000, 'x') + "?\nA) a\nB) b\nC) c\nD) d\nANSWER: A\n" },
        { "30 MB of ~ in a GIFT answer block", "gift",
            "Q? {=a " + QByteArray(30000000, '~') + "}\n" },
        { "60 MB Moodle XML question", "moodle",
            "<quiz><question type=\"multichoice\"><questiontext format=\"html\"><text>"
                + QByteArray(60000000, 'x')
                + "</text></questiontext><answer fraction=\"100\"><text>a</text></answer>"
                  "</question></quiz>\n" },
    };
}

// Runs the program under /usr/bin/time; its seconds and peak resident memory in MB.
std::pair<double, double> timedRun(const QString &program, const QStringList &arguments)
{
    // GNU time's "%e" gives elapsed seconds and "%M" peak resident kilobytes, hence the division
    // by 1024. The program's own standard error shares the stream, so only the last line is
    // parsed. A timeout of ten minutes, or a last line that is not "TIME s kb", gives -1 for both.
    // The program's exit code is not looked at.
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("/usr/bin/time"),
        QStringList { QStringLiteral("-f"), QStringLiteral("TIME %e %M") } + QStringList(program)
            + arguments);
    if (!process.waitForFinished(600000)) return { -1, -1 };
    const QList<QByteArray> lines = process.readAllStandardError().trimmed().split('\n');
    const QList<QByteArray> fields = lines.constLast().split(' ');
    if (fields.size() != 3 || fields[0] != "TIME") return { -1, -1 };
    return { fields[1].toDouble(), fields[2].toDouble() / 1024 };
}

// The median time of `runs` runs of the program, in milliseconds; -1 when it failed.
double medianRun(const QString &program, const QStringList &arguments, int runs,
    const std::function<void()> &before = {})
{
    // `before` runs ahead of each run's timer, so its work is not timed. The timer does include
    // starting the process, as a user would see it. Exit codes 0 and 1 both count as a run. `runs`
    // must be at least one, or `times` stays empty.
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        if (before) before();
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() > 1) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                process.readAllStandardError().constData());
            return -1;
        }
        times.append(timer.nsecsElapsed() / 1e6);
    }
    // After sorting, index size / 2 is the median: with 9 runs it is the fifth time, and with an
    // even count it is the upper of the two middle ones.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_banktools PATH-TO-QUIZORA [RUNS]\n");
        return 2;
    }
    const QString quizora = arguments[1];
    // Nine runs by default. A RUNS that is not a number gives 0.
    const int runs = arguments.size() > 2 ? arguments[2].toInt() : 9;
    // The temporary folder and everything generated in it are removed when `dir` goes out of scope
    // at the end of main.
    QTemporaryDir dir;
    const QString bank = dir.filePath(QStringLiteral("bank"));
    QDir().mkpath(bank);
    writeBank(bank);
    QStringList files;
    qint64 bytes = 0;
    for (int n = 1; n <= CategoryCount; ++n) {
        files.append(bank + QStringLiteral("/Questions%1.txt").arg(n, 2, 10, QLatin1Char('0')));
        bytes += QFile(files.constLast()).size();
    }
    std::printf(
        "bank: %d files of %d records, %.1f MB\n", CategoryCount, RecordsPerFile, bytes / 1e6);
    // The two warm-up runs are discarded; they bring the files into the page cache, so neither
    // command is timed on a cold read.
    medianRun(QStringLiteral("wc"), QStringList(QStringLiteral("-l")) + files, 2); // warm the cache
    const double wc
        = medianRun(QStringLiteral("wc"), QStringList(QStringLiteral("-l")) + files, runs);
    const double check
        = medianRun(quizora, { QStringLiteral("check"), QStringLiteral("--bank"), bank }, runs);
    std::printf("wc -l:          %8.1f ms (median of %d)\n", wc, runs);
    // The ratio is check over wc: 70 ms against 40 ms prints 1.75.
    std::printf(
        "quizora check:  %8.1f ms (median of %d), %.2f times wc -l\n", check, runs, check / wc);

    const QString target = dir.filePath(QStringLiteral("import"));
    for (const QString &format :
        { QStringLiteral("csv"), QStringLiteral("aiken"), QStringLiteral("gift"),
            QStringLiteral("otqa"), QStringLiteral("opentdb"), QStringLiteral("moodle") }) {
        const QString input = dir.filePath(QStringLiteral("items.") + format);
        writeFile(input, importFile(format));
        // Imports run a third as often, at least once: 9 runs give 3 and 2 give 1. The `before`
        // step recreates `target` empty, so each run imports into category file 1 of an empty
        // bank.
        const double import = medianRun(quizora,
            { QStringLiteral("import"), QStringLiteral("--to"), QStringLiteral("1"),
                QStringLiteral("--bank"), target, QStringLiteral("--format"), format, input },
            std::max(1, runs / 3), [&] {
                QDir(target).removeRecursively();
                QDir().mkpath(target);
            });
        std::printf("quizora import %-7s %d items: %8.1f ms, %.0f items a second\n",
            qPrintable(format), ImportItems, import, ImportItems / (import / 1000));
        QFile::remove(input);
    }

    bool withinBounds = true;
    // One empty bank is shared by every dry run.
    const QString emptyBank = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(emptyBank);
    for (const HostileInput &hostile : hostileInputs()) {
        // The same path is rewritten for each input and removed after it, so only one hostile file
        // is on the disk at a time.
        const QString input = dir.filePath(QStringLiteral("hostile"));
        writeFile(input, hostile.bytes);
        const auto [seconds, megabytes] = timedRun(quizora,
            { QStringLiteral("import"), QStringLiteral("--dry-run"), QStringLiteral("--to"),
                QStringLiteral("1"), QStringLiteral("--bank"), emptyBank,
                QStringLiteral("--format"), QLatin1String(hostile.format), input });
        // A failed or unparsed run reports -1 seconds and so never counts as within bounds.
        const bool within = seconds >= 0 && seconds < 10 && megabytes < 1024;
        // One input over its bounds makes the exit code 1, but the loop goes on so that every
        // input is still reported.
        withinBounds = withinBounds && within;
        std::printf("%-40s %6.1f MB input: %7.2f s, %7.1f MB peak%s\n", hostile.name,
            hostile.bytes.size() / 1e6, seconds, megabytes, within ? "" : "  OVER BOUNDS");
        QFile::remove(input);
    }
    return withinBounds ? 0 : 1;
}
