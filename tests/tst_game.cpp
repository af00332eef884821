/*
 * Plays whole games through the game window, with a ScriptedPlatform recording messages,
 * questions, sounds and the end of the program and supplying random draws. Each test fills the
 * bank, answers the name prompt through startGame and presses Start through pressStart, then
 * clicks buttons and compares the recorded events and window state. Draws a test does not script
 * come from a fixed-seed generator, so unscripted lifelines give the same numbers each run.
 * snapshot lists the state a handler could touch, so a test can show that a message or a refused
 * action left it unchanged, and gameEvents strips the reveal cues of each draw.
 */
#include "bank/databasewindow.h"
#include "bank/statuswindow.h"
#include "game/form1.h"
#include "game/information.h"
#include "game/rules.h"
#include "scriptedplatform.h"
#include "testsupport.h"
#include "ui/optionbutton.h"
#include "ui/twips.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// A game played through the game window: answering and the prize ladder, the ways a game ends,
// the lifelines, walking away, the information messages and the menu's windows.
class TestGame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wonGame();
    void wrongAnswerEnds_data();
    void wrongAnswerEnds();
    void choosingBeforeStart();
    void secondChoiceWins();
    void emptiedAnswerIsJudgedByNumber_data();
    void emptiedAnswerIsJudgedByNumber();

    void takeTheMoney_data();
    void takeTheMoney();
    void informationMessages_data();
    void informationMessages();

    void lifelineGateBeforeStart_data();
    void lifelineGateBeforeStart();
    void fiftyFifty_data();
    void fiftyFifty();
    void askTheAudience();
    void audienceAfterFiftyFifty();
    void audienceWithNothingToVoteFor();
    void phoneAFriend_data();
    void phoneAFriend();
    void lifelinesStaySpent();

    void menuWindows_data();
    void menuWindows();
    void statusWindowMissingFile();
    void exitEndsWhateverIsOpen_data();
    void exitEndsWhateverIsOpen();

private:
    void startGame();
    void pressStart();
    void writeQuestion(int n, int key);
    void choose(int i);
    void finalAnswer();
    QPushButton *lifeline(int command) const;
    QStringList gameEvents() const;
    QStringList snapshot() const;

    // Made in init in this order and reset in cleanup in the reverse one, window first.
    std::unique_ptr<TestBank> bank;
    std::unique_ptr<ScriptedPlatform> ui;
    std::unique_ptr<Form1> form;
};

namespace {

// Shown each time an answer is chosen.
const QString Sure = QStringLiteral("message: If You're Sure Sure Press Final Answer");
const QString Wrong
    = QStringLiteral("message: OH! You are WRONG\rHard Luck And That's The End Of The Program");
// The farewell after a wrong answer, by score: below 1000, from 1000 to 31999, and 32000 up, as
// wrongAnswerEnds_data sets out.
const QString Nothing = QStringLiteral("Sorry But You Go Home With NOTHING");
const QString Thousand = QStringLiteral("Never Mind You Go Home With 1000 Points");
const QString ThirtyTwoThousand
    = QStringLiteral("Sorry You Lost But You Go Home With 32000 Points");

// Left edge in twips of each of the four audience bars.
constexpr int BarLefts[] = { 120, 960, 1800, 2640 };

// A bar stands on 2880 twips and grows upward 25 twips a vote: 40 votes gives top 1880 and height
// 1000.
QRect barGeometry(int k, int votes)
{
    return toPixels({ BarLefts[k - 1], 2880 - 25 * votes, 375, 25 * votes });
}

} // namespace

void TestGame::init()
{
    bank = std::make_unique<TestBank>();
    ui = std::make_unique<ScriptedPlatform>();
    // Draws that a test does not script come from a fixed sequence, so every run is the same.
    auto generator = std::make_shared<QRandomGenerator>(20240611u);
    ui->fallbackRandom = [generator] { return generator->generateDouble(); };
    form = std::make_unique<Form1>(*ui);
}

