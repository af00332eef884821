#pragma once

#include <QRadioButton>

namespace quizora {

// An option button: the option buttons of one parent form one exclusive group, and an option
// selects itself when it receives the keyboard focus. Its handler is connected to selected(),
// which fires only when the option becomes selected.
class OptionButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit OptionButton(const QString &text, QWidget *parent);

    // Takes the focus and with it the selection, clearing every other option of the group.
    void takeFocus();

signals:
    void selected();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quizora
