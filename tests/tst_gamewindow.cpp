/*
 * Qt Test cases drive the quiz game's main window through a WindowFixture and check two things:
 * what the window shows, and the list of event strings its desktop object records. init gives
 * every test function, and every data row, a new fixture, and cleanup destroys it and checks that
 * no window outlives it, so no state passes from one test to the next. A typical test fills the
 * fixture's bank, starts the game with a name, may press Start, then clicks, types or presses keys
 * and compares the recorded log. Many tests catch the window's state at one moment by setting the
 * desktop's onEvent hook to react to a given event string, then clearing the hook before its
 * captured locals go away. Layout tests compare geometries only with each other, never with fixed
 * pixel positions.
 */
#include "app/game/audiencepanel.h"
#include "app/game/optionbutton.h"
#include "app/twips.h"
#include "core/game/information.h"
#include "core/game/rules.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>

using quizora::AudiencePanel;
using quizora::Lifeline;

// The game window: its showing after the greeting, where its controls lie, what a click or
// typing on each control makes the game do, the answer choice and the keyboard order, the draw
// as the window shows it, the menu with its bank windows, and the ways the window ends the
// program.
class TestGameWindow : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each private slot as a test, calls init before and cleanup after each one, and
    // takes the rows for a slot named X from the slot named X_data.
    void init();
    void cleanup();

    void greetingShowsTheWindow_data();
    void greetingShowsTheWindow();
    void controlsKeepTheirPlaces();
    void audiencePanelLayout();
    void audiencePanelCoversWhatLiesBehind();
    void barsStandOnTheBaseline_data();
    void barsStandOnTheBaseline();
    void accessibleNames();

    void clicksReachTheGame_data();
    void clicksReachTheGame();
    void typedScoreReachesTheGame_data();
    void typedScoreReachesTheGame();
    void answerChoiceShown();
    void audienceThroughTheGame();
    void tabVisitsEveryControlOnce_data();
    void tabVisitsEveryControlOnce();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();

    void revealShowsEachLineAtItsPause();
    void greetingOnlyOnFirstStart();
    void drawPicksRecord_data();
    void drawPicksRecord();
    void confirmedBoxTurnsWhiteAtNextDraw();
    void wrongAnswerShowsTheRightOne();
    void soundEntry();
    void screenReaderReadsTheAnswers();
    void screenReaderHearsEachLine();
    void screenReaderReadsTheVotes();
    void helpMenu();
    void failures_data();
    void failures();

    void menuBar();
    void menuWindows_data();
    void menuWindows();
    void windowsStayWherePut();
    void exitAndCloseEndAtOnce_data();
    void exitAndCloseEndAtOnce();

private:
    // These helpers read the window through f, so they are only valid between init and cleanup.
    QStringList shownLines() const;
    QList<int> answersShownChosen() const;
    void verifyBarsShow(const std::array<int, 4> &votes) const;

    // Made in init and reset in cleanup, so every test and every data row gets its own window,
    // bank and desktop log.
    std::unique_ptr<WindowFixture> f;
};

namespace {

// The greeting's log entry is compared whole, so its spacing, capitals and carriage returns must
// match the game's text character for character.
const QString Welcome = QStringLiteral(
    "message:             Welcome To Quizora\r\rThis Program Will Continue As Long As You Keep\r"
    "Getting The Questions Right, As Soon As you Get A\rQuestion Wrong The Game Ends");
const QString NamePrompt
    = QStringLiteral("prompt: Please Enter Your First Name | Welcome To Quizora");
// The entry an answer click is expected to log during a question; its wording, repeated word
// included, is matched exactly.
const QString Sure = QStringLiteral("message: If You're Sure Sure Press Final Answer");

// Whether the process holds a file of the bank open, read from /proc (Linux only).
bool holdsBankFileOpen()
{
    // Each entry under /proc/self/fd is a symbolic link to what that descriptor has open, and any
    // target path holding the bank's folder name counts. Where /proc is absent the listing is
    // empty, and the function returns false.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
        if (QFile::symLinkTarget(fds.filePath(fd)).contains(QLatin1String("/Trivora/")))
            return true;
    return false;
}

// Where a bar stands: the bottom edge of its frame.
int bottomEdge(const QWidget *widget)
{
    // y plus height is one past the row QRect::bottom() gives, so a zero-height bar still has an
    // edge to compare. A bar at y 200 with height 0 gives 200, while bottom() would give 199.
    return widget->y() + widget->height();
}

} // namespace

void TestGameWindow::init()
{
    // The previous fixture was already destroyed by cleanup, so this builds everything anew.
    f = std::make_unique<WindowFixture>();
}

void TestGameWindow::cleanup()
{
    // The fixture goes first, so only windows that outlive it count against the test.
    f.reset();
    QVERIFY(noWindowsLeft());
}

QStringList TestGameWindow::shownLines() const
{
    // Five strings in reveal order: the question box's plain text, then answers A to D by their
    // 1-based numbers. A line not yet shown comes back as an empty string, which the reveal and
    // failure tests rely on.
    QStringList lines { f->window.questionView()->toPlainText() };
    for (int answer = 1; answer <= 4; ++answer)
        lines << f->window.answerField(answer)->text();
    return lines;
}

QList<int> TestGameWindow::answersShownChosen() const
{
    // An empty list means no answer button is checked, which is the state expected while the focus
    // sink holds the choice.
    QList<int> chosen;
    for (int answer = 1; answer <= 4; ++answer)
        if (f->window.answerButton(answer)->isChecked()) chosen << answer;
    return chosen;
}

// Each bar stands on the one baseline above its count, as tall as 25 twips a vote.
void TestGameWindow::verifyBarsShow(const std::array<int, 4> &votes) const
{
    // The baseline is taken from bar 1 instead of a fixed number, so the check keeps working
    // whatever pixel offsets the panel uses.
    const AudiencePanel *panel = f->window.audiencePanel();
    const int baseline = bottomEdge(panel->bar(1));
    for (int answer = 1; answer <= 4; ++answer) {
        const QWidget *bar = panel->bar(answer);
        const QWidget *count = panel->voteField(answer);
        const int v = votes[answer - 1];
        QCOMPARE(bottomEdge(bar), baseline);
        // A count may start exactly at the baseline, never above it.
        QVERIFY(baseline <= count->y());
        QCOMPARE(bar->x(), count->x());
        QCOMPARE(bar->width(), count->width());
        // One pixel either way is allowed for rounding. For example, 4 votes ask for 100 twips,
        // which at 96 dpi, where a pixel is 15 twips, is about 6.7 px, so a bar of 6 or 7 px
        // passes.
        QVERIFY2(qAbs(bar->height() - quizora::twipsToPixels(25 * v)) <= 1,
            qPrintable(QStringLiteral("bar %1 is %2 px for %3 votes")
                           .arg(answer)
                           .arg(bar->height())
                           .arg(v)));
        // A bar with no votes has zero height, and contains() need not hold for such a rectangle,
        // so it is excused from lying inside the panel.
        QVERIFY(panel->rect().contains(bar->geometry()) || v == 0);
    }
}

void TestGameWindow::greetingShowsTheWindow_data()
{
    // Each row queues what the fake prompt returns. An empty list is taken as Cancel, and a list
    // holding one null string as OK on an empty box.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("shown");

    QTest::newRow("a name") << QStringList { QStringLiteral("Ann") } << true;
    // A name made only of blanks still counts as a name, while OK with nothing typed ends the
    // program just as Cancel does.
    QTest::newRow("blanks are a name") << QStringList { QStringLiteral("   ") } << true;
    QTest::newRow("OK with nothing typed") << QStringList { QString() } << false;
    QTest::newRow("Cancel") << QStringList() << false;
}