// No window may outlive a test, so the status and manager windows must be gone along with the game
// window.
void TestGame::cleanup()
{
    form.reset();
    ui.reset();
    bank.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestGame::startGame()
{
    ui->promptAnswers = { QStringLiteral("Ann") };
    form->start();
    QVERIFY(form->isVisible());
    ui->events.clear();
}

// Fails at once if pressing Start ended the game, as a failed draw would.
void TestGame::pressStart()
{
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    QVERIFY(!ui->ended());
    ui->events.clear();
}

// File n gets one record, "Question n?", with answers Alpha to Delta and the given key.
void TestGame::writeQuestion(int n, int key)
{
    bank->write(n,
        TestBank::record("Question " + QByteArray::number(n) + "?",
            { "Alpha", "Bravo", "Charlie", "Delta" }, key));
}

void TestGame::choose(int i)
{
    QTest::mouseClick(form->Option1[i], Qt::LeftButton);
}

// The button is checked first because a click on a disabled one does nothing, and the test would
// go on from the wrong state.
void TestGame::finalAnswer()
{
    QVERIFY(form->Command1->isEnabled());
    QTest::mouseClick(form->Command1, Qt::LeftButton);
}

// 3, 4 and 5 give 50-50, Ask The Audience and Phone A Friend; any other number also gives
// Command5.
QPushButton *TestGame::lifeline(int command) const
{
    switch (command) {
    case 3:
        return form->Command3;
    case 4:
        return form->Command4;
    default:
        return form->Command5;
    }
}

// The events without the reveal cues and pauses of each draw.
QStringList TestGame::gameEvents() const
{
    QStringList out;
    for (const QString &e : ui->events)
        if (e != QLatin1String("play OLE4") && e != QLatin1String("stop OLE4")
            && e != QLatin1String("pause reveal"))
            out << e;
    return out;
}

// Everything a handler could change in the game, to compare before and after.
QStringList TestGame::snapshot() const
{
    QStringList s;
    for (int i = 0; i <= 4; ++i)
        s << QStringLiteral("Text1(%1)=%2").arg(i).arg(form->text1(i));
    for (int i = 1; i <= 4; ++i)
        s << QStringLiteral("Option1(%1) checked=%2 enabled=%3")
                 .arg(i)
                 .arg(form->Option1[i]->isChecked())
                 .arg(form->Option1[i]->isEnabled());
    // The window's public fields are listed too, so a handler that changed only those would still
    // show.
    s << QStringLiteral("Text3=") + form->Text3->text()
      << QStringLiteral("Command1=%1").arg(form->Command1->isEnabled())
      << QStringLiteral("Command3=%1").arg(form->Command3->isEnabled())
      << QStringLiteral("Command4=%1").arg(form->Command4->isEnabled())
      << QStringLiteral("Command5=%1").arg(form->Command5->isEnabled())
      << QStringLiteral("Frame1=%1").arg(form->Frame1->isVisible())
      << QStringLiteral("Chosen=%1").arg(form->Chosen) << QStringLiteral("Rung=%1").arg(form->Rung)
      << QStringLiteral("QuestionNo=%1").arg(form->QuestionNo)
      << QStringLiteral("Started=%1").arg(form->Started)
      << QStringLiteral("FiftyUsed=%1").arg(form->FiftyUsed);
    return s;
}

void TestGame::wonGame()
{
    // One record in each of files 01 to 14; file 15 is missing, so drawing from it would fail.
    const auto keyOf = [](int n) { return (n - 1) % 4 + 1; };
    // keyOf gives keys 1, 2, 3, 4 in turn: file 5 gets key 1, file 14 key 2.
    for (int n = 1; n <= 14; ++n)
        writeQuestion(n, keyOf(n));
    startGame();
    pressStart();

    // The score after each of the fourteen correct answers, in order.
    const QStringList ladder = { "100", "200", "300", "500", "1000", "2000", "4000", "8000",
        "16000", "32000", "64000", "125000", "500000", "1000000" };

    // The score field as it reads when each box opens, and Final Answer during each reveal.
    QStringList scoreAt;
    QList<bool> finalAnswerDuringReveal;
    // Each message box and each sound other than the reveal cue records the score as it is at that
    // moment.
    ui->onEvent = [&](const QString &event) {
        if (event.startsWith(QLatin1String("message: "))
            || (event.startsWith(QLatin1String("play")) && event != QLatin1String("play OLE4")))
            scoreAt << form->Text3->text();
        if (event == QLatin1String("pause reveal"))
            finalAnswerDuringReveal << form->Command1->isEnabled();
    };

    QStringList expected;
    QStringList expectedScores;
    for (int k = 1; k <= 14; ++k) {
        QCOMPARE(form->text1(0), QStringLiteral("Question %1?").arg(k));
        // Before the first answer the score is 0; after answer k it is ladder[k - 1].
        const QString before = k == 1 ? QStringLiteral("0") : ladder[k - 2];
        const QString after = ladder[k - 1];
        choose(keyOf(k));
        // Cleared before each answer so it holds only the reveals of the next question.
        finalAnswerDuringReveal.clear();
        finalAnswer();

        // Sure and Correct both come while the score is still the old one; it rises only after
        // Correct.
        expected << Sure << QStringLiteral("message: Correct");
        expectedScores << before << before;
        // Answers 5 and 10 add a sound and a milestone message, already with the new score, and
        // are then still followed by the usual points message.
        if (k == 5) {
            expected << QStringLiteral("play OLE2")
                     << QStringLiteral("message: Well done that was the last time you would have "
                                       "gone home with nothing!!");
            expectedScores << after << after;
        } else if (k == 10) {
            expected << QStringLiteral("play OLE1")
                     << QStringLiteral("message: Well Done I'm going to write you a cheque\r"
                                       "You Are 4 Questions Away From 1000000 Points");
            expectedScores << after << after;
        } else if (k == 14) {
            expected << QStringLiteral("play OLE3")
                     << QStringLiteral("message: Yeeesssss Well Done You Have 1 Million Points..\r"
                                       "But can you do it again why not run the programme "
                                       "again!!\rThats The End Of The Programme Bye!!!!")
                     << QStringLiteral("end");
            expectedScores << after << after;
            break;
        }
        expected << QStringLiteral("message: You Now Have %1 Points").arg(after);
        expectedScores << after;

        // The next question is fully revealed before Final Answer goes off.
        QCOMPARE(finalAnswerDuringReveal, QList<bool>(5, true));
        QVERIFY(!form->Command1->isEnabled());
        QVERIFY(!ui->ended());
    }

    QCOMPARE(gameEvents(), expected);
    QCOMPARE(scoreAt, expectedScores);
    // The points message comes for answers 1 to 13 and not for the winning one.
    QCOMPARE(ui->filtered(QStringLiteral("message: You Now Have")).size(), 13);
    QCOMPARE(form->Text3->text(), QStringLiteral("1000000"));
    // Rung has moved one past the last question.
    QCOMPARE(form->Rung, 15);
    QCOMPARE(form->QuestionNo, 14);
    QVERIFY(ui->filtered(QStringLiteral("error")).isEmpty());
}

// The score text decides the farewell even when typed by hand: letters read as 0, "16000 pts" as
// 16000, and anything from 32000 up, 2000000 included, gives the top farewell.
void TestGame::wrongAnswerEnds_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("farewell");

    QTest::newRow("0") << "0" << Nothing;
    QTest::newRow("999") << "999" << Nothing;
    QTest::newRow("1000 exactly") << "1000" << Thousand;
    QTest::newRow("31999") << "31999" << Thousand;
    QTest::newRow("32000 exactly") << "32000" << ThirtyTwoThousand;
    QTest::newRow("500000") << "500000" << ThirtyTwoThousand;
    QTest::newRow("typed letters") << "abc" << Nothing;
    QTest::newRow("typed number with text") << "16000 pts" << Thousand;
    QTest::newRow("typed 2000000") << "2000000" << ThirtyTwoThousand;
}

