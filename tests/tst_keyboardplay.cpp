/*
 * Qt Test cases that play the quiz window by simulated key presses alone and check the results
 * against clicks, recorded desktop events and widget state. `init` builds a fresh `WindowFixture`
 * whose bank makes answer A right and whose draws are fixed, and `cleanup` destroys it and checks
 * that no window is left. Input goes through `press`, which targets whatever has the focus,
 * `tabTo`, which walks the Tab chain, and `chooseByKeys`, which drives the menu bar. Several tests
 * run a clicked game and a keyed game one after the other, each in its own fixture, and compare
 * string snapshots of the two.
 */
#include "app/game/audiencepanel.h"
#include "app/game/optionbutton.h"
#include "app/game/qtdesktop.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using quizora::Lifeline;

// The game played from the keyboard alone: the answer keys act as clicks on the answer options,
// Return and Space press the focused button, Alt reaches the menu, a ring shows the focus, and
// every box, window and ending can be reached without the mouse.
class TestKeyboardPlay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answerKeysActAsClicks_data();
    void answerKeysActAsClicks();
    void answerKeysLeaveTypingAlone_data();
    void answerKeysLeaveTypingAlone();
    void returnAndSpacePressTheFocusedButton_data();
    void returnAndSpacePressTheFocusedButton();
    void lifelinesByKeys();
    void buttonKeysActAsClicks_data();
    void buttonKeysActAsClicks();
    void buttonKeysNeedAButtonInUse_data();
    void buttonKeysNeedAButtonInUse();
    void menuKeys_data();
    void menuKeys();
    void everyEndingByKeys_data();
    void everyEndingByKeys();
    void menuWindowsByKeys();
    void focusRingOnEveryControl();
    void noRingForTheMouse();
    void boxesAnswerToKeys();

private:
    // Sends a key as the keyboard does: to the focused control of the active window or popup.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The cast picks the `QWidget` overload, because a bare `nullptr` would match the
        // `QWindow` one as well; with no widget, QTest sends the key to the application's focused
        // widget.
        QTest::keyClick(static_cast<QWidget *>(nullptr), key, modifiers);
    }
    // Presses Tab until `control` has the focus.
    static bool tabTo(const QWidget *control)
    {
        // Stops after 60 Tabs, so a control that is outside the Tab chain gives `false` instead of
        // an endless loop; callers wrap the result in `QVERIFY`.
        for (int i = 0; i < 60 && QApplication::focusWidget() != control; ++i)
            press(Qt::Key_Tab);
        return QApplication::focusWidget() == control;
    }
    void activate(QWidget *window) const
    {
        window->activateWindow();
        // Keys reach only the active window, so every keyboard sequence waits here until the
        // window manager has made the window active.
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    void chooseByKeys(QAction *entry);
    void startByKeys();
    void finalAnswerByKeys();

    // Made anew by `init` for each test; tests that need two games, or none, reset it and build
    // their own.
    std::unique_ptr<WindowFixture> f;
};

void TestKeyboardPlay::init()
{
    f = std::make_unique<WindowFixture>();
    f->bank.fillAll(1, 1); // answer A is always right
    // Fixed draws make two fixtures that get the same input follow the same course.
    f->useFixedDraws();
}

void TestKeyboardPlay::cleanup()
{
    // Resetting first destroys the fixture's windows, so `noWindowsLeft` sees only windows that
    // something else leaked.
    f.reset();
    QVERIFY(noWindowsLeft());
}

