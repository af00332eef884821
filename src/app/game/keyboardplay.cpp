/*
 * Adds keyboard control to a window without changing how the mouse works, by hanging small helper
 * objects on it as event filters. Key presses reach the window's filters only after the focused
 * control has ignored them, and each filter returns true to consume a key it handles. Qt calls the
 * most recently installed filter first, so a later addButtonKeys call gets a key before the answer
 * keys and Return handling. Every helper is a child of the window and is deleted with it. The
 * helpers mark the window with WA_KeyboardFocusChange, which FocusRing reads to decide whether to
 * draw.
 */
#include "app/game/keyboardplay.h"

#include "app/game/optionbutton.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quizora {

namespace {

    // A box the player can type into. The read-only question and answer boxes take no typing, and
    // the question box has the focus when the window first shows.
    bool isTypingBox(const QWidget *widget)
    {
        // A line edit counts only while it can be edited; read-only boxes let the letter keys
        // through.
        if (const auto *line = qobject_cast<const QLineEdit *>(widget)) return !line->isReadOnly();
        if (const auto *text = qobject_cast<const QTextEdit *>(widget)) return !text->isReadOnly();
        if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
            return !text->isReadOnly();
        // Any spin box counts, since none of them is read-only here.
        return qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
    }

    // A key with no modifier but, for the digits and Enter, the keypad's.
    bool isPlainKey(const QKeyEvent *event)
    {
        // Only the keypad flag may be set. Keypad Enter or keypad 3 still counts, while Shift+A or
        // Ctrl+1 does not. Auto-repeats are dropped, so holding a key down clicks once.
        return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && !event->isAutoRepeat();
    }

    // The control with the focus in `window`, when the focus is there at all.
    QWidget *focusIn(const QWidget *window)
    {
        // The focus may sit in another top-level window, such as a bank window, and then this
        // returns null.
        QWidget *focus = QApplication::focusWidget();
        return focus && focus->window() == window ? focus : nullptr;
    }

    // Drawn over the whole window, above every control, and transparent to the mouse.
    class FocusRing : public QWidget
    {
    public:
        // As a child of the window, this is painted after the window's other children once raise()
        // puts it on top.
        explicit FocusRing(QWidget *window)
            : QWidget(window)
        {
            setObjectName(QStringLiteral("focusRing"));
            // Lets clicks pass through to the controls underneath.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
            setFocusPolicy(Qt::NoFocus);
            setGeometry(window->rect());
            raise();
            // Watches the window so the overlay can follow its size and stay on top.
            window->installEventFilter(this);
            // Any focus change anywhere in the application repaints the ring; ringRect then
            // decides whether anything is drawn.
            connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
        }

