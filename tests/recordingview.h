#pragma once

#include "core/game/gameview.h"

#include <QStringList>

#include <array>

// Stands in for the game window: holds what the session last told it to show, the way the
// window's controls would hold it.
class RecordingView : public quizora::GameView
{
public:
    std::array<QString, 5> lines; // the question, then answers A to D
    std::array<bool, 4> confirmed {}; // answer boxes in the orange of a confirmed answer
    std::array<bool, 4> right {}; // answer boxes in the green of the right answer
    bool answersEnabled = true;
    bool startVisible = true;
    bool finalAnswerEnabled = false;
    QString score = QStringLiteral("0");
    std::array<bool, 3> lifelineEnabled { true, true, true }; // 50-50, audience, friend
    bool audienceVisible = false;
    std::array<int, 4> votes {};
    int choiceClears = 0; // how often the answer choice was cleared
    QStringList painted; // "line N" and "window", in the order they were painted at once

    void setLine(int line, const QString &text) override { lines[line] = text; }
    void paintLineNow(int line) override { painted << QStringLiteral("line %1").arg(line); }
    void paintNow() override { painted << QStringLiteral("window"); }
    void clearAnswerChoice() override { ++choiceClears; }
    void setAnswersEnabled(bool enabled) override { answersEnabled = enabled; }
    void unmarkAnswers() override
    {
        confirmed = {};
        right = {};
    }
    void markConfirmed(int answer) override { confirmed[answer - 1] = true; }
    void markRight(int answer) override { right[answer - 1] = true; }
    void hideStart() override { startVisible = false; }
    void setFinalAnswerEnabled(bool enabled) override { finalAnswerEnabled = enabled; }
    void showScore(const QString &scoreText) override { score = scoreText; }
    void spendLifeline(quizora::Lifeline lifeline) override
    {
        lifelineEnabled[int(lifeline)] = false;
    }
    void showAudience() override
    {
        audienceVisible = true;
        votes = {};
    }
    void showVotes(const std::array<int, 4> &shown) override { votes = shown; }
    void hideAudience() override { audienceVisible = false; }
};