void TestGame::wrongAnswerEnds()
{
    QFETCH(QString, score);
    QFETCH(QString, farewell);

    bank->fillAll(1, 1);
    startGame();
    pressStart();
    form->Text3->setText(score);
    choose(2);
    ui->events.clear();
    finalAnswer();

    // A wrong answer gives the WRONG message, the sound twice, the farewell, then end.
    QCOMPARE(ui->events,
        (QStringList {
            Wrong, "play OLE3", "play OLE3", QStringLiteral("message: ") + farewell, "end" }));
    // Neither score nor rung changes, and the question stays on screen.
    QCOMPARE(form->Text3->text(), score);
    QCOMPARE(form->Rung, 1);
    QCOMPARE(form->text1(0), QStringLiteral("Question 1.1?"));
}

// Before Start a click on an option only shows Press Start: nothing stays checked and Chosen keeps
// its old value.
void TestGame::choosingBeforeStart()
{
    bank->fillAll();
    startGame();
    const int chosenBefore = form->Chosen;
    choose(3);

    QCOMPARE(ui->events, QStringList { QStringLiteral("message: Press Start") });
    for (int i = 1; i <= 4; ++i)
        QVERIFY(!form->Option1[i]->isChecked());
    QVERIFY(!form->Command1->isEnabled());
    QCOMPARE(form->Chosen, chosenBefore);
    QVERIFY(!form->Started);
}

