#include "app/widgets/NamedComboBox.h"

#include "app/widgets/RowAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace bytemere {

namespace {

// Marks the combo boxes made here: others keep Qt's own interface.
constexpr const char* namedProperty = "bytemereNamedComboBox";

class NamedComboBoxAccessible final : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    [[nodiscard]] QComboBox* box() const { return static_cast<QComboBox*>(object()); }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return box()->accessibleName();
        case QAccessible::Value: return box()->currentText();
        default: return QAccessibleWidget::text(kind);
        }
    }

    // Its list of entries, as Qt's own interface has it.
    [[nodiscard]] int childCount() const override { return box()->view() != nullptr ? 1 : 0; }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        return index == 0 && box()->view() != nullptr ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && box()->view() != nullptr && child->object() == box()->view() ? 0 : -1;
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view() != nullptr && box()->view()->isVisible();
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override
    {
        return {showMenuAction(), pressAction(), setFocusAction()};
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view() != nullptr && box()->view()->isVisible()) {
                box()->hidePopup();
            } else {
                box()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

} // namespace

QAccessibleInterface* namedComboBoxAccessible(QObject* object)
{
    if (object == nullptr || !object->property(namedProperty).toBool()) {
        return nullptr;
    }
    auto* box = qobject_cast<QComboBox*>(object);
    return box != nullptr ? new NamedComboBoxAccessible(box) : nullptr;
}

QComboBox* namedComboBox(const QString& name, QWidget* parent)
{
    installAccessibility();
    auto* box = new QComboBox(parent);
    box->setProperty(namedProperty, true);
    box->setAccessibleName(name);
    return box;
}

} // namespace bytemere
