/*
 * Reads a button's role, name, state and actions from its settings at the moment they are asked
 * for, not from when its interface was made. menu() feeds role, description, state and actions
 * alike. A menu given by setOpensMenu, kept as a dynamic property, is used before a tool or push
 * button's own menu.
 */
#include "app/widgets/ButtonAccessible.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace bytemere {

namespace {

// The menu a button pops up itself, given by setOpensMenu.
constexpr const char* opensMenuProperty = "bytemereOpensMenu";

} // namespace

ButtonAccessible::ButtonAccessible(QAbstractButton* button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

QAccessible::Role ButtonAccessible::role() const
{
    // A checkable button is decided first: an exclusive one is a radio button, a disclosure is a
    // plain button and any other toggle is a check box.
    if (button()->isCheckable()) {
        if (isExclusive()) {
            return QAccessible::RadioButton;
        }
        return isDisclosure(*button()) ? QAccessible::Button : QAccessible::CheckBox;
    }
    if (menu() != nullptr) {
        const auto* tool = qobject_cast<const QToolButton*>(button());
        // Only a tool button with its own menu in delayed-popup mode is a drop-down. Any other
        // button with a menu, setOpensMenu's included, is a menu button.
        return tool != nullptr && tool->menu() != nullptr && tool->popupMode() == QToolButton::DelayedPopup
            ? QAccessible::ButtonDropDown
            : QAccessible::ButtonMenu;
    }
    return QAccessible::Button;
}

QString ButtonAccessible::text(QAccessible::Text t) const
{
    QString said = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && said.isEmpty()) {
        // The button's text without its mnemonic marks ("&&" is a plain "&"), else its tooltip.
        const QString shown = button()->text();
        // Each '&' is dropped and the character after it kept: "Save &As" reads "Save As", "A&&B"
        // reads "A&B", and a trailing '&' stays.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown[i] == u'&' && i + 1 < shown.size()) {
                ++i;
            }
            said.append(shown[i]);
        }
        if (said.isEmpty()) {
            // The tooltip may be rich text, so it is reduced to plain text.
            said = QTextDocumentFragment::fromHtml(button()->toolTip()).toPlainText();
        }
    } else if (t == QAccessible::Description) {
        if (!said.isEmpty() && said == text(QAccessible::Name)) {
            // A tooltip that only repeats the name ("Tree") would be spoken twice.
            said.clear();
        }
        if (menu() != nullptr) {
            // Qt 6.4's bridge passes on "has a popup" but not of what kind, which a screen reader needs to say
            // so; it comes before what the tooltip says of the button.
            said = said.isEmpty() ? QStringLiteral("Opens a menu") : QStringLiteral("Opens a menu. ") + said;
        }
    } else if (t == QAccessible::Accelerator && said.isEmpty()) {
        // With no accelerator set, the button's shortcut is given in the platform's own notation.
        said = button()->shortcut().toString(QKeySequence::NativeText);
    }
    return said;
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = button()->isDown();
    if (button()->isCheckable()) {
        state.checkable = true;
        state.checked = button()->isChecked();
        // A disclosure also sets expanded and collapsed from its checked state, the pair
        // sendAccessibleExpandedChange reports.
        if (isDisclosure(*button())) {
            state.expandable = true;
            state.expanded = button()->isChecked();
            state.collapsed = !button()->isChecked();
        }
    }
    if (const auto* push = qobject_cast<const QPushButton*>(button()); push != nullptr && push->isDefault()) {
        state.defaultButton = true;
    }
    state.hasPopup = menu() != nullptr;
    return state;
}

QStringList ButtonAccessible::actionNames() const
{
    QStringList names;
    // A disabled button offers only the base actions. A button with a menu offers showing it in
    // place of press and toggle.
    if (button()->isEnabled()) {
        if (menu() != nullptr) {
            names << showMenuAction();
        } else {
            names << pressAction();
            if (button()->isCheckable()) {
                names << toggleAction();
            }
        }
    }
    return names + QAccessibleWidget::actionNames();
}

void ButtonAccessible::doAction(const QString& actionName)
{
    if (!button()->isEnabled()) {
        return;
    }
    if (actionName == showMenuAction() && menu() != nullptr) {
        // A setOpensMenu button pops the menu up on its own click, so it is clicked rather than
        // asked to show a menu it may not hold.
        if (button()->property(opensMenuProperty).isValid()) {
            button()->click();
        } else if (auto* tool = qobject_cast<QToolButton*>(button())) {
            tool->showMenu();
        } else if (auto* push = qobject_cast<QPushButton*>(button())) {
            push->showMenu();
        }
    } else if (actionName == pressAction() || actionName == toggleAction()) {
        button()->click();
    } else {
        QAccessibleWidget::doAction(actionName);
    }
}

QAbstractButton* ButtonAccessible::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

bool ButtonAccessible::isExclusive() const
{
    const auto* tool = qobject_cast<const QToolButton*>(button());
    const QAction* action = tool != nullptr ? tool->defaultAction() : nullptr;
    return button()->autoExclusive()
        || (action != nullptr && action->actionGroup() != nullptr && action->actionGroup()->isExclusive());
}

QMenu* ButtonAccessible::menu() const
{
    // qobject_cast yields null when the property is unset or holds no menu.
    if (auto* own = qobject_cast<QMenu*>(button()->property(opensMenuProperty).value<QObject*>())) {
        return own;
    }
    if (const auto* tool = qobject_cast<const QToolButton*>(button())) {
        return tool->menu();
    }
    const auto* push = qobject_cast<const QPushButton*>(button());
    return push != nullptr ? push->menu() : nullptr;
}

bool isDisclosure(const QAbstractButton& button)
{
    const auto* tool = qobject_cast<const QToolButton*>(&button);
    // Any arrow type other than NoArrow counts. Role and state ask this only of checkable buttons.
    return tool != nullptr && tool->arrowType() != Qt::NoArrow;
}

void setOpensMenu(QAbstractButton& button, QMenu& menu)
{
    button.setProperty(opensMenuProperty, QVariant::fromValue(static_cast<QObject*>(&menu)));
}

} // namespace bytemere
