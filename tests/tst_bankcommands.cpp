/*
 * Drives the quizora bank command line in-process through runBankCommand, with output and errors
 * captured in buffers. Checks exit statuses, messages, and that bank files stay as they were
 * whenever they must. CommandBank builds a temporary folder with a sound fifteen-file bank and any
 * extra files a test writes, and expands the BANK and DIR/ placeholders in arguments to paths
 * inside it. initTestCase builds a hidden copy of the game's question view at its designed size,
 * which fitAgreesWithTheGameWindow holds against ImportTextFit's measure; cleanupTestCase destroys
 * both.
 */
#include "app/bank/bankcommands.h"
#include "app/bank/importfit.h"
#include "app/textfit.h"
#include "app/twips.h"
#include "filesizelimit.h"
#include "testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

using namespace quizora;

namespace {

// Exit status and everything written to the output and error streams, each decoded as UTF-8.
struct Outcome
{
    int status;
    QString out;
    QString err;
};

// A bank of fifteen sound files, a file to import, and the command run on them.
class CommandBank
{
public:
    CommandBank()
    {
        // arg(n, 2, 10, '0') pads to two digits, giving Questions01.txt to Questions15.txt, the
        // names the reports use.
        for (int n = 1; n <= CategoryCount; ++n)
            write(QStringLiteral("bank/Questions%1.txt").arg(n, 2, 10, QLatin1Char('0')),
                record("Question number " + QByteArray::number(n) + "?"));
    }
    // Names are relative to the temporary folder, which is removed with the object.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        // Parent folders are made first, so names such as damaged/Questions04.txt can go into
        // folders that do not exist yet.
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        // A file that cannot be opened reads as empty, which exitStatuses uses to tell a removed
        // file from one that held records.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Runs `quizora ARGUMENTS`, where "BANK" stands for the bank folder and "DIR/" for the
    // folder the bank is in.
    Outcome run(const QStringList &arguments) const
    {
        // runBankCommand takes the full argument list, program name first.
        QStringList all = { QStringLiteral("quizora") };
        // The argument is taken by value so that replace changes only the copy.
        for (QString argument : arguments)
            all.append(argument.replace(QLatin1String("BANK"), path(QStringLiteral("bank")))
                           .replace(QLatin1String("DIR/"), m_dir.path() + QLatin1Char('/')));
        // Both streams are in-memory buffers, so everything the command wrote can be read once it
        // returns.
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        const int status = runBankCommand(all, out, err);
        return { status, QString::fromUtf8(out.data()), QString::fromUtf8(err.data()) };
    }

private:
    QTemporaryDir m_dir;
};

QString fixture(const QString &name)
{
    // QFINDTESTDATA looks the fixture up near the test's source and build folders and gives an
    // empty string if it is not found.
    return QFINDTESTDATA(QStringLiteral("fixtures/import/") + name);
}

// Whether the game's question view shows the question whole: laid out by the view itself, shown
// at its designed size.
bool questionViewShowsWhole(QTextEdit &view, const QString &question)
{
    view.setPlainText(question);
    QTextDocument *document = view.document();
    int lines = 0;
    qreal widest = 0;
    // Lines are counted across every block, since a text with line breaks yields more than one
    // block.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        lines += layout->lineCount();
        for (int i = 0; i < layout->lineCount(); ++i)
            widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
    }
    // The room for a line is the viewport width less the document margin on both sides.
    const qreal width = view.viewport()->width() - 2 * document->documentMargin();
    // The question fits only in at most two lines, with no line wider than the room and a height
    // within the viewport, allowing one pixel of slack.
    return lines <= 2 && widest <= width
        && document->size().height() <= view.viewport()->height() + 1;
}

} // namespace

class TestBankCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitStatuses_data();
    void exitStatuses();
    void failedAppendChangesNothing();
    void failedExportSaysWhy();
    void measuresWithTheGamesBoxes();
    void fitAgreesWithTheGameWindow_data();
    void fitAgreesWithTheGameWindow();
    void decodesNamedEntities();
    void answerOrderOptions_data();
    void answerOrderOptions();
    void cleanupTestCase();

private:
    // Made once in initTestCase and shared by the fit tests; cleanupTestCase releases the view
    // before the fit.
    std::unique_ptr<ImportTextFit> m_fit;
    std::unique_ptr<QTextEdit> m_view;
};

