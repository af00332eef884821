/*
 * Plays whole quiz games on GameSession with no window, to check answering, the prize ladder,
 * every way a game ends, the three lifelines, the information boxes and sound. Questions come from
 * TestBank files. A ScriptedDesktop records every message, prompt, cue and pause as a text event
 * and feeds back scripted names, yes/no replies and random draws. A RecordingView keeps what the
 * window would show. The welcome and start helpers move a fresh session into play and then clear
 * the event log, so each test compares only the events its own calls cause. snapshot collects the
 * visible state to show that a refused or informational call changed nothing.
 */
#include "core/game/gamesession.h"
#include "core/game/information.h"
#include "core/game/rules.h"
#include "recordingview.h"
#include "scripteddesktop.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <numeric>

using quizora::GameSession;
using quizora::Information;
using quizora::Lifeline;

// These declarations let QTest data columns and QFETCH carry Information and Lifeline values,
// which informationMessages and lifelineGateBeforeStart need.
Q_DECLARE_METATYPE(quizora::Information)
Q_DECLARE_METATYPE(quizora::Lifeline)

// Whole games played on the session without a window: answering and the prize ladder, the ways a
// game ends, the lifelines, walking away and the information messages.
class TestGameSession : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after every test function, and for data-driven tests
    // after every row, so each row starts with a new bank, desktop, view and session.
    void init();
    void cleanup();

    void wonGame();
    void wrongAnswerEnds_data();
    void wrongAnswerEnds();
    void wrongAnswerShowsTheRightOne_data();
    void wrongAnswerShowsTheRightOne();
    void choosingBeforeStart();
    void secondChoiceWins();
    void emptiedAnswerIsJudgedByNumber_data();
    void emptiedAnswerIsJudgedByNumber();

    // Quitting paths: taking the money, the information boxes that must leave the game alone, and
    // Exit in each state.
    void takeTheMoney_data();
    void takeTheMoney();
    void informationMessages_data();
    void informationMessages();
    void exit_data();
    void exit();

    // Lifelines. The Lifeline value doubles as the index into the view's lifelineEnabled array,
    // where 50-50 is 0, the audience 1 and the friend 2, as fiftyFifty and askTheAudience check.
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

    // Sound tests compare whole event logs with the sound on and off, so they rely on seeded
    // random draws.
    void soundOffSilencesEveryCue();
    void soundOffStopsWhatPlays();

private:
    // welcome and start each assert that the game has not ended and then clear the desktop's
    // events, so a test's expectations begin after these setup steps.
    void welcome();
    void start();
    void writeQuestion(int n, int key);
    void finalAnswer();
    void useLifeline(Lifeline lifeline);
    // gameEvents drops the per-draw reveal noise; snapshot lists the state that a no-op call must
    // leave as it was.
    QStringList gameEvents() const;
    QStringList snapshot() const;

    // The session is built from the desktop and view, so cleanup releases it first.
    std::unique_ptr<TestBank> bank;
    std::unique_ptr<ScriptedDesktop> desktop;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<GameSession> session;
};

namespace {

// Message events are recorded with a "message: " prefix, and a "\r" inside a text separates its
// lines.
const QString Sure = QStringLiteral("message: If You're Sure Sure Press Final Answer");
const QString Wrong
    = QStringLiteral("message: OH! You are WRONG\rHard Luck And That's The End Of The Program");
const QString PressStart = QStringLiteral("message: Press Start");
// The farewells carry no prefix; tests add "message: " where they expect one. The wrong-answer
// path picks one of them by the score band.
const QString Nothing = QStringLiteral("Sorry But You Go Home With NOTHING");
const QString Thousand = QStringLiteral("Never Mind You Go Home With 1000 Points");
const QString ThirtyTwoThousand
    = QStringLiteral("Sorry You Lost But You Go Home With 32000 Points");

// The audience's votes add up to 100, give or take the rounding of each share.
bool plausibleVotes(const std::array<int, 4> &votes)
{
    // A negative share fails even when the sum is in range.
    const int sum = std::accumulate(votes.begin(), votes.end(), 0);
    // The accepted range is 100 to 103. For example, 40 25 20 18 sums to 103 and passes, while 41
    // 25 20 18 sums to 104 and fails.
    return std::ranges::all_of(votes, [](int v) { return v >= 0; }) && sum >= 100 && sum <= 103;
}

QString describe(const std::array<int, 4> &votes)
{
    // Formats the votes as the failure text for QVERIFY2, for example "70 10 15 5".
    return QStringLiteral("%1 %2 %3 %4").arg(votes[0]).arg(votes[1]).arg(votes[2]).arg(votes[3]);
}

} // namespace

