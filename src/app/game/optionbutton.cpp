#include "app/game/optionbutton.h"

#include "app/twips.h"

#include <QFocusEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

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

namespace quizora {

// The style draws the round indicator at one size in pixels; in a window laid out larger or
// smaller it is drawn to the window's scale, so that it stays whole inside the option.
void OptionButton::paintEvent(QPaintEvent *event)
{
    const double scale = layoutScale(this);
    if (scale == 1.0) return QRadioButton::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    option.rect = QRect(0, 0, qRound(width() / scale), qRound(height() / scale));
    painter.drawControl(QStyle::CE_RadioButton, option);
}

} // namespace quizora
