/*
 * Sets window decorations and centres top-level windows, once or for as long as the window lives.
 * centredPosition gives the top-left corner that centres a rectangle of the window's size on the
 * owner, or else on the primary screen's available area. pinAtCentre attaches a CentrePin that
 * watches the window's Move events and sends it back to that point on the next event-loop turn.
 */
#include "app/windowplace.h"

#include "app/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace quizora {

namespace {

    QPoint centredPosition(const QWidget *window, const QWidget *owner)
    {
        QRect frame(QPoint(), window->size());
        if (owner) {
            frame.moveCenter(owner->geometry().center());
        } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            frame.moveCenter(screen->availableGeometry().center());
        } else {
            // With no screen there is nothing to centre on, so the current position comes back and
            // the move does nothing.
            return window->pos();
        }
        return frame.topLeft();
    }

    class CentrePin : public QObject
    {
    public:
        CentrePin(QWidget *window, const QWidget *owner)
            : QObject(window)
            , m_window(window)
            , m_owner(owner)
        {
            window->installEventFilter(this);
        }

        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == m_window && event->type() == QEvent::Move && m_window->isVisible()
                && !m_pending)
                check();
            // Returning false lets every event, Move included, still reach the window.
            return false;
        }

    private:
        void check()
        {
            const QPoint home = centredPosition(m_window, m_owner);
            const QPoint now = m_window->pos();
            if (now == home) {
                m_refusals = 0;
                return;
            }
            // Put back where it was before our last correction: the window manager insists.
            if (m_corrected && now == m_before && ++m_refusals >= 3) {
                // The window was put back exactly where it stood before a correction three times,
                // so filtering stops; the pin stays as the window's child but does nothing more.
                m_window->removeEventFilter(this);
                return;
            }
            // m_pending stops Move events that arrive before the queued correction runs from
            // queuing another one.
            m_pending = true;
            QTimer::singleShot(0, this, [this, home, now] {
                m_pending = false;
                m_before = now;
                m_corrected = true;
                m_window->move(home);
            });
        }

        QWidget *m_window;
        // A QPointer, so a destroyed owner reads as null and the window is then centred on the
        // screen.
        QPointer<const QWidget> m_owner;
        QPoint m_before;
        bool m_corrected = false;
        bool m_pending = false;
        int m_refusals = 0;
    };

} // namespace

void setCloseButtonOnly(QWidget *window)
{
    window->setWindowFlags(
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void setFixedClientArea(QWidget *window, int widthTwips, int heightTwips)
{
    setCloseButtonOnly(window);
    setFixedTwipsSize(window, widthTwips, heightTwips);
}

void centreOnScreen(QWidget *window)
{
    window->move(centredPosition(window, nullptr));
}

void centreOn(QWidget *window, const QWidget *owner)
{
    window->move(centredPosition(window, owner));
}

void pinAtCentre(QWidget *window, const QWidget *owner)
{
    new CentrePin(window, owner);
}

} // namespace quizora
