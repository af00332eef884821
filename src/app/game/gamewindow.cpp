/*
 * Builds the main game window and implements the view that the GameSession it owns drives. The
 * constructor installs the accessibility factory first. It then builds a fixed-size client area of
 * controls placed in twips, the menu bar, and the connections that forward each button and menu
 * choice to the session or the desktop. The session calls back through the view methods here to
 * show lines, mark answers, enable controls and show the audience panel. The three question-bank
 * windows are opened on demand and kept through QPointers, and the destructor deletes any that
 * remain.
 */
#include "app/game/gamewindow.h"

#include "app/appidentity.h"
#include "app/bank/bankstatuswindow.h"
#include "app/bank/questionbankwindow.h"
#include "app/bank/questioneditorwindow.h"
#include "app/fonts.h"
#include "app/game/audiencepanel.h"
#include "app/game/gameaccessibility.h"
#include "app/game/keyboardplay.h"
#include "app/game/optionbutton.h"
#include "app/screenfit.h"
#include "app/textfit.h"
#include "app/twips.h"
#include "app/windowplace.h"
#include "core/game/desktop.h"
#include "core/game/information.h"
#include "core/game/playkeys.h"
#include "core/game/rules.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QSvgWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quizora {

namespace {

    // The size of the client area in twips, without the menu bar.
    constexpr int ClientWidth = 7575;
    constexpr int ClientHeight = 7500;
    constexpr quint32 White = 0x00FFFFFF;
    constexpr quint32 ConfirmedOrange = 0x000080FF;
    constexpr quint32 StartBlue = 0x00FF8080;
    constexpr quint32 RightGreen = 0x0000C000;

    QFont smallFont()
    {
        return designedFont(QStringLiteral("MS Sans Serif"), 8.25);
    }

    template<class W> W *named(W *widget, const QString &name, const QString &accessible = {})
    {
        widget->setObjectName(name);
        if (!accessible.isEmpty()) widget->setAccessibleName(accessible);
        return widget;
    }

    QLabel *centredLabel(const QString &text, QWidget *parent)
    {
        auto *label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }

    QLineEdit *centredLine(QWidget *parent, bool readOnly)
    {
        auto *line = new QLineEdit(parent);
        line->setAlignment(Qt::AlignCenter);
        line->setReadOnly(readOnly);
        return line;
    }

} // namespace

// The session gets this window as its view, and through it calls the view methods below.
GameWindow::GameWindow(Desktop &desktop, const QuestionFiles &files)
    : m_desktop(desktop)
    , m_files(files)
    , m_session(desktop, files, *this)
{
    // Installed before any control is built, so the factory is in place when the flagged controls
    // are first described.
    installGameAccessibility();
    setWindowTitle(QStringLiteral("Quizora"));
    setCloseButtonOnly(this);
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFont(designedFont(QStringLiteral("MS Sans Serif"), 12));
    setFixedTwipsSize(client, ClientWidth, ClientHeight);
    setCentralWidget(client);
    buildControls(client);
    buildMenu();
    connectInput();
    // The window takes exactly the size of its menu bar and client area, and keeps it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    pinAtCentre(this);
    fitToScreen(this);
    setWindowIcon(applicationIcon());
    enableKeyboardPlay(this);
    addAnswerKeys(this, m_answerButtons);
    addShortcuts();
}

// The bank windows are deleted here by hand. A pointer whose window was already closed and deleted
// is null, and deleting null does nothing.
GameWindow::~GameWindow()
{
    delete m_statusWindow;
    delete m_editorWindow;
    delete m_bankWindow;
}