void TestGameSession::init()
{
    // Fixtures are built in dependency order, with the session last because it takes the desktop,
    // the bank's file list and the view.
    bank = std::make_unique<TestBank>();
    desktop = std::make_unique<ScriptedDesktop>();
    // Draws that a test does not script come from a fixed sequence, so every run is the same.
    auto generator = std::make_shared<QRandomGenerator>(20240611u);
    // The lambda holds the generator through a shared_ptr, so copies of the std::function share
    // one generator and each draw advances the same sequence.
    desktop->fallbackRandom = [generator] { return generator->generateDouble(); };
    view = std::make_unique<RecordingView>();
    session = std::make_unique<GameSession>(*desktop, TestBank::files(), *view);
}

void TestGameSession::cleanup()
{
    // Reset in the reverse of init's order, so the session is gone before the desktop and view it
    // was constructed with.
    session.reset();
    view.reset();
    desktop.reset();
    bank.reset();
}

void TestGameSession::welcome()
{
    // Welcome asks the player's name through a prompt, and this scripted reply answers it.
    desktop->promptAnswers = { QStringLiteral("Ann") };
    session->welcome();
    QVERIFY(!desktop->ended());
    desktop->events.clear();
}

void TestGameSession::start()
{
    session->start();
    QVERIFY(!desktop->ended());
    desktop->events.clear();
}

void TestGameSession::writeQuestion(int n, int key)
{
    // The key is the 1-based number of the right answer, so writeQuestion(3, 3) makes "Charlie"
    // correct in "Question 3?".
    bank->write(n,
        TestBank::record("Question " + QByteArray::number(n) + "?",
            { "Alpha", "Bravo", "Charlie", "Delta" }, key));
}

void TestGameSession::finalAnswer()
{
    // The window offers Final Answer only once an answer is chosen.
    QVERIFY(view->finalAnswerEnabled);
    // Asserting first keeps a test from judging an answer the player could not have confirmed.
    session->finalAnswer();
}

void TestGameSession::useLifeline(Lifeline lifeline)
{
    // Returning the void call keeps each case from falling through into the next.
    switch (lifeline) {
    case Lifeline::FiftyFifty:
        return session->fiftyFifty();
    case Lifeline::AskTheAudience:
        return session->askTheAudience();
    case Lifeline::PhoneAFriend:
        return session->phoneAFriend();
    }
}

// The events without the reveal cues and pauses of each draw.
QStringList TestGameSession::gameEvents() const
{
    QStringList out;
    // Every lifeline draw and every question reveal adds blips and pauses, so exact event lists
    // are compared with these removed.
    for (const QString &e : desktop->events)
        if (e != QLatin1String("play blip") && e != QLatin1String("stop blip")
            && e != QLatin1String("pause reveal"))
            out << e;
    return out;
}

// Everything an input could change in the session and on its view, to compare before and after.
QStringList TestGameSession::snapshot() const
{
    QStringList s;
    // Index 0 is the question line and 1 to 4 are the answers, which is why this loop runs five
    // times while the per-answer loop runs four.
    for (int i = 0; i <= 4; ++i)
        s << QStringLiteral("line %1=%2").arg(i).arg(view->lines[i]);
    for (int i = 0; i < 4; ++i)
        s << QStringLiteral("answer %1 confirmed=%2 votes=%3")
                 .arg(i + 1)
                 .arg(view->confirmed[i])
                 .arg(view->votes[i]);
    for (int i = 0; i < 3; ++i)
        s << QStringLiteral("lifeline %1 enabled=%2").arg(i).arg(view->lifelineEnabled[i]);
    // Both the shown score and the session's score text are recorded, so a change to either one
    // breaks the comparison.
    s << QStringLiteral("shown score=") + view->score
      << QStringLiteral("score text=") + session->scoreText()
      << QStringLiteral("answers enabled=%1").arg(view->answersEnabled)
      << QStringLiteral("choice clears=%1").arg(view->choiceClears)
      << QStringLiteral("start visible=%1").arg(view->startVisible)
      << QStringLiteral("final answer enabled=%1").arg(view->finalAnswerEnabled)
      << QStringLiteral("audience visible=%1").arg(view->audienceVisible)
      << QStringLiteral("chosen=%1").arg(session->chosenAnswer())
      << QStringLiteral("rung=%1").arg(session->rung())
      << QStringLiteral("question=%1").arg(session->questionNumber())
      << QStringLiteral("started=%1").arg(session->isStarted())
      << QStringLiteral("fifty used=%1").arg(session->fiftyFiftyUsed());
    return s;
}