// Alt alone enters the menu bar; the arrows walk to the entry and Return picks it.
void TestKeyboardPlay::chooseByKeys(QAction *entry)
{
    QMenuBar *bar = f->window.menuBar();
    // A lone Alt press and release, sent to the window handle with Alt as its own modifier, should
    // put the menu bar into keyboard mode with an active action.
    QTest::keyClick(f->window.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QVERIFY2(bar->activeAction(), "Alt did not reach the menu bar");
    QAction *top = nullptr;
    // Looks one level deep: the match is either a top-level entry or a top-level menu that lists
    // `entry` directly. If several match, the last one wins.
    for (QAction *action : bar->actions())
        if (action == entry || (action->menu() && action->menu()->actions().contains(entry)))
            top = action;
    QVERIFY(top);
    // At most five Right presses from the action Alt made active; more top-level entries than that
    // would leave `top` unreached.
    for (int i = 0; i < 5 && bar->activeAction() != top; ++i)
        press(Qt::Key_Right);
    QCOMPARE(bar->activeAction(), top);
    // A top-level action with no menu is triggered at once by Return.
    if (top == entry) {
        press(Qt::Key_Return);
        return;
    }
    // Down opens the menu; the loop below moves through it until `entry` is highlighted.
    press(Qt::Key_Down);
    QMenu *menu = top->menu();
    QVERIFY(menu->isVisible());
    for (int i = 0; i < 10 && menu->activeAction() != entry; ++i)
        press(Qt::Key_Down);
    QCOMPARE(menu->activeAction(), entry);
    press(Qt::Key_Return);
}

void TestKeyboardPlay::startByKeys()
{
    f->startGame();
    activate(&f->window);
    // Start is reached by Tab rather than by its own key, so this path also proves it is in the
    // Tab chain.
    QVERIFY(tabTo(f->window.startButton()));
    press(Qt::Key_Return);
    QVERIFY(f->window.session().isStarted());
}

void TestKeyboardPlay::finalAnswerByKeys()
{
    QVERIFY(tabTo(f->window.finalAnswerButton()));
    // `keyClick` sends a press and a release, and a push button clicks on the release of Space.
    press(Qt::Key_Space);
}

void TestKeyboardPlay::answerKeysActAsClicks_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("answer");

    // Letters A to D and digits 1 to 4 map to options 1 to 4; the keypad row checks that
    // `KeypadModifier` does not stop the digit from counting.
    QTest::newRow("A") << true << int(Qt::Key_A) << int(Qt::NoModifier) << 1;
    QTest::newRow("B") << true << int(Qt::Key_B) << int(Qt::NoModifier) << 2;
    QTest::newRow("C") << true << int(Qt::Key_C) << int(Qt::NoModifier) << 3;
    QTest::newRow("D") << true << int(Qt::Key_D) << int(Qt::NoModifier) << 4;
    QTest::newRow("1") << true << int(Qt::Key_1) << int(Qt::NoModifier) << 1;
    QTest::newRow("2") << true << int(Qt::Key_2) << int(Qt::NoModifier) << 2;
    QTest::newRow("3") << true << int(Qt::Key_3) << int(Qt::NoModifier) << 3;
    QTest::newRow("4 on the keypad") << true << int(Qt::Key_4) << int(Qt::KeypadModifier) << 4;
    // Before Start the option is pressed while the game is not started, so click and key must give
    // the same refusal.
    QTest::newRow("B before Start") << false << int(Qt::Key_B) << int(Qt::NoModifier) << 2;
}