void GameWindow::buildControls(QWidget *client)
{
    static const char *const letters[] = { "A", "B", "C", "D" };

    // named returns its argument, so each control is created, named and stored in one expression.
    m_title = named(centredLabel(QStringLiteral("Quizora?"), client), QStringLiteral("title"),
        QStringLiteral("Quizora?"));
    m_title->setFont(designedFont(QStringLiteral("Old English Text MT"), 18));
    m_startButton = named(new QPushButton(QStringLiteral("Start"), client),
        QStringLiteral("startButton"), QStringLiteral("Start"));
    setBackground(m_startButton, StartBlue);

    m_questionView = named(
        createQuestionView(client), QStringLiteral("questionView"), QStringLiteral("Question"));

    const QFont letterFont = designedFont(QStringLiteral("Times New Roman"), 12, true);
    for (int i = 0; i < 4; ++i) {
        const QString letter = QLatin1String(letters[i]);
        m_answerLetters[i]
            = named(centredLabel(letter, client), QStringLiteral("answerLetter") + letter, letter);
        m_answerLetters[i]->setFont(letterFont);
        // The answer option buttons have no caption; describeAnswer later gives each one an
        // accessible name made of its letter and its answer.
        m_answerButtons[i] = named(
            new OptionButton(QString(), client), QStringLiteral("answerButton") + letter, letter);
        m_answerFields[i] = named(createAnswerField(client), QStringLiteral("answerField") + letter,
            QStringLiteral("Answer ") + letter);
    }
    m_scoreCaption = named(centredLabel(QStringLiteral("Your Score"), client),
        QStringLiteral("scoreCaption"), QStringLiteral("Your Score"));
    m_scoreCaption->setFont(designedFont(QStringLiteral("Times New Roman"), 14.25));
    // The score field can be edited, and connectInput sends the user's edits to the session.
    m_scoreField
        = named(centredLine(client, false), QStringLiteral("scoreField"), QStringLiteral("Score"));
    m_scoreField->setFont(designedFont(QStringLiteral("Times New Roman"), 21.75));
    m_scoreField->setText(m_session.scoreText());
    m_titlePicture = named(new QSvgWidget(QStringLiteral(":/title.svg"), client),
        QStringLiteral("titlePicture"), QStringLiteral("Quizora"));

    const auto button = [&](const char *name, const QString &caption) {
        return named(new QPushButton(caption, client), QLatin1String(name), caption);
    };
    m_fiftyFiftyButton = button("fiftyFiftyButton", QStringLiteral("50-50"));
    m_audienceButton = button("audienceButton", QStringLiteral("Ask The Audience"));
    m_phoneButton = button("phoneButton", QStringLiteral("Phone A Friend"));
    m_finalAnswerButton = button("finalAnswerButton", QStringLiteral("Final Answer"));
    setBackground(m_finalAnswerButton, ConfirmedOrange);
    m_finalAnswerButton->setEnabled(false);
    m_takeMoneyButton = button("takeMoneyButton", QStringLiteral("Take The Money"));
    m_visitUsButton = button("visitUsButton", QStringLiteral("Visit Us"));

    // The panel's rectangle covers the title picture and Final Answer. It is raised above them and
    // hidden further down.
    m_audiencePanel = new AudiencePanel(client);
    // Lies below the client area: never seen, it only takes the focus and with it the choice.
    m_focusSink = new OptionButton(QStringLiteral("Option2"), client);
    // Flagged before a screen reader asks about it, so that it is described as off screen.
    markOutOfSight(m_focusSink);
    named(m_focusSink, QStringLiteral("focusSink"), QStringLiteral("No answer chosen"));

    // The focus sink's top, 9240 twips, is below the client area's height of 7500, so the sink
    // lies outside the visible window.
    const struct
    {
        QWidget *control;
        TwipRect twips;
    } layout[] = {
        { m_title, { 1320, 0, 5655, 375 } },
        { m_startButton, { 3120, 480, 1575, 375 } },
        { m_questionView, QuestionViewRect },
        { m_answerLetters[0], { 2160, 1680, 255, 255 } },
        { m_answerLetters[1], { 5280, 1680, 255, 255 } },
        { m_answerLetters[2], { 2160, 2520, 255, 255 } },
        { m_answerLetters[3], { 5280, 2520, 255, 255 } },
        { m_answerButtons[0], { 600, 2040, 255, 375 } },
        { m_answerButtons[1], { 3840, 2040, 255, 375 } },
        { m_answerButtons[2], { 600, 2880, 255, 375 } },
        { m_answerButtons[3], { 3840, 2880, 255, 375 } },
        { m_answerFields[0], { 960, 2040, AnswerFieldWidth, AnswerFieldHeight } },
        { m_answerFields[1], { 4200, 2040, AnswerFieldWidth, AnswerFieldHeight } },
        { m_answerFields[2], { 960, 2880, AnswerFieldWidth, AnswerFieldHeight } },
        { m_answerFields[3], { 4200, 2880, AnswerFieldWidth, AnswerFieldHeight } },
        { m_scoreCaption, { 1320, 3480, 1575, 375 } },
        { m_scoreField, { 1080, 3960, 2055, 495 } },
        { m_titlePicture, { 4560, 3360, 1695, 1935 } },
        { m_fiftyFiftyButton, { 1200, 4560, 1695, 375 } },
        { m_audienceButton, { 1200, 5040, 1695, 375 } },
        { m_phoneButton, { 1200, 5520, 1695, 375 } },
        { m_finalAnswerButton, { 4800, 5160, 1215, 375 } },
        { m_takeMoneyButton, { 240, 6360, 3135, 420 } },
        { m_visitUsButton, { 120, 7080, 1215, 375 } },
        { m_audiencePanel, { 3480, 3360, 3975, 3855 } },
        { m_focusSink, { 240, 9240, 1455, 255 } },
    };
    for (const auto &[control, twips] : layout)
        place(control, twips);

    // The small controls; the rest keep the window's font or have their own.
    const QList<QWidget *> small = { m_startButton, m_questionView, m_answerButtons[0],
        m_answerButtons[1], m_answerButtons[2], m_answerButtons[3], m_answerFields[0],
        m_answerFields[1], m_answerFields[2], m_answerFields[3], m_fiftyFiftyButton,
        m_audienceButton, m_phoneButton, m_finalAnswerButton, m_focusSink };
    for (QWidget *widget : small)
        widget->setFont(smallFont());

    m_audiencePanel->raise();
    m_audiencePanel->hide();

    // The keyboard order; hidden and disabled controls are passed over.
    const QList<QWidget *> tabOrder = { m_questionView, m_answerFields[0], m_answerFields[1],
        m_answerFields[2], m_answerButtons[0], m_answerButtons[1], m_answerButtons[2],
        m_finalAnswerButton, m_scoreField, m_startButton, m_answerFields[3], m_answerButtons[3],
        m_fiftyFiftyButton, m_audienceButton, m_phoneButton, m_focusSink, m_visitUsButton,
        m_audiencePanel->voteField(4), m_audiencePanel->voteField(3), m_audiencePanel->voteField(2),
        m_audiencePanel->voteField(1), m_audiencePanel->okButton(), m_takeMoneyButton };
    // setTabOrder(a, b) puts b right after a, so chaining each pair along the list builds the
    // whole order. Note that the vote fields run from D back to A.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void GameWindow::buildMenu()
{
    QMenuBar *bar = menuBar();
    const auto entry = [](QAction *action, const char *name) {
        action->setObjectName(QLatin1String(name));
        return action;
    };
    // The & marks each entry's access key; the entries read as before.
    m_declarationAction
        = entry(bar->addAction(QStringLiteral("&Declaration")), "declarationAction");
    QMenu *menu = bar->addMenu(QStringLiteral("&Menu"));
    menu->setObjectName(QStringLiteral("menu"));
    m_statusAction = entry(menu->addAction(QStringLiteral("Database &Status")), "statusAction");
    m_editorAction = entry(menu->addAction(QStringLiteral("Database &Manager")), "editorAction");
    m_bankAction = entry(menu->addAction(QStringLiteral("Question &Bank")), "bankAction");
    m_exitAction = entry(menu->addAction(QStringLiteral("E&xit")), "exitAction");
    // Ctrl+Q exits through the same action as the menu entry.
    m_exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_forYouAction = entry(menu->addAction(QStringLiteral("For &You")), "forYouAction");
    m_infoAction = entry(menu->addAction(QStringLiteral("&Info")), "infoAction");
    menu->addSeparator();
    m_soundAction = entry(menu->addAction(QStringLiteral("S&ound")), "soundAction");
    m_soundAction->setCheckable(true);
    // The checked state starts from the session. toggled is connected only later, in connectInput,
    // so this initial setting does not reach the session.
    m_soundAction->setChecked(m_session.isSoundOn());

    // A style that puts whatever follows the menu bar's separator at its right end.
    class HelpAtRightStyle : public QProxyStyle
    {
    public:
        using QProxyStyle::QProxyStyle;
        int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
            QStyleHintReturn *data) const override
        {
            if (hint == SH_DrawMenuBarSeparator) return true;
            return QProxyStyle::styleHint(hint, option, widget, data);
        }
    };
    // The proxy wraps a new style with the same name as the window's current one. It is parented
    // to the bar so that it is deleted with the bar, since setStyle does not take ownership.
    auto *barStyle = new HelpAtRightStyle(style()->name());
    barStyle->setParent(bar);
    bar->setStyle(barStyle);
    bar->addSeparator();
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    m_howToPlayAction = entry(help->addAction(QStringLiteral("How To &Play")), "howToPlayAction");
    // F1 opens How To Play from anywhere in the window.
    m_howToPlayAction->setShortcut(QKeySequence(Qt::Key_F1));
    m_aboutAction = entry(help->addAction(QStringLiteral("&About Quizora")), "aboutAction");
}

