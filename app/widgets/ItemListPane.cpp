/*
 * The pane holds its list and the list's empty state in one stacked layout that shows one or the
 * other, and it forwards focus to the list. On each show it lets a subclass react first, then asks
 * the list to take the keyboard.
 */
#include "app/widgets/ItemListPane.h"

#include <QShowEvent>
#include <QStackedLayout>

#include <utility>

namespace bytemere {

ItemListPane::ItemListPane(ItemListActions actions, QWidget* parent)
    : QWidget(parent)
    , actions_(std::move(actions))
{
}

QStackedLayout* ItemListPane::stackListAndEmptyState(ItemList& list, QWidget& emptyState)
{
    list_ = &list;
    emptyState_ = &emptyState;
    stack_ = new QStackedLayout;
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(list_);
    stack_->addWidget(emptyState_);
    // Focus goes to the list whichever widget the stack shows.
    setFocusProxy(list_);
    return stack_;
}

void ItemListPane::showEmptyState(bool empty)
{
    if (stack_ != nullptr) {
        // Before stackListAndEmptyState there is nothing to switch.
        stack_->setCurrentWidget(empty ? emptyState_ : static_cast<QWidget*>(list_));
    }
}

void ItemListPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    appeared();
    if (list_ != nullptr) {
        list_->takeFocusUnlessHeld();
    }
}

void ItemListPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised. Only a
    // hide by the program counts as the pane leaving.
    if (!event->spontaneous()) {
        disappeared();
    }
}

} // namespace bytemere