void TestBankCommands::initTestCase()
{
    // applyGameLook runs before either measure is created, so both are made under it.
    applyGameLook();
    m_fit = std::make_unique<ImportTextFit>();
    m_view.reset(createQuestionView(nullptr));
    // WA_DontShowOnScreen lets show() give the view and its viewport their real geometry without a
    // window appearing.
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    // The view takes the size of QuestionViewRect, converted by toPixels, placed at the origin.
    m_view->setGeometry(QRect(QPoint(), toPixels(QuestionViewRect).size()));
    m_view->show();
}

void TestBankCommands::cleanupTestCase()
{
    m_view.reset();
    m_fit.reset();
}

void TestBankCommands::exitStatuses_data()
{
    // Statuses follow one pattern across the rows: 0 when all went well or only warnings were
    // found, 1 when problems were found or questions were skipped, 2 when the command could not
    // run or could not read or write.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // how a line of the output or the errors starts

    const QString aiken = fixture(QStringLiteral("aiken.txt"));
    const QString otqa = fixture(QStringLiteral("otqa.txt"));
    QTest::newRow("check: nothing wrong") << QStringList { "check", "--bank", "BANK" } << 0
                                          << "checked 15 category files, 15 records: no problems";
    // The damaged bank's Questions04.txt is cut short after its question and its other files are
    // sound, hence 15 records and 1 error.
    QTest::newRow("check: problems") << QStringList { "check", "--bank",
        "DIR/damaged" } << 1 << "checked 15 category files, 15 records: 1 error, 0 warnings";
    // Every warned file has a line after its key, one warning each, and warnings alone still exit
    // with 0.
    QTest::newRow("check: warnings alone") << QStringList { "check", "--bank", "DIR/warned" } << 0
                                           << "checked 15 category files, 15 records: 0 errors, "
                                              "15 warnings";
    QTest::newRow("check: no such folder") << QStringList { "check", "--bank", "DIR/nowhere" } << 2
                                           << "quizora check: there is no folder";
    QTest::newRow("check: an argument too many") << QStringList { "check", "--bank", "BANK",
        "extra" } << 2 << "quizora check: unexpected argument \"extra\"";
    QTest::newRow("check: an unknown option")
        << QStringList { "check", "--fast" } << 2 << "quizora check: Unknown option 'fast'.";
    QTest::newRow("import: all imported") << QStringList { "import", "--to", "15", "--bank", "BANK",
        "DIR/good.txt" } << 0 << "imported 1 question into Questions15.txt, skipped 0";
    // Counts are totalled over both files; the aiken fixture alone gives 4 imported and 7 skipped,
    // as the dry run shows.
    QTest::newRow("import: some skipped") << QStringList { "import", "--to", "7", "--bank", "BANK",
        aiken, otqa } << 1 << "imported 8 questions into Questions07.txt, skipped 10";
    QTest::newRow("import: a dry run")
        << QStringList { "import", "--dry-run", "--to", "7", "--bank", "BANK", aiken } << 1
        << "would import 4 questions into Questions07.txt, skipped 7";
    // One unreadable file fails the whole import with 2, even with a readable file before it.
    QTest::newRow("import: a file that is not there")
        << QStringList { "import", "--to", "7", "--bank", "BANK", aiken, "DIR/missing.txt" } << 2
        << "quizora import: cannot read ";
    QTest::newRow("import: no category") << QStringList { "import", "--bank", "BANK",
        aiken } << 2 << "quizora import: --to needs a category number from 1 to 15";
    QTest::newRow("import: category 16") << QStringList { "import", "--to", "16", "--bank", "BANK",
        aiken } << 2 << "quizora import: --to needs a category number from 1 to 15";
    QTest::newRow("import: an unknown format") << QStringList { "import", "--to", "1", "--format",
        "xml", "--bank", "BANK", aiken } << 2 << "quizora import: unknown format \"xml\"";
    QTest::newRow("import: a format it cannot tell") << QStringList { "import", "--to", "1",
        "--bank", "BANK", "DIR/notes.txt" } << 2 << "quizora import: cannot tell the format of ";
    // An explicit --format overrides detection, and the Aiken file then fails as JSON.
    QTest::newRow("import: a file of the wrong format")
        << QStringList { "import", "--to", "1", "--format", "opentdb", "--bank", "BANK", aiken }
        << 2 << "quizora import: " + aiken + " is not valid JSON";
    QTest::newRow("import: no file") << QStringList { "import", "--to", "1", "--bank", "BANK" } << 2
                                     << "quizora import: no file to import";
    QTest::newRow("import: both answer orders") << QStringList {
        "import", "--to", "1", "--keep-order", "--shuffle", "--bank", "BANK", aiken
    } << 2 << "quizora import: --keep-order and --shuffle exclude each other";
    QTest::newRow("export: every record")
        << QStringList { "export", "--format", "aiken", "--bank", "BANK", "3" } << 0 << "ANSWER: A";
    // Export leaves out the cut-short record of damaged file 4 with a line for it, and exits with
    // 1.
    QTest::newRow("export: records left out")
        << QStringList { "export", "--format", "csv", "--bank", "DIR/damaged", "4" } << 1
        << "Questions04.txt:1: record 1: not exported: cut short";
    QTest::newRow("export: no category") << QStringList { "export", "--format", "csv", "--bank",
        "BANK" } << 2 << "quizora export: needs one category number from 1 to 15";
    QTest::newRow("export: an unknown format") << QStringList { "export", "--format", "xml",
        "--bank", "BANK", "3" } << 2 << "quizora export: --format must be csv, aiken or gift";
    // This row's setup removes damaged/Questions05.txt before running.
    QTest::newRow("export: a missing file") << QStringList { "export", "--format", "csv", "--bank",
        "DIR/damaged", "5" } << 2 << "quizora export: Questions05.txt is missing";
    // DIR/pipe is a named pipe made in exitStatuses; the temporary folder lies under
    // QDir::tempPath, so the row matches the message only up to that prefix.
    QTest::newRow("import: a pipe") << QStringList { "import", "--to", "7", "--bank", "BANK",
        "DIR/pipe" } << 2 << "quizora import: cannot read " + QDir::tempPath();
    QTest::newRow("import: a device")
        << QStringList { "import", "--to", "7", "--bank", "BANK", "/dev/zero" } << 2
        << "quizora import: cannot read /dev/zero: it is not an "
           "ordinary file: it is a device, a pipe or a socket";
    // The three -o rows name a category file of the bank three ways: directly, through .. after
    // the file has been removed, and through link.txt, a symbolic link to Questions07.txt.
    QTest::newRow("export: over a category file") << QStringList { "export", "--format", "aiken",
        "--bank", "BANK", "3", "-o", "BANK/Questions07.txt" }
                                                  << 2 << "quizora export: will not write over";
    QTest::newRow("export: over a missing category file") << QStringList { "export", "--format",
        "aiken", "--bank", "BANK", "3", "-o",
        "DIR/bank/../bank/Questions12.txt" } << 2 << "quizora export: will not write over";
    QTest::newRow("export: over a link to a category file") << QStringList { "export", "--format",
        "aiken", "--bank", "BANK", "3", "-o", "DIR/link.txt" }
                                                            << 2
                                                            << "quizora export: will not write "
                                                               "over";
    // addRow formats the tag, giving one help row per command.
    for (const char *command : { "check", "import", "export" })
        QTest::addRow("%s --help", command) << QStringList { command, "--help" } << 0
                                            << QStringLiteral("Usage: quizora ") + command;
}

