#pragma once

#include "core/bank/questionfiles.h"

#include <QString>

namespace quizora {

// The checks and normalisation that the question editor's Add applies before a question is
// appended. The five boxes are the question (box 0) and answers A to D (boxes 1 to 4).

// "Question Box" for box 0, the answer's letter for boxes 1 to 4.
QString boxName(int box);

// Runs the checks in order and returns the refusal of the first one that fails, or the empty
// text when the question may be shown for confirmation. Normalises `texts` in place as it goes:
// each box that passes gets its first character upper-cased before the next box is checked, so
// on a refusal the boxes before the failing one keep their new texts; a question that passes
// ends with "?".
//
// The order: no category (0), no answer key ("0"), an empty question, the first empty answer (a
// text of spaces only counts as empty); then box by box a comma or line break, a text starting
// with a double quote, an answer that reads as the record marker "*", and a character the
// category files cannot hold.
QString checkQuestion(int category, const QString &answerKey, QuestionTexts &texts);

// The confirmation box of a checked question: its title and its eight lines.
QString confirmationTitle(int category);
QString confirmationText(const QuestionTexts &texts, const QString &answerKey);

} // namespace quizora