void GameWindow::connectInput()
{
    // The lambdas capture the session's address. The session is a member, and connections with
    // this as their context end when the window is destroyed, so the address outlives every
    // connection.
    GameSession *session = &m_session;
    connect(m_startButton, &QPushButton::clicked, this, [session] { session->start(); });
    connect(
        m_finalAnswerButton, &QPushButton::clicked, this, [session] { session->finalAnswer(); });
    connect(m_fiftyFiftyButton, &QPushButton::clicked, this, [session] { session->fiftyFifty(); });
    connect(
        m_audienceButton, &QPushButton::clicked, this, [session] { session->askTheAudience(); });
    connect(m_phoneButton, &QPushButton::clicked, this, [session] { session->phoneAFriend(); });
    connect(m_audiencePanel->okButton(), &QPushButton::clicked, this,
        [session] { session->closeAudience(); });
    connect(m_takeMoneyButton, &QPushButton::clicked, this, [session] { session->takeTheMoney(); });
    connect(m_visitUsButton, &QPushButton::clicked, this,
        [session] { session->showInformation(Information::VisitUs); });
    connect(m_declarationAction, &QAction::triggered, this,
        [session] { session->showInformation(Information::Declaration); });
    connect(m_forYouAction, &QAction::triggered, this,
        [session] { session->showInformation(Information::ForYou); });
    connect(m_infoAction, &QAction::triggered, this,
        [session] { session->showInformation(Information::Info); });
    connect(m_exitAction, &QAction::triggered, this, [session] { session->exit(); });
    connect(m_statusAction, &QAction::triggered, this, &GameWindow::openStatusWindow);
    connect(m_editorAction, &QAction::triggered, this, &GameWindow::openEditorWindow);
    connect(m_bankAction, &QAction::triggered, this, &GameWindow::openBankWindow);
    connect(
        m_soundAction, &QAction::toggled, this, [session](bool on) { session->setSoundOn(on); });
    connect(m_howToPlayAction, &QAction::triggered, this, &GameWindow::openHowToPlay);
    Desktop *desktop = &m_desktop;
    connect(m_aboutAction, &QAction::triggered, this, [desktop] {
        runHandler(*desktop, [desktop] {
            desktop->message(
                aboutText(QStringLiteral(QUIZORA_VERSION)), QStringLiteral("About Quizora"));
        });
    });
    // textEdited fires only for the user's edits, not for setText, so showScore never feeds a
    // score back to the session.
    connect(m_scoreField, &QLineEdit::textEdited, this,
        [session](const QString &text) { session->setScoreText(text); });
    for (int answer = 1; answer <= 4; ++answer)
        connect(m_answerButtons[answer - 1], &OptionButton::selected, this,
            [session, answer] { session->chooseAnswer(answer); });
}