void TestGameWindow::greetingShowsTheWindow()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, shown);

    // The prompt answers must be queued before start, because start asks for the name at once.
    f->desktop.promptAnswers = answers;
    f->window.start();

    // The log must read seed, the welcome message and the name prompt, in that order, and end with
    // end only where no name came back.
    QStringList expected = { QStringLiteral("seed"), Welcome, NamePrompt };
    if (!shown) expected << QStringLiteral("end");
    QCOMPARE(f->desktop.events, expected);
    QCOMPARE(f->window.isVisible(), shown);
    if (!shown) return;
    // The name is kept exactly as typed, so the blanks-only row stores three spaces.
    QCOMPARE(f->window.session().playerName(), answers.first());
    QCOMPARE(f->window.scoreField()->text(), QStringLiteral("0"));
    QVERIFY(!f->window.finalAnswerButton()->isEnabled());
    QVERIFY(f->window.startButton()->isVisible());
    QVERIFY(!f->window.audiencePanel()->isVisible());
    const QPoint screenCentre = f->window.screen()->availableGeometry().center();
    // The centres are compared by Manhattan distance up to 12 pixels, so an offset of 5 right and
    // 6 down passes and 10 right and 5 down fails.
    QVERIFY2((f->window.geometry().center() - screenCentre).manhattanLength() <= 12,
        qPrintable(QStringLiteral("window centre %1,%2")
                       .arg(f->window.geometry().center().x())
                       .arg(f->window.geometry().center().y())));
}

// The relations the layout keeps: every control in the window but the focus sink, which is
// never seen; the answers in two rows of two, each letter above its box and each button before
// it; the lifelines in one column; and no control over another but where one is meant to cover
// the other.
void TestGameWindow::controlsKeepTheirPlaces()
{
    const quizora::GameWindow &w = f->window;
    const QWidget *client = w.centralWidget();

    // Only the focus sink must lie wholly outside the client area, so it can take focus without
    // being seen; every other control must fit inside its parent.
    for (QWidget *control : controlsOf(client)) {
        if (control == w.focusSink())
            QVERIFY2(!client->rect().intersects(control->geometry()), qPrintable(nameOf(control)));
        else
            QVERIFY2(insideParent(control), qPrintable(nameOf(control)));
    }

    // Final Answer overlaps the foot of the picture, and the audience panel covers both.
    QCOMPARE(overlappingPairs(client),
        (QStringList { "audiencePanel+finalAnswerButton", "audiencePanel+titlePicture",
            "finalAnswerButton+titlePicture" }));

    for (int answer = 1; answer <= 4; ++answer) {
        const QRect field = w.answerField(answer)->geometry();
        const QRect button = w.answerButton(answer)->geometry();
        // Each letter label is found by the object name answerLetter followed by its letter, so
        // the label keeps that object name for this lookup to work.
        const auto *letter = w.centralWidget()->findChild<QLabel *>(
            QStringLiteral("answerLetter") + quizora::answerLetter(answer));
        QVERIFY(letter);
        QCOMPARE(letter->text(), quizora::answerLetter(answer));
        // The letter stands above the middle part of its box, the button just before it.
        QVERIFY(letter->geometry().bottom() < field.top());
        // The gaps are bounded by the box's height and the button's width, so the letter and the
        // button must sit close to their box, not merely on the right side of it.
        QVERIFY(field.top() - letter->geometry().bottom() < field.height());
        QVERIFY(
            field.left() < letter->geometry().left() && letter->geometry().right() < field.right());
        QVERIFY(button.right() < field.left());
        QVERIFY(field.left() - button.right() < button.width());
        QCOMPARE(button.top(), field.top());
    }
    // A and B in the first row, C and D below them in the same columns.
    const auto field = [&](int answer) { return w.answerField(answer)->geometry(); };
    QCOMPARE(field(1).top(), field(2).top());
    QCOMPARE(field(3).top(), field(4).top());
    QVERIFY(field(1).bottom() < field(3).top());
    QCOMPARE(field(1).left(), field(3).left());
    QCOMPARE(field(2).left(), field(4).left());
    QVERIFY(field(1).right() < field(2).left());
    QVERIFY(w.questionView()->geometry().bottom() < field(1).top());

    // The lifelines one under another in the order of play, below the score.
    const QWidget *lifelines[] = { w.lifelineButton(Lifeline::FiftyFifty),
        w.lifelineButton(Lifeline::AskTheAudience), w.lifelineButton(Lifeline::PhoneAFriend) };
    // The loop starts at the second lifeline: each one shares the first's x and width and begins
    // below the one before it.
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(lifelines[i]->x(), lifelines[0]->x());
        QCOMPARE(lifelines[i]->width(), lifelines[0]->width());
        QVERIFY(lifelines[i - 1]->geometry().bottom() < lifelines[i]->y());
    }
    // From top to bottom the column runs: score caption, score field, the three lifelines, Take
    // The Money, then Visit Us. Start sits above the question box.
    const QWidget *caption = client->findChild<QWidget *>(QStringLiteral("scoreCaption"));
    QVERIFY(caption->geometry().bottom() < w.scoreField()->y());
    QVERIFY(w.scoreField()->geometry().bottom() < lifelines[0]->y());
    QVERIFY(lifelines[2]->geometry().bottom() < w.takeMoneyButton()->y());
    QVERIFY(w.takeMoneyButton()->geometry().bottom() < w.visitUsButton()->y());
    QVERIFY(w.startButton()->geometry().bottom() < w.questionView()->y());
}

// The panel stands over the right half of the window, covering the picture and Final Answer;
// its columns A to D run left to right, each a bar over its count over its letter.
void TestGameWindow::audiencePanelLayout()
{
    const quizora::GameWindow &w = f->window;
    const AudiencePanel *panel = w.audiencePanel();
    // The panel must hold both Final Answer and the picture and must begin below answer D, so it
    // never covers an answer.
    QVERIFY(panel->geometry().contains(w.finalAnswerButton()->geometry()));
    QVERIFY(panel->geometry().contains(
        w.centralWidget()->findChild<QWidget *>(QStringLiteral("titlePicture"))->geometry()));
    QVERIFY(w.answerField(4)->geometry().bottom() < panel->y());

    for (QWidget *control : controlsOf(panel))
        QVERIFY2(insideParent(control), qPrintable(nameOf(control)));

    // Each control of the panel belongs to the column whose count it lies over, under or beside.
    std::array<QRect, 4> columns;
    const QWidgetList controls = controlsOf(panel);
    for (int answer = 1; answer <= 4; ++answer) {
        const QRect count = panel->voteField(answer)->geometry();
        const QRect bar = panel->bar(answer)->geometry();
        QCOMPARE(bar.left(), count.left());
        // Bars stand on top of their counts: a bar's bottom edge never falls below its count's
        // top.
        QVERIFY(bottomEdge(panel->bar(answer)) <= count.top());
        columns[answer - 1] = count | bar;
        const QString letter = quizora::answerLetter(answer);
        int letters = 0;
        for (QWidget *control : controls) {
            const auto *label = qobject_cast<QLabel *>(control);
            if (!label) continue;
            if (label->text() == letter) {
                ++letters;
                QVERIFY(count.top() < label->y());
                QVERIFY(count.left() <= label->geometry().center().x()
                    && label->geometry().center().x() <= count.right());
                columns[answer - 1] |= label->geometry();
            } else if (label->text() == QLatin1String("%")
                && qAbs(label->x() - count.right()) < count.width()) {
                columns[answer - 1] |= label->geometry();
            }
        }
        // Exactly one label carries each letter; a duplicate would raise this count.
        QCOMPARE(letters, 1);
    }
    // With each column unioned, every one must end before the next begins, so no part of a column
    // reaches into its neighbour.
    for (int i = 1; i < 4; ++i)
        QVERIFY2(columns[i - 1].right() < columns[i].left(), qPrintable(QString::number(i)));
    // OK stands low in the panel after the last column, clear of every control.
    const QRect ok = panel->okButton()->geometry();
    QVERIFY(ok.left() > panel->voteField(4)->geometry().right());
    QVERIFY(ok.top() > panel->voteField(1)->geometry().top());
    // OK may not overlap anything; other overlaps within the panel are left unchecked here.
    for (const QString &pair : overlappingPairs(panel))
        QVERIFY2(!pair.contains(panel->okButton()->objectName()), qPrintable(pair));
}