void TestBankCommands::exitStatuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    CommandBank bank;
    // Every row gets the same setup: good.txt holds one Aiken question, notes.txt holds text of no
    // known format, the damaged bank has file 4 cut short, and the warned bank has a stray line
    // after each key.
    bank.write(QStringLiteral("good.txt"),
        "Which ocean is the largest?\nA) Pacific\nB) Atlantic\nC) Indian\nD) Arctic\n"
        "ANSWER: A\n");
    bank.write(QStringLiteral("notes.txt"), "Just some notes.\n");
    for (int n = 1; n <= CategoryCount; ++n) {
        if (n != 5)
            bank.write(QStringLiteral("damaged/Questions%1.txt").arg(n, 2, 10, QLatin1Char('0')),
                n == 4 ? QByteArray("*\r\nShort?\r\n")
                       : record("Damaged bank question " + QByteArray::number(n) + "?"));
    }
    // File 5 of the damaged bank is written here, on its own, with its own question.
    bank.write(QStringLiteral("damaged/Questions05.txt"), record("Question five?"));
    for (int n = 1; n <= CategoryCount; ++n)
        bank.write(QStringLiteral("warned/Questions%1.txt").arg(n, 2, 10, QLatin1Char('0')),
            record("Warned bank question " + QByteArray::number(n) + "?") + "an extra line\r\n");
    // Two rows need a file gone before the command runs; the data tag picks them.
    if (QTest::currentDataTag() == QLatin1String("export: a missing file"))
        QFile::remove(bank.path(QStringLiteral("damaged/Questions05.txt")));
    if (QTest::currentDataTag() == QLatin1String("export: over a missing category file"))
        QFile::remove(bank.path(QStringLiteral("bank/Questions12.txt")));
    // link.txt and the pipe are made for every row, since the setup is shared.
    QVERIFY(QFile::link(
        bank.path(QStringLiteral("bank/Questions07.txt")), bank.path(QStringLiteral("link.txt"))));
    QCOMPARE(::mkfifo(QFile::encodeName(bank.path(QStringLiteral("pipe"))).constData(), 0600), 0);
    // The bank is read before the command runs so that any change can be found after it.
    QList<QByteArray> before;
    for (int n = 1; n <= CategoryCount; ++n)
        before.append(
            bank.read(QStringLiteral("bank/Questions%1.txt").arg(n, 2, 10, QLatin1Char('0'))));

    const Outcome outcome = bank.run(arguments);
    // Output and errors are searched together, so a row need not say which stream a message goes
    // to.
    const QStringList lines = (outcome.out + outcome.err).split(u'\n');
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                 [&](const QString &line) { return line.startsWith(said); }),
        qPrintable(outcome.out + outcome.err));
    QCOMPARE(outcome.status, status);
    // Only an import that is not a dry run may change the bank.
    if (arguments[0] != QLatin1String("import") || arguments.contains(QLatin1String("--dry-run"))
        || status == 2) {
        for (int n = 1; n <= CategoryCount; ++n)
            QCOMPARE(
                bank.read(QStringLiteral("bank/Questions%1.txt").arg(n, 2, 10, QLatin1Char('0'))),
                before[n - 1]);
        // Questions12.txt may exist only if it held records before, so an export refused over the
        // removed file must not create it.
        QVERIFY(!QFile::exists(bank.path(QStringLiteral("bank/Questions12.txt")))
            || !before[11].isEmpty());
    }
}