// One key for each button of play, shown in its tooltip; the window zooms by the usual keys.
void GameWindow::addShortcuts()
{
    const struct
    {
        QPushButton *button;
        char key;
    } keys[] = {
        { m_startButton, PlayKey::Start },
        { m_finalAnswerButton, PlayKey::FinalAnswer },
        { m_takeMoneyButton, PlayKey::TakeTheMoney },
        { m_fiftyFiftyButton, PlayKey::FiftyFifty },
        { m_audienceButton, PlayKey::AskTheAudience },
        { m_phoneButton, PlayKey::PhoneAFriend },
    };
    QList<std::pair<Qt::Key, QAbstractButton *>> buttonKeys;
    for (const auto &[button, key] : keys) {
        // Qt::Key(key) uses the character's code as the key code, which matches Qt's codes for
        // digits and capital letters.
        buttonKeys.append({ Qt::Key(key), button });
        // A button captioned Start whose key is k gets the tooltip "Start (key k)".
        button->setToolTip(
            QStringLiteral("%1 (key %2)").arg(button->text(), QString(QLatin1Char(key))));
    }
    addButtonKeys(this, buttonKeys);

    // zoom is any callable that takes the window. Because each action is added to the window, its
    // shortcuts work while the window is active.
    const auto zoomAction = [this](const char *name, QList<QKeySequence> keys, auto zoom) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, [this, zoom] { zoom(this); });
        addAction(action);
        return action;
    };
    m_zoomInAction = zoomAction("zoomInAction",
        { QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal) },
        [](QWidget *w) { zoomIn(w); });
    m_zoomOutAction = zoomAction("zoomOutAction", { QKeySequence(Qt::CTRL | Qt::Key_Minus) },
        [](QWidget *w) { zoomOut(w); });
    m_zoomResetAction = zoomAction("zoomResetAction", { QKeySequence(Qt::CTRL | Qt::Key_0) },
        [](QWidget *w) { setZoom(w, 1.0); });
}

