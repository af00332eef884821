/*
 * Drives the question-adding window Database as a user would, with simulated clicks and typing,
 * over a throwaway bank. It uses a ScriptedPlatform that records each message or yes/no question
 * as a string in events and takes its answers from yesNoAnswers. Most tests build an Opened
 * fixture, pick options and type texts with fill, press buttons by object name, and then compare
 * the recorded events, the texts as the window left them, the chosen options and the bank files.
 * These files are reached through CategoryPath, ReadRecord and CountRecords. The last tests check
 * what the Exit, close and instructions buttons do and where the widgets sit, measured in twips.
 */
#include "bank/databasewindow.h"

// The stand-in's fallback draw is of the game's Random type.
#include "game/rules.h"

#include "scriptedplatform.h"
#include "testsupport.h"
#include "ui/optionbutton.h"
#include "ui/twips.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// A manager window opened from the menu of an owner window, over a bank of its own.
struct Opened
{
    // Members are built in this order, so the bank and the platform exist before the constructor
    // creates the window over them.
    TestBank bank;
    ScriptedPlatform ui;
    QWidget owner;
    // A QPointer, so it becomes null once the window deletes itself, as it does after the close
    // box. The destructor's delete then does nothing.
    QPointer<Database> window;

    Opened()
    {
        owner.resize(600, 500);
        window = new Database(ui, &owner);
        window->Form_Load();
    }
    ~Opened() { delete window; }

    // Options are found by object name. 1 to 15 choose a category, 16 to 19 choose answers A to D,
    // and 20 and 21 sit outside both groups.
    OptionButton *option(int n) const
    {
        return window->findChild<OptionButton *>(QStringLiteral("Option%1").arg(n));
    }
    QPlainTextEdit *box(int i) const
    {
        // Box 0 holds the question and boxes 1 to 4 hold answers A to D.
        return window->findChild<QPlainTextEdit *>(QStringLiteral("Text1(%1)").arg(i));
    }
    QStringList texts() const
    {
        QStringList out;
        for (int i = 0; i < 5; ++i)
            out << box(i)->toPlainText();
        return out;
    }
    void press(const char *button) const
    {
        QTest::mouseClick(window->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    void add() const { press("Command1"); }
    // Picks the options (0 leaves a group alone) and types the five texts, as the user would.
    void fill(int category, int answer, const QStringList &texts) const
    {
        // For example, fill(12, 3, Paris) clicks Option12 and Option18, then types the five Paris
        // texts.
        if (category) option(category)->click();
        if (answer) option(15 + answer)->click();
        // Typing key by key sends the text through the boxes' own key handling, which setting the
        // text directly would bypass.
        for (int i = 0; i < texts.size(); ++i)
            QTest::keyClicks(box(i), texts[i]);
    }
    // The options of both groups that the user can see selected.
    QList<int> visibleChoices() const
    {
        QList<int> out;
        // Options 20 and 21 are left out, so a group whose selection has moved onto them shows no
        // choice.
        for (int n = 1; n <= 19; ++n)
            if (option(n)->isChecked()) out << n;
        return out;
    }
};

// The question is lower case with no question mark, and answer B has a leading space, so these
// texts show how the window rewrites input.
const QStringList Paris = { "what is the capital of france", "berlin", " madrid", "paris", "rome" };
// Lines are broken with \r. The text ends with the chosen answer; other tests swap it by chopping
// the five characters of "Paris".
const QString ParisConfirmation = "Question= What is the capital of france?\r\rAnswer 1=Berlin\r"
                                  "Answer 2= madrid\rAnswer 3=Paris\rAnswer 4=Rome\r\r"
                                  "And the Answer Paris";
const QString Added = "message: Question Added To Database";

} // namespace

class TestDatabaseWindow : public QObject
{
    Q_OBJECT
private slots:
    void storedChoiceClearedByLoad();
    void refusals_data();
    void refusals();
    void enterKey_data();
    void enterKey();
    void noKeepsEverything();
    void yesAppendsAndResets();
    void appendFailureKeepsEverything_data();
    void appendFailureKeepsEverything();
    void exitHidesAndKeeps();
    void closeBoxWarnsAndDiscards();
    void instructions();
    void layout();
};

void TestDatabaseWindow::storedChoiceClearedByLoad()
{
    ScriptedPlatform ui;
    QWidget owner;
    Database window(ui, &owner);
    auto *stored = window.findChild<OptionButton *>("Option6");
    // Before Form_Load, category option 6 starts out checked.
    QVERIFY(stored->isChecked());

    window.Form_Load();
    QVERIFY(window.isVisible());
    QVERIFY(!stored->isChecked());
    // The load moves the category group onto option 20, which leaves no category visible, and it
    // raises no message.
    QVERIFY(window.findChild<OptionButton *>("Option20")->isChecked());
    QCOMPARE(window.focusWidget(), window.findChild<QPlainTextEdit *>("Text1(0)"));
    QVERIFY(ui.events.isEmpty());
}

void TestDatabaseWindow::refusals_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("after");