void TestGameSession::wonGame()
{
    // One record in each of files 01 to 14; file 15 is missing, so drawing from it would fail.
    const auto keyOf = [](int n) { return (n - 1) % 4 + 1; };
    for (int n = 1; n <= 14; ++n)
        writeQuestion(n, keyOf(n));
    welcome();
    start();

    // Question k pays ladder[k - 1]. Before question 1 the score is "0", and before question k it
    // is ladder[k - 2]; question 5, for example, moves from 500 to 1000.
    const QStringList ladder = { "100", "200", "300", "500", "1000", "2000", "4000", "8000",
        "16000", "32000", "64000", "125000", "500000", "1000000" };

    // The score shown when each box opens or cue starts, and Final Answer during each reveal.
    QStringList scoreAt;
    QList<bool> finalAnswerDuringReveal;
    // The hook runs as each event is recorded, so it reads the view at that instant and not after
    // the call returns.
    desktop->onEvent = [&](const QString &event) {
        // Blips are left out, while every message box and every other cue records the score
        // showing when it appears.
        if (event.startsWith(QLatin1String("message: "))
            || (event.startsWith(QLatin1String("play ")) && event != QLatin1String("play blip")))
            scoreAt << view->score;
        if (event == QLatin1String("pause reveal"))
            finalAnswerDuringReveal << view->finalAnswerEnabled;
    };

    QStringList expected;
    QStringList expectedScores;
    // The expected log for each question is the Sure box on choosing, then Correct, then any
    // milestone cue and box, then "You Now Have". The score is still the old one at Sure and
    // Correct and already the new one from the milestone on.
    for (int k = 1; k <= 14; ++k) {
        QCOMPARE(view->lines[0], QStringLiteral("Question %1?").arg(k));
        const QString before = k == 1 ? QStringLiteral("0") : ladder[k - 2];
        const QString after = ladder[k - 1];
        session->chooseAnswer(keyOf(k));
        finalAnswerDuringReveal.clear();
        finalAnswer();

        expected << Sure << QStringLiteral("message: Correct");
        expectedScores << before << before;
        // Question 5 reaches 1000 and question 10 reaches 32000, the two bands the wrong-answer
        // farewells use.
        if (k == 5) {
            expected << QStringLiteral("play milestone")
                     << QStringLiteral("message: Well done that was the last time you would have "
                                       "gone home with nothing!!");
            expectedScores << after << after;
        } else if (k == 10) {
            expected << QStringLiteral("play fanfare")
                     << QStringLiteral("message: Well Done I'm going to write you a cheque\r"
                                       "You Are 4 Questions Away From 1000000 Points");
            expectedScores << after << after;
        } else if (k == 14) {
            expected << QStringLiteral("play closing")
                     << QStringLiteral("message: Yeeesssss Well Done You Have 1 Million Points..\r"
                                       "But can you do it again why not run the programme "
                                       "again!!\rThats The End Of The Programme Bye!!!!")
                     << QStringLiteral("end");
            expectedScores << after << after;
            // The last question ends the game here, so it has no "You Now Have" box and no next
            // question to reveal.
            break;
        }
        expected << QStringLiteral("message: You Now Have %1 Points").arg(after);
        expectedScores << after;

        // The next question is fully revealed before Final Answer goes off.
        QCOMPARE(finalAnswerDuringReveal, QList<bool>(5, true));
        QVERIFY(!view->finalAnswerEnabled);
        QVERIFY(!desktop->ended());
    }

    QCOMPARE(gameEvents(), expected);
    QCOMPARE(scoreAt, expectedScores);
    // Thirteen, because question 14 closes with the million message in place of this one.
    QCOMPARE(desktop->filtered(QStringLiteral("message: You Now Have")).size(), 13);
    QCOMPARE(view->score, QStringLiteral("1000000"));
    QCOMPARE(session->scoreText(), QStringLiteral("1000000"));
    // The rung moves one past the fourteenth question, while the question number stays at the last
    // one asked.
    QCOMPARE(session->rung(), 15);
    QCOMPARE(session->questionNumber(), 14);
    QVERIFY(desktop->filtered(QStringLiteral("error")).isEmpty());
}

