/*
 * Gives windows a fixed client area measured in twips and centres them on the screen or on an
 * owner window.
 */
#include "ui/windowplace.h"

#include "ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void setFixedClientArea(QWidget *window, int widthTwips, int heightTwips)
{
    // CustomizeWindowHint keeps only the title bar and close button that are listed.
    window->setWindowFlags(
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window stays where it is.
    if (!screen) return;
    QRect frame(QPoint(), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void centreOn(QWidget *window, const QWidget *owner)
{
    // A null owner falls back to centring on the screen.
    if (!owner) {
        centreOnScreen(window);
        return;
    }
    QRect frame(QPoint(), window->size());
    frame.moveCenter(owner->geometry().center());
    window->move(frame.topLeft());
}
