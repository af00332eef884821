#pragma once

#include <QString>

#include <array>

namespace quizora {

enum class Lifeline { FiftyFifty, AskTheAudience, PhoneAFriend };

// What the game session asks of the window that shows it. Lines are numbered 0 (the question)
// and 1 to 4 (answers A to D).
class GameView
{
public:
    virtual ~GameView() = default;

    virtual void setLine(int line, const QString &text) = 0;
    // Draws a line on the screen now, before the handler goes on.
    virtual void paintLineNow(int line) = 0;
    virtual void paintNow() = 0;

    // Leaves no answer chosen on the screen.
    virtual void clearAnswerChoice() = 0;
    virtual void setAnswersEnabled(bool enabled) = 0;
    // The answer boxes turn white, or one of them the orange of a confirmed answer, or the green
    // of the right answer once a wrong one has been confirmed.
    virtual void unmarkAnswers() = 0;
    virtual void markConfirmed(int answer) = 0;
    virtual void markRight(int answer) = 0;

    virtual void hideStart() = 0;
    virtual void setFinalAnswerEnabled(bool enabled) = 0;
    virtual void showScore(const QString &scoreText) = 0;
    virtual void spendLifeline(Lifeline lifeline) = 0;

    // The audience panel with empty bars; then the votes for answers A to D.
    virtual void showAudience() = 0;
    virtual void showVotes(const std::array<int, 4> &votes) = 0;
    virtual void hideAudience() = 0;
};

} // namespace quizora
