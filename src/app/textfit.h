#pragma once

#include "app/twips.h"

#include <QString>

class QLineEdit;
class QTextEdit;
class QWidget;

namespace quizora {

// The question view and the answer fields of the game window, made here so that measuring a
// text and showing it use the same widget, font and size.
inline constexpr TwipRect QuestionViewRect { 360, 960, 6975, 645 };
inline constexpr int AnswerFieldWidth = 2535;
inline constexpr int AnswerFieldHeight = 405;

QTextEdit *createQuestionView(QWidget *parent);
QLineEdit *createAnswerField(QWidget *parent);

// Whether a text shows whole in the game window: a question in at most two lines of the
// question view, an answer on the one line of its field. Needs a QApplication; measures with
// the fonts this machine would show the game with.
bool fitsQuestionView(const QString &question);
bool fitsAnswerField(const QString &answer);
// The width that an answer field made by createAnswerField has for its text, once it is given
// its size in the game window.
int answerFieldRoom(QLineEdit &field);

} // namespace quizora