// A key and a click on the same option make the game do the same things, in the same order,
// and leave the window in the same state; a key while the option is disabled does nothing.
void TestKeyboardPlay::answerKeysActAsClicks()
{
    QFETCH(bool, started);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, answer);

    // Both runs get the same bank, fixed draws and start, so a difference in the snapshots can
    // only come from key versus click. The snapshot is the desktop events followed by the checked
    // state of all four options, the chosen answer and whether Final Answer is enabled. For row
    // "B", the clicked run clicks `answerButton(2)` and the keyed run presses B, and the two lists
    // must agree line by line.
    const auto play = [&](WindowFixture &game, const std::function<void()> &choose) {
        game.bank.fillAll(1, 1);
        game.useFixedDraws();
        game.startGame();
        activate(&game.window);
        if (started) game.pressStart();
        choose();
        // The events are copied first, so the widget lines that follow come after them in the same
        // order in both runs.
        QStringList state = game.desktop.events;
        for (int a = 1; a <= 4; ++a)
            state << QStringLiteral("checked %1: %2")
                         .arg(a)
                         .arg(game.window.answerButton(a)->isChecked());
        state
            << QStringLiteral("chosen %1").arg(game.window.session().chosenAnswer())
            << QStringLiteral("final answer %1").arg(game.window.finalAnswerButton()->isEnabled());
        return state;
    };
    // The old fixture goes first and the clicked game dies at the end of its block, so only one
    // game window is up when the key is pressed, and the key reaches the keyed game.
    f.reset();
    QStringList clicked;
    {
        WindowFixture game;
        clicked = play(game, [&] { game.click(game.window.answerButton(answer)); });
    }
    f = std::make_unique<WindowFixture>();
    const QStringList keyed
        = play(*f, [&] { press(Qt::Key(key), Qt::KeyboardModifiers(modifiers)); });
    QCOMPARE(keyed, clicked);
    // An empty snapshot would let two runs in which nothing happened match.
    QVERIFY(!keyed.isEmpty());

    // Disabled options, as while the audience panel is up, ignore their key as they do clicks.
    if (!started) return;
    // Events are cleared so that only what the second press causes is compared.
    f->desktop.events.clear();
    f->window.answerButton(answer)->setEnabled(false);
    // After the keyed choice this is `answer`; the disabled option's key must leave it unchanged.
    const int before = f->window.session().chosenAnswer();
    press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f->desktop.events, QStringList());
    QCOMPARE(f->window.session().chosenAnswer(), before);
}

void TestKeyboardPlay::answerKeysLeaveTypingAlone_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("scoreAfter");

    // The score field holds "0" after Start, and with the cursor at the end the typed digit is
    // appended, giving "02".
    QTest::newRow("digit typed into the score")
        << "scoreField" << int(Qt::Key_2) << int(Qt::NoModifier) << "02";
    QTest::newRow("letter typed into the score")
        << "scoreField" << int(Qt::Key_C) << int(Qt::NoModifier) << "0c";
    // With Ctrl or Alt held on a button, the key neither chooses nor types, so the score stays
    // "0".
    QTest::newRow("with Ctrl, on a button")
        << "takeMoneyButton" << int(Qt::Key_A) << int(Qt::ControlModifier) << "0";
    QTest::newRow("with Alt, on a button")
        << "takeMoneyButton" << int(Qt::Key_1) << int(Qt::AltModifier) << "0";
}

// While the score field, the one box that takes typing, has the focus, or with a modifier held,
// the answer keys choose nothing.
void TestKeyboardPlay::answerKeysLeaveTypingAlone()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, scoreAfter);

    startByKeys();
    f->desktop.events.clear();
    // Controls are found by `objectName`, as named in the data rows.
    auto *control = f->window.findChild<QWidget *>(focus);
    QVERIFY(control);
    control->setFocus(Qt::OtherFocusReason);
    // `end(false)` moves the cursor to the end without selecting, so the typed character is
    // appended instead of replacing the text.
    if (auto *line = qobject_cast<QLineEdit *>(control)) line->end(false);
    press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // 0 is the chosen answer right after Start, before any option is picked.
    QCOMPARE(f->window.session().chosenAnswer(), 0);
    // No message box may appear, so the key was not taken as a press on an option.
    QCOMPARE(f->desktop.filtered(QStringLiteral("message")), QStringList());
    QCOMPARE(f->window.scoreField()->text(), scoreAfter);
}

void TestKeyboardPlay::returnAndSpacePressTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void TestKeyboardPlay::returnAndSpacePressTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    f->startGame();
    activate(&f->window);
    // Tabbing before Start passes over the answer options, and that focus alone produces a "Press
    // Start" message, cleared on the next line.
    QVERIFY(tabTo(f->window.visitUsButton()));
    f->desktop.events.clear(); // Tab over an answer option before Start said "Press Start"
    press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Exactly one message shows that the key pressed Visit Us once.
    QCOMPARE(f->desktop.filtered(QStringLiteral("message")).size(), 1);
    QVERIFY(tabTo(f->window.startButton()));
    // The same key on Start must start the game, so each of the three keys works on more than one
    // kind of button.
    press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(f->window.session().isStarted());
}

