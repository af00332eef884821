#include "ui/twips.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

double pixelsPerTwip()
{
    static const double scale = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        return (dpi > 0 ? dpi : 96.0) / 1440.0;
    }();
    return scale;
}

} // namespace

int twipsToPixels(int twips)
{
    return static_cast<int>(std::lround(twips * pixelsPerTwip()));
}

QRect toPixels(const TwipRect &rect)
{
    // Edges are converted rather than sizes, so neighbours that touch in twips touch on screen.
    const int left = twipsToPixels(rect.left);
    const int top = twipsToPixels(rect.top);
    return QRect(left, top, twipsToPixels(rect.left + rect.width) - left,
        twipsToPixels(rect.top + rect.height) - top);
}

void place(QWidget *widget, const TwipRect &rect)
{
    widget->setGeometry(toPixels(rect));
}

void setBackground(QWidget *widget, quint32 bbggrr)
{
    QPalette palette = widget->palette();
    const QColor colour = QColor::fromRgb(fromBgr(bbggrr));
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    // Greyed-out text would vanish on a coloured button; a dark shade of its colour stays legible.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, colour.darker(250));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