// Each choice shows the Sure message; the last one clicked is the one judged.
void TestGame::secondChoiceWins()
{
    bank->fillAll(1, 3);
    startGame();
    pressStart();
    choose(1);
    choose(3);

    QCOMPARE(ui->events, (QStringList { Sure, Sure }));
    QCOMPARE(form->Chosen, 3);
    QVERIFY(form->Option1[3]->isChecked());
    QVERIFY(!form->Option1[1]->isChecked());

    ui->events.clear();
    finalAnswer();
    QCOMPARE(ui->events.value(0), QStringLiteral("message: Correct"));
    // The first correct answer brings the score to 100.
    QCOMPARE(form->Text3->text(), QStringLiteral("100"));
}

// An answer that 50-50 empties keeps its number, and choosing it still counts as choosing that
// number, which is wrong.
void TestGame::emptiedAnswerIsJudgedByNumber_data()
{
    QTest::addColumn<bool>("chooseFirst");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("right");

    // With A correct, 50-50 empties B and C here.
    QTest::newRow("emptied, chosen before 50-50") << true << 2 << false;
    QTest::newRow("emptied, chosen after 50-50") << false << 3 << false;
    QTest::newRow("kept correct answer") << false << 1 << true;
}

void TestGame::emptiedAnswerIsJudgedByNumber()
{
    QFETCH(bool, chooseFirst);
    QFETCH(int, choice);
    QFETCH(bool, right);

    bank->fillAll(1, 1);
    startGame();
    pressStart();
    if (chooseFirst) choose(choice);
    ui->randoms = { 0.4, 0.7 };
    QTest::mouseClick(form->Command3, Qt::LeftButton);
    QVERIFY(form->text1(2).isEmpty());
    QVERIFY(form->text1(3).isEmpty());
    if (!chooseFirst) choose(choice);

    // Choosing the emptied box still shows Sure, once, and checks its option.
    QCOMPARE(ui->filtered(QStringLiteral("message:")), QStringList { Sure });
    QCOMPARE(form->Chosen, choice);
    QVERIFY(form->Option1[choice]->isChecked());
    ui->events.clear();
    finalAnswer();
    QCOMPARE(ui->events.value(0), right ? QStringLiteral("message: Correct") : Wrong);
    // A wrong answer ends the game; the right one lets it go on.
    QCOMPARE(ui->ended(), !right);
}

// Only the exact text "0" is turned away with At least play one round; "00" and an empty field go
// on to the question like any other score.
void TestGame::takeTheMoney_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("yes");

    QTest::newRow("0 before Start") << "0" << false << true;
    QTest::newRow("0 during a question") << "0" << true << true;
    QTest::newRow("00 is not 0") << "00" << true << true;
    QTest::newRow("empty text") << "" << true << true;
    QTest::newRow("100") << "100" << true << true;
    QTest::newRow("4000") << "4000" << true << true;
    QTest::newRow("500000") << "500000" << true << true;
    QTest::newRow("typed 750000") << "750000" << true << true;
    QTest::newRow("typed before Start") << "2000" << false << true;
    QTest::newRow("No during a question") << "2000" << true << false;
    QTest::newRow("No before Start") << "64000" << false << false;
}