void TestGameSession::wrongAnswerEnds_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("farewell");

    // The rows cover both sides of each band edge: below 1000 gets Nothing, 1000 to 31999 gets
    // Thousand, and 32000 and above, even a typed 2000000, gets ThirtyTwoThousand. Typed text with
    // no leading number gets Nothing, and "16000 pts" is read by its leading number.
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

void TestGameSession::wrongAnswerEnds()
{
    QFETCH(QString, score);
    QFETCH(QString, farewell);

    // Every question has answer 1 correct, so choosing 2 below is always wrong.
    bank->fillAll(1, 1);
    welcome();
    start();
    // The farewell is chosen from this typed text, not from the rung, which stays at 1.
    session->setScoreText(score);
    session->chooseAnswer(2);
    desktop->events.clear();
    finalAnswer();

    // The closing cue is expected twice, between the wrong box and the farewell.
    QCOMPARE(desktop->events,
        (QStringList { Wrong, "play closing", "play closing",
            QStringLiteral("message: ") + farewell, "end" }));
    QCOMPARE(session->scoreText(), score);
    QCOMPARE(session->rung(), 1);
    QCOMPARE(view->lines[0], QStringLiteral("Question 1.1?"));
}

void TestGameSession::wrongAnswerShowsTheRightOne_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("green");

    QTest::newRow("right A, chose B") << 1 << 2 << 1;
    QTest::newRow("right D, chose A") << 4 << 1 << 4;
    QTest::newRow("right C, chose D") << 3 << 4 << 3;
}

void TestGameSession::wrongAnswerShowsTheRightOne()
{
    QFETCH(int, key);
    QFETCH(int, chosen);
    QFETCH(int, green);

    bank->fillAll(1, key);
    welcome();
    start();
    session->chooseAnswer(chosen);
    // What the boxes show when the first box of the wrong answer opens.
    std::array<bool, 4> rightAtWrong {};
    std::array<bool, 4> confirmedAtWrong {};
    // The capture happens only at the wrong message, before the farewell and the end can change
    // the boxes.
    desktop->onEvent = [&](const QString &event) {
        if (event != Wrong) return;
        rightAtWrong = view->right;
        confirmedAtWrong = view->confirmed;
    };
    desktop->events.clear();
    finalAnswer();

    // Only the right answer is green and only the chosen one is confirmed. In the first row, A is
    // green and B is confirmed.
    std::array<bool, 4> expectedRight {};
    expectedRight[green - 1] = true;
    std::array<bool, 4> expectedConfirmed {};
    expectedConfirmed[chosen - 1] = true;
    QCOMPARE(rightAtWrong, expectedRight);
    QCOMPARE(confirmedAtWrong, expectedConfirmed);
    // The rest of the wrong path is as it always was.
    QCOMPARE(desktop->events,
        (QStringList {
            Wrong, "play closing", "play closing", QStringLiteral("message: ") + Nothing, "end" }));
}

void TestGameSession::choosingBeforeStart()
{
    bank->fillAll();
    welcome();
    const int chosenBefore = session->chosenAnswer();
    const int clearsBefore = view->choiceClears;
    session->chooseAnswer(3);

    // Choosing before Start raises only this box and leaves the session's choice as it was.
    QCOMPARE(desktop->events, QStringList { PressStart });
    // The option the player clicked does not stay chosen on the screen.
    QCOMPARE(view->choiceClears, clearsBefore + 1);
    QVERIFY(!view->finalAnswerEnabled);
    QCOMPARE(session->chosenAnswer(), chosenBefore);
    QVERIFY(!session->isStarted());
}

void TestGameSession::secondChoiceWins()
{
    bank->fillAll(1, 3);
    welcome();
    start();
    session->chooseAnswer(1);
    session->chooseAnswer(3);

    // Each choice shows its own Sure box, and the later choice replaces the earlier one.
    QCOMPARE(desktop->events, (QStringList { Sure, Sure }));
    QCOMPARE(session->chosenAnswer(), 3);

    desktop->events.clear();
    finalAnswer();
    QCOMPARE(desktop->events.value(0), QStringLiteral("message: Correct"));
    // Answering the first question right moves the shown score to the first rung, 100.
    QCOMPARE(view->score, QStringLiteral("100"));
}

void TestGameSession::emptiedAnswerIsJudgedByNumber_data()
{
    QTest::addColumn<bool>("chooseFirst");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("right");

    // With A correct, 50-50 empties B and C here.
    QTest::newRow("emptied, chosen before 50-50") << true << 2 << false;
    QTest::newRow("emptied, chosen after 50-50") << false << 3 << false;
    QTest::newRow("kept correct answer") << false << 1 << true;
}