// Each lifeline by Tab and a key; the audience panel's OK too.
void TestKeyboardPlay::lifelinesByKeys()
{
    startByKeys();
    QVERIFY(tabTo(f->window.lifelineButton(Lifeline::FiftyFifty)));
    press(Qt::Key_Space);
    // Space on the 50-50 button must spend it, as a click would.
    QVERIFY(f->window.session().fiftyFiftyUsed());

    QVERIFY(tabTo(f->window.lifelineButton(Lifeline::AskTheAudience)));
    press(Qt::Key_Return);
    // Ask The Audience shows the panel; its OK button must be in the Tab chain and close it on
    // Return.
    QVERIFY(f->window.audiencePanel()->isVisible());
    QVERIFY(tabTo(f->window.audiencePanel()->okButton()));
    press(Qt::Key_Return);
    QVERIFY(!f->window.audiencePanel()->isVisible());

    QVERIFY(tabTo(f->window.lifelineButton(Lifeline::PhoneAFriend)));
    f->desktop.events.clear();
    press(Qt::Key_Return);
    // Phone A Friend answers with a single message box.
    QCOMPARE(f->desktop.filtered(QStringLiteral("message")).size(), 1);
    // Once all three lifelines are spent, none of their buttons may stay enabled.
    for (Lifeline lifeline :
        { Lifeline::FiftyFifty, Lifeline::AskTheAudience, Lifeline::PhoneAFriend })
        QVERIFY(!f->window.lifelineButton(lifeline)->isEnabled());
}

void TestKeyboardPlay::buttonKeysActAsClicks_data()
{
    // Names are `objectName`s, looked up with `findChild` both for the clicked run and for the
    // tooltip check.
    QTest::addColumn<QString>("button"); // its objectName
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("started");

    QTest::newRow("S: Start") << "startButton" << int(Qt::Key_S) << int(Qt::NoModifier) << false;
    QTest::newRow("F: Final Answer")
        << "finalAnswerButton" << int(Qt::Key_F) << int(Qt::NoModifier) << true;
    QTest::newRow("T: Take The Money")
        << "takeMoneyButton" << int(Qt::Key_T) << int(Qt::NoModifier) << true;
    // Before Start the T key must do what a click on Take The Money does then, whatever that is.
    QTest::newRow("T before Start")
        << "takeMoneyButton" << int(Qt::Key_T) << int(Qt::NoModifier) << false;
    QTest::newRow("5: 50-50") << "fiftyFiftyButton" << int(Qt::Key_5) << int(Qt::NoModifier)
                              << true;
    QTest::newRow("5 on the keypad")
        << "fiftyFiftyButton" << int(Qt::Key_5) << int(Qt::KeypadModifier) << true;
    QTest::newRow("5 before Start")
        << "fiftyFiftyButton" << int(Qt::Key_5) << int(Qt::NoModifier) << false;
    QTest::newRow("U: Ask The Audience")
        << "audienceButton" << int(Qt::Key_U) << int(Qt::NoModifier) << true;
    QTest::newRow("P: Phone A Friend")
        << "phoneButton" << int(Qt::Key_P) << int(Qt::NoModifier) << true;
}