    // With nothing chosen, the missing category is the first thing refused.
    QTest::newRow("fresh window") << 0 << 0 << QStringList() << "Select a Questions category!!"
                                  << QStringList { "", "", "", "", "" };
    QTest::newRow("no answer chosen") << 4 << 0 << Paris << "Select An Answer!!" << Paris;
    // Only the first empty box, B, is named, and nothing in the boxes is changed.
    QTest::newRow("B and D empty")
        << 4 << 2 << QStringList { "q", "a", "", "c", "" } << "Please Fill In Answer Box:B"
        << QStringList { "q", "a", "", "c", "" };
    // The boxes before the refused one have their first letter raised: "which one" becomes "Which
    // one". Box C and every box after it stay as typed.
    QTest::newRow("comma in C, earlier boxes normalised")
        << 4 << 2 << QStringList { "which one", "this", "that", "the, other", "none" }
        << "Invalid Character in BOX:C\rNo commas or Enter characters"
        << QStringList { "Which one", "This", "That", "the, other", "none" };
    // The question is rewritten before answer A is refused, while A and the boxes after it are
    // left alone.
    QTest::newRow("answer A a single *")
        << 4 << 2 << QStringList { "which one", "*", "that", "other", "none" }
        << "Invalid Answer in BOX:A\rAn answer cannot be a single *"
        << QStringList { "Which one", "*", "that", "other", "none" };
}

void TestDatabaseWindow::refusals()
{
    QFETCH(int, category);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);

    Opened db;
    db.fill(category, answer, texts);
    db.add();
    QCOMPARE(db.ui.events, QStringList { "message: " + refusal });
    QCOMPARE(db.texts(), after);
    // A refused Add writes nothing to the bank.
    QVERIFY(!QFile::exists(CategoryPath(4)));
}

void TestDatabaseWindow::enterKey_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
}

void TestDatabaseWindow::enterKey()
{
    QFETCH(Qt::Key, key);

    Opened db;
    db.fill(3, 1, { "first", "a", "b", "c", "d" });
    // Enter in an answer box leaves no newline there ("a" then "x" gives "ax"), but in the
    // question box it does, and Add then refuses it.
    for (int i = 1; i <= 4; ++i) {
        QTest::keyClick(db.box(i), key);
        QTest::keyClicks(db.box(i), "x");
    }
    QTest::keyClick(db.box(0), key);
    QTest::keyClicks(db.box(0), "second");
    QCOMPARE(db.texts(), (QStringList { "first\nsecond", "ax", "bx", "cx", "dx" }));

    db.add();
    QCOMPARE(db.ui.events,
        QStringList { "message: Invalid Character in BOX:Question Box\r"
                      "No commas or Enter characters" });
}

void TestDatabaseWindow::noKeepsEverything()
{
    Opened db;
    db.fill(12, 3, Paris);
    db.add();
    // Each declined confirmation shows "Please Re-Enter" and keeps the options and texts. The
    // question stays as the first Add rewrote it.
    db.add();
    const QString ask = "ask[Questions 12]: " + ParisConfirmation;
    QCOMPARE(db.ui.events,
        (QStringList { ask, "message: Please Re-Enter", ask, "message: Please Re-Enter" }));
    QCOMPARE(db.texts()[0], "What is the capital of france?");
    QCOMPARE(db.visibleChoices(), (QList<int> { 12, 18 }));
    QVERIFY(!QFile::exists(CategoryPath(12)));
}