void TestGameSession::emptiedAnswerIsJudgedByNumber()
{
    QFETCH(bool, chooseFirst);
    QFETCH(int, choice);
    QFETCH(bool, right);

    bank->fillAll(1, 1);
    welcome();
    start();
    if (chooseFirst) session->chooseAnswer(choice);
    // These two draws are used up by fiftyFifty, and with A correct they empty B and C.
    desktop->randoms = { 0.4, 0.7 };
    session->fiftyFifty();
    QVERIFY(view->lines[2].isEmpty());
    QVERIFY(view->lines[3].isEmpty());
    if (!chooseFirst) session->chooseAnswer(choice);

    // One Sure box whether the answer was chosen before or after its text was emptied, so an
    // emptied answer stays choosable by its number.
    QCOMPARE(desktop->filtered(QStringLiteral("message:")), QStringList { Sure });
    QCOMPARE(session->chosenAnswer(), choice);
    desktop->events.clear();
    finalAnswer();
    QCOMPARE(desktop->events.value(0), right ? QStringLiteral("message: Correct") : Wrong);
    // The game ends exactly when the emptied answer was judged wrong.
    QCOMPARE(desktop->ended(), !right);
}

void TestGameSession::takeTheMoney_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("yes");

    // Only the exact text "0" is refused with the play-one-round box. "00" and an empty text both
    // go on to the confirmation, before or after Start.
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

void TestGameSession::takeTheMoney()
{
    QFETCH(QString, score);
    QFETCH(bool, started);
    QFETCH(bool, yes);

    bank->fillAll(1, 1);
    welcome();
    if (started) {
        start();
        session->chooseAnswer(2);
        desktop->events.clear();
    }
    session->setScoreText(score);
    // The scripted reply to the "Are you absolutly sure?" question.
    desktop->yesNoAnswers = { yes };
    const QStringList before = snapshot();
    session->takeTheMoney();

    // Three outcomes: refused at "0", declined with No, or accepted, which plays closing, shows
    // the message built from the typed score and ends the game.
    if (score == QLatin1String("0")) {
        QCOMPARE(desktop->events, QStringList { "message: At least play one round!!" });
    } else if (!yes) {
        QCOMPARE(desktop->events, QStringList { "ask: Are you absolutly sure?" });
    } else {
        QCOMPARE(desktop->events,
            (QStringList { "ask: Are you absolutly sure?", "play closing",
                QStringLiteral("message: ") + quizora::takeTheMoneyMessage(score), "end" }));
        return;
    }
    // The refused and declined paths must leave the session and view exactly as they were.
    QCOMPARE(snapshot(), before);
}

void TestGameSession::informationMessages_data()
{
    QTest::addColumn<Information>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("started");

    // Each box is tried before Start and mid-question, so all four are checked against both a
    // fresh state and a busy one.
    for (const bool started : { false, true }) {
        const char *when = started ? "during a question" : "before Start";
        QTest::addRow("Declaration %s", when)
            << Information::Declaration << quizora::declarationText() << started;
        QTest::addRow("For You %s", when)
            << Information::ForYou << quizora::forYouText() << started;
        QTest::addRow("Info %s", when) << Information::Info << quizora::infoText() << started;
        QTest::addRow("Visit Us %s", when)
            << Information::VisitUs << quizora::visitUsText() << started;
    }
}

void TestGameSession::informationMessages()
{
    QFETCH(Information, which);
    QFETCH(QString, text);
    QFETCH(bool, started);

    bank->fillAll(1, 1);
    welcome();
    if (started) {
        start();
        // 50-50 used, an answer chosen and a score typed give the snapshot non-default state that
        // an information box could disturb.
        desktop->randoms = { 0.4, 0.7 };
        session->fiftyFifty();
        session->chooseAnswer(4);
        session->setScoreText(QStringLiteral("2000"));
        desktop->events.clear();
    }
    const QStringList before = snapshot();
    session->showInformation(which);

    QCOMPARE(desktop->events, QStringList { QStringLiteral("message: ") + text });
    QCOMPARE(snapshot(), before);
}

void TestGameSession::exit_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("audience");

    // The last row has the audience panel open when Exit is pressed.
    QTest::newRow("before Start") << false << false;
    QTest::newRow("during a question") << true << false;
    QTest::newRow("audience up") << true << true;
}

