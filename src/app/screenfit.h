#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QSizeF>

class QWidget;

namespace quizora {

// The largest scale, at most 1, at which a window centred on `centre` lies wholly within the
// `available` area of its screen, frame and all: its designed part scales, a part like the menu
// bar does not. A window is centred by its size without the frame, so the frame's extra width and
// height all fall on one side of the centre.
double fitScale(QSizeF designed, QSize unscaled, QMargins frame, QRect available, QPoint centre);

// Keeps a window whose size is fixed in twips on its screen: when it would not fit the screen's
// available area it is laid out again smaller, fonts and layout together, and centred again on
// `owner` (or on the screen when there is none); where it fits it keeps its size in twips.
void fitToScreen(QWidget *window, const QWidget *owner = nullptr);

} // namespace quizora
