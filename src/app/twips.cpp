#include "app/twips.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace quizora {

namespace {

    // What place() and setFixedTwipsSize() keep on a widget, and the scale a window is laid out at.
    constexpr char TwipsGeometryProperty[] = "quizoraTwipsGeometry";
    constexpr char TwipsSizeProperty[] = "quizoraTwipsSize";
    constexpr char DesignedPointSizeProperty[] = "quizoraDesignedPointSize";
    constexpr char LayoutScaleProperty[] = "quizoraLayoutScale";

} // namespace

double pixelsPerTwip()
{
    static const double perTwip = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        return (dpi > 0 ? dpi : 96.0) / 1440.0;
    }();
    return perTwip;
}

int twipsToPixels(int twips, double scale)
{
    return static_cast<int>(std::lround(twips * pixelsPerTwip() * scale));
}

QRect toPixels(const TwipRect &rect, double scale)
{
    // Edges are converted rather than sizes, so neighbours that touch in twips touch on screen.
    const int left = twipsToPixels(rect.left, scale);
    const int top = twipsToPixels(rect.top, scale);
    return QRect(left, top, twipsToPixels(rect.left + rect.width, scale) - left,
        twipsToPixels(rect.top + rect.height, scale) - top);
}

void place(QWidget *widget, const TwipRect &rect)
{
    widget->setProperty(TwipsGeometryProperty, QRect(rect.left, rect.top, rect.width, rect.height));
    widget->setGeometry(toPixels(rect, layoutScale(widget)));
}

void setFixedTwipsSize(QWidget *widget, int widthTwips, int heightTwips)
{
    widget->setProperty(TwipsSizeProperty, QSize(widthTwips, heightTwips));
    const double scale = layoutScale(widget);
    widget->setFixedSize(twipsToPixels(widthTwips, scale), twipsToPixels(heightTwips, scale));
}

double layoutScale(const QWidget *widget)
{
    const QVariant scale = widget->window()->property(LayoutScaleProperty);
    return scale.isValid() ? scale.toDouble() : 1.0;
}

QSize designedSize(const QWidget *widget)
{
    return widget->property(TwipsSizeProperty).toSize();
}

void relayout(QWidget *window, double scale)
{
    window->setProperty(LayoutScaleProperty, scale);
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : std::as_const(widgets)) {
        // A message box open over the window is a window of its own.
        if (widget->window() != window) continue;
        if (const QVariant rect = widget->property(TwipsGeometryProperty); rect.isValid()) {
            const QRect twips = rect.toRect();
            widget->setGeometry(
                toPixels({ twips.x(), twips.y(), twips.width(), twips.height() }, scale));
        }
        if (const QSize size = designedSize(widget); size.isValid())
            widget->setFixedSize(
                twipsToPixels(size.width(), scale), twipsToPixels(size.height(), scale));
        // Only fonts set on the widget itself: the others follow their parent's.
        if (widget->testAttribute(Qt::WA_SetFont)) {
            QVariant points = widget->property(DesignedPointSizeProperty);
            if (!points.isValid()) {
                points = widget->font().pointSizeF();
                widget->setProperty(DesignedPointSizeProperty, points);
            }
            QFont font = widget->font();
            font.setPointSizeF(points.toDouble() * scale);
            widget->setFont(font);
        }
    }
}

void setBackground(QWidget *widget, quint32 bbggrr)
{
    QPalette palette = widget->palette();
    const QColor colour = QColor::fromRgb(fromBgr(bbggrr));
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    // Black text goes with every fixed background: a dark colour scheme's light text would
    // vanish on the fixed light background.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        for (const QPalette::ColorRole role :
            { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
            palette.setColor(group, role, Qt::black);
    }
    // Greyed-out text would vanish on a coloured button; a dark shade of its colour stays legible.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, colour.darker(250));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace quizora
