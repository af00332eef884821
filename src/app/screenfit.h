#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QSizeF>

class QWidget;

namespace quizora {

// The largest scale, at most `wanted`, at which a window centred on `centre` lies wholly within the
// `available` area of its screen, frame and all: its designed part scales, a part like the menu
// bar does not. A window is centred by its size without the frame, so the frame's extra width and
// height all fall on one side of the centre.
double fitScale(QSizeF designed, QSize unscaled, QMargins frame, QRect available, QPoint centre,
    double wanted = 1.0);

// Keeps a window whose size is fixed in twips on its screen: when it would not fit the screen's
// available area it is laid out again smaller, fonts and layout together, and centred again on
// `owner` (or on the screen when there is none); where it fits it keeps its size in twips.
void fitToScreen(QWidget *window, const QWidget *owner = nullptr);

// The zoom a player asked of a window kept on its screen by fitToScreen(): the scale it is laid
// out at where the screen holds it, 1 being the designed size. Not kept between runs.
void setZoom(QWidget *window, double zoom);
// One step larger, up to what the screen holds, or one step smaller.
void zoomIn(QWidget *window);
void zoomOut(QWidget *window);

} // namespace quizora
