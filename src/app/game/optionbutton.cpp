#include "app/game/optionbutton.h"

#include <QFocusEvent>

namespace quizora {

OptionButton::OptionButton(const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
{
    setAutoExclusive(true);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on) emit selected();
    });
}

void OptionButton::takeFocus()
{
    setFocus(Qt::OtherFocusReason);
    // The focus only arrives while the window is active; the selection must not wait for it.
    setChecked(true);
}

void OptionButton::focusInEvent(QFocusEvent *event)
{
    QRadioButton::focusInEvent(event);
    // Focus returning with its window, or from a menu, is no choice of the user's.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        setChecked(true);
        break;
    default:
        break;
    }
}

} // namespace quizora