void TestGameSession::exit()
{
    QFETCH(bool, started);
    QFETCH(bool, audience);

    bank->fillAll();
    welcome();
    if (started) start();
    if (audience) session->askTheAudience();
    QVERIFY(!desktop->ended());
    desktop->events.clear();

    session->exit();
    // Exit ends the game with no box or cue in every row.
    QCOMPARE(desktop->events, QStringList { "end" });
}

void TestGameSession::lifelineGateBeforeStart_data()
{
    QTest::addColumn<Lifeline>("lifeline");

    QTest::newRow("50-50") << Lifeline::FiftyFifty;
    QTest::newRow("Ask The Audience") << Lifeline::AskTheAudience;
    QTest::newRow("Phone A Friend") << Lifeline::PhoneAFriend;
}

void TestGameSession::lifelineGateBeforeStart()
{
    QFETCH(Lifeline, lifeline);

    bank->fillAll(1, 1);
    welcome();
    const QStringList before = snapshot();
    // Before Start each lifeline only asks for Start.
    useLifeline(lifeline);

    // Not spent: the snapshot holds every lifeline's state and whether 50-50 was used.
    QCOMPARE(desktop->events, QStringList { PressStart });
    QCOMPARE(snapshot(), before);

    // After Start the same lifeline runs without the Press Start box and its button goes off.
    start();
    useLifeline(lifeline);
    QVERIFY(!desktop->events.contains(PressStart));
    QVERIFY(!view->lifelineEnabled[int(lifeline)]);
}

void TestGameSession::fiftyFifty_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<double>>("randoms");
    QTest::addColumn<QList<int>>("emptied");

    // The draws list exactly what 50-50 consumes, since the test checks that none are left: two
    // when A is correct, four when B is.
    QTest::newRow("A correct") << 1 << QList<double> { 0.4, 0.7 } << QList<int> { 2, 3 };
    // 1 goes; then 2 is correct and 1 already gone, so the draws move on to 4.
    QTest::newRow("B correct") << 2 << QList<double> { 0.0, 0.0, 0.0, 0.7 } << QList<int> { 1, 4 };
}

void TestGameSession::fiftyFifty()
{
    QFETCH(int, key);
    QFETCH(QList<double>, randoms);
    QFETCH(QList<int>, emptied);

    bank->fillAll(1, key);
    welcome();
    start();
    // An answer about to be emptied stays chosen.
    session->chooseAnswer(emptied.first());
    desktop->events.clear();
    desktop->randoms = randoms;
    // An unchanged count shows that emptying the chosen answer did not clear the selection on
    // screen.
    const int clearsBefore = view->choiceClears;
    session->fiftyFifty();

    // 50-50 records only its fanfare once the reveal noise is gone, and it shows no box.
    QCOMPARE(desktop->events, QStringList { "play fanfare" });
    QVERIFY(desktop->randoms.isEmpty());
    const QStringList answers = { "Alpha", "Bravo", "Charlie", "Delta" };
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(view->lines[i], emptied.contains(i) ? QString() : answers[i - 1]);
    // Only the 50-50 button goes off; the other two lifelines stay available.
    QCOMPARE(view->lifelineEnabled, (std::array<bool, 3> { false, true, true }));
    QVERIFY(session->fiftyFiftyUsed());
    QCOMPARE(session->chosenAnswer(), emptied.first());
    QCOMPARE(view->choiceClears, clearsBefore);
    QVERIFY(view->finalAnswerEnabled);
    QVERIFY(view->answersEnabled);
}

void TestGameSession::askTheAudience()
{
    bank->fillAll(1, 2);
    welcome();
    start();
    session->chooseAnswer(3);
    desktop->events.clear();

    // While the cue starts, the panel is up with empty bars and the answers are off.
    bool panelAtCue = false;
    bool answersOffAtCue = false;
    // Starting at -1 makes a missed capture distinguishable from the all-zero bars expected at the
    // cue.
    std::array<int, 4> votesAtCue { -1, -1, -1, -1 };
    desktop->onEvent = [&](const QString &event) {
        if (event != QLatin1String("play milestone")) return;
        panelAtCue = view->audienceVisible;
        answersOffAtCue = !view->answersEnabled;
        votesAtCue = view->votes;
    };
    session->askTheAudience();
    // Cleared so the closeAudience call below runs without the hook.
    desktop->onEvent = nullptr;

    QCOMPARE(desktop->events, QStringList { "play milestone" });
    QVERIFY(panelAtCue);
    QVERIFY(answersOffAtCue);
    QCOMPARE(votesAtCue, (std::array<int, 4> {}));
    QCOMPARE(view->lifelineEnabled, (std::array<bool, 3> { true, false, true }));
    QVERIFY(view->audienceVisible);
    QVERIFY2(plausibleVotes(view->votes), qPrintable(describe(view->votes)));

    // The answers stay off until OK; the chosen answer and Final Answer are untouched.
    QVERIFY(!view->answersEnabled);
    QCOMPARE(session->chosenAnswer(), 3);
    QVERIFY(view->finalAnswerEnabled);

    // OK on the panel hides it and turns the answers back on without any new event or change of
    // choice.
    session->closeAudience();
    QVERIFY(!view->audienceVisible);
    QVERIFY(view->answersEnabled);
    QCOMPARE(session->chosenAnswer(), 3);
    QCOMPARE(desktop->events, QStringList { "play milestone" });
}