void TestGame::takeTheMoney()
{
    QFETCH(QString, score);
    QFETCH(bool, started);
    QFETCH(bool, yes);

    bank->fillAll(1, 1);
    startGame();
    if (started) {
        pressStart();
        choose(2);
        ui->events.clear();
    }
    form->Text3->setText(score);
    ui->yesNoAnswers = { yes };
    const QStringList before = snapshot();
    QTest::mouseClick(form->Command8, Qt::LeftButton);

    // A Yes ends the program with the takeTheMoneyMessage text for the score, and the test returns
    // there; in the other cases the snapshot must show nothing changed.
    if (score == QLatin1String("0")) {
        QCOMPARE(ui->events, QStringList { QStringLiteral("message: At least play one round!!") });
    } else if (!yes) {
        QCOMPARE(ui->events, QStringList { QStringLiteral("ask: Are you absolutly sure?") });
    } else {
        QCOMPARE(ui->events,
            (QStringList { "ask: Are you absolutly sure?", "play OLE3",
                QStringLiteral("message: ") + takeTheMoneyMessage(score), "end" }));
        return;
    }
    QCOMPARE(snapshot(), before);
}

// Each menu message and the Visit Us button, both before Start and during a question.
void TestGame::informationMessages_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("started");

    for (const bool started : { false, true }) {
        const char *when = started ? "during a question" : "before Start";
        QTest::addRow("Declaration %s", when) << "This" << declarationText() << started;
        QTest::addRow("For You %s", when) << "You" << forYouText() << started;
        QTest::addRow("Info %s", when) << "Info" << infoText() << started;
        QTest::addRow("Visit Us %s", when) << "Command6" << visitUsText() << started;
    }
}

void TestGame::informationMessages()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(bool, started);

    bank->fillAll(1, 1);
    startGame();
    // The state is made busy here, with 50-50 spent, option 4 chosen and a typed score, so the
    // snapshot would catch any change.
    if (started) {
        pressStart();
        ui->randoms = { 0.4, 0.7 };
        QTest::mouseClick(form->Command3, Qt::LeftButton);
        choose(4);
        form->Text3->setText(QStringLiteral("2000"));
        ui->events.clear();
    }
    const QStringList before = snapshot();
    if (command == QLatin1String("This"))
        form->This->trigger();
    else if (command == QLatin1String("You"))
        form->You->trigger();
    else if (command == QLatin1String("Info"))
        form->Info->trigger();
    else
        QTest::mouseClick(form->Command6, Qt::LeftButton);

    // Only the message, word for word, and nothing else.
    QCOMPARE(ui->events, QStringList { QStringLiteral("message: ") + text });
    QCOMPARE(snapshot(), before);
}

void TestGame::lifelineGateBeforeStart_data()
{
    QTest::addColumn<int>("command");

    QTest::newRow("50-50") << 3;
    QTest::newRow("Ask The Audience") << 4;
    QTest::newRow("Phone A Friend") << 5;
}

// A lifeline before Start only asks to press Start: it is not spent, stays enabled, and FiftyUsed
// stays false.
void TestGame::lifelineGateBeforeStart()
{
    QFETCH(int, command);

    bank->fillAll(1, 1);
    startGame();
    const QStringList before = snapshot();
    QTest::mouseClick(lifeline(command), Qt::LeftButton);

    QCOMPARE(ui->events, QStringList { QStringLiteral("message: Press Start") });
    QCOMPARE(snapshot(), before);
    QVERIFY(lifeline(command)->isEnabled());
    QVERIFY(!form->FiftyUsed);

    // Not spent: after Start it works.
    pressStart();
    QTest::mouseClick(lifeline(command), Qt::LeftButton);
    QVERIFY(!ui->events.contains(QStringLiteral("message: Press Start")));
    QVERIFY(!lifeline(command)->isEnabled());
}