        // Where the ring goes around the focused control, in the window's coordinates; empty while
        // the keyboard has not moved the focus or the control cannot be seen.
        QRect ringRect() const
        {
            QWidget *window = parentWidget();
            const QWidget *focus = focusIn(window);
            // No ring while the focus is outside this window, while the keyboard has not marked
            // the window, or while the control is hidden or scrolled out of view.
            if (!focus || !window->testAttribute(Qt::WA_KeyboardFocusChange)
                || focus->visibleRegion().isEmpty())
                return {};
            // The rect grows by gap plus width, 3 px, on every side. Example: a 100×30 control at
            // (10,20) gives a ring at (7,17) of size 106×36.
            return QRect(focus->mapTo(window, QPoint()), focus->size())
                .adjusted(-RingGap - RingWidth, -RingGap - RingWidth, RingGap + RingWidth,
                    RingGap + RingWidth);
        }

        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == parent()) {
                // A resize keeps the overlay covering the window. A newly added child would stack
                // above the overlay, so it is raised again. Layout changes and showing can move
                // the focused control, so they repaint.
                if (event->type() == QEvent::Resize)
                    setGeometry(parentWidget()->rect());
                else if (event->type() == QEvent::ChildAdded)
                    raise();
                else if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
                    update();
            }
            // Only watches; the window still handles every event.
            return false;
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            const QRect ring = ringRect();
            if (ring.isEmpty()) return;
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPen pen(palette().color(QPalette::Active, QPalette::Highlight), RingWidth);
            painter.setPen(pen);
            // The pen is centred on the path, so a 1 px inset keeps the 2 px stroke inside the
            // ring rect.
            const qreal inset = RingWidth / 2.0;
            painter.drawRoundedRect(QRectF(ring).adjusted(inset, inset, -inset, -inset), 3, 3);
        }

    private:
        static constexpr int RingWidth = 2;
        static constexpr int RingGap = 1;
    };

    // Return and Enter reach the window only when the focused control did not take them.
    class ReturnPressesButtons : public QObject
    {
    public:
        explicit ReturnPressesButtons(QWidget *window)
            : QObject(window)
            , m_window(window)
        {
            window->installEventFilter(this);
        }

        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched != m_window || event->type() != QEvent::KeyPress) return false;
            const auto *key = static_cast<QKeyEvent *>(event);
            // Other keys, and Return with Ctrl, Shift or Alt or held down, go on unchanged.
            if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !isPlainKey(key))
                return false;
            auto *button = qobject_cast<QAbstractButton *>(focusIn(m_window));
            // A focused control that is not a button, focus outside the window, or a disabled
            // button all leave the key unhandled.
            if (!button || !button->isEnabled()) return false;
            // Marks the window for the ring, as a Tab would.
            m_window->setAttribute(Qt::WA_KeyboardFocusChange);
            button->click();
            return true;
        }

    private:
        QWidget *m_window;
    };

    class AnswerKeys : public QObject
    {
    public:
        AnswerKeys(QWidget *window, const std::array<OptionButton *, 4> &buttons)
            : QObject(window)
            , m_window(window)
            , m_buttons(buttons)
        {
            window->installEventFilter(this);
        }

        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched != m_window || event->type() != QEvent::KeyPress) return false;
            const auto *key = static_cast<QKeyEvent *>(event);
            const int answer = answerOf(key->key());
            // Typing boxes keep their keys: the digits and letters must stay free for the score
            // field.
            if (answer == 0 || !isPlainKey(key) || isTypingBox(focusIn(m_window))) return false;
            OptionButton *button = m_buttons[answer - 1];
            // A disabled answer still swallows its key, so later filters and the window never see
            // it.
            if (!button->isEnabled()) return true;
            m_window->setAttribute(Qt::WA_KeyboardFocusChange);
            // A click takes the focus first, without choosing, then chooses on release.
            button->setFocus(Qt::MouseFocusReason);
            button->click();
            return true;
        }

    private:
        static int answerOf(int key)
        {
            // Example: Key_C gives 3, and Key_2 gives 2. Any other key gives 0, which means "not
            // an answer key".
            if (key >= Qt::Key_A && key <= Qt::Key_D) return key - Qt::Key_A + 1;
            if (key >= Qt::Key_1 && key <= Qt::Key_4) return key - Qt::Key_1 + 1;
            return 0;
        }

        QWidget *m_window;
        std::array<OptionButton *, 4> m_buttons;
    };

    class ButtonKeys : public QObject
    {
    public:
        ButtonKeys(QWidget *window, const QList<std::pair<Qt::Key, QAbstractButton *>> &keys)
            : QObject(window)
            , m_window(window)
            , m_keys(keys)
        {
            window->installEventFilter(this);
        }

        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched != m_window || event->type() != QEvent::KeyPress) return false;
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!isPlainKey(key) || isTypingBox(focusIn(m_window))) return false;
            // The first pair with a matching key wins, so a later duplicate of the same key is
            // never reached.
            for (const auto &[code, button] : m_keys) {
                if (key->key() != code) continue;
                // A hidden or disabled button still consumes its key, so no other filter acts on
                // it.
                if (!button->isVisible() || !button->isEnabled()) return true;
                m_window->setAttribute(Qt::WA_KeyboardFocusChange);
                // As a click does: the focus first, then the button's work.
                button->setFocus(Qt::MouseFocusReason);
                button->click();
                return true;
            }
            return false;
        }

    private:
        QWidget *m_window;
        QList<std::pair<Qt::Key, QAbstractButton *>> m_keys;
    };

} // namespace

void enableKeyboardPlay(QWidget *window)
{
    // Parented to the window, so the helpers need no stored pointer and are deleted with it.
    // Return handling is installed before the ring, and both come before any key helpers added
    // later.
    new ReturnPressesButtons(window);
    new FocusRing(window);
}

void addAnswerKeys(QWidget *window, const std::array<OptionButton *, 4> &answerButtons)
{
    // The button pointers are copied into the filter, so the buttons must live as long as the
    // window.
    new AnswerKeys(window, answerButtons);
}

} // namespace quizora

namespace quizora {

void addButtonKeys(QWidget *window, const QList<std::pair<Qt::Key, QAbstractButton *>> &keys)
{
    // The list is copied into the filter, and every button in it must outlive the window.
    new ButtonKeys(window, keys);
}

} // namespace quizora