// An export whose output does not all arrive says why and fails, and leaves an output file as it
// was.
void TestBankCommands::failedExportSaysWhy()
{
    CommandBank bank;
    bank.write(QStringLiteral("out.txt"), "earlier contents\n");
    Outcome outcome;
    {
        // The export runs only while the FileSizeLimit of 16 is alive; the error expected then is
        // "File too large", and out.txt must keep its earlier contents.
        const FileSizeLimit limit(16);
        QVERIFY(limit.isSet());
        outcome = bank.run(
            { "export", "--format", "gift", "--bank", "BANK", "3", "-o", "DIR/out.txt" });
    }
    QCOMPARE(outcome.status, 2);
    QVERIFY2(outcome.err.startsWith(QStringLiteral("quizora export: cannot write ")
                 + bank.path(QStringLiteral("out.txt")) + QStringLiteral(": File too large\n")),
        qPrintable(outcome.err));
    QCOMPARE(bank.read(QStringLiteral("out.txt")), QByteArray("earlier contents\n"));
    QCOMPARE(QDir(bank.path(QString())).entryList(QDir::Files).size(), 1); // no temporary left

    // /dev/full opens for writing but fails every write with No space left on device, so the
    // export's write to its standard output fails.
    QFile full(QStringLiteral("/dev/full"));
    QVERIFY(full.open(QIODevice::WriteOnly));
    QBuffer err;
    err.open(QIODevice::WriteOnly);
    const int status = runBankCommand({ "quizora", "export", "--format", "csv", "--bank",
                                          bank.path(QStringLiteral("bank")), "3" },
        full, err);
    QCOMPARE(status, 2);
    // Only the first line of the error is compared.
    QCOMPARE(err.data().left(err.data().indexOf('\n')),
        QByteArray("quizora export: cannot write the standard output: No space left on device"));
}