// Each row gives the key, the scripted draws for 50-50 and the two answers it should empty; every
// scripted draw must be used up.
void TestGame::fiftyFifty_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<double>>("randoms");
    QTest::addColumn<QList<int>>("emptied");

    QTest::newRow("A correct") << 1 << QList<double> { 0.4, 0.7 } << QList<int> { 2, 3 };
    // 1 goes; then 2 is correct and 1 already gone, so the draws move on to 4.
    QTest::newRow("B correct") << 2 << QList<double> { 0.0, 0.0, 0.0, 0.7 } << QList<int> { 1, 4 };
}

void TestGame::fiftyFifty()
{
    QFETCH(int, key);
    QFETCH(QList<double>, randoms);
    QFETCH(QList<int>, emptied);

    bank->fillAll(1, key);
    startGame();
    pressStart();
    // The option of an answer about to be emptied stays chosen.
    choose(emptied.first());
    ui->events.clear();
    ui->randoms = randoms;
    QTest::mouseClick(form->Command3, Qt::LeftButton);

    // 50-50 plays one sound and shows no message.
    QCOMPARE(ui->events, QStringList { QStringLiteral("play OLE1") });
    QVERIFY(ui->randoms.isEmpty());
    const QStringList answers = { "Alpha", "Bravo", "Charlie", "Delta" };
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(form->text1(i), emptied.contains(i) ? QString() : answers[i - 1]);
    QVERIFY(!form->Command3->isEnabled());
    QVERIFY(form->FiftyUsed);
    // The chosen option keeps its number and its check though its text is gone, and Final Answer
    // stays on.
    QCOMPARE(form->Chosen, emptied.first());
    QVERIFY(form->Option1[emptied.first()]->isChecked());
    QVERIFY(form->Command1->isEnabled());
    // No option is disabled; only the texts are emptied.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(form->Option1[i]->isEnabled());
}

// Key 2, with C chosen before the audience votes.
void TestGame::askTheAudience()
{
    bank->fillAll(1, 2);
    startGame();
    pressStart();
    choose(3);
    ui->events.clear();

    // While the sound starts, the panel is up, the options are off and the bars are empty.
    bool panelAtSound = false;
    bool optionsOffAtSound = true;
    bool barsEmptyAtSound = true;
    // Runs as the sound event is recorded, so it sees the window at that moment.
    ui->onEvent = [&](const QString &event) {
        if (event != QLatin1String("play OLE2")) return;
        panelAtSound = form->Frame1->isVisible();
        for (int k = 1; k <= 4; ++k) {
            optionsOffAtSound = optionsOffAtSound && !form->Option1[k]->isEnabled();
            barsEmptyAtSound = barsEmptyAtSound && form->Label5[k]->geometry() == barGeometry(k, 0);
        }
    };
    QTest::mouseClick(form->Command4, Qt::LeftButton);

    QCOMPARE(ui->events, QStringList { QStringLiteral("play OLE2") });
    QVERIFY(panelAtSound);
    QVERIFY(optionsOffAtSound);
    QVERIFY(barsEmptyAtSound);
    QVERIFY(!form->Command4->isEnabled());
    QVERIFY(form->Frame1->isVisible());

    // Each count is plain digits, its bar is 25 twips a vote tall, and the four counts add up to
    // between 100 and 103.
    int sum = 0;
    const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    for (int k = 1; k <= 4; ++k) {
        const QString count = form->Text2[k]->text();
        QVERIFY2(digits.match(count).hasMatch(), qPrintable(count));
        QCOMPARE(form->Label5[k]->geometry(), barGeometry(k, count.toInt()));
        sum += count.toInt();
    }
    QVERIFY2(sum >= 100 && sum <= 103, qPrintable(QString::number(sum)));

    // The options stay off until OK; the chosen answer and Final Answer are untouched.
    for (int k = 1; k <= 4; ++k)
        QVERIFY(!form->Option1[k]->isEnabled());
    // A click on a disabled option changes nothing and shows no message.
    choose(1);
    QVERIFY(ui->filtered(QStringLiteral("message:")).isEmpty());
    QCOMPARE(form->Chosen, 3);
    QVERIFY(form->Command1->isEnabled());

    // OK hides the panel and turns the options back on without any further event.
    QTest::mouseClick(form->Command7, Qt::LeftButton);
    QVERIFY(!form->Frame1->isVisible());
    for (int k = 1; k <= 4; ++k)
        QVERIFY(form->Option1[k]->isEnabled());
    QCOMPARE(ui->events, QStringList { QStringLiteral("play OLE2") });
}

