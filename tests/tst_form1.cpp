/*
 * Drives the game window, Form1, through a ScriptedPlatform that records each message, prompt,
 * sound, pause and end as a text event, and answers prompts and random draws from lists the test
 * fills. Each test gets a fresh TestBank, platform and window from init, and cleanup destroys them
 * in reverse and checks no top-level window is left. Tests compare the recorded events against
 * exact expected lists, read widget state directly, and check geometry in twips through toPixels.
 * Some checks hook onEvent to look at the window at the moment a chosen event is recorded.
 */
#include "bank/statuswindow.h"
#include "game/form1.h"
#include "scriptedplatform.h"
#include "testsupport.h"
#include "ui/optionbutton.h"
#include "ui/twips.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// The game window up to the first question: the load sequence, the layout, the menu, and the
// draw and reveal of Start.
class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadSequence_data();
    void loadSequence();
    void layout_data();
    void layout();
    void menuBar();
    void audiencePanelCoversWhatLiesBehind();
    void windowsStayWherePut();
    void exitAndCloseEndAtOnce_data();
    void exitAndCloseEndAtOnce();

    void startRevealsLineByLine();
    void greetingOnlyOnFirstStart();
    void drawPicksRecord_data();
    void drawPicksRecord();
    void confirmedBoxTurnsWhiteAtNextDraw();
    void failures_data();
    void failures();

private:
    void startGame(const QString &name = QStringLiteral("Ann"));
    QStringList revealed() const;

    // Made in init in this order and reset in cleanup in the reverse one; the window is
    // constructed from *ui.
    std::unique_ptr<TestBank> bank;
    std::unique_ptr<ScriptedPlatform> ui;
    std::unique_ptr<Form1> form;
};

namespace {

// The opening message as the platform records it: the "message: " prefix, then the text with CR as
// line break.
const QString Welcome = QStringLiteral(
    "message:             Welcome To Quizora\r\rThis Program Will Continue As Long As You Keep\r"
    "Getting The Questions Right, As Soon As you Get A\rQuestion Wrong The Game Ends");
// The name prompt as recorded: its text, then " | ", then the title.
const QString NamePrompt
    = QStringLiteral("prompt: Please Enter Your First Name | Welcome To Quizora");

// Files the process holds open, read from /proc (Linux only).
QStringList openFiles()
{
    QStringList out;
    // Each entry here is a link to what the descriptor refers to; the link targets are the paths
    // collected.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
        out << QFile::symLinkTarget(fds.filePath(fd));
    return out;
}

// True if any open file's path holds "/Trivora/"; the draw tests call it afterwards to check that
// reading a record leaves no file open.
bool holdsBankFileOpen()
{
    for (const QString &file : openFiles())
        if (file.contains(QLatin1String("/Trivora/"))) return true;
    return false;
}

} // namespace

// QtTest calls this before each test function and each data row, so every row starts with a new
// bank, platform and window.
void TestForm1::init()
{
    bank = std::make_unique<TestBank>();
    ui = std::make_unique<ScriptedPlatform>();
    form = std::make_unique<Form1>(*ui);
}

// The window goes before the platform it was built on. The last check fails if any window a test
// opened, such as the status window, is still alive.
void TestForm1::cleanup()
{
    form.reset();
    ui.reset();
    bank.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// One scripted name answers the prompt; events up to here are cleared so a test sees only what
// follows.
void TestForm1::startGame(const QString &name)
{
    ui->promptAnswers = { name };
    form->start();
    QVERIFY(form->isVisible());
    ui->events.clear();
}

// Box 0 holds the question, boxes 1 to 4 the answers.
QStringList TestForm1::revealed() const
{
    QStringList lines;
    for (int i = 0; i <= 4; ++i)
        lines << form->text1(i);
    return lines;
}

// Blanks count as a name, but OK on an empty field does not. The empty list leaves the prompt with
// no scripted answer, the Cancel row.
void TestForm1::loadSequence_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("shown");

    QTest::newRow("a name") << QStringList { QStringLiteral("Ann") } << true;
    QTest::newRow("blanks are a name") << QStringList { QStringLiteral("   ") } << true;
    QTest::newRow("OK with nothing typed") << QStringList { QString() } << false;
    QTest::newRow("Cancel") << QStringList() << false;
}