// A button's key and a click on it make the game do the same, and its tooltip names the key.
void TestKeyboardPlay::buttonKeysActAsClicks()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, started);

    // For started rows, Start is pressed and option 1 chosen first, so that Final Answer and Take
    // The Money have something to act on. The events are cleared just before `use`, so the
    // snapshot holds only the press itself, followed by the started flag, the score text, the
    // audience panel's visibility and each lifeline's enabled state.
    const auto play = [&](WindowFixture &game, const std::function<void()> &use) {
        game.bank.fillAll(1, 1);
        game.useFixedDraws();
        game.startGame();
        activate(&game.window);
        if (started) {
            game.pressStart();
            game.click(game.window.answerButton(1));
        }
        game.desktop.events.clear();
        use();
        QStringList state = game.desktop.events;
        state << QStringLiteral("started %1").arg(game.window.session().isStarted())
              << QStringLiteral("score %1").arg(game.window.scoreField()->text())
              << QStringLiteral("audience %1").arg(game.window.audiencePanel()->isVisible());
        for (const Lifeline lifeline :
            { Lifeline::FiftyFifty, Lifeline::AskTheAudience, Lifeline::PhoneAFriend })
            state << QStringLiteral("lifeline %1")
                         .arg(game.window.lifelineButton(lifeline)->isEnabled());
        return state;
    };
    // As in `answerKeysActAsClicks`, only one game window exists when the key is sent.
    f.reset();
    QStringList clicked;
    {
        WindowFixture game;
        clicked = play(game, [&] { game.click(game.window.findChild<QWidget *>(button)); });
    }
    f = std::make_unique<WindowFixture>();
    const QStringList keyed
        = play(*f, [&] { press(Qt::Key(key), Qt::KeyboardModifiers(modifiers)); });
    QCOMPARE(keyed, clicked);
    // Makes sure each button's key did something visible, so a match between two idle runs cannot
    // pass.
    QVERIFY(!f->desktop.events.isEmpty());

    auto *pressed = f->window.findChild<QAbstractButton *>(button);
    const QString tip = pressed->toolTip();
    QVERIFY2(tip.startsWith(pressed->text()), qPrintable(tip));
    // The tooltip must start with the button's text and end with its key; for `Qt::Key_5`,
    // `QKeySequence` gives "5", so the tip ends "(key 5)". The keypad row checks the same tip,
    // because `key` holds no modifier.
    QVERIFY2(tip.endsWith(QStringLiteral("(key %1)").arg(QKeySequence(key).toString())),
        qPrintable(tip));
}

void TestKeyboardPlay::buttonKeysNeedAButtonInUse_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("key");

    // `when` picks the setup: "started" only starts the game, "fifty spent" also uses up 50-50,
    // "typing" puts the focus in the score field, and "ctrl" holds Ctrl.
    QTest::newRow("F before any answer is chosen") << "started" << int(Qt::Key_F);
    QTest::newRow("S once Start has gone") << "started" << int(Qt::Key_S);
    QTest::newRow("5 once 50-50 is spent") << "fifty spent" << int(Qt::Key_5);
    QTest::newRow("S typed into the score") << "typing" << int(Qt::Key_S);
    QTest::newRow("T typed into the score") << "typing" << int(Qt::Key_T);
    QTest::newRow("U with Ctrl") << "ctrl" << int(Qt::Key_U);
}

// A key does nothing where its button could not be clicked, and leaves typing alone.
void TestKeyboardPlay::buttonKeysNeedAButtonInUse()
{
    QFETCH(QString, when);
    QFETCH(int, key);

    startByKeys();
    // The first 5 spends 50-50, so the 5 pressed below meets a disabled button.
    if (when == QLatin1String("fifty spent")) press(Qt::Key_5);
    QString scoreAfter = f->window.scoreField()->text();
    if (when == QLatin1String("typing")) {
        f->window.scoreField()->setFocus(Qt::OtherFocusReason);
        f->window.scoreField()->end(false);
        // The key must be typed as a lowercase letter instead of pressing its button; for
        // `Qt::Key_S`, "0" becomes "0s".
        scoreAfter += QKeySequence(key).toString().toLower();
    }
    f->desktop.events.clear();
    press(Qt::Key(key), when == QLatin1String("ctrl") ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(f->desktop.events, QStringList());
    QCOMPARE(f->window.scoreField()->text(), scoreAfter);
    // Still on question 1, so neither Final Answer nor Start moved the game on.
    QCOMPARE(f->window.session().questionNumber(), 1);
}

void TestKeyboardPlay::menuKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // "end" expects only an "end" event, "help window" expects How To Play to be shown, and any
    // other value is the `objectName` of a menu that must open.
    QTest::addColumn<QString>("opens"); // a menu's objectName, "help window" or "end"

    QTest::newRow("Ctrl+Q: Exit") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "end";
    QTest::newRow("F1: How To Play") << int(Qt::Key_F1) << int(Qt::NoModifier) << "help window";
    QTest::newRow("Alt+M: Menu") << int(Qt::Key_M) << int(Qt::AltModifier) << "menu";
    QTest::newRow("Alt+H: Help") << int(Qt::Key_H) << int(Qt::AltModifier) << "helpMenu";
}