// After 50-50 empties B and C, the audience gives them no votes and gives each answer left some.
void TestGame::audienceAfterFiftyFifty()
{
    bank->fillAll(1, 1);
    startGame();
    pressStart();
    ui->randoms = { 0.4, 0.7 };
    QTest::mouseClick(form->Command3, Qt::LeftButton);
    QVERIFY(form->text1(2).isEmpty() && form->text1(3).isEmpty());
    QTest::mouseClick(form->Command4, Qt::LeftButton);

    int sum = 0;
    for (int k = 1; k <= 4; ++k) {
        const int n = form->Text2[k]->text().toInt();
        QCOMPARE(form->Label5[k]->geometry(), barGeometry(k, n));
        sum += n;
    }
    QCOMPARE(form->Text2[2]->text(), QStringLiteral("0"));
    QCOMPARE(form->Text2[3]->text(), QStringLiteral("0"));
    QVERIFY(form->Text2[1]->text().toInt() > 0);
    QVERIFY(form->Text2[4]->text().toInt() > 0);
    QVERIFY(sum >= 100 && sum <= 103);
}

// With every answer box emptied by hand, the lifeline still plays and shows the panel, but all
// counts stay 0 and every bar is flat.
void TestGame::audienceWithNothingToVoteFor()
{
    bank->fillAll(1, 1);
    startGame();
    pressStart();
    for (int i = 1; i <= 4; ++i)
        form->answerBox(i)->setText(QString());
    form->Text3->setText(QStringLiteral("16000"));
    QTest::mouseClick(form->Command4, Qt::LeftButton);

    QCOMPARE(ui->events, QStringList { QStringLiteral("play OLE2") });
    QVERIFY(form->Frame1->isVisible());
    for (int k = 1; k <= 4; ++k) {
        QCOMPARE(form->Text2[k]->text(), QStringLiteral("0"));
        QCOMPARE(form->Label5[k]->geometry(), barGeometry(k, 0));
    }
}

// Key 3 in every row. At score 0, letters included, one draw of 0.95 gets the certain reply. At
// 1000 the friend guesses C for draws 0.65 and 0.0 and A for 0.15 and 0.0; after 50-50 the same
// draws give No Idea in both rows.
void TestGame::phoneAFriend_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<bool>("fiftyFirst");
    QTest::addColumn<QList<double>>("randoms");
    QTest::addColumn<QString>("answer");

    // C is correct; 50-50 empties A and B.
    const QString sure = QStringLiteral("The Answer Is Definatly C");
    const QString noIdea = QStringLiteral("I'm So Sorry, I Have No Idea");
    QTest::newRow("score 0") << "0" << false << QList<double> { 0.95 } << sure;
    QTest::newRow("typed letters read as 0") << "abc" << false << QList<double> { 0.95 } << sure;
    QTest::newRow("1000, hunch for the correct answer")
        << "1000" << false << QList<double> { 0.65, 0.0 }
        << QStringLiteral("I think The Answer Might Be C\rBUT I'M NOT SURE");
    QTest::newRow("1000, hunch withheld after 50-50")
        << "1000" << true << QList<double> { 0.65, 0.0 } << noIdea;
    QTest::newRow("1000, friend names A")
        << "1000" << false << QList<double> { 0.15, 0.0 }
        << QStringLiteral("I think The Answer Might Be A\rBUT I'M NOT SURE");
    QTest::newRow("1000, A emptied by 50-50")
        << "1000" << true << QList<double> { 0.15, 0.0 } << noIdea;
}