void TestGameWindow::audiencePanelCoversWhatLiesBehind()
{
    // The window is shown and exposed before the grab, so the panel is really painted over the
    // button.
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    f->window.audiencePanel()->show();
    const QImage shot = f->window.centralWidget()->grab().toImage();
    // Final Answer lies under the panel: its orange must not show through.
    const QColor seen = shot.pixelColor(f->window.finalAnswerButton()->geometry().center());
    // Colours whose red and blue lie within 30 of each other pass. The orange 255,128,0 used
    // elsewhere has red and blue 255 apart and fails.
    QVERIFY2(qAbs(seen.red() - seen.blue()) < 30, qPrintable(seen.name()));
}

void TestGameWindow::barsStandOnTheBaseline_data()
{
    QTest::addColumn<QList<int>>("votes");

    // Totals of 0, 100 and 103 are covered; 103 is the top of the range audienceThroughTheGame
    // accepts.
    QTest::newRow("no votes") << QList<int> { 0, 0, 0, 0 };
    QTest::newRow("evenly spread") << QList<int> { 25, 25, 25, 25 };
    QTest::newRow("all for one, with the bonus") << QList<int> { 0, 0, 103, 0 };
    QTest::newRow("uneven") << QList<int> { 1, 62, 0, 38 };
}

void TestGameWindow::barsStandOnTheBaseline()
{
    QFETCH(QList<int>, votes);

    AudiencePanel *panel = f->window.audiencePanel();
    // A failed QCOMPARE inside verifyBarsShow only returns from that helper, so the caller checks
    // currentTestFailed and stops instead of piling up more failures.
    panel->clearBars();
    verifyBarsShow({});
    if (QTest::currentTestFailed()) return;
    // The baseline taken after clearing must not move once votes show, so bars grow upward from
    // it.
    const int baseline = bottomEdge(panel->bar(1));
    std::array<int, 4> shown {};
    // The row's counts are copied into the array showVotes takes; a row with fewer than four
    // values would leave zeros behind.
    std::copy(votes.begin(), votes.end(), shown.begin());
    panel->showVotes(shown);
    verifyBarsShow(shown);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(bottomEdge(panel->bar(1)), baseline);
    for (int answer = 1; answer <= 4; ++answer)
        QCOMPARE(panel->voteField(answer)->text(), QString::number(shown[answer - 1]));
}

// Screen readers name every control; a control with a caption by its caption, and no two
// controls the keyboard reaches by the same name. The focus sink is never seen.
void TestGameWindow::accessibleNames()
{
    const QWidget *client = f->window.centralWidget();
    // The panel's controls are listed as well, so its vote fields and OK must meet the same naming
    // rules.
    const QWidgetList controls = controlsOf(client) + controlsOf(f->window.audiencePanel());
    QStringList reachable;
    for (const QWidget *control : controls) {
        if (control == f->window.focusSink()) continue;
        const QString name = control->accessibleName();
        QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
        // A control with visible text, whether button text, label text or group title, must be
        // named by exactly that text. One without text, such as an answer field, only needs some
        // name.
        QString caption;
        if (const auto *button = qobject_cast<const QAbstractButton *>(control))
            caption = button->text();
        else if (const auto *label = qobject_cast<const QLabel *>(control))
            caption = label->text();
        else if (const auto *group = qobject_cast<const QGroupBox *>(control))
            caption = group->title();
        if (!caption.isEmpty()) QCOMPARE(name, caption);
        if (control->focusPolicy() != Qt::NoFocus) reachable << name;
    }
    // Only names of controls that can take focus must be unique. removeDuplicates returns how many
    // entries it dropped, so 0 means none repeat.
    QCOMPARE(reachable.removeDuplicates(), 0);
    // The answer fields are named Answer and a letter, while their option buttons carry only the
    // letter.
    for (int answer = 1; answer <= 4; ++answer) {
        const QString letter = quizora::answerLetter(answer);
        QCOMPARE(
            f->window.answerField(answer)->accessibleName(), QStringLiteral("Answer ") + letter);
        QCOMPARE(f->window.answerButton(answer)->accessibleName(), letter);
    }
}

void TestGameWindow::clicksReachTheGame_data()
{
    QTest::addColumn<QString>("control"); // its objectName
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("chosen"); // the answer clicked first; 0 for none
    QTest::addColumn<QStringList>("events"); // the log, or how it begins when the draw goes on
    QTest::addColumn<bool>("drawGoesOn");
    QTest::addColumn<bool>("usableAfter");

    // Builds the log entry a plain message is expected to produce from its text.
    const auto message = [](const QString &text) { return QStringLiteral("message: ") + text; };
    // Every file's answer A is correct.
    QTest::newRow("Start") << "startButton" << false << 0
                           << QStringList { "play fanfare", "pause start",
                                  "message: O.K. Ann Let's Play Quizora", "play blip" }
                           << true << false;
    // Before Start an answer click is refused with a message and leaves the button usable.
    QTest::newRow("answer B before Start")
        << "answerButtonB" << false << 0 << QStringList { "message: Press Start" } << false << true;
    QTest::newRow("answer B") << "answerButtonB" << true << 0 << QStringList { Sure } << false
                              << true;
    // This row first clicks A, the correct answer, and clears the log, so only what Final Answer
    // logs is compared. 100 points is the score after one right answer.
    QTest::newRow("Final Answer on A")
        << "finalAnswerButton" << true << 1
        << QStringList { "message: Correct", "message: You Now Have 100 Points", "play blip" }
        << true << false;
    QTest::newRow("50-50") << "fiftyFiftyButton" << true << 0 << QStringList { "play fanfare" }
                           << false << false;
    QTest::newRow("Ask The Audience")
        << "audienceButton" << true << 0 << QStringList { "play milestone" } << false << false;
    QTest::newRow("Phone A Friend")
        << "phoneButton" << true << 0 << QStringList { "message: The Answer Is Definatly A" }
        << false << false;
    // With a score of 0, Take The Money refuses and stays usable.
    QTest::newRow("Take The Money at 0")
        << "takeMoneyButton" << true << 0 << QStringList { "message: At least play one round!!" }
        << false << true;
    QTest::newRow("Visit Us") << "visitUsButton" << false << 0
                              << QStringList { message(quizora::visitUsText()) } << false << true;
    QTest::newRow("Declaration") << "declarationAction" << false << 0
                                 << QStringList { message(quizora::declarationText()) } << false
                                 << true;
    QTest::newRow("For You") << "forYouAction" << true << 0
                             << QStringList { message(quizora::forYouText()) } << false << true;
    QTest::newRow("Info") << "infoAction" << true << 0
                          << QStringList { message(quizora::infoText()) } << false << true;
    // Exit logs only end, and menu actions skip the usable-after check.
    QTest::newRow("Exit") << "exitAction" << true << 0 << QStringList { "end" } << false << true;
}

