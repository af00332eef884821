#pragma once

#include <Qt>

#include <QList>

#include <array>
#include <utility>

class QAbstractButton;
class QWidget;

namespace quizora {

class OptionButton;

// Keyboard play, added so that nothing changes for the mouse: in `window`, Return and Enter press
// the focused button as Space does (Qt leaves them to a dialog's default button), and once the
// keyboard has moved the focus a ring shows clearly which control has it.
void enableKeyboardPlay(QWidget *window);

// The keys A to D and 1 to 4 click the answer's option button, as the mouse would, while no box
// that takes typing (the score) has the focus.
void addAnswerKeys(QWidget *window, const std::array<OptionButton *, 4> &answerButtons);

// Each key, pressed alone, clicks its button as the mouse would, while the button can be seen
// and used and no box that takes typing has the focus.
void addButtonKeys(QWidget *window, const QList<std::pair<Qt::Key, QAbstractButton *>> &keys);

} // namespace quizora