void TestKeyboardPlay::menuKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, opens);

    startByKeys();
    f->desktop.events.clear();
    press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (opens == QLatin1String("end")) {
        // Ctrl+Q must end the game at once, with no box in between.
        QCOMPARE(f->desktop.events, QStringList { QStringLiteral("end") });
    } else if (opens == QLatin1String("help window")) {
        QVERIFY(f->window.howToPlayWindow() && f->window.howToPlayWindow()->isVisible());
    } else {
        auto *menu = f->window.findChild<QMenu *>(opens);
        QVERIFY(menu);
        // Menus pop up through the event loop, so both the opening and the Escape that closes them
        // are awaited with `QTRY_VERIFY`.
        QTRY_VERIFY(menu->isVisible());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        // Opening and closing a menu must not reach the game.
        QVERIFY(f->desktop.events.isEmpty());
    }
}

void TestKeyboardPlay::everyEndingByKeys_data()
{
    QTest::addColumn<QString>("ending");

    QTest::newRow("wrong answer") << "wrong";
    QTest::newRow("take the money") << "money";
    QTest::newRow("top prize") << "top";
    QTest::newRow("menu Exit") << "exit";
}

// From the greeting to each ending with keys alone.
void TestKeyboardPlay::everyEndingByKeys()
{
    // Each row ends the game in its own way, and all of them must finish with "end" as the last
    // event.
    QFETCH(QString, ending);

    startByKeys();
    if (ending == QLatin1String("wrong")) {
        // Answer A is right for every question, so B is wrong.
        press(Qt::Key_B);
        finalAnswerByKeys();
        QVERIFY(f->desktop.filtered(QStringLiteral("message: OH! You are WRONG")).size() == 1);
    } else if (ending == QLatin1String("money")) {
        press(Qt::Key_A);
        finalAnswerByKeys();
        // One correct answer puts 100 in the score field.
        QCOMPARE(f->window.scoreField()->text(), QStringLiteral("100"));
        // Queues a Yes for the confirmation that Take The Money asks.
        f->desktop.yesNoAnswers = { true };
        QVERIFY(tabTo(f->window.takeMoneyButton()));
        press(Qt::Key_Return);
        QCOMPARE(f->desktop.filtered(QStringLiteral("ask: ")).size(), 1);
    } else if (ending == QLatin1String("top")) {
        // Stops early if the game ends, so a top prize reached in fewer rungs would fail only on
        // the count of 14 "Correct" messages.
        for (int rung = 1; rung <= 14 && !f->desktop.ended(); ++rung) {
            press(Qt::Key_1);
            finalAnswerByKeys();
        }
        QCOMPARE(f->desktop.filtered(QStringLiteral("message: Correct")).size(), 14);
    } else {
        // Exit is reached through the menu bar and not through Ctrl+Q, which `menuKeys` covers.
        chooseByKeys(f->window.exitAction());
    }
    QVERIFY(f->desktop.ended());
    QCOMPARE(f->desktop.events.last(), QStringLiteral("end"));
}