void TestGameWindow::clicksReachTheGame()
{
    QFETCH(QString, control);
    QFETCH(bool, started);
    QFETCH(int, chosen);
    QFETCH(QStringList, events);
    QFETCH(bool, drawGoesOn);
    QFETCH(bool, usableAfter);

    // The bank is filled and draws are fixed, so every run shows the same question and answer key.
    f->bank.fillAll(1, 1);
    f->useFixedDraws();
    f->startGame();
    if (started) f->pressStart();
    // Choosing an answer first and then clearing the log keeps that click's Sure message out of
    // the comparison.
    if (chosen) {
        f->click(f->window.answerButton(chosen));
        f->desktop.events.clear();
    }
    // A menu entry is a QAction and is chosen; anything else is a widget found by object name and
    // clicked.
    if (auto *action = f->window.findChild<QAction *>(control)) {
        f->choose(action);
    } else {
        auto *widget = f->window.findChild<QWidget *>(control);
        QVERIFY(widget);
        f->click(widget);
        // usableAfter is whether the clicked widget is still both visible and enabled, so Start
        // hiding after its click gives false.
        QCOMPARE(widget->isVisible() && widget->isEnabled(), usableAfter);
    }
    if (drawGoesOn)
        QCOMPARE(f->desktop.events.mid(0, events.size()), events);
    else
        QCOMPARE(f->desktop.events, events);
}

void TestGameWindow::typedScoreReachesTheGame_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("takeTheMoney"); // what Take The Money then asks or says

    // Any score text other than 0, including text after a number and an empty box, makes Take The
    // Money ask for confirmation.
    const QString ask = QStringLiteral("ask: Are you absolutly sure?");
    QTest::newRow("a score") << "2000" << ask;
    QTest::newRow("text after the number") << "16000 pts" << ask;
    QTest::newRow("nothing") << "" << ask;
    QTest::newRow("0 typed again") << "0"
                                   << "message: At least play one round!!";
}

void TestGameWindow::typedScoreReachesTheGame()
{
    QFETCH(QString, typed);
    QFETCH(QString, takeTheMoney);

    f->bank.fillAll();
    f->startGame();
    // 500 is typed first, so in the last row typing 0 is a real change back to 0, not an unchanged
    // field.
    f->retype(f->window.scoreField(), QStringLiteral("500"));
    f->retype(f->window.scoreField(), typed);
    // The field and the session keep the typed text as it stands, without parsing it, trailing
    // letters included.
    QCOMPARE(f->window.scoreField()->text(), typed);
    QCOMPARE(f->window.session().scoreText(), typed);

    f->click(f->window.takeMoneyButton());
    QCOMPARE(f->desktop.events, QStringList { takeTheMoney });
}

// The answer buttons show the game's choice: none before Start or after a draw (the focus sink
// holds it), and the last one clicked during a question.
void TestGameWindow::answerChoiceShown()
{
    f->bank.fillAll(1, 1);
    f->startGame();
    // Before Start an answer click only logs Press Start: nothing shows chosen, the focus sink
    // keeps the choice, and Final Answer stays off.
    f->click(f->window.answerButton(3));
    QCOMPARE(f->desktop.events, QStringList { QStringLiteral("message: Press Start") });
    QCOMPARE(answersShownChosen(), QList<int>());
    QVERIFY(f->window.focusSink()->isChecked());
    QVERIFY(!f->window.finalAnswerButton()->isEnabled());

    f->pressStart();
    QCOMPARE(answersShownChosen(), QList<int>());
    // Clicking A and then C logs Sure twice and leaves only C shown and chosen, which turns Final
    // Answer on.
    f->click(f->window.answerButton(1));
    f->click(f->window.answerButton(3));
    QCOMPARE(f->desktop.events, (QStringList { Sure, Sure }));
    QCOMPARE(answersShownChosen(), QList<int> { 3 });
    QCOMPARE(f->window.session().chosenAnswer(), 3);
    QVERIFY(f->window.finalAnswerButton()->isEnabled());

    f->desktop.events.clear();
    // A is chosen again and confirmed; once the correct answer leads to the next draw, the choice
    // goes back to the focus sink and Final Answer turns off.
    f->click(f->window.answerButton(1));
    f->click(f->window.finalAnswerButton());
    QCOMPARE(f->desktop.events.mid(0, 2), (QStringList { Sure, "message: Correct" }));
    QCOMPARE(answersShownChosen(), QList<int>());
    QVERIFY(f->window.focusSink()->isChecked());
    QVERIFY(!f->window.finalAnswerButton()->isEnabled());
}

// While the audience's cue starts the panel is up with empty bars and the answers are off;
// then the bars show the counts, and OK puts the panel away and the answers back.
void TestGameWindow::audienceThroughTheGame()
{
    f->bank.fillAll(1, 2);
    f->useFixedDraws();
    f->startGame();
    f->pressStart();
    f->click(f->window.answerButton(3));
    f->desktop.events.clear();

    const AudiencePanel *panel = f->window.audiencePanel();
    // Both and-flags start true, so the checks across four answers can only clear them. panelAtCue
    // starts false and is set from the panel itself.
    bool panelAtCue = false;
    bool answersOffAtCue = true;
    bool barsEmptyAtCue = true;
    // onEvent runs as each event is logged, so this lambda sees the window at the moment the
    // audience cue plays, before any count is shown.
    f->desktop.onEvent = [&](const QString &event) {
        if (event != QLatin1String("play milestone")) return;
        panelAtCue = panel->isVisible();
        for (int answer = 1; answer <= 4; ++answer) {
            answersOffAtCue = answersOffAtCue && !f->window.answerButton(answer)->isEnabled();
            // An empty bar must have height 0 and still stand on bar 1's baseline.
            barsEmptyAtCue = barsEmptyAtCue && panel->bar(answer)->height() == 0
                && bottomEdge(panel->bar(answer)) == bottomEdge(panel->bar(1));
        }
    };
    f->click(f->window.lifelineButton(Lifeline::AskTheAudience));
    // The hook captures locals by reference, so it is cleared before they go out of scope.
    f->desktop.onEvent = nullptr;

    QCOMPARE(f->desktop.events, QStringList { QStringLiteral("play milestone") });
    QVERIFY(panelAtCue);
    QVERIFY(answersOffAtCue);
    QVERIFY(barsEmptyAtCue);
    QVERIFY(panel->isVisible());

    std::array<int, 4> votes {};
    // Each count must be plain digits, and the four must add up to between 100 and 103.
    const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    for (int answer = 1; answer <= 4; ++answer) {
        const QString count = panel->voteField(answer)->text();
        QVERIFY2(digits.match(count).hasMatch(), qPrintable(count));
        votes[answer - 1] = count.toInt();
    }
    const int sum = votes[0] + votes[1] + votes[2] + votes[3];
    QVERIFY2(sum >= 100 && sum <= 103, qPrintable(QString::number(sum)));
    verifyBarsShow(votes);
    if (QTest::currentTestFailed()) return;

    // The answers stay off until OK; the choice and Final Answer are untouched.
    f->click(f->window.answerButton(1));
    QCOMPARE(f->window.session().chosenAnswer(), 3);
    QCOMPARE(answersShownChosen(), QList<int> { 3 });
    QVERIFY(f->window.finalAnswerButton()->isEnabled());

    f->click(panel->okButton());
    QVERIFY(!panel->isVisible());
    for (int answer = 1; answer <= 4; ++answer)
        QVERIFY(f->window.answerButton(answer)->isEnabled());
    // The log still holds only the cue, so neither the blocked click nor OK logs anything.
    QCOMPARE(f->desktop.events, QStringList { QStringLiteral("play milestone") });
}

