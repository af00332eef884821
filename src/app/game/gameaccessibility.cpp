/*
 * Gives screen readers custom descriptions of flagged widgets through a Qt accessibility factory.
 * markOutOfSight and exposeCountAsValue only set dynamic properties on a widget. gameAccessible
 * reads those properties when Qt asks for the widget's accessible interface, and builds the
 * matching interface. countChanged stores a count's maximum where CountAccessible reads it, then
 * sends a value change event. A flag must therefore be set before Qt first creates the widget's
 * interface.
 */
#include "app/game/gameaccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace quizora {

namespace {

    // Dynamic property names shared by the setters below and by the factory.
    constexpr char OutOfSightProperty[] = "quizoraOutOfSight";
    constexpr char CountProperty[] = "quizoraCount";
    constexpr char CountMaximumProperty[] = "quizoraCountMaximum";

    class OutOfSightAccessible : public QAccessibleWidget
    {
    public:
        explicit OutOfSightAccessible(QWidget *widget)
            : QAccessibleWidget(widget, QAccessible::RadioButton)
        {
        }

        // Reported as an invisible, off-screen radio button that cannot take the focus but can be
        // checked. The checked state is read from the button each time it is asked for.
        QAccessible::State state() const override
        {
            QAccessible::State state = QAccessibleWidget::state();
            state.invisible = true;
            state.offscreen = true;
            state.focusable = false;
            state.checkable = true;
            if (const auto *button = qobject_cast<const QAbstractButton *>(widget()))
                state.checked = button->isChecked();
            return state;
        }
    };

    class CountAccessible : public QAccessibleWidget, public QAccessibleValueInterface
    {
    public:
        explicit CountAccessible(QWidget *widget)
            : QAccessibleWidget(widget, QAccessible::ProgressBar)
        {
        }

        // Qt reaches the value interface through this cast; without it, the value members below
        // would never be called.
        void *interface_cast(QAccessible::InterfaceType type) override
        {
            if (type == QAccessible::ValueInterface)
                return static_cast<QAccessibleValueInterface *>(this);
            return QAccessibleWidget::interface_cast(type);
        }

        QString text(QAccessible::Text t) const override
        {
            // The value text is the box's text exactly as shown.
            if (t == QAccessible::Value) return box()->text();
            return QAccessibleWidget::text(t);
        }

        // Text that is not a number gives 0.
        QVariant currentValue() const override { return box()->text().toInt(); }
        // Left empty, so a screen reader cannot change the count.
        void setCurrentValue(const QVariant &) override { }
        QVariant maximumValue() const override
        {
            const QVariant maximum = widget()->property(CountMaximumProperty);
            // Falls back to 100 until countChanged has stored a maximum.
            return maximum.isValid() ? maximum.toInt() : 100;
        }
        QVariant minimumValue() const override { return 0; }
        QVariant minimumStepSize() const override { return 1; }

    private:
        const QLineEdit *box() const { return static_cast<const QLineEdit *>(widget()); }
    };

    // Returning nullptr leaves the widget to Qt's own factories, so unflagged widgets keep their
    // standard description. The out-of-sight flag is checked first. The count flag only takes
    // effect on a QLineEdit, because CountAccessible reads the box's text.
    QAccessibleInterface *gameAccessible(const QString &, QObject *object)
    {
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget) return nullptr;
        if (widget->property(OutOfSightProperty).toBool()) return new OutOfSightAccessible(widget);
        if (widget->property(CountProperty).toBool() && qobject_cast<QLineEdit *>(widget))
            return new CountAccessible(widget);
        return nullptr;
    }

} // namespace

void markOutOfSight(QWidget *control)
{
    control->setProperty(OutOfSightProperty, true);
}

void exposeCountAsValue(QLineEdit *box)
{
    box->setProperty(CountProperty, true);
}

void countChanged(QLineEdit *box, int maximum)
{
    box->setProperty(CountMaximumProperty, maximum);
    // The event carries the count as a number, and 0 for text that is not one.
    QAccessibleValueChangeEvent event(box, box->text().toInt());
    QAccessible::updateAccessibility(&event);
}

void installGameAccessibility()
{
    // The static's initialiser runs on the first call only, so however often this is called, the
    // factory is installed once.
    static const bool installed = [] {
        QAccessible::installFactory(gameAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quizora