void TestDatabaseWindow::yesAppendsAndResets()
{
    Opened db;
    // The window must be active for the focus check at the end to mean anything.
    QVERIFY(QTest::qWaitForWindowActive(db.window));
    // An existing record fills slot 1, so the new question becomes record 2 of category 7.
    const QByteArray before = TestBank::record("Old?", { "1", "2", "3", "4" }, 2);
    db.bank.write(7, before);
    db.fill(7, 3, Paris);
    db.ui.yesNoAnswers = { true };
    // What the window shows while the last message is up.
    QStringList textsShown;
    QList<int> choicesShown;
    // This runs while the success message is up, so the snapshot shows that the window was already
    // reset before the message appeared.
    db.ui.onEvent = [&](const QString &event) {
        if (event == Added) {
            textsShown = db.texts();
            choicesShown = db.visibleChoices();
        }
    };
    db.add();

    QCOMPARE(db.ui.events, (QStringList { "ask[Questions 7]: " + ParisConfirmation, Added }));
    // The record is appended as a "*" line, the question as rewritten, the four answers as typed
    // (" madrid" keeps its space) and the answer number, each line ending in CRLF.
    QCOMPARE(db.bank.read(7),
        before
            + "*\r\nWhat is the capital of france?\r\nBerlin\r\n madrid\r\nParis\r\nRome\r\n"
              "3\r\n");
    const QuestionRecord record = ReadRecord(7, 2);
    // Read back through ReadRecord, answer B comes out without its leading space.
    QCOMPARE(QStringList(record.texts.begin(), record.texts.end()),
        (QStringList { "What is the capital of france?", "Berlin", "madrid", "Paris", "Rome" }));
    QCOMPARE(record.key, 3);
    QCOMPARE(textsShown, (QStringList { "", "", "", "", "" }));
    QCOMPARE(choicesShown, QList<int>());
    QCOMPARE(QApplication::focusWidget(), db.box(0));

    db.ui.events.clear();
    db.add();
    // After the reset, the next Add is refused for a missing category, as in a fresh window.
    QCOMPARE(db.ui.events, QStringList { "message: Select a Questions category!!" });
}

void TestDatabaseWindow::appendFailureKeepsEverything_data()
{
    QTest::addColumn<bool>("folderMissing");
    QTest::newRow("bank folder missing") << true;
    QTest::newRow("a folder where the file should be") << false;
}

void TestDatabaseWindow::appendFailureKeepsEverything()
{
    QFETCH(bool, folderMissing);

    Opened db;
    if (folderMissing)
        QVERIFY(QDir(db.bank.folder()).removeRecursively());
    else
        QVERIFY(QDir().mkpath(CategoryPath(9)));
    db.fill(9, 4, Paris);
    db.ui.yesNoAnswers = { true, true };
    db.add();

    // Both cases end in the confirmation and one failure message. That message names the category
    // file in native separators.
    QCOMPARE(db.ui.events.size(), 2);
    const QString failure = db.ui.events[1];
    QVERIFY2(failure.startsWith("message: ")
            && failure.contains(QDir::toNativeSeparators(CategoryPath(9))),
        qPrintable(failure));
    QCOMPARE(db.texts(),
        (QStringList { "What is the capital of france?", "Berlin", " madrid", "Paris", "Rome" }));
    QCOMPARE(db.visibleChoices(), (QList<int> { 9, 19 }));
    // Neither case leaves a category file behind; in the second case a folder stands in its place.
    QCOMPARE(QFileInfo(CategoryPath(9)).isFile(), false);

    // Once the cause is put right, pressing Add again adds the same record.
    if (folderMissing)
        QVERIFY(QDir().mkpath(db.bank.folder()));
    else
        QVERIFY(QDir().rmdir(CategoryPath(9)));
    db.ui.events.clear();
    db.add();
    QCOMPARE(db.ui.events,
        (QStringList { "ask[Questions 9]: " + ParisConfirmation.chopped(5) + "Rome", Added }));
    // The failed attempt wrote nothing, so the retry leaves exactly one record.
    QCOMPARE(CountRecords(9), 1);
}

