#pragma once

#include <QColor>
#include <QRect>

class QWidget;

// Layouts are kept in twips (1/1440 inch) as designed and turned into pixels here only, at the
// toolkit's logical resolution: 15 twips a pixel at 96 dots per inch.
struct TwipRect
{
    int left;
    int top;
    int width;
    int height;
};

int twipsToPixels(int twips);
QRect toPixels(const TwipRect &rect);
void place(QWidget *widget, const TwipRect &rect);

// Colours are written &H00BBGGRR: blue, green, red.
constexpr QRgb fromBgr(quint32 bbggrr)
{
    return qRgb(bbggrr & 0xFF, (bbggrr >> 8) & 0xFF, (bbggrr >> 16) & 0xFF);
}
// Sets the background of a label, text box or button and has the style draw it.
void setBackground(QWidget *widget, quint32 bbggrr);