// Called by the session. setChecked emits toggled only when the state actually changes, so echoing
// the session's own state does not call back into it.
void GameWindow::setSoundOn(bool on)
{
    m_soundAction->setChecked(on);
}

// The dialog is built on first use and parented to this window. Later calls show, raise and
// activate the same dialog.
void GameWindow::openHowToPlay()
{
    if (!m_howToPlayWindow) {
        auto *window = new QDialog(this);
        window->setObjectName(QStringLiteral("howToPlayWindow"));
        window->setWindowTitle(QStringLiteral("How To Play"));
        auto *text = new QTextBrowser(window);
        text->setObjectName(QStringLiteral("howToPlayText"));
        // The instructions name the question folder with the platform's own separators.
        text->setPlainText(howToPlayText(QDir::toNativeSeparators(m_files.folder())));
        text->setMinimumSize(520, 440);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
        connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
        auto *layout = new QVBoxLayout(window);
        layout->addWidget(text);
        layout->addWidget(buttons);
        m_howToPlayWindow = window;
    }
    m_howToPlayWindow->show();
    m_howToPlayWindow->raise();
    m_howToPlayWindow->activateWindow();
}

void GameWindow::start()
{
    m_session.welcome();
    // Without a name the program has ended, and a stand-in desktop's end returns here.
    if (m_session.playerName().isEmpty()) return;
    centreOnScreen(this);
    show();
}

// Returns nullptr only for a value outside the three lifelines.
QPushButton *GameWindow::lifelineButton(Lifeline lifeline) const
{
    switch (lifeline) {
    case Lifeline::FiftyFifty:
        return m_fiftyFiftyButton;
    case Lifeline::AskTheAudience:
        return m_audienceButton;
    case Lifeline::PhoneAFriend:
        return m_phoneButton;
    }
    return nullptr;
}

void GameWindow::setLine(int line, const QString &text)
{
    if (line == 0) {
        m_questionView->setPlainText(text);
    } else {
        m_answerFields[line - 1]->setText(text);
        // Keeps the option's accessible name in step with the answer just shown.
        describeAnswer(line);
    }
}

// A screen reader names each option by its letter and its answer, so the player need not look
// for the box beside it.
void GameWindow::describeAnswer(int answer)
{
    // If answer 2 reads Paris, button B is named "B: Paris", using the letter from answerLetter.
    // With no text, the name is the letter alone and the description says no answer is shown.
    const QString letter = answerLetter(answer);
    const QString text = m_answerFields[answer - 1]->text();
    OptionButton *button = m_answerButtons[answer - 1];
    if (text.isEmpty()) {
        button->setAccessibleName(letter);
        button->setAccessibleDescription(QStringLiteral("Answer %1: no answer shown").arg(letter));
    } else {
        button->setAccessibleName(QStringLiteral("%1: %2").arg(letter, text));
        button->setAccessibleDescription(QStringLiteral("Answer %1: %2").arg(letter, text));
    }
}

