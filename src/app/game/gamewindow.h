/*
 * Shows one game session in a main window: the session drives the display through the private
 * GameView overrides, and the window passes the player's clicks and typed score back to the
 * session it owns. The public accessors hand out each control, menu action and side window. The
 * three question-bank windows are held by QPointer, so a handle reads null once its window has
 * been deleted and the next open can tell that a new one is needed. Members are initialised in
 * declaration order, so m_desktop and m_files are set before m_session.
 */
#pragma once

#include "core/game/gamesession.h"
#include "core/game/gameview.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

namespace quizora {

class AudiencePanel;
class BankStatusWindow;
class Desktop;
class OptionButton;
class QuestionBankWindow;
class QuestionEditorWindow;

// The game window: shows the game session's question, score and lifelines, and forwards every
// click and typed score to it. The menu opens the three question-bank windows.
class GameWindow : public QMainWindow, private GameView
{
    Q_OBJECT
public:
    // Keeps `desktop` by reference in m_desktop, so the Desktop must outlive this window; `files`
    // is kept as its own copy in m_files.
    GameWindow(Desktop &desktop, const QuestionFiles &files);
    ~GameWindow() override;

    // Greets the player, then shows the window at the centre of the screen, unless the player
    // gave no name.
    void start();

    // A mutable reference, so a caller can drive the session directly without going through the
    // controls.
    GameSession &session() { return m_session; }

    QTextEdit *questionView() const { return m_questionView; }
    // `answer` counts from 1, so answer 1 reads index 0 and answer 4 reads index 3; std::array's
    // operator[] does no bounds check, so values outside 1 to 4 are undefined.
    QLineEdit *answerField(int answer) const { return m_answerFields[answer - 1]; }
    OptionButton *answerButton(int answer) const { return m_answerButtons[answer - 1]; }
    QLineEdit *scoreField() const { return m_scoreField; }
    QPushButton *startButton() const { return m_startButton; }
    QPushButton *finalAnswerButton() const { return m_finalAnswerButton; }
    // Declared without an inline body, unlike the other accessors, because it has to choose one of
    // three buttons from `lifeline`.
    QPushButton *lifelineButton(Lifeline lifeline) const;
    QPushButton *takeMoneyButton() const { return m_takeMoneyButton; }
    QPushButton *visitUsButton() const { return m_visitUsButton; }
    AudiencePanel *audiencePanel() const { return m_audiencePanel; }
    OptionButton *focusSink() const { return m_focusSink; }
    QAction *declarationAction() const { return m_declarationAction; }
    QAction *statusAction() const { return m_statusAction; }
    QAction *editorAction() const { return m_editorAction; }
    QAction *bankAction() const { return m_bankAction; }
    QAction *exitAction() const { return m_exitAction; }
    QAction *forYouAction() const { return m_forYouAction; }
    QAction *infoAction() const { return m_infoAction; }
    QAction *soundAction() const { return m_soundAction; }
    QAction *howToPlayAction() const { return m_howToPlayAction; }
    QAction *aboutAction() const { return m_aboutAction; }
    QAction *zoomInAction() const { return m_zoomInAction; }
    QAction *zoomOutAction() const { return m_zoomOutAction; }
    QAction *zoomResetAction() const { return m_zoomResetAction; }
    // Null until the window is opened, and null again once that window has been deleted.
    QPointer<QWidget> howToPlayWindow() const { return m_howToPlayWindow; }

    // The Sound entry's check mark, and with it whether any cue plays.
    void setSoundOn(bool on);

    QPointer<BankStatusWindow> statusWindow() const { return m_statusWindow; }
    QPointer<QuestionEditorWindow> editorWindow() const { return m_editorWindow; }
    QPointer<QuestionBankWindow> bankWindow() const { return m_bankWindow; }

protected:
    // Overrides the close of the main window itself, so closing with the title bar runs the same
    // code as any other close.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls(QWidget *client);
    void buildMenu();
    void connectInput();
    void openStatusWindow();
    void openEditorWindow();
    void openHowToPlay();
    void addShortcuts();
    void describeAnswer(int answer);
    void openBankWindow();

    // From here to showVotes these are the GameView calls the session makes; since GameView is a
    // private base, only the class itself and the session through its view can reach them.
    void setLine(int line, const QString &text) override;
    void paintLineNow(int line) override;
    void paintNow() override;
    void clearAnswerChoice() override;
    void setAnswersEnabled(bool enabled) override;
    void unmarkAnswers() override;
    void markConfirmed(int answer) override;
    void markRight(int answer) override;
    void hideStart() override;
    void setFinalAnswerEnabled(bool enabled) override;
    void showScore(const QString &scoreText) override;
    void spendLifeline(Lifeline lifeline) override;
    void showAudience() override;
    // One count per answer, with index 0 for answer 1.
    void showVotes(const std::array<int, 4> &votes) override;
    void hideAudience() override;

    // A reference, so it is bound once in the constructor and never reseated.
    Desktop &m_desktop;
    QuestionFiles m_files;
    // Declared after m_files, so a constructor that builds the session from m_files finds it
    // already set.
    GameSession m_session;

    QLabel *m_title = nullptr;
    QPushButton *m_startButton = nullptr;
    QTextEdit *m_questionView = nullptr;
    // Each of these three arrays is indexed by answer minus one, matching answerField and
    // answerButton.
    std::array<QLabel *, 4> m_answerLetters {};
    std::array<OptionButton *, 4> m_answerButtons {};
    std::array<QLineEdit *, 4> m_answerFields {};
    QLabel *m_scoreCaption = nullptr;
    QLineEdit *m_scoreField = nullptr;
    QWidget *m_titlePicture = nullptr;
    QPushButton *m_fiftyFiftyButton = nullptr;
    QPushButton *m_audienceButton = nullptr;
    QPushButton *m_phoneButton = nullptr;
    QPushButton *m_finalAnswerButton = nullptr;
    QPushButton *m_takeMoneyButton = nullptr;
    QPushButton *m_visitUsButton = nullptr;
    AudiencePanel *m_audiencePanel = nullptr;
    OptionButton *m_focusSink = nullptr;

    QAction *m_declarationAction = nullptr;
    QAction *m_statusAction = nullptr;
    QAction *m_editorAction = nullptr;
    QAction *m_bankAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_forYouAction = nullptr;
    QAction *m_infoAction = nullptr;
    QAction *m_soundAction = nullptr;
    QAction *m_howToPlayAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_zoomInAction = nullptr;
    QAction *m_zoomOutAction = nullptr;
    QAction *m_zoomResetAction = nullptr;

    // QPointer tracks deletion without owning the window, so a null value means "open a new one".
    QPointer<BankStatusWindow> m_statusWindow;
    QPointer<QuestionEditorWindow> m_editorWindow;
    QPointer<QWidget> m_howToPlayWindow;
    QPointer<QuestionBankWindow> m_bankWindow;
};

} // namespace quizora
