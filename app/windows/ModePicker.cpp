/*
 * Shows a row of text buttons, one per mode, each driven by a checkable QAction in an exclusive
 * group whose data holds the mode. Triggering an action emits modeChosen. showModes hides the
 * modes that are not offered and checks the current one by pairing actions with buttons by index.
 * That pairing relies on both being created in the same order of allMainModes.
 */
#include "app/windows/ModePicker.h"

#include "app/model/common/PlainText.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

namespace bytemere {

ModePicker::ModePicker(QWidget* parent)
    : QWidget(parent)
    , group_(new QActionGroup(this))
{
    setObjectName(QStringLiteral("modePicker"));
    setAccessibleName(QStringLiteral("View"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group_->setExclusive(true);
    for (MainMode mode : allMainModes) {
        const QString name = plainText::fromBytes(title(mode));
        auto* action = new QAction(name, group_);
        action->setCheckable(true);
        // The mode is stored as an int and read back by showModes to match actions against the
        // offered modes.
        action->setData(static_cast<int>(mode));
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(false);
        button->setObjectName(name);
        layout->addWidget(button);
        // Connected to triggered, not toggled, so setChecked in showModes emits no modeChosen.
        connect(action, &QAction::triggered, this, [this, mode] { emit modeChosen(mode); });
    }
}

void ModePicker::showModes(const std::vector<MainMode>& offered, MainMode current)
{
    const QList<QAction*> actions = group_->actions();
    // Actions and buttons are paired by index; both lists follow the order in which they were
    // created.
    const QList<QToolButton*> buttons = findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < actions.size(); ++i) {
        const auto mode = static_cast<MainMode>(actions[i]->data().toInt());
        const bool isOffered = std::find(offered.begin(), offered.end(), mode) != offered.end();
        actions[i]->setVisible(isOffered);
        // In an exclusive group, checking one action unchecks the previous one. A current mode
        // that is not offered is still checked, only hidden.
        actions[i]->setChecked(mode == current);
        if (i < buttons.size()) {
            buttons[i]->setVisible(isOffered);
        }
    }
}

QStringList ModePicker::titles() const
{
    QStringList titles;
    for (QAction* action : group_->actions()) {
        if (action->isVisible()) {
            titles.append(action->text());
        }
    }
    return titles;
}

QWidget* ModePicker::checkedSegment() const
{
    for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        // isVisibleTo(this) judges visibility relative to the picker, so this works while the
        // picker itself is hidden; a hidden current mode gives nullptr.
        if (button->defaultAction() != nullptr && button->defaultAction()->isChecked() && button->isVisibleTo(this)) {
            return button;
        }
    }
    return nullptr;
}

} // namespace bytemere