void TestGameWindow::tabVisitsEveryControlOnce_data()
{
    QTest::addColumn<bool>("audienceUp");

    QTest::newRow("during a question") << false;
    QTest::newRow("with the audience panel up") << true;
}

// Tab visits every control the keyboard can reach once a round, passing over what is hidden or
// off; Shift+Tab visits them in the reverse order. Of the answer buttons only the one that
// holds the choice is a stop, as in any group of option buttons.
void TestGameWindow::tabVisitsEveryControlOnce()
{
    QFETCH(bool, audienceUp);

    f->bank.fillAll(1, 1);
    f->useFixedDraws();
    f->startGame();
    f->pressStart();
    // B is chosen before the walk, which makes it the only answer button that is a Tab stop.
    f->click(f->window.answerButton(2));
    if (audienceUp) f->click(f->window.lifelineButton(Lifeline::AskTheAudience));
    QVERIFY(QTest::qWaitForWindowActive(&f->window));

    QWidget *first = f->window.questionView();
    // Starting from the question box, each press moves focus and the new holder is recorded, until
    // focus comes back to the start or 50 presses pass. When the cycle closes, the start is the
    // last entry.
    const auto walk = [&](Qt::Key key) {
        first->setFocus(Qt::OtherFocusReason);
        QWidgetList visited;
        for (int i = 0; i < 50 && (visited.isEmpty() || visited.last() != first); ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            visited << QApplication::focusWidget();
        }
        return visited;
    };
    const QWidgetList forward = walk(Qt::Key_Tab);
    QCOMPARE(forward.last(), first);

    QWidgetList stops;
    // The expected stops are visible, enabled children with tab focus and no focus proxy. Sorted
    // names must match the visited ones, which also proves no stop is visited twice, since the
    // start appears only as the last entry.
    for (QWidget *control : f->window.centralWidget()->findChildren<QWidget *>())
        if ((control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && control->isVisible()
            && control->isEnabled() && !control->focusProxy())
            stops << control;
    QStringList expected, seen;
    for (const QWidget *control : stops)
        expected << nameOf(control);
    for (const QWidget *control : forward)
        seen << nameOf(control);
    expected.sort();
    QStringList seenSorted = seen;
    seenSorted.sort();
    QCOMPARE(seenSorted, expected);
    // With the panel up, B is no stop and vote field A is one; without the panel it is the other
    // way round. Start is hidden after it is pressed and is never visited.
    QVERIFY(seen.contains(QLatin1String("answerButtonB")) != audienceUp);
    QVERIFY(seen.contains(QLatin1String("votesA")) == audienceUp);
    QVERIFY(!seen.contains(QLatin1String("startButton")));

    // Without its final return to the start, the backward walk must be the forward walk reversed,
    // also without that return.
    QWidgetList backward = walk(Qt::Key_Backtab);
    QCOMPARE(backward.last(), first);
    backward.removeLast();
    QWidgetList reversed = forward;
    reversed.removeLast();
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(backward, reversed);
}

void TestGameWindow::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("control"); // its objectName
    QTest::addColumn<QStringList>("events"); // how the log begins

    // Return and keypad Enter act alike on a button; in the score field Return must log nothing at
    // all.
    QTest::newRow("Return on Start")
        << Qt::Key_Return << "startButton" << QStringList { "play fanfare", "pause start" };
    QTest::newRow("keypad Enter on Start")
        << Qt::Key_Enter << "startButton" << QStringList { "play fanfare", "pause start" };
    QTest::newRow("Return on Visit Us") << Qt::Key_Return << "visitUsButton"
                                        << QStringList { "message: " + quizora::visitUsText() };
    QTest::newRow("Return in the score field") << Qt::Key_Return << "scoreField" << QStringList();
}

// Enter acts on the focused button as a click does, and on nothing else.
void TestGameWindow::returnPressesTheFocusedButton()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, control);
    QFETCH(QStringList, events);

    f->bank.fillAll();
    f->startGame();
    QVERIFY(QTest::qWaitForWindowActive(&f->window));
    auto *focused = f->window.findChild<QWidget *>(control);
    QVERIFY(focused);
    focused->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused, key);
    // mid(0, 0) matches any log, so when no events are expected the whole log is compared as well.
    QCOMPARE(f->desktop.events.mid(0, events.size()), events);
    if (events.isEmpty()) QCOMPARE(f->desktop.events, QStringList());
}

void TestGameWindow::revealShowsEachLineAtItsPause()
{
    // One record with B as the correct answer; the single queued random value is used for the
    // draw.
    f->bank.write(
        1, TestBank::record("What is two and two?", { "Three", "Four", "Five", "Six" }, 2));
    f->startGame();
    f->desktop.randoms = { 0.5 };

    // At each reveal pause, the line just read is on screen and the later ones are not yet.
    QList<QStringList> atPauses;
    f->desktop.onEvent = [&](const QString &event) {
        if (event == QLatin1String("pause reveal")) atPauses << shownLines();
    };
    f->click(f->window.startButton());
    f->desktop.onEvent = nullptr;

    QStringList expected
        = { "play fanfare", "pause start", "message: O.K. Ann Let's Play Quizora" };
    // Five reveal rounds, one for the question and one for each answer, each a blip, a pause and a
    // stop.
    for (int i = 0; i <= 4; ++i)
        expected << "play blip"
                 << "pause reveal"
                 << "stop blip";
    QCOMPARE(f->desktop.events, expected);

    const QStringList lines = { "What is two and two?", "Three", "Four", "Five", "Six" };
    QCOMPARE(atPauses.size(), 5);
    // At pause i the first i+1 lines show and the other 4-i are still empty. At the third pause,
    // for example, the question, Three and Four show, while Five and Six are blank.
    for (int i = 0; i <= 4; ++i)
        QCOMPARE(atPauses[i], lines.mid(0, i + 1) + QStringList(4 - i, QString()));

    QCOMPARE(f->window.session().correctKey(), 2);
    QVERIFY(f->window.startButton()->isHidden());
    QVERIFY(f->window.focusSink()->isChecked());
    QCOMPARE(answersShownChosen(), QList<int>());
    // The draw has finished reading the bank, so no bank file may stay open.
    QVERIFY(!holdsBankFileOpen());
}

void TestGameWindow::greetingOnlyOnFirstStart()
{
    f->bank.fillAll(1, 1);
    // The name carries blanks and markup, and the greeting must carry it unchanged, spaces and
    // tags included.
    f->startGame(QStringLiteral("  <b>Bo</b> "));
    f->click(f->window.startButton());
    QCOMPARE(f->window.questionView()->toPlainText(), QStringLiteral("Question 1.1?"));
    f->click(f->window.answerButton(1));
    f->click(f->window.finalAnswerButton());
    QCOMPARE(f->window.questionView()->toPlainText(), QStringLiteral("Question 2.1?"));

    // Across two questions, the greeting, fanfare and start pause each come once, while reveal
    // pauses come five per question, ten in all.
    QCOMPARE(f->desktop.filtered(QStringLiteral("message: O.K.")),
        QStringList { QStringLiteral("message: O.K.   <b>Bo</b>  Let's Play Quizora") });
    QCOMPARE(f->desktop.filtered(QStringLiteral("play fanfare")).size(), 1);
    QCOMPARE(f->desktop.filtered(QStringLiteral("pause start")).size(), 1);
    QCOMPARE(f->desktop.filtered(QStringLiteral("pause reveal")).size(), 10);
}