void TestGameSession::audienceAfterFiftyFifty()
{
    bank->fillAll(1, 1);
    welcome();
    start();
    desktop->randoms = { 0.4, 0.7 };
    session->fiftyFifty();
    // B and C are emptied before the audience votes.
    QVERIFY(view->lines[2].isEmpty() && view->lines[3].isEmpty());
    session->askTheAudience();

    const auto &votes = view->votes;
    QVERIFY2(plausibleVotes(votes), qPrintable(describe(votes)));
    // Emptied answers get no votes, while the two answers left each get some.
    QCOMPARE(votes[1], 0);
    QCOMPARE(votes[2], 0);
    QVERIFY(votes[0] > 0);
    QVERIFY(votes[3] > 0);
}

void TestGameSession::audienceWithNothingToVoteFor()
{
    bank->fillAll(1, 1);
    // Question 1 is overwritten with four empty answers, so no answer is shown and the audience
    // has nothing to vote for even at 16000.
    bank->write(1, TestBank::record("Question 1?", { "", "", "", "" }, 1));
    welcome();
    start();
    QCOMPARE(session->answersShown(), (std::array<bool, 4> {}));
    session->setScoreText(QStringLiteral("16000"));
    session->askTheAudience();

    QCOMPARE(desktop->events, QStringList { "play milestone" });
    QVERIFY(view->audienceVisible);
    // The panel still opens with its cue, but every bar stays at zero.
    QCOMPARE(view->votes, (std::array<int, 4> {}));
}

void TestGameSession::phoneAFriend_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<bool>("fiftyFirst");
    QTest::addColumn<QList<double>>("randoms");
    QTest::addColumn<QString>("answer");

    // C is correct; 50-50 empties A and B.
    const QString sure = QStringLiteral("The Answer Is Definatly C");
    const QString noIdea = QStringLiteral("I'm So Sorry, I Have No Idea");
    // Each row lists exactly the draws the friend consumes: one at score 0, where letters count as
    // 0, and two at 1000. The same draws that give a hunch without 50-50 give no idea once 50-50
    // has run.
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

void TestGameSession::phoneAFriend()
{
    QFETCH(QString, score);
    QFETCH(bool, fiftyFirst);
    QFETCH(QList<double>, randoms);
    QFETCH(QString, answer);

    bank->fillAll(1, 3);
    welcome();
    start();
    if (fiftyFirst) {
        // These draws make 50-50 empty A and B, which the next line checks.
        desktop->randoms = { 0.0, 0.0 };
        session->fiftyFifty();
        QVERIFY(view->lines[1].isEmpty() && view->lines[2].isEmpty());
        desktop->events.clear();
    }
    session->setScoreText(score);
    desktop->randoms = randoms;
    session->phoneAFriend();

    QCOMPARE(desktop->events, QStringList { QStringLiteral("message: ") + answer });
    QVERIFY(desktop->randoms.isEmpty());
    QVERIFY(!view->lifelineEnabled[int(Lifeline::PhoneAFriend)]);
    // The call neither changes nor reformats the typed score.
    QCOMPARE(session->scoreText(), score);
}