void TestForm1::loadSequence()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, shown);

    ui->promptAnswers = answers;
    form->start();

    QStringList expected = { QStringLiteral("seed"), Welcome, NamePrompt };
    // A refused name ends the run right after the prompt, and the window is never shown.
    if (!shown) expected << QStringLiteral("end");
    QCOMPARE(ui->events, expected);
    QCOMPARE(form->isVisible(), shown);
    if (shown) {
        QCOMPARE(form->PlayerName, answers.first());
        QCOMPARE(form->Rung, 1);
        QCOMPARE(form->Text3->text(), QStringLiteral("0"));
        QVERIFY(!form->Command1->isEnabled());
        QVERIFY(form->Command2->isVisible());
        QVERIFY(!form->Frame1->isVisible());
        // The window must sit within 12 pixels, counted across plus down, of the centre of the
        // available screen area.
        const QPoint screenCentre = form->screen()->availableGeometry().center();
        QVERIFY2((form->geometry().center() - screenCentre).manhattanLength() <= 12,
            qPrintable(QStringLiteral("window centre %1,%2")
                           .arg(form->geometry().center().x())
                           .arg(form->geometry().center().y())));
    }
}

// Each row names a widget by object name, array members written as Name(i), with its rectangle in
// twips: left, top, width, height. Option2 at top 9240 lies below the 7500-twip client height.
void TestForm1::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");

    const auto row = [](const char *name, int l, int t, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h);
    };
    row("Label4", 1320, 0, 5655, 375);
    row("Command2", 3120, 480, 1575, 375);
    row("Text1(0)", 360, 960, 6975, 645);
    row("Label2(0)", 2160, 1680, 255, 255);
    row("Label2(1)", 5280, 1680, 255, 255);
    row("Label2(2)", 2160, 2520, 255, 255);
    row("Label2(3)", 5280, 2520, 255, 255);
    row("Option1(1)", 600, 2040, 255, 375);
    row("Option1(2)", 3840, 2040, 255, 375);
    row("Option1(3)", 600, 2880, 255, 375);
    row("Option1(4)", 3840, 2880, 255, 375);
    row("Text1(1)", 960, 2040, 2535, 405);
    row("Text1(2)", 4200, 2040, 2535, 405);
    row("Text1(3)", 960, 2880, 2535, 405);
    row("Text1(4)", 4200, 2880, 2535, 405);
    row("Label1", 1320, 3480, 1575, 375);
    row("Text3", 1080, 3960, 2055, 495);
    row("Image1", 4560, 3360, 1695, 1935);
    row("Command3", 1200, 4560, 1695, 375);
    row("Command4", 1200, 5040, 1695, 375);
    row("Command5", 1200, 5520, 1695, 375);
    row("Command1", 4800, 5160, 1215, 375);
    row("Command8", 240, 6360, 3135, 420);
    row("Command6", 120, 7080, 1215, 375);
    row("Frame1", 3480, 3360, 3975, 3855);
    row("Option2", 240, 9240, 1455, 255);
    row("Label5(0)", 600, 8880, 375, 135);
    row("Label5(1)", 120, 2880, 375, 135);
    row("Label5(4)", 2640, 2880, 375, 135);
    row("Text2(1)", 120, 3090, 375, 405);
    row("Text2(4)", 2640, 3120, 375, 405);
    row("Label3(1)", 600, 3120, 255, 375);
    row("Label3(4)", 3000, 3000, 255, 375);
    row("Label2(5)", 240, 3480, 255, 255);
    row("Label2(8)", 2760, 3480, 255, 255);
    row("Command7", 3120, 3480, 735, 300);
}

void TestForm1::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);

    auto *widget = form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(
        widget->geometry(), toPixels({ twips.left(), twips.top(), twips.width(), twips.height() }));
    // Every widget needs an accessible name, except Option2 and Label5(0).
    QVERIFY(!widget->accessibleName().isEmpty() || name == QLatin1String("Option2")
        || name == QLatin1String("Label5(0)"));

    const QWidget *client = form->centralWidget();
    // The client area is 7575 by 7500 twips, whatever the widget row.
    QCOMPARE(client->size(), QSize(twipsToPixels(7575), twipsToPixels(7500)));
}

void TestForm1::menuBar()
{
    // The texts of the bar and then of its second menu, each in order.
    QStringList top;
    for (QAction *action : form->menuBar()->actions())
        top << action->text();
    QCOMPARE(top, (QStringList { "Declaration", "Menu" }));

    QStringList menu;
    for (QAction *action : form->menuBar()->actions().at(1)->menu()->actions())
        menu << action->text();
    QCOMPARE(
        menu, (QStringList { "Database Status", "Database Manager", "Exit", "For You", "Info" }));
}