// A write that stops part-way leaves the category file as it was, and says so.
void TestBankCommands::failedAppendChangesNothing()
{
    CommandBank bank;
    const QString target = QStringLiteral("bank/Questions07.txt");
    const QByteArray before = bank.read(target);
    Outcome outcome;
    {
        // The limit leaves room for 64 bytes beyond the category file's current size, which the
        // questions.csv import must go past, so the append stops part-way.
        const FileSizeLimit limit(before.size() + 64);
        QVERIFY(limit.isSet());
        outcome = bank.run(
            { "import", "--to", "7", "--bank", "BANK", fixture(QStringLiteral("questions.csv")) });
    }
    QCOMPARE(outcome.status, 2);
    QVERIFY2(
        outcome.err.endsWith(QLatin1String("Nothing was imported.\n")), qPrintable(outcome.err));
    // The command must not also report an import on the output.
    QVERIFY(!outcome.out.contains(QLatin1String("imported ")));
    QCOMPARE(bank.read(target), before);
}

// The limits are the game window's: a question in two lines of its question view, an answer on
// the one line of its field, no word wider than the line.
void TestBankCommands::measuresWithTheGamesBoxes()
{
    CommandBank bank;
    const QByteArray wide(60, 'W');
    bank.write(QStringLiteral("long.csv"),
        "question,A,B,C,D,answer\n"
        "Which of these short answers fits?,Yes,No,Maybe,Never,A\n"
        "Which question goes on and on and on far beyond the two lines that the question view "
        "of the game window has room for at its designed size and then goes on for a good many "
        "more words than any player would care to read?,Yes,"
        "No,Maybe,Never,A\n"
        "Which answer is too long?,Yes,An answer far too long for the one line of its box,"
        "Maybe,Never,A\n"
        "Which question has a word wider than the view "
            + wide + "?,Yes,No,Maybe,Never,A\n");
    const Outcome outcome = bank.run({ "import", "--to", "9", "--bank", "BANK", "DIR/long.csv" });
    const QString file = bank.path(QStringLiteral("long.csv"));
    // Empty lines are dropped before comparing, so only the reported lines and the summary matter.
    QCOMPARE(outcome.out.split(u'\n', Qt::SkipEmptyParts).join(u'\n'),
        QStringList(
            {
                file
                    + ":3: skipped: the question would not fit in two lines of the game's question "
                      "box",
                file + ":4: skipped: answer B would not fit on the one line of its box in the game",
                file
                    + ":5: skipped: the question would not fit in two lines of the game's question "
                      "box",
                "imported 1 question into Questions09.txt, skipped 3",
            })
            .join(u'\n'));
}

void TestBankCommands::fitAgreesWithTheGameWindow_data()
{
    QTest::addColumn<QString>("text");

    const QString words = QStringLiteral("Which river flows through the city that was once the "
                                         "capital of an empire older than Rome itself and wider ");
    // Word texts grow seven characters at a time from 10, and each ends in "?" after the cut is
    // trimmed.
    for (int length = 10; length <= words.size(); length += 7)
        QTest::addRow("%d characters of words", length) << words.left(length).trimmed() + u'?';
    // The same lengths in narrow and wide letters, with capitals at half the count, probe both
    // sides of the limits; "Ab Cd" repeated length / 5 times gives 20 characters for both 20 and
    // 22.
    for (int length = 18; length <= 42; length += 2) {
        QTest::addRow("%d small letters", length) << QString(length, u'i');
        QTest::addRow("%d capitals", length) << QString(length / 2, u'W');
        QTest::addRow("%d mixed", length) << QStringLiteral("Ab Cd").repeated(length / 5);
    }
}

// The import's fast measure gives the answer of the game window's own widgets.
void TestBankCommands::fitAgreesWithTheGameWindow()
{
    QFETCH(QString, text);
    // Questions are held against the hidden question view, and answers against fitsAnswerField.
    QCOMPARE(m_fit->questionFits(text), questionViewShowsWhole(*m_view, text));
    QCOMPARE(m_fit->answerFits(text), fitsAnswerField(text));
}