// The two question-bank windows opened from the menu and used with keys: the status window
// closed by its Exit button, a question typed into the editor and added.
void TestKeyboardPlay::menuWindowsByKeys()
{
    // Uses only the greeting, without Start, because the bank windows do not need a game in play.
    f->startGame();
    activate(&f->window);

    chooseByKeys(f->window.statusAction());
    // `QPointer` reads as null if the window is deleted when it closes, so the checks after Exit
    // do not touch a dangling pointer.
    QPointer<quizora::BankStatusWindow> status = f->window.statusWindow();
    QVERIFY(status && status->isVisible());
    activate(status);
    QVERIFY(tabTo(status->exitButton()));
    press(Qt::Key_Return);
    QVERIFY(!status->isVisible());

    activate(&f->window); // the window manager's part once the status window is gone
    chooseByKeys(f->window.editorAction());
    QPointer<quizora::QuestionEditorWindow> editor = f->window.editorWindow();
    QVERIFY(editor && editor->isVisible());
    activate(editor);
    // The editor must put the focus in its first text box when it opens, so typing can begin
    // without Tab.
    QCOMPARE(QApplication::focusWidget(), editor->textBox(0));
    const QStringList texts = { "Which planet is red?", "Mars", "Venus", "Earth", "Jupiter" };
    for (int box = 0; box < 5; ++box) {
        QVERIFY(tabTo(editor->textBox(box)));
        // Types into whatever has the focus, which `tabTo` has just made the box.
        QTest::keyClicks(nullptr, texts[box]);
    }
    // Tab enters a group of options; the arrows move the choice within it.
    const auto choose = [&](QWidget *group, QWidget *option) {
        // Tabs until the focused widget's parent is the group box; a Tab moves into a group of
        // options only once, at its checked option.
        for (int i = 0; i < 30 && QApplication::focusWidget()->parent() != group; ++i)
            press(Qt::Key_Tab);
        // Down first, then Up, 20 steps each, so the target is reached whichever side of the
        // current choice it lies on; moving with the arrows also checks the option.
        for (Qt::Key arrow : { Qt::Key_Down, Qt::Key_Up })
            for (int i = 0; i < 20 && QApplication::focusWidget() != option; ++i)
                press(arrow);
        return QApplication::focusWidget() == option;
    };
    QVERIFY(choose(editor->categoryGroup(), editor->categoryButton(3)));
    QVERIFY(editor->categoryButton(3)->isChecked());
    QVERIFY(choose(editor->answerGroup(), editor->answerButton(1)));
    QVERIFY(editor->answerButton(1)->isChecked());
    // Queues a Yes for the confirmation that Add asks.
    f->desktop.yesNoAnswers = { true };
    QVERIFY(tabTo(editor->addButton()));
    press(Qt::Key_Space);
    // The question must be the last record in bank 3, the category chosen, with option 1 marked as
    // the answer.
    QVERIFY(f->bank.read(3).endsWith(
        TestBank::record("Which planet is red?", { "Mars", "Venus", "Earth", "Jupiter" }, 1)));
    QVERIFY(tabTo(editor->exitButton()));
    press(Qt::Key_Return);
    QVERIFY(!editor->isVisible());
}

namespace {

bool near(QColor a, QColor b)
{
    // The sum of the three channel gaps must be at most 24; (200,100,50) against (210,95,60) gives
    // 10+5+10 = 25, which is not near.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <= 24;
}

// Whether the ring's colour stands just outside each side of the control, in a picture of its
// window.
bool ringAround(const QImage &picture, const QWidget *control)
{
    const QColor ring = control->window()->palette().color(QPalette::Active, QPalette::Highlight);
    // The control's rectangle in its window's coordinates, matching a grab of that window.
    const QRect r(control->mapTo(control->window(), QPoint()), control->size());
    const QPoint c = r.center();
    // `grab` returns an image at the screen's pixel ratio, so the logical points are scaled before
    // they are read.
    const qreal dpr = picture.devicePixelRatio();
    const auto at = [&](int x, int y) { return picture.pixelColor(QPoint(x, y) * dpr); };
    // Samples two pixels outside the middle of each side; all four must show the highlight colour,
    // so a ring on only some sides fails.
    return near(at(c.x(), r.top() - 2), ring) && near(at(c.x(), r.bottom() + 2), ring)
        && near(at(r.left() - 2, c.y()), ring) && near(at(r.right() + 2, c.y()), ring);
}

} // namespace