void TestForm1::audiencePanelCoversWhatLiesBehind()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->Frame1->show();
    // The grab is taken after Frame1 is shown, so the pixel at Final Answer's centre is what the
    // panel draws there. Orange such as 255,128,0 has red far above blue; a gap under 30 means it
    // is covered.
    const QImage shot = form->centralWidget()->grab().toImage();
    // Final Answer lies under the panel: its orange must not show through.
    const QPoint behind = form->Command1->geometry().center();
    const QColor seen = shot.pixelColor(behind);
    QVERIFY2(qAbs(seen.red() - seen.blue()) < 30, qPrintable(seen.name()));
}

void TestForm1::windowsStayWherePut()
{
    bank->fillAll();
    startGame();
    const QPoint home = form->pos();
    form->move(home + QPoint(40, 30));
    // QTRY_COMPARE waits until the moved window is back where it was put.
    QTRY_COMPARE(form->pos(), home);

    form->Status->trigger();
    QPointer<Form2> status = form->statusWindow();
    QVERIFY(status && status->isVisible());
    // The status window opens centred on the game window, within 6 pixels.
    QVERIFY((status->geometry().center() - form->geometry().center()).manhattanLength() <= 6);
    const QPoint statusHome = status->pos();
    status->move(statusHome - QPoint(25, 5));
    QTRY_COMPARE(status->pos(), statusHome);
}

void TestForm1::exitAndCloseEndAtOnce_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("closeBox");

    QTest::newRow("Exit before Start") << false << false;
    QTest::newRow("Exit during a game") << true << false;
    QTest::newRow("close box during a game") << true << true;
}

// Before Start or mid-game, by Exit or by the close box, the only event is end.
void TestForm1::exitAndCloseEndAtOnce()
{
    QFETCH(bool, started);
    QFETCH(bool, closeBox);

    bank->fillAll();
    startGame();
    if (started) {
        QTest::mouseClick(form->Command2, Qt::LeftButton);
        ui->events.clear();
    }
    if (closeBox)
        form->close();
    else
        form->Exit->trigger();
    QCOMPARE(ui->events, QStringList { QStringLiteral("end") });
}

void TestForm1::startRevealsLineByLine()
{
    bank->write(1, TestBank::record("What is two and two?", { "Three", "Four", "Five", "Six" }, 2));
    startGame();
    // With a single record in file 1 the draw can only pick it; 0.5 just supplies the one scripted
    // value.
    ui->randoms = { 0.5 };

    // At each reveal pause, the line just read is on screen and the later ones are not yet.
    QList<QStringList> atPauses;
    ui->onEvent = [&](const QString &event) {
        if (event == QLatin1String("pause reveal")) atPauses << revealed();
    };
    QTest::mouseClick(form->Command2, Qt::LeftButton);

    // Sound and pause come once at the start of play, then the greeting, then for each of the five
    // lines a sound, a pause and a stop.
    QStringList expected = { "play OLE1", "pause start", "message: O.K. Ann Let's Play Quizora" };
    for (int i = 0; i <= 4; ++i)
        expected << "play OLE4"
                 << "pause reveal"
                 << "stop OLE4";
    QCOMPARE(ui->events, expected);

    const QStringList lines = { "What is two and two?", "Three", "Four", "Five", "Six" };
    QCOMPARE(atPauses.size(), 5);
    // For i = 1 the expected screen is the question, Three, and three empty boxes.
    for (int i = 0; i <= 4; ++i)
        QCOMPARE(atPauses[i], lines.mid(0, i + 1) + QStringList(4 - i, QString()));

    QCOMPARE(form->Correct, 2);
    QCOMPARE(form->QuestionNo, 1);
    QVERIFY(form->Started);
    QVERIFY(form->Command2->isHidden());
    // After the draw Option2 is the checked option and none of the four answer options is.
    QVERIFY(form->Option2->isChecked());
    for (int i = 1; i <= 4; ++i)
        QVERIFY(!form->Option1[i]->isChecked());
    // The category file is closed once the record is read.
    QVERIFY(!holdsBankFileOpen());
}

void TestForm1::greetingOnlyOnFirstStart()
{
    bank->fillAll();
    // The name is kept as typed, spaces and markup included, as the greeting below shows.
    startGame(QStringLiteral("  <b>Bo</b> "));
    // Command2_Click is called directly; the second call draws from file 2, and only the first
    // greets and plays the start sound.
    form->Command2_Click();
    QCOMPARE(form->text1(0), QStringLiteral("Question 1.1?"));
    form->Command2_Click();
    QCOMPARE(form->text1(0), QStringLiteral("Question 2.1?"));

    QCOMPARE(ui->filtered(QStringLiteral("message:")),
        QStringList { QStringLiteral("message: O.K.   <b>Bo</b>  Let's Play Quizora") });
    QCOMPARE(ui->filtered(QStringLiteral("play OLE1")).size(), 1);
    QCOMPARE(ui->filtered(QStringLiteral("pause start")).size(), 1);
    // Ten reveals: five lines for each of the two draws.
    QCOMPARE(ui->filtered(QStringLiteral("pause reveal")).size(), 10);
}

