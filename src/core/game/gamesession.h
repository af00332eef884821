#pragma once

#include "core/bank/questionfiles.h"
#include "core/game/cue.h"
#include "core/game/gameview.h"

#include <QString>

namespace quizora {

class Desktop;

enum class Information { Declaration, ForYou, Info, VisitUs };

// The one game a run holds: its state and its flow, from the welcome to each way it ends. The
// window forwards the player's input here and shows what the session tells its view; boxes,
// prompts, cues, pauses, draws and the end of the program go through the desktop. Each input
// runs to its end; a failure becomes the desktop's error report.
class GameSession
{
public:
    // The view is only told things once input arrives, so a window may pass itself while it is
    // being built.
    GameSession(Desktop &desktop, const QuestionFiles &files, GameView &view);

    // Greets the player and asks for a first name; without one the program ends.
    void welcome();

    void start();
    void chooseAnswer(int answer);
    void finalAnswer();
    void fiftyFifty();
    void askTheAudience();
    void closeAudience();
    void phoneAFriend();
    void takeTheMoney();
    void showInformation(Information which);
    void exit();
    // The player typed into the score field: every rule that reads the score reads this.
    void setScoreText(const QString &text) { m_scoreText = text; }
    // With the sound off no cue plays, and one that still plays stops at once.
    void setSoundOn(bool on);
    bool isSoundOn() const { return m_soundOn; }

    int questionNumber() const { return m_questionNumber; }
    int rung() const { return m_rung; }
    bool isStarted() const { return m_started; }
    int chosenAnswer() const { return m_chosen; }
    qint64 correctKey() const { return m_correctKey; }
    const QuestionTexts &currentQuestion() const { return m_lines; }
    const QString &playerName() const { return m_playerName; }
    const QString &scoreText() const { return m_scoreText; }
    bool fiftyFiftyUsed() const { return m_fiftyUsed; }
    // Which answer boxes hold text now: 50-50 empties two.
    std::array<bool, 4> answersShown() const;

private:
    template<class Step> void input(Step &&step);
    void drawQuestion();
    void setLine(int line, const QString &text);
    bool requireStarted();
    void setScore(const QString &scoreText);
    void play(Cue cue);

    Desktop &m_desktop;
    QuestionFiles m_files;
    GameView &m_view;

    int m_questionNumber = 0;
    int m_rung = 0;
    bool m_started = false;
    int m_chosen = 0;
    qint64 m_correctKey = 0;
    QString m_playerName;
    bool m_fiftyUsed = false;
    QuestionTexts m_lines; // the question as read from its file
    QuestionTexts m_shown; // what the boxes show of it
    QString m_scoreText = QStringLiteral("0");
    bool m_soundOn = true;
};

} // namespace quizora