void TestGameWindow::drawPicksRecord_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("drawn");

    // The rows agree with picking record floor(r times count) plus one. For example, 0.74 times 4
    // is 2.96, which picks record 3, and 0.25 times 4 is exactly 1, which picks record 2.
    QTest::newRow("one record, low draw") << 1 << 0.0 << 1;
    QTest::newRow("one record, high draw") << 1 << 0.999 << 1;
    QTest::newRow("four records, first") << 4 << 0.0 << 1;
    QTest::newRow("four records, second") << 4 << 0.25 << 2;
    QTest::newRow("four records, third") << 4 << 0.74 << 3;
    QTest::newRow("four records, last") << 4 << 0.9999 << 4;
}

void TestGameWindow::drawPicksRecord()
{
    QFETCH(int, records);
    QFETCH(double, r);
    QFETCH(int, drawn);

    f->bank.fillAll(records);
    f->startGame();
    f->desktop.randoms = { r };
    f->click(f->window.startButton());
    QCOMPARE(f->window.questionView()->toPlainText(), QStringLiteral("Question 1.%1?").arg(drawn));
    QCOMPARE(f->window.answerField(1)->text(), QStringLiteral("Alpha"));
    // The draw must use only the queued values and never run past them.
    QVERIFY(!f->desktop.randomsExhausted);
}

void TestGameWindow::confirmedBoxTurnsWhiteAtNextDraw()
{
    f->bank.fillAll(1, 2);
    f->startGame();
    f->click(f->window.startButton());
    f->click(f->window.answerButton(2));
    QVERIFY(f->window.finalAnswerButton()->isEnabled());

    const auto base = [](const QWidget *box) { return box->palette().color(QPalette::Base); };
    QColor atCorrect;
    QString scoreAtCorrect;
    // At the Correct message the confirmed box is orange and the score still reads 0; both change
    // only with the next draw.
    f->desktop.onEvent = [&](const QString &event) {
        if (event != QLatin1String("message: Correct")) return;
        atCorrect = base(f->window.answerField(2));
        scoreAtCorrect = f->window.scoreField()->text();
    };
    const QColor questionBase = base(f->window.questionView());
    f->click(f->window.finalAnswerButton());
    f->desktop.onEvent = nullptr;

    QCOMPARE(atCorrect, QColor(255, 128, 0));
    QCOMPARE(scoreAtCorrect, QStringLiteral("0"));
    // After the next draw every answer box is white again, the question box keeps its own colour,
    // and the field and the session both read 100.
    for (int answer = 1; answer <= 4; ++answer)
        QCOMPARE(base(f->window.answerField(answer)), QColor(Qt::white));
    QCOMPARE(base(f->window.questionView()), questionBase);
    QCOMPARE(f->window.questionView()->toPlainText(), QStringLiteral("Question 2.1?"));
    QCOMPARE(f->window.scoreField()->text(), QStringLiteral("100"));
    QCOMPARE(f->window.session().scoreText(), QStringLiteral("100"));
}

void TestGameWindow::wrongAnswerShowsTheRightOne()
{
    f->bank.fillAll(1, 2);
    f->startGame();
    f->pressStart();
    f->click(f->window.answerButton(3));

    const auto base = [](const QWidget *box) { return box->palette().color(QPalette::Base); };
    QList<QColor> atWrong;
    QStringList describedAtWrong;
    // At the wrong message the colours and screen-reader descriptions of all four boxes are
    // captured together.
    f->desktop.onEvent = [&](const QString &event) {
        if (!event.startsWith(QLatin1String("message: OH! You are WRONG"))) return;
        for (int answer = 1; answer <= 4; ++answer) {
            atWrong << base(f->window.answerField(answer));
            describedAtWrong << f->window.answerField(answer)->accessibleDescription();
        }
    };
    f->click(f->window.finalAnswerButton());

    const QColor white(Qt::white), orange(255, 128, 0), green(0, 192, 0);
    // B shows green as the right answer, C orange as the final choice, and A and D stay white,
    // with matching descriptions; the program then ends.
    QCOMPARE(atWrong, (QList<QColor> { white, green, orange, white }));
    QCOMPARE(describedAtWrong, (QStringList { "", "The right answer", "Your final answer", "" }));
    QCOMPARE(f->desktop.events.last(), QStringLiteral("end"));
}

// The Sound entry: on at start; off, it stops what plays and no cue plays; on again, they do.
void TestGameWindow::soundEntry()
{
    f->bank.fillAll(1, 1);
    f->useFixedDraws();
    f->startGame();
    QAction *sound = f->window.soundAction();
    QVERIFY(sound->isChecked());

    f->choose(sound);
    QVERIFY(!sound->isChecked());
    QVERIFY(!f->window.session().isSoundOn());
    // Turning sound off logs a stop for each of four sounds, in this order.
    QCOMPARE(f->desktop.events,
        (QStringList { "stop fanfare", "stop milestone", "stop closing", "stop blip" }));
    f->desktop.events.clear();
    f->click(f->window.startButton());
    f->click(f->window.lifelineButton(Lifeline::FiftyFifty));
    f->click(f->window.lifelineButton(Lifeline::AskTheAudience));
    // With sound off no play entries appear, while the reveal pauses still log.
    QCOMPARE(f->desktop.filtered(QStringLiteral("play")), QStringList());
    QVERIFY(f->desktop.events.contains(QStringLiteral("pause reveal")));

    f->choose(sound);
    QVERIFY(sound->isChecked());
    f->desktop.events.clear();
    // With sound on again, OK closes the panel and a confirmed answer plays its blip once more.
    f->click(f->window.audiencePanel()->okButton());
    f->click(f->window.answerButton(1));
    f->click(f->window.finalAnswerButton());
    QVERIFY(f->desktop.events.contains(QStringLiteral("play blip")));

    // The option asks for the same.
    f->window.setSoundOn(false);
    QVERIFY(!sound->isChecked());
    QVERIFY(!f->window.session().isSoundOn());
}