void TestGame::phoneAFriend()
{
    QFETCH(QString, score);
    QFETCH(bool, fiftyFirst);
    QFETCH(QList<double>, randoms);
    QFETCH(QString, answer);

    bank->fillAll(1, 3);
    startGame();
    pressStart();
    if (fiftyFirst) {
        ui->randoms = { 0.0, 0.0 };
        QTest::mouseClick(form->Command3, Qt::LeftButton);
        QVERIFY(form->text1(1).isEmpty() && form->text1(2).isEmpty());
        ui->events.clear();
    }
    form->Text3->setText(score);
    ui->randoms = randoms;
    QTest::mouseClick(form->Command5, Qt::LeftButton);

    // One message only, every scripted draw used, the lifeline spent and the score text kept.
    QCOMPARE(ui->events, QStringList { QStringLiteral("message: ") + answer });
    QVERIFY(ui->randoms.isEmpty());
    QVERIFY(!form->Command5->isEnabled());
    QCOMPARE(form->Text3->text(), score);
}

// All three lifelines are used on one question, then the answer is right; on the next question
// they stay off.
void TestGame::lifelinesStaySpent()
{
    bank->fillAll(1, 1);
    startGame();
    pressStart();
    ui->randoms = { 0.4, 0.7 };
    QTest::mouseClick(form->Command3, Qt::LeftButton);
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    QTest::mouseClick(form->Command7, Qt::LeftButton);
    QTest::mouseClick(form->Command5, Qt::LeftButton);
    choose(1);
    finalAnswer();
    QCOMPARE(form->text1(0), QStringLiteral("Question 2.1?"));

    ui->events.clear();
    for (const int command : { 3, 4, 5 }) {
        QVERIFY(!lifeline(command)->isEnabled());
        // Clicks on the spent buttons give no event, no panel and no emptied answer.
        QTest::mouseClick(lifeline(command), Qt::LeftButton);
    }
    QVERIFY(ui->events.isEmpty());
    QVERIFY(!form->Frame1->isVisible());
    QCOMPARE(form->text1(2), QStringLiteral("Bravo"));
}

void TestGame::menuWindows_data()
{
    QTest::addColumn<bool>("status");

    QTest::newRow("Database Status") << true;
    QTest::newRow("Database Manager") << false;
}

// Each menu window opens without modality and without any event, and stays open while Start draws
// a question.
void TestGame::menuWindows()
{
    QFETCH(bool, status);

    bank->fillAll();
    startGame();
    (status ? form->Status : form->Data)->trigger();

    QWidget *window = status ? static_cast<QWidget *>(form->statusWindow())
                             : static_cast<QWidget *>(form->databaseWindow());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QVERIFY(ui->events.isEmpty());

    // The game goes on beside it.
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    QCOMPARE(form->text1(0), QStringLiteral("Question 1.1?"));
    QVERIFY(!ui->ended());
    QVERIFY(window->isVisible());
}

void TestGame::statusWindowMissingFile()
{
    bank->fillAll();
    // With the seventh category file gone, opening the status window gives one error naming it.
    QVERIFY(QFile::remove(CategoryPath(7)));
    startGame();
    form->Status->trigger();

    QCOMPARE(ui->events.size(), 1);
    QVERIFY2(ui->events.first().startsWith(QLatin1String("error: "))
            && ui->events.first().contains(QLatin1String("Questions07.txt")),
        qPrintable(ui->events.first()));
    // The window was either never made or is not shown.
    QVERIFY(!form->statusWindow() || !form->statusWindow()->isVisible());
}

void TestGame::exitEndsWhateverIsOpen_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("status");
    QTest::addColumn<bool>("data");
    QTest::addColumn<bool>("audience");

    QTest::newRow("status window before Start") << false << true << false << false;
    QTest::newRow("manager window during a question") << true << false << true << false;
    QTest::newRow("everything open") << true << true << true << true;
}

// Exit ends the program with a single end event, whichever windows and panels are open.
void TestGame::exitEndsWhateverIsOpen()
{
    QFETCH(bool, started);
    QFETCH(bool, status);
    QFETCH(bool, data);
    QFETCH(bool, audience);

    bank->fillAll();
    startGame();
    if (started) pressStart();
    if (status) form->Status->trigger();
    if (data) form->Data->trigger();
    if (audience) QTest::mouseClick(form->Command4, Qt::LeftButton);
    QVERIFY(!ui->ended());
    ui->events.clear();

    form->Exit->trigger();
    QCOMPARE(ui->events, QStringList { QStringLiteral("end") });
}

QTEST_MAIN(TestGame)
#include "tst_game.moc"