void TestForm1::drawPicksRecord_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("drawn");

    QTest::newRow("one record, low draw") << 1 << 0.0 << 1;
    QTest::newRow("one record, high draw") << 1 << 0.999 << 1;
    QTest::newRow("four records, first") << 4 << 0.0 << 1;
    QTest::newRow("four records, second") << 4 << 0.25 << 2;
    QTest::newRow("four records, third") << 4 << 0.74 << 3;
    QTest::newRow("four records, last") << 4 << 0.9999 << 4;
}

void TestForm1::drawPicksRecord()
{
    QFETCH(int, records);
    QFETCH(double, r);
    QFETCH(int, drawn);

    bank->fillAll(records);
    startGame();
    ui->randoms = { r };
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    QCOMPARE(form->text1(0), QStringLiteral("Question 1.%1?").arg(drawn));
    // Alpha is the first answer of each filled record; randomsExhausted stays false because the
    // draw asked for no more than the one scripted value.
    QCOMPARE(form->QLine[1], QStringLiteral("Alpha"));
    QVERIFY(!ui->randomsExhausted);
}

void TestForm1::confirmedBoxTurnsWhiteAtNextDraw()
{
    // One record a file, key 2, so choosing option 2 is right.
    bank->fillAll(1, 2);
    startGame();
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    QTest::mouseClick(form->Option1[2], Qt::LeftButton);
    QVERIFY(form->Command1->isEnabled());

    QColor atCorrect;
    // The colour is read while the Correct message is up, before the next draw resets it.
    ui->onEvent = [&](const QString &event) {
        if (event == QLatin1String("message: Correct"))
            atCorrect = form->Text1[2]->palette().color(QPalette::Base);
    };
    const QColor questionBase = form->Text1[0]->palette().color(QPalette::Base);
    QTest::mouseClick(form->Command1, Qt::LeftButton);

    // The chosen box is orange while Correct is up; after the next draw all answer boxes are white
    // and the question box keeps its colour.
    QCOMPARE(atCorrect, QColor(255, 128, 0));
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(form->Text1[i]->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(form->Text1[0]->palette().color(QPalette::Base), questionBase);
    QCOMPARE(form->text1(0), QStringLiteral("Question 2.1?"));
}

void TestForm1::failures_data()
{
    QTest::addColumn<QByteArray>("file01");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<int>("linesShown");
    QTest::addColumn<bool>("greeted");

    // An empty array serves both the missing and the empty file; missing decides whether it is
    // written at all.
    QTest::newRow("missing file") << QByteArray() << true << 0 << true;
    QTest::newRow("no record marker") << QByteArray("Just a line\r\n") << false << 0 << true;
    QTest::newRow("empty file") << QByteArray() << false << 0 << true;
    // Three lines after the marker: the question and two answers are shown before the read fails.
    QTest::newRow("record cut short")
        << QByteArray("*\r\nWhy?\r\nAye\r\nBee\r\n") << false << 3 << true;
}

void TestForm1::failures()
{
    QFETCH(QByteArray, file01);
    QFETCH(bool, missing);
    QFETCH(int, linesShown);
    QFETCH(bool, greeted);

    if (!missing) bank->write(1, file01);
    startGame();
    QTest::mouseClick(form->Command2, Qt::LeftButton);

    // The game ends with a last event naming the file; the greeting still comes first, and the
    // reveal count equals the boxes filled.
    QVERIFY(ui->ended());
    QVERIFY2(ui->events.last().contains(QLatin1String("Questions01.txt")),
        qPrintable(ui->events.last()));
    QCOMPARE(ui->filtered(QStringLiteral("message: O.K.")).size(), greeted ? 1 : 0);
    QCOMPARE(ui->filtered(QStringLiteral("pause reveal")).size(), linesShown);
    int shown = 0;
    for (int i = 0; i <= 4; ++i)
        shown += !form->text1(i).isEmpty();
    QCOMPARE(shown, linesShown);
    QVERIFY(!holdsBankFileOpen());
}

// QTEST_MAIN gives the test a full application, which the windows need.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