// Each answer option is read with its answer, and follows it: filled by the draw, emptied by
// 50-50. The option that only takes the focus is not shown to a screen reader as visible.
void TestGameWindow::screenReaderReadsTheAnswers()
{
    f->bank.fillAll(1, 1);
    f->bank.write(1, TestBank::record("Which?", { "Paris", "Rome", "Oslo", "Bern" }, 1));
    f->useFixedDraws();
    f->startGame();
    // read returns (none) when no accessible interface exists, so a missing one fails with a
    // readable value.
    const auto read = [](QWidget *control, QAccessible::Text text) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        return accessible ? accessible->text(text) : QStringLiteral("(none)");
    };
    // Before any draw each option button's name is its bare letter.
    for (int answer = 1; answer <= 4; ++answer)
        QCOMPARE(
            read(f->window.answerButton(answer), QAccessible::Name), quizora::answerLetter(answer));

    f->click(f->window.startButton());
    const QStringList answers = { "Paris", "Rome", "Oslo", "Bern" };
    // After the draw, the name joins letter and answer, and the description adds the word Answer
    // in front.
    for (int answer = 1; answer <= 4; ++answer) {
        const QString letter = quizora::answerLetter(answer);
        QCOMPARE(read(f->window.answerButton(answer), QAccessible::Name),
            letter + QStringLiteral(": ") + answers[answer - 1]);
        QCOMPARE(read(f->window.answerButton(answer), QAccessible::Description),
            QStringLiteral("Answer ") + letter + QStringLiteral(": ") + answers[answer - 1]);
    }

    // In this record A is right, so 50-50 must empty exactly two of B, C and D. Each emptied
    // option falls back to its bare letter and a description saying no answer is shown.
    f->click(f->window.lifelineButton(Lifeline::FiftyFifty));
    int emptied = 0;
    for (int answer = 2; answer <= 4; ++answer) {
        if (!f->window.answerField(answer)->text().isEmpty()) continue;
        ++emptied;
        QCOMPARE(
            read(f->window.answerButton(answer), QAccessible::Name), quizora::answerLetter(answer));
        QCOMPARE(read(f->window.answerButton(answer), QAccessible::Description),
            QStringLiteral("Answer %1: no answer shown").arg(quizora::answerLetter(answer)));
    }
    QCOMPARE(emptied, 2);
    QCOMPARE(read(f->window.answerButton(1), QAccessible::Name), QStringLiteral("A: Paris"));

    // Out of sight: the focus sink, and the audience panel and Start while hidden.
    for (QWidget *hidden : { static_cast<QWidget *>(f->window.focusSink()),
             static_cast<QWidget *>(f->window.audiencePanel()),
             static_cast<QWidget *>(f->window.startButton()) }) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(hidden);
        QVERIFY(accessible);
        QVERIFY2(accessible->state().invisible, qPrintable(hidden->objectName()));
    }
    QVERIFY(f->window.focusSink()->isVisible());
    QVERIFY(!QAccessible::queryAccessibleInterface(f->window.answerButton(1))->state().invisible);
}

// Every line, as it is revealed, is told to a screen reader through the question box's
// description, which changes with each line before its pause. (The offscreen platform has no
// screen reader to send the change to; it was heard under Xvfb with an AT-SPI client.)
void TestGameWindow::screenReaderHearsEachLine()
{
    f->bank.fillAll(1, 1);
    f->startGame();
    QStringList atPause;
    // The question box's description is captured at each reveal pause, one entry per line, each
    // entry prefixed with the word Question or Answer and a letter.
    f->desktop.onEvent = [&](const QString &event) {
        if (event != QLatin1String("pause reveal")) return;
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(f->window.questionView());
        atPause << (box ? box->text(QAccessible::Description) : QString());
    };
    f->click(f->window.startButton());

    QCOMPARE(atPause,
        (QStringList { "Question: Question 1.1?", "Answer A: Alpha", "Answer B: Bravo",
            "Answer C: Charlie", "Answer D: Delta" }));
}

void TestGameWindow::screenReaderReadsTheVotes()
{
    f->bank.fillAll(1, 2);
    f->useFixedDraws();
    f->startGame();
    f->pressStart();
    f->click(f->window.lifelineButton(Lifeline::AskTheAudience));

    const AudiencePanel *panel = f->window.audiencePanel();
    // The counts are read as shown; their total sets the maximum checked below.
    int sum = 0;
    for (int answer = 1; answer <= 4; ++answer)
        sum += panel->voteField(answer)->text().toInt();
    QVERIFY(sum >= 100 && sum <= 103);
    for (int answer = 1; answer <= 4; ++answer) {
        QAccessibleInterface *accessible
            = QAccessible::queryAccessibleInterface(panel->voteField(answer));
        QVERIFY(accessible);
        QAccessibleValueInterface *value = accessible->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), panel->voteField(answer)->text().toInt());
        QCOMPARE(value->minimumValue().toInt(), 0);
        // Out of all the votes, as the percent signs beside the counts suggest.
        QCOMPARE(value->maximumValue().toInt(), std::max(100, sum));
        QCOMPARE(accessible->text(QAccessible::Name),
            QStringLiteral("Votes ") + quizora::answerLetter(answer));
        QVERIFY(!accessible->state().invisible);
    }
}

// F1 brings How To Play beside the game; About names the version, licence and origins.
void TestGameWindow::helpMenu()
{
    f->startGame();
    // F1 is only delivered once the window is active, so the test waits for that first.
    f->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->window));
    QTest::keyClick(&f->window, Qt::Key_F1);
    const QPointer<QWidget> help = f->window.howToPlayWindow();
    QVERIFY(help && help->isVisible());
    QVERIFY(!help->isModal());
    const QString text = help->findChild<QTextBrowser *>()->toPlainText();
    // The help text must mention the bank folder in native separators and the last bank file by
    // name.
    for (const QString &part : { QStringLiteral("Final Answer"), QStringLiteral("50-50"),
             QStringLiteral("Phone A Friend"), QStringLiteral("S: Start"), QStringLiteral("Ctrl+Q"),
             QDir::toNativeSeparators(TestBank::files().folder()),
             QStringLiteral("Questions14.txt") })
        QVERIFY2(text.contains(part), qPrintable(part));
    QVERIFY(!text.contains(QLatin1String("fifteen")));
    // Opening help logs no event.
    QVERIFY(f->desktop.events.isEmpty());
    // Once more: the same window.
    f->choose(f->window.howToPlayAction());
    // A second request returns the same window, not a new one.
    QCOMPARE(f->window.howToPlayWindow(), help);

    f->choose(f->window.aboutAction());
    // About logs one titled message that starts with the name and version, and it does not end the
    // program.
    QCOMPARE(f->desktop.events.size(), 1);
    const QString about = f->desktop.events.first();
    QVERIFY2(about.startsWith(QLatin1String("message[About Quizora]: Quizora 1.0\n")),
        qPrintable(about));
    for (const char *part : { "GNU General Public License", "Liberation", "Blankenburg",
             "SIL Open Font License", "makesounds" })
        QVERIFY2(about.contains(QLatin1String(part)), part);
    QVERIFY(!f->desktop.ended());
}

void TestGameWindow::failures_data()
{
    QTest::addColumn<QByteArray>("file01");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<int>("linesShown");

    // The missing and empty rows both carry empty bytes; only missing skips writing the file.
    QTest::newRow("missing file") << QByteArray() << true << 0;
    QTest::newRow("no record marker") << QByteArray("Just a line\r\n") << false << 0;
    QTest::newRow("empty file") << QByteArray() << false << 0;
    // A record cut short shows three lines, the question and two answers, before the game fails.
    QTest::newRow("record cut short") << QByteArray("*\r\nWhy?\r\nAye\r\nBee\r\n") << false << 3;
}

void TestGameWindow::failures()
{
    QFETCH(QByteArray, file01);
    QFETCH(bool, missing);
    QFETCH(int, linesShown);

    if (!missing) f->bank.write(1, file01);
    f->startGame();
    // Every failing row ends the program with a last message naming Questions01.txt, after one
    // greeting.
    f->click(f->window.startButton());

    QVERIFY(f->desktop.ended());
    QVERIFY2(f->desktop.events.last().contains(QLatin1String("Questions01.txt")),
        qPrintable(f->desktop.events.last()));
    QCOMPARE(f->desktop.filtered(QStringLiteral("message: O.K.")).size(), 1);
    QCOMPARE(f->desktop.filtered(QStringLiteral("pause reveal")).size(), linesShown);
    // The non-empty shown lines must equal the reveal pauses, so no line is shown without its
    // pause.
    QCOMPARE(shownLines().size() - shownLines().count(QString()), linesShown);
    QVERIFY(!holdsBankFileOpen());
}