// Once Tab has moved the focus, every control it stops at wears a ring that stands out from the
// window, with the audience panel up as well as down.
void TestKeyboardPlay::focusRingOnEveryControl()
{
    startByKeys();
    // Choosing A enables Final Answer, so it joins the Tab chain and is checked for a ring.
    press(Qt::Key_A);
    QSet<QWidget *> seen;
    const auto walk = [&] {
        // Forty Tabs per walk, enough to go round the whole chain; a control that fails is named
        // by its `objectName` in the failure.
        for (int i = 0; i < 40; ++i) {
            press(Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            if (focus->visibleRegion().isEmpty()) continue; // the focus sink, below the window
            // A new picture for each focus, because the ring moves with the focus.
            const QImage picture = f->window.grab().toImage();
            QVERIFY2(ringAround(picture, focus), qPrintable(focus->objectName()));
            seen << focus;
        }
    };
    walk();
    QVERIFY(tabTo(f->window.lifelineButton(Lifeline::AskTheAudience)));
    // Opens the audience panel, so the second walk also covers its controls and the ring drawn
    // with the panel up.
    press(Qt::Key_Space);
    walk();
    QVERIFY(seen.contains(f->window.finalAnswerButton()));
    QVERIFY(seen.contains(f->window.answerButton(1)));
    QVERIFY(seen.contains(f->window.scoreField()));
    QVERIFY(seen.contains(f->window.audiencePanel()->okButton()));
    // At least 12 distinct controls must have shown a ring.
    QVERIFY(seen.size() >= 12);
}

// A player who only clicks sees no ring.
void TestKeyboardPlay::noRingForTheMouse()
{
    f->startGame();
    activate(&f->window);
    // A click still gives the button the focus, as the next line checks, but for a player on the
    // mouse no ring may be drawn.
    f->click(f->window.visitUsButton());
    QCOMPARE(QApplication::focusWidget(), f->window.visitUsButton());
    QVERIFY(!ringAround(f->window.grab().toImage(), f->window.visitUsButton()));
}

// The real boxes and the name prompt answer to keys: typing and Return, Escape for No.
void TestKeyboardPlay::boxesAnswerToKeys()
{
    // Uses the real `QtDesktop`, with no fixture windows, so the boxes are the ones shown to
    // players; the zero argument is passed so that no pause is involved.
    f.reset();
    quizora::QtDesktop desktop(std::chrono::milliseconds(0));
    QStringList typed = { "Ann" };
    QList<Qt::Key> keys;
    QTimer driver;
    // Each of the desktop calls below blocks in its dialog's own loop, and this timer acts inside
    // it. It does nothing until a modal box is up, active and has a key queued; then it types the
    // next queued name into an input dialog, and presses the next key.
    connect(&driver, &QTimer::timeout, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isActiveWindow() || keys.isEmpty()) return;
        if (qobject_cast<QInputDialog *>(box) && !typed.isEmpty())
            QTest::keyClicks(nullptr, typed.takeFirst());
        press(keys.takeFirst());
    });
    driver.start(20);

    keys = { Qt::Key_Return };
    QCOMPARE(
        desktop.prompt(QStringLiteral("Please Enter Your First Name"), QStringLiteral("Welcome")),
        QStringLiteral("Ann"));
    keys = { Qt::Key_Return };
    desktop.message(QStringLiteral("Correct"));
    // An empty queue shows that the Return was used to close the message box and that `message`
    // returned only afterwards.
    QVERIFY(keys.isEmpty());
    keys = { Qt::Key_Return };
    QVERIFY(desktop.askYesNo(QStringLiteral("Are you absolutly sure?")));
    keys = { Qt::Key_Escape };
    // Escape on the yes-or-no box must count as No.
    QVERIFY(!desktop.askYesNo(QStringLiteral("Are you absolutly sure?")));
}

QTEST_MAIN(TestKeyboardPlay)
#include "tst_keyboardplay.moc"