void TestGameSession::lifelinesStaySpent()
{
    bank->fillAll(1, 1);
    welcome();
    start();
    // All three lifelines are spent on the first question before it is answered right.
    desktop->randoms = { 0.4, 0.7 };
    session->fiftyFifty();
    session->askTheAudience();
    session->closeAudience();
    session->phoneAFriend();
    session->chooseAnswer(1);
    finalAnswer();
    QVERIFY(!desktop->ended());

    // The next question comes whole, and nothing gives a spent lifeline back.
    QCOMPARE(view->lines[0], QStringLiteral("Question 2.1?"));
    // Bravo was emptied on question 1, but question 2 shows all four answers again.
    QCOMPARE(view->lines[2], QStringLiteral("Bravo"));
    QCOMPARE(session->answersShown(), (std::array<bool, 4> { true, true, true, true }));
    QCOMPARE(view->lifelineEnabled, (std::array<bool, 3> { false, false, false }));
    QVERIFY(session->fiftyFiftyUsed());
    QVERIFY(!view->audienceVisible);
    QVERIFY(view->answersEnabled);
}

// Plays the same game, draws and all, with the sound on or off, and returns what the desktop saw:
// 50-50, the audience, the 1000 and 32000 milestones, and a wrong answer, with every reveal.
static QStringList playScriptedGame(bool soundOn)
{
    // Twelve questions with Bravo correct give room for ten right answers and a wrong eleventh.
    TestBank bank;
    for (int n = 1; n <= 12; ++n)
        bank.write(n, TestBank::record("Q?", { "Alpha", "Bravo", "Charlie", "Delta" }, 2));
    ScriptedDesktop desktop;
    auto generator = std::make_shared<QRandomGenerator>(7u);
    // A fresh generator with the same seed in each call lets the unscripted 50-50 and audience
    // draws match between the two games.
    desktop.fallbackRandom = [generator] { return generator->generateDouble(); };
    desktop.promptAnswers = { QStringLiteral("Ann") };
    RecordingView view;
    GameSession session(desktop, TestBank::files(), view);
    session.welcome();
    // Sound goes off after the name prompt and before Start, so the four stop events come right
    // after the prompt.
    if (!soundOn) session.setSoundOn(false);
    session.start();
    session.fiftyFifty();
    session.askTheAudience();
    session.closeAudience();
    for (int k = 1; k <= 11; ++k) {
        // Questions 1 to 10 are answered right, which passes the 1000 and 32000 milestones, and
        // question 11 is answered wrong with A, which ends the game.
        session.chooseAnswer(k == 11 ? 1 : 2);
        session.finalAnswer();
    }
    return desktop.events;
}

void TestGameSession::soundOffSilencesEveryCue()
{
    const QStringList withSound = playScriptedGame(true);
    const QStringList without = playScriptedGame(false);

    // Every cue plays in the game with sound.
    for (const char *cue : { "fanfare", "milestone", "closing", "blip" })
        QVERIFY2(withSound.contains(QStringLiteral("play ") + QLatin1String(cue)), cue);
    QCOMPARE(withSound.last(), QStringLiteral("end"));

    // Without sound nothing plays and nothing else changes: the same boxes, pauses and end, after
    // the four stops of switching the sound off.
    QCOMPARE(without.filter(QRegularExpression(QStringLiteral("^play "))), QStringList());
    // The negative lookahead keeps every event that is not a play cue.
    QStringList expected = withSound.filter(QRegularExpression(QStringLiteral("^(?!play )")));
    const qsizetype afterName
        = expected.indexOf(QRegularExpression(QStringLiteral("prompt: .*"))) + 1;
    QVERIFY2(afterName > 0, qPrintable(expected.join(u'|')));
    // The four stops go in as one '|'-joined entry, so once both lists are joined it lines up with
    // the four separate entries in the silent game.
    expected.insert(afterName,
        QStringList { "stop fanfare", "stop milestone", "stop closing", "stop blip" }.join(u'|'));
    QCOMPARE(without.join(u'|'), expected.join(u'|'));
}

void TestGameSession::soundOffStopsWhatPlays()
{
    bank->fillAll(1, 1);
    welcome();
    // Sound is on after welcome, and switching it off stops all four cues in a fixed order.
    QVERIFY(session->isSoundOn());
    session->setSoundOn(false);
    QCOMPARE(desktop->events,
        (QStringList { "stop fanfare", "stop milestone", "stop closing", "stop blip" }));
    QVERIFY(!session->isSoundOn());

    // Back on, the cues play again.
    session->setSoundOn(true);
    desktop->events.clear();
    session->start();
    // After sound comes back on, Start plays its fanfare first and blips during the reveal.
    QCOMPARE(desktop->events.value(0), QStringLiteral("play fanfare"));
    QVERIFY(desktop->events.contains(QStringLiteral("play blip")));
}

// The test runs without a GUI application, and the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestGameSession)
#include "tst_gamesession.moc"
