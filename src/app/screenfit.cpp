#include "app/screenfit.h"

#include "app/twips.h"
#include "app/windowplace.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

namespace quizora {

namespace {

    // Below this a window would be unreadable; it is better off running off the screen.
    constexpr double SmallestScale = 0.25;
    // The borders assumed around a window that the window manager has not framed yet.
    constexpr int FrameBorder = 4;
    // The window manager frames a window a little after it is shown, and not always with a move.
    constexpr std::chrono::milliseconds FramingDelay(300);
    // The steps of zooming in and out.
    constexpr double ZoomSteps[]
        = { 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0 };
    constexpr char ZoomProperty[] = "quizoraZoom";

    class ScreenFit : public QObject
    {
    public:
        ScreenFit(QWidget *window, const QWidget *owner)
            : QObject(window)
            , m_window(window)
            , m_owner(owner)
        {
            setObjectName(QStringLiteral("screenFit"));
            window->installEventFilter(this);
        }

        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched != m_window || m_busy) return false;
            switch (event->type()) {
            case QEvent::Show: // sent before the window reaches the screen
                fit();
                QTimer::singleShot(FramingDelay, this, [this] {
                    if (m_window->isVisible()) fit();
                });
                break;
            case QEvent::ScreenChangeInternal:
                fit();
                break;
            case QEvent::Move: // the frame is often known once the window manager framed it
            case QEvent::Resize:
                if (m_window->isVisible()) fit();
                break;
            default:
                break;
            }
            return false;
        }

        void fit()
        {
            const QScreen *screen = m_window->screen();
            QWidget *part = designedPart();
            if (!screen || !part) return;
            const QSize twips = designedSize(part);
            const QSizeF designed(
                twips.width() * pixelsPerTwip(), twips.height() * pixelsPerTwip());
            const QSize unscaled = m_window->size() - part->size();
            const QRect available = screen->availableGeometry();
            const QPoint centre = m_owner ? m_owner->geometry().center() : available.center();
            const QVariant zoom = m_window->property(ZoomProperty);
            const double wanted = fitScale(designed, unscaled, frameMargins(), available, centre,
                zoom.isValid() ? zoom.toDouble() : 1.0);
            if (std::abs(wanted - layoutScale(m_window)) < 0.001) return;

            m_busy = true;
            relayout(m_window, wanted);
            if (m_window->layout()) m_window->layout()->activate();
            if (m_window->isVisible() || m_window->testAttribute(Qt::WA_Moved))
                centreOn(m_window, m_owner.data());
            m_busy = false;
        }

    private:
        // The widget whose fixed size carries the designed client area: the window itself, or its
        // central widget below a menu bar.
        QWidget *designedPart() const
        {
            if (designedSize(m_window).isValid()) return m_window;
            const auto children = m_window->findChildren<QWidget *>();
            const auto found = std::find_if(children.begin(), children.end(),
                [](const QWidget *w) { return designedSize(w).isValid(); });
            return found == children.end() ? nullptr : *found;
        }

        // The window manager's frame; until it is known (or with no window manager), a title bar
        // and thin borders.
        QMargins frameMargins() const
        {
            const QRect frame = m_window->frameGeometry();
            const QRect inner = m_window->geometry();
            const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                frame.right() - inner.right(), frame.bottom() - inner.bottom());
            if (margins.top() > 0 && margins.left() >= 0 && margins.right() >= 0
                && margins.bottom() >= 0)
                return margins;
            const int titleBar = m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
            return QMargins(FrameBorder, titleBar + FrameBorder, FrameBorder, FrameBorder);
        }

        QWidget *m_window;
        QPointer<const QWidget> m_owner;
        bool m_busy = false;
    };

} // namespace

double fitScale(
    QSizeF designed, QSize unscaled, QMargins frame, QRect available, QPoint centre, double wanted)
{
    if (designed.isEmpty()) return wanted;
    // The room on either side of the centre, twice over, less a pixel for rounding the centre.
    const auto room = [](int before, int after) { return 2 * std::min(before, after) - 1; };
    const int width = room(centre.x() - available.left(),
        available.right() + 1 - centre.x() - frame.left() - frame.right());
    const int height = room(centre.y() - available.top(),
        available.bottom() + 1 - centre.y() - frame.top() - frame.bottom());
    const double scale = std::min({ wanted, (width - unscaled.width()) / designed.width(),
        (height - unscaled.height()) / designed.height() });
    // Rounded down to a thousandth, so that rounding the scaled edges never adds a pixel.
    return std::max(SmallestScale, std::floor(scale * 1000) / 1000);
}

void fitToScreen(QWidget *window, const QWidget *owner)
{
    new ScreenFit(window, owner);
}

void setZoom(QWidget *window, double zoom)
{
    window->setProperty(ZoomProperty, zoom);
    if (auto *fit
        = window->findChild<ScreenFit *>(QStringLiteral("screenFit"), Qt::FindDirectChildrenOnly))
        fit->fit();
}

// From the scale the window has now, which is less than the zoom asked for where the screen
// holds no more.
void zoomIn(QWidget *window)
{
    const double now = layoutScale(window);
    for (const double step : ZoomSteps) {
        if (step > now + 0.001) return setZoom(window, step);
    }
}

void zoomOut(QWidget *window)
{
    const double now = layoutScale(window);
    for (auto step = std::rbegin(ZoomSteps); step != std::rend(ZoomSteps); ++step) {
        if (*step < now - 0.001) return setZoom(window, *step);
    }
}

} // namespace quizora