// repaint paints at once instead of waiting for the event loop, so each line appears as it is
// revealed. A QPlainTextEdit draws its text in its viewport, so for the question the viewport is
// repainted as well.
void GameWindow::paintLineNow(int line)
{
    QWidget *shown = line == 0 ? static_cast<QWidget *>(m_questionView) : m_answerFields[line - 1];
    if (line == 0) m_questionView->viewport()->repaint();
    shown->repaint();
    // The line is announced as it appears: the question box describes the line just revealed,
    // and setting the description tells a screen reader of the change.
    const QString text = line == 0
        ? QStringLiteral("Question: ") + m_questionView->toPlainText()
        : QStringLiteral("Answer %1: %2").arg(answerLetter(line), m_answerFields[line - 1]->text());
    // The description always goes on the question box, even for an answer line.
    m_questionView->setAccessibleDescription(text);
}

void GameWindow::paintNow()
{
    repaint();
}

void GameWindow::clearAnswerChoice()
{
    // The sink takes the focus, and with it the answer choice, so no answer button is shown
    // chosen.
    m_focusSink->takeFocus();
}

void GameWindow::setAnswersEnabled(bool enabled)
{
    for (OptionButton *button : m_answerButtons)
        button->setEnabled(enabled);
}

void GameWindow::unmarkAnswers()
{
    // Every field goes back to white, and its spoken mark is cleared with it.
    for (QLineEdit *field : m_answerFields) {
        setBackground(field, White);
        field->setAccessibleDescription(QString());
    }
}

void GameWindow::markConfirmed(int answer)
{
    // The colour and the description change together, so a screen reader hears the same mark that
    // is shown.
    setBackground(m_answerFields[answer - 1], ConfirmedOrange);
    m_answerFields[answer - 1]->setAccessibleDescription(QStringLiteral("Your final answer"));
}

void GameWindow::markRight(int answer)
{
    setBackground(m_answerFields[answer - 1], RightGreen);
    m_answerFields[answer - 1]->setAccessibleDescription(QStringLiteral("The right answer"));
}

void GameWindow::hideStart()
{
    m_startButton->hide();
}

void GameWindow::setFinalAnswerEnabled(bool enabled)
{
    m_finalAnswerButton->setEnabled(enabled);
}

void GameWindow::showScore(const QString &scoreText)
{
    m_scoreField->setText(scoreText);
}

void GameWindow::spendLifeline(Lifeline lifeline)
{
    // Disables the button that lifelineButton picks for the lifeline.
    lifelineButton(lifeline)->setEnabled(false);
}

void GameWindow::showAudience()
{
    // The panel is shown first and its bars emptied, ready for showVotes.
    m_audiencePanel->show();
    m_audiencePanel->clearBars();
}

void GameWindow::showVotes(const std::array<int, 4> &votes)
{
    m_audiencePanel->showVotes(votes);
}

void GameWindow::hideAudience()
{
    m_audiencePanel->hide();
}

// A question-bank window is created on its first opening (and a file that cannot be counted
// ends the program before it is seen); later openings bring back the same window, state and
// all, until its close box discards it.
template<class Window>
static void openWindowOfBank(
    QPointer<Window> &window, Desktop &desktop, const QuestionFiles &files, QWidget *owner)
{
    // The window is created and loaded only when the QPointer is null: on the first opening, or
    // after the close box deleted the window. load therefore runs once for each window created.
    // Every opening then shows, raises and activates the window.
    runHandler(desktop, [&] {
        if (!window) {
            auto *created = new Window(desktop, files, owner);
            window = created;
            created->load();
        }
        window->show();
        window->raise();
        window->activateWindow();
    });
}

void GameWindow::openStatusWindow()
{
    openWindowOfBank(m_statusWindow, m_desktop, m_files, this);
}

void GameWindow::openEditorWindow()
{
    openWindowOfBank(m_editorWindow, m_desktop, m_files, this);
}

void GameWindow::openBankWindow()
{
    openWindowOfBank(m_bankWindow, m_desktop, m_files, this);
}

void GameWindow::closeEvent(QCloseEvent *event)
{
    // Closing the game window ends the game, and with it every other window of the program.
    event->accept();
    // The close event is accepted, and the session's exit comes last.
    m_session.exit();
}

} // namespace quizora