void TestDatabaseWindow::exitHidesAndKeeps()
{
    Opened db;
    db.fill(5, 1, Paris);
    // Command2 only hides the window; it is neither deleted nor closed.
    db.press("Command2");
    QVERIFY(db.window);
    QVERIFY(db.window->isHidden());
    QVERIFY(db.owner.isVisible());

    // Reopening from the menu only shows it again: the load does not run.
    db.window->show();
    QCOMPARE(db.texts(), Paris);
    QCOMPARE(db.visibleChoices(), (QList<int> { 5, 16 }));
    db.add();
    QCOMPARE(db.ui.events,
        (QStringList { "ask[Questions 5]: " + ParisConfirmation.chopped(5) + "Berlin",
            "message: Please Re-Enter" }));
}

void TestDatabaseWindow::closeBoxWarnsAndDiscards()
{
    Opened db;
    db.fill(5, 1, Paris);
    // The close is accepted after the spelling warning. The window's deletion is deferred, so
    // posted deletes must be processed before the QPointer reads null.
    QVERIFY(db.window->close());
    QCOMPARE(db.ui.events,
        QStringList { "message: Unless You Are Positive About Spellings\r"
                      "It Is Recommended You Run A Spell Checker On Any "
                      "Changed Files" });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(db.window.isNull());
}

void TestDatabaseWindow::instructions()
{
    Opened db;
    db.press("Command3");
    QCOMPARE(db.ui.events,
        QStringList { "message: These questions are found in "
            + QDir::toNativeSeparators(db.bank.folder())
            + "QuestionsX.txt\r\nIf you add to the database please send the "
              "database to me\r\nattached to an email to quiz@quizora.example \r\n" });
}

void TestDatabaseWindow::layout()
{
    Opened db;
    // Sizes are given in twips and converted with twipsToPixels.
    QCOMPARE(db.window->size(), QSize(twipsToPixels(7365), twipsToPixels(6015)));
    // Centred on the owner, give or take the window frame.
    QVERIFY((db.window->geometry().center() - db.owner.geometry().center()).manhattanLength() <= 4);

    auto *frame1 = db.window->findChild<QWidget *>("Frame1");
    auto *frame2 = db.window->findChild<QWidget *>("Frame2");
    // toPixels takes a rectangle in twips as left, top, width and height.
    QCOMPARE(db.option(15)->geometry(), toPixels({ 240, 3720, 1215, 195 }));
    QCOMPARE(db.window->findChild<QWidget *>("Label3(15)")->geometry(),
        toPixels({ 1560, 3720, 615, 255 }));
    // The prize captions beside the category choices, row by row; Label3(1) is the stray one.
    const QStringList prizes = { "100", "200", "300", "500", "1000", "2000", "4000", "8000",
        "16000", "32000", "64000", "125000", "250000", "500000", "1 Million" };
    for (int row = 1; row <= 15; ++row) {
        const auto *label
            = db.window->findChild<QLabel *>(QStringLiteral("Label3(%1)").arg(row == 1 ? 0 : row));
        QCOMPARE(label->text(), prizes[row - 1]);
    }
    // Answer option 19 sits in Frame2, which is itself inside Frame3.
    QCOMPARE(db.option(19)->parentWidget(), frame2);
    QCOMPARE(frame2->parentWidget(), db.window->findChild<QWidget *>("Frame3"));
    // The focus sinks lie wholly below their frames, and Frame1 hides the stray prize label:
    // the window looks the same without it.
    QVERIFY(!frame1->rect().intersects(db.option(20)->geometry()));
    QVERIFY(!frame2->rect().intersects(db.option(21)->geometry()));
    auto *stray = db.window->findChild<QWidget *>("Label3(1)");
    QCOMPARE(stray->parentWidget(), db.window.data());
    // Grabbing the same area before and after hiding the stray label shows whether any of it was
    // visible.
    const QImage covered = db.window->grab(stray->geometry()).toImage();
    stray->hide();
    QCOMPARE(db.window->grab(stray->geometry()).toImage(), covered);
}

// QTEST_MAIN creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestDatabaseWindow)
#include "tst_databasewindow.moc"