void TestBankCommands::decodesNamedEntities()
{
    CommandBank bank;
    // The first question uses named entities that Windows-1252 can hold; the second uses &Omega;,
    // which it cannot.
    bank.write(QStringLiteral("named.json"),
        "{\"results\":[{\"type\":\"multiple\",\"question\":\"Who painted &laquo;Guernica&raquo;, "
        "&eacute;tude?\",\"correct_answer\":\"Picasso\",\"incorrect_answers\":[\"Mir&oacute;\","
        "\"Dal&iacute;\",\"Gris\"]},{\"type\":\"multiple\",\"question\":\"What is &Omega;?\","
        "\"correct_answer\":\"Omega\",\"incorrect_answers\":[\"A\",\"B\",\"C\"]}]}");
    const Outcome outcome
        = bank.run({ "import", "--to", "11", "--seed", "3", "--bank", "BANK", "DIR/named.json" });
    // One skipped question makes the status 1, while the first question is still written.
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.out.contains(QStringLiteral(
                 "skipped: the question has a character that Windows-1252 cannot hold: \"Ω\"")),
        qPrintable(outcome.out));
    const QByteArray written = bank.read(QStringLiteral("bank/Questions11.txt"));
    // The question holds a comma, so it is written in double quotes, with each decoded entity as a
    // single Windows-1252 byte.
    QVERIFY2(
        written.contains("\"Who painted \xABGuernica\xBB, \xE9tude?\"\r\n"), written.constData());
    QVERIFY(written.contains("Mir\xF3\r\n"));
    QVERIFY(written.contains("Dal\xED\r\n"));
}

// GIFT's answers are shuffled unless --keep-order says otherwise; Aiken's keep their order unless
// --shuffle says otherwise.
void TestBankCommands::answerOrderOptions_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("keys"); // of the four questions, in file order

    // --seed 5 fixes the shuffle, and GIFT and Aiken with --shuffle give the same keys from the
    // same seed.
    QTest::newRow("GIFT") << "order.gift" << QString() << QStringList { "3", "2", "4", "4" };
    QTest::newRow("GIFT, --keep-order") << "order.gift"
                                        << "--keep-order" << QStringList { "1", "1", "1", "1" };
    QTest::newRow("Aiken") << "order.txt" << QString() << QStringList { "1", "1", "1", "1" };
    QTest::newRow("Aiken, --shuffle") << "order.txt"
                                      << "--shuffle" << QStringList { "3", "2", "4", "4" };
}

void TestBankCommands::answerOrderOptions()
{
    QFETCH(QString, file);
    QFETCH(QString, option);
    QFETCH(QStringList, keys);
    CommandBank bank;
    QByteArray gift;
    QByteArray aiken;
    // Each question's right answer comes first, so an import that keeps the order stores key 1
    // every time.
    for (int i = 1; i <= 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        gift += "Question " + n + "? {=Right ~Wrong " + n + "a ~Wrong " + n + "b ~Wrong " + n
            + "c}\n\n";
        aiken += "Question " + n + "?\nA) Right\nB) Wrong " + n + "a\nC) Wrong " + n
            + "b\nD) Wrong " + n + "c\nANSWER: A\n\n";
    }
    bank.write(QStringLiteral("order.gift"), gift);
    bank.write(QStringLiteral("order.txt"), aiken);
    QStringList arguments { "import", "--to", "9", "--seed", "5", "--bank", "BANK" };
    if (!option.isEmpty()) arguments.append(option);
    arguments.append(QStringLiteral("DIR/") + file);
    const Outcome outcome = bank.run(arguments);
    QCOMPARE(outcome.status, 0);
    // The file is split on LF alone, so each line still ends in CR until it is trimmed.
    const QList<QByteArray> lines = bank.read(QStringLiteral("bank/Questions09.txt")).split('\n');
    QStringList stored;
    // The bank's own record comes first, then the four imported ones.
    for (qsizetype record = 1; 7 * record + 6 < lines.size(); ++record) {
        const QByteArray key = lines[7 * record + 6].trimmed();
        stored.append(QString::fromLatin1(key));
        QCOMPARE(lines[7 * record + 1 + key.toInt()].trimmed(), "Right");
    }
    QCOMPARE(stored, keys);
}

QTEST_MAIN(TestBankCommands)
#include "tst_bankcommands.moc"
