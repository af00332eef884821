#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

class QWidget;

namespace quizora {

// Layouts are kept in twips (1/1440 inch), the unit the windows were laid out in, and turned into
// pixels here only, at the toolkit's logical resolution: 15 twips a pixel at 96 dots per inch.
struct TwipRect
{
    int left;
    int top;
    int width;
    int height;
};

double pixelsPerTwip();
// `scale` shrinks a window that would not fit its screen (see screenfit.h); 1 is the full size.
int twipsToPixels(int twips, double scale = 1.0);
QRect toPixels(const TwipRect &rect, double scale = 1.0);
// Both keep the designed twips on the widget and apply the scale of its window, so that a window
// scaled later can lay itself out again.
void place(QWidget *widget, const TwipRect &rect);
void setFixedTwipsSize(QWidget *widget, int widthTwips, int heightTwips);
// The size setFixedTwipsSize() gave a widget, in twips; invalid when it gave none.
QSize designedSize(const QWidget *widget);

// The scale the widget's window is laid out at: 1 until relayout() gives it another.
double layoutScale(const QWidget *widget);
// Lays a window out again at `scale`: every control placed and every size fixed in twips, and
// every font set on a widget of its own, together.
void relayout(QWidget *window, double scale);

// Colours are written &H00BBGGRR: blue, green, red.
constexpr QRgb fromBgr(quint32 bbggrr)
{
    return qRgb(bbggrr & 0xFF, (bbggrr >> 8) & 0xFF, (bbggrr >> 16) & 0xFF);
}
// Sets the background of a label, text box or button and has the style draw it, with black text
// on it whatever the colour scheme.
void setBackground(QWidget *widget, quint32 bbggrr);

} // namespace quizora
