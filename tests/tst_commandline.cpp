/*
 * Runs the built quizora program as a child process and checks its exit status and the exact text
 * it writes, for the help and version options, a missing display, the bank commands import, export
 * and check, an unknown command, and a folder name that is not UTF-8. The quizora helper removes
 * every display setting from the child's environment and waits up to a minute for it to finish. It
 * decodes both output streams from UTF-8. The last test starts the program through a shell
 * instead, so that it can pass raw bytes and read stderr undecoded.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one run: exitStatus tells a normal exit from a crash, status is the exit code, and
// out and err hold stdout and stderr decoded from UTF-8.
struct Run
{
    QProcess::ExitStatus exitStatus;
    int status;
    QString out;
    QString err;
};

// Runs the program as a user would, in an environment without a display: no X11, no Wayland,
// no platform chosen for Qt. `display` sets DISPLAY.
Run quizora(const QStringList &arguments, const QString &display = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child must not inherit the display of the machine running the tests. Only DISPLAY is put
    // back, and only when the caller asks for one.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUIZORA_PROGRAM), arguments);
    // A run still going after 60 seconds is reported as a crash with status -1 and no output, so
    // every status comparison fails rather than the test hanging.
    if (!process.waitForFinished(60000)) return { QProcess::CrashExit, -1, {}, {} };
    return { process.exitStatus(), process.exitCode(),
        QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersion();
    void noDisplay_data();
    void noDisplay();
    void bankCommandsNeedNoDisplay();
    void unknownCommand();
    void undecodableBankFolder();
};

void TestCommandLine::helpAndVersion()
{
    const Run help = quizora({ QStringLiteral("--help") });
    QCOMPARE(help.status, 0);
    QVERIFY2(help.out.startsWith(QLatin1String("Usage: quizora")), qPrintable(help.out));
    // The help must list each subcommand on a line of its own, indented by two spaces, and mention
    // the mute option and the question count.
    for (const char *part : { "\n  check ", "\n  import ", "\n  export ", "--mute",
             "up to fourteen multiple-choice questions" })
        QVERIFY2(help.out.contains(QLatin1String(part)), qPrintable(help.out));
    // File 15 is for the question editor only: no game asks fifteen questions.
    QVERIFY2(!help.out.contains(QLatin1String("fifteen multiple-choice")), qPrintable(help.out));

    const Run version = quizora({ QStringLiteral("--version") });
    QCOMPARE(version.status, 0);
    // The version line is exactly the program name, the build's version string and one newline.
    QCOMPARE(version.out, QStringLiteral("quizora " QUIZORA_VERSION "\n"));
}

// Without a display the game says so on one line and ends with status 1, whether there is no
// display to try or the one it tries cannot be opened.
void TestCommandLine::noDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::newRow("no display set") << QString();
    // No real server is expected at display :79. noDisplay skips this row when an X11 socket for
    // it exists.
    QTest::newRow("a display that is not there") << QStringLiteral(":79");
}

void TestCommandLine::noDisplay()
{
    QFETCH(QString, display);
    if (!display.isEmpty() && QFile::exists(QStringLiteral("/tmp/.X11-unix/X79")))
        QSKIP("display :79 is there");
    const Run run = quizora({}, display);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.status, 1);
    // The message must be exactly one line, ending in its only newline.
    QVERIFY2(run.err.startsWith(QLatin1String("quizora: cannot open a display"))
            && run.err.count(u'\n') == 1 && run.err.endsWith(u'\n'),
        qPrintable(run.err));
}

void TestCommandLine::bankCommandsNeedNoDisplay()
{
    QTemporaryDir dir;
    QFile question(dir.filePath(QStringLiteral("one.txt")));
    QVERIFY(question.open(QIODevice::WriteOnly));
    // One question in the plain text form that import reads: the question, four lettered answers,
    // then the ANSWER line.
    question.write("Which is the largest ocean?\nA) Pacific\nB) Atlantic\nC) Indian\nD) Arctic\n"
                   "ANSWER: A\n");
    question.close();
    const QString bank = dir.filePath(QStringLiteral("bank"));
    QVERIFY(QDir().mkpath(bank));

    const Run import = quizora({ QStringLiteral("import"), QStringLiteral("--to"),
        QStringLiteral("1"), QStringLiteral("--bank"), bank, question.fileName() });
    QCOMPARE(import.status, 0);
    // On success, import reports the counts on stdout and writes nothing to stderr.
    QCOMPARE(import.out, "imported 1 question into Questions01.txt, skipped 0\n");
    QCOMPARE(import.err, QString());

    const Run exported = quizora({ QStringLiteral("export"), QStringLiteral("--format"),
        QStringLiteral("gift"), QStringLiteral("--bank"), bank, QStringLiteral("1") });
    QCOMPARE(exported.status, 0);
    QCOMPARE(exported.out,
        "::Record 1:: Which is the largest ocean? {\n=Pacific\n~Atlantic\n~Indian\n~Arctic\n}\n\n");

    const Run check = quizora({ QStringLiteral("check"), QStringLiteral("--bank"), bank });
    // Category 1 is the only one with a record. The check is expected to report 14 errors across
    // 15 files and to exit with status 1.
    QCOMPARE(check.status, 1);
    QVERIFY2(check.out.endsWith(
                 QLatin1String("checked 15 category files, 1 record: 14 errors, 0 warnings\n")),
        qPrintable(check.out));
}

void TestCommandLine::unknownCommand()
{
    const Run run = quizora({ QStringLiteral("chek") });
    QCOMPARE(run.status, 2);
    // A mistyped command exits with status 2 and points to --help on stderr.
    QCOMPARE(run.err, "quizora: unknown command \"chek\"\nSee: quizora --help\n");
}

// A folder named in bytes that are not UTF-8 is shown as it was given.
void TestCommandLine::undecodableBankFolder()
{
    QProcess process;
    // The shell lets printf build the byte \377 (0xFF), which is not valid UTF-8. The program path
    // reaches the script as $0, and exec makes the program's exit code the shell's.
    process.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("exec \"$0\" check --bank \"$(printf 'nowhere-\\377')\""),
            QStringLiteral(QUIZORA_PROGRAM) });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    const QByteArray err = process.readAllStandardError();
    // Stderr is compared as raw bytes, so the test checks that the 0xFF byte comes back unchanged.
    QVERIFY2(err.startsWith("quizora check: there is no folder nowhere-\xFF\n"), err.constData());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
