#pragma once

#include "core/game/cue.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace quizora {

// The decisions of the game as pure functions: the game session asks these and shows the
// answer. Answers are numbered 1 to 4; hasText[i - 1] tells whether the
// box of answer i holds any text (a text of blanks counts).

using Random = std::function<double()>; // the next uniform value in [0, 1)
using AnswerBoxes = std::array<bool, 4>;

// The number of a score text: its leading decimal number, 0 when it does not begin with one.
// Leading blanks are skipped; a sign and a decimal fraction are read.
double scoreNumber(const QString &scoreText);

// The letter of answer i: the character with code 64 + i.
QString answerLetter(int i);

struct LadderStep
{
    QString score; // the score text set
    std::optional<Cue> cue; // the milestone's cue, played before its message
    QString milestone; // the milestone's message; empty when there is none
    bool topPrize = false; // the program ends after the milestone
};
// The step reached when the rung has just been raised to `rung`, 2 to 15.
const LadderStep &ladderStep(int rung);

// The closing message of a wrong answer, by the number of the score text.
QString wrongAnswerFarewell(double scoreNumber);

// Take The Money's farewell for a score text other than "0", from "O.K. Then you go away with"
// to the pound sign and the score text.
QString takeTheMoneyMessage(const QString &scoreText);

// The answers that 50-50 empties, in the order it empties them (at most two).
QList<int> fiftyFiftyRemovals(int correct, const AnswerBoxes &hasText, const Random &random);

// The audience's votes for answers 1 to 4.
std::array<int, 4> audienceVotes(
    int correct, double scoreNumber, const AnswerBoxes &hasText, const Random &random);

// What the friend says on the phone.
QString friendsAnswer(double scoreNumber, int correct, bool fiftyUsed, const AnswerBoxes &hasText,
    const Random &random);

} // namespace quizora