// The entries as the player reads them: an access key's & is not shown.
static QStringList shownTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts << QString(action->text()).remove(u'&');
    return texts;
}

void TestGameWindow::menuBar()
{
    const quizora::GameWindow &w = f->window;
    const QList<QAction *> top = w.menuBar()->actions();
    // The top bar holds Declaration, Menu, a separator with empty text, and Help.
    QCOMPARE(shownTexts(top), (QStringList { "Declaration", "Menu", "", "Help" }));
    QCOMPARE(top[0], w.declarationAction());
    QVERIFY(top[1]->menu());
    QVERIFY(top[2]->isSeparator());
    // Only the first six Menu entries are compared by identity; the text list also shows a
    // separator and Sound after them.
    QCOMPARE(top[1]->menu()->actions().mid(0, 6),
        (QList<QAction *> { w.statusAction(), w.editorAction(), w.bankAction(), w.exitAction(),
            w.forYouAction(), w.infoAction() }));
    QCOMPARE(shownTexts(top[1]->menu()->actions()),
        (QStringList { "Database Status", "Database Manager", "Question Bank", "Exit", "For You",
            "Info", "", "Sound" }));
    QVERIFY(w.soundAction()->isCheckable());
    QVERIFY(w.soundAction()->isChecked());
    QCOMPARE(
        top[3]->menu()->actions(), (QList<QAction *> { w.howToPlayAction(), w.aboutAction() }));
    QCOMPARE(
        shownTexts(top[3]->menu()->actions()), (QStringList { "How To Play", "About Quizora" }));

    // Every entry has an access key, none twice on one menu.
    for (const QList<QAction *> &entries :
        { top, top[1]->menu()->actions(), top[3]->menu()->actions() }) {
        QList<QChar> keys;
        for (const QAction *action : entries) {
            if (action->isSeparator()) continue;
            // The access key is the character after the first &, lower-cased so A and a count as
            // one key. The set is as large as the list only when no key repeats.
            const qsizetype amp = action->text().indexOf(u'&');
            QVERIFY2(amp >= 0, qPrintable(action->text()));
            keys << action->text().at(amp + 1).toLower();
        }
        QCOMPARE(QSet<QChar>(keys.begin(), keys.end()).size(), keys.size());
    }

    // Help stands at the right end of the bar, the others at its left.
    QWidget *window = f->window.window();
    window->show();
    QMenuBar *bar = f->window.menuBar();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Help's right edge must lie within 12 pixels of the bar's right edge, and Menu must start
    // left of the middle.
    QVERIFY(bar->actionGeometry(top[3]).right() >= bar->width() - 12);
    QVERIFY(bar->actionGeometry(top[1]).left() < bar->width() / 2);
}

void TestGameWindow::menuWindows_data()
{
    QTest::addColumn<bool>("status");

    QTest::newRow("Database Status") << true;
    QTest::newRow("Database Manager") << false;
}

// Each menu window opens beside the game, does its work, and the game goes on meanwhile.
void TestGameWindow::menuWindows()
{
    QFETCH(bool, status);

    f->bank.fillAll();
    f->startGame();
    // Each row opens one of the two windows through the fixture.
    QWidget *opened = status ? static_cast<QWidget *>(f->openStatusWindow())
                             : static_cast<QWidget *>(f->openEditorWindow());
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    QVERIFY(!opened->isModal());
    // The window is centred on the game and, like the opening itself, logs nothing.
    QVERIFY(centredOn(opened, &f->window));
    QVERIFY(f->desktop.events.isEmpty());

    // Play goes on while the window stays open, and the program does not end.
    f->click(f->window.startButton());
    QCOMPARE(f->window.questionView()->toPlainText(), QStringLiteral("Question 1.1?"));
    QVERIFY(!f->desktop.ended());
    QVERIFY(opened->isVisible());
    f->desktop.events.clear();

    if (status) {
        // The status window reports the total for the bank that fillAll filled.
        QCOMPARE(f->window.statusWindow()->totalLine()->text(),
            QStringLiteral("Total No. of Questions= 15"));
    } else {
        quizora::QuestionEditorWindow *editor = f->window.editorWindow();
        // Category 3 and answer B are picked and five texts typed; a yes is queued for the
        // confirmation, and file 3 then holds two records.
        f->click(editor->categoryButton(3));
        f->click(editor->answerButton(2));
        const QStringList texts = { "Which?", "One", "Two", "Three", "Four" };
        for (int i = 0; i < 5; ++i)
            QTest::keyClicks(editor->textBox(i), texts[i]);
        f->desktop.yesNoAnswers = { true };
        f->click(editor->addButton());
        QCOMPARE(f->desktop.events.last(), QStringLiteral("message: Question Added To Database"));
        QCOMPARE(TestBank::files().countRecords(3), 2);
    }
}

void TestGameWindow::windowsStayWherePut()
{
    f->bank.fillAll();
    f->startGame();
    const QPoint home = f->window.pos();
    // A moved window must come back: QTRY_COMPARE waits until its position returns home, and the
    // status window is checked the same way.
    f->window.move(home + QPoint(40, 30));
    QTRY_COMPARE(f->window.pos(), home);

    const QPointer<quizora::BankStatusWindow> status = f->openStatusWindow();
    QVERIFY(status && status->isVisible());
    QVERIFY(centredOn(status, &f->window));
    const QPoint statusHome = status->pos();
    status->move(statusHome - QPoint(25, 5));
    QTRY_COMPARE(status->pos(), statusHome);
}

void TestGameWindow::exitAndCloseEndAtOnce_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("status");
    QTest::addColumn<bool>("editor");
    QTest::addColumn<bool>("audience");
    QTest::addColumn<bool>("closeBox");

    // The rows combine play state, open windows, the audience panel and the way of closing.
    QTest::newRow("Exit before Start") << false << false << false << false << false;
    QTest::newRow("Exit during a question") << true << false << false << false << false;
    QTest::newRow("close box during a question") << true << false << false << false << true;
    QTest::newRow("Exit, status window open before Start")
        << false << true << false << false << false;
    QTest::newRow("Exit, editor open during a question") << true << false << true << false << false;
    QTest::newRow("Exit, everything open") << true << true << true << true << false;
    QTest::newRow("close box, everything open") << true << true << true << true << true;
}

void TestGameWindow::exitAndCloseEndAtOnce()
{
    QFETCH(bool, started);
    QFETCH(bool, status);
    QFETCH(bool, editor);
    QFETCH(bool, audience);
    QFETCH(bool, closeBox);

    f->bank.fillAll();
    f->startGame();
    if (started) f->pressStart();
    if (status) QVERIFY(f->openStatusWindow());
    if (editor) QVERIFY(f->openEditorWindow());
    if (audience) f->click(f->window.lifelineButton(Lifeline::AskTheAudience));
    QVERIFY(!f->desktop.ended());
    f->desktop.events.clear();

    // Whatever is open, Exit and the close box must each log exactly one end and nothing else.
    if (closeBox)
        f->window.close();
    else
        f->choose(f->window.exitAction());
    QCOMPARE(f->desktop.events, QStringList { QStringLiteral("end") });
}

// QTEST_MAIN creates the application and runs every slot, and the moc include supplies the
// meta-object code for a class declared in this .cpp file.
QTEST_MAIN(TestGameWindow)
#include "tst_gamewindow.moc"
