#pragma once

class QLineEdit;
class QWidget;

namespace quizora {

// What a screen reader learns of two kinds of control whose standard description would mislead
// it. Both take effect once installGameAccessibility() has run, before any window is built.

// A control that lies outside its window to take the focus, never to be seen: exposed as
// invisible and off the screen.
void markOutOfSight(QWidget *control);
// A box that holds a count: exposed with the count as its value, out of `maximum`.
void exposeCountAsValue(QLineEdit *box);
// Tells a screen reader that the count in `box` changed; `maximum` is the count it is out of.
void countChanged(QLineEdit *box, int maximum);

void installGameAccessibility();

} // namespace quizora
