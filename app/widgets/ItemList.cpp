/*
 * Behaviour shared by the item lists. The constructor rings the list for focus, and focus and
 * current-row changes go to the row-news helpers for assistive technology. A selection change
 * always runs the view's own handling, but the model hears of it only outside applyModelSelection
 * and outside a swap from beginModelChange to endModelChange. endModelChange lowers the swap flag
 * first and then shows the model's selection.
 */
#include "app/widgets/ItemList.h"

#include "app/widgets/FocusRing.h"
#include "app/widgets/RowListNews.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QToolBar>

namespace bytemere {

ItemList::ItemList(ItemListActions& actions, QWidget* parent)
    : QListView(parent)
    , actions_(actions)
{
    // A list with no current row (nothing selected yet) would show no sign of the keyboard.
    showFocusRing(*this);
}

void ItemList::setRowListLook(QAbstractItemView::SelectionMode mode)
{
    setSelectionMode(mode);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
}

void ItemList::takeFocusUnlessHeld()
{
    // The window's focus widget counts here, not the application's. A hidden holder, such as a
    // control on a pane just replaced, does not keep the keyboard, and neither does a toolbar
    // button.
    const QWidget* focused = window()->focusWidget();
    if (focused == nullptr || !focused->isVisible() || isToolbarButton(focused)) {
        setFocus(Qt::OtherFocusReason);
    }
}

bool ItemList::isToolbarButton(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget) == nullptr) {
        return false;
    }
    // The walk stops at the window's edge. A button anywhere inside a toolbar counts, but a
    // toolbar in a window above the button's own does not.
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (qobject_cast<const QToolBar*>(parent) != nullptr) {
            return true;
        }
    }
    return false;
}

void ItemList::paintEvent(QPaintEvent* event)
{
    executeDelayedItemsLayout();
    QListView::paintEvent(event);
}

void ItemList::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // Taking the focus makes the first row current without selecting it; the down arrow should then
    // select the first row, not the second.
    if (!selectionModel()->hasSelection() && currentIndex().isValid()) {
        // NoUpdate moves only the current row and leaves the empty selection as it is. The guard
        // keeps any resulting change from reaching the model.
        applyModelSelection([this] { selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate); });
    }
    // The list is told focused after this; then its current row is, so that a screen reader says the row
    // under the cursor and not only the list.
    tellRowAfterListFocus(*this, [this] { return modelChanging_; });
}

void ItemList::focusOutEvent(QFocusEvent* event)
{
    tellListFocusLost(*this);
    QListView::focusOutEvent(event);
}

void ItemList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // tellCurrentRow gets the base's own handling to run and the swap flag to go by.
    tellCurrentRow(*this, current, modelChanging_, [&] { QAbstractItemView::currentChanged(current, previous); });
}

void ItemList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    listSelectionChanged(selected, deselected);
    // Both guards are needed. Without them, a copy of the model's selection, or the rows a swap
    // takes away, would be handed to the model as the user's choice.
    if (!applyingModelSelection_ && !modelChanging_) {
        selectRows(selectionModel()->selectedRows());
    }
}

void ItemList::listSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The news goes out first, and then the base repaints the changed rows.
    tellSelection(*this, selected, deselected, modelChanging_);
    QAbstractItemView::selectionChanged(selected, deselected);
}

bool ItemList::handleItemKey(QKeyEvent* event, const std::function<void()>& stage) const
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Space returns true either way, so the caller never handles it as an unknown key. It is
        // ignored when quickLookKey is absent or shows nothing, so the press goes on.
        if (actions_.quickLookKey && actions_.quickLookKey()) {
            event->accept();
        } else {
            event->ignore();
        }
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Accepted even with no stage action, so Delete and Backspace never go past the list.
        if (stage) {
            stage();
        }
        event->accept();
        return true;
    default: return false;
    }
}

void ItemList::showSelectedRow(int row)
{
    applyModelSelection([this, row] {
        if (row >= 0) {
            const QModelIndex index = model()->index(row, 0);
            // Setting the row again would send selection and current-row news for nothing, so it
            // is skipped when the row is already selected and current.
            if (!selectionModel()->isSelected(index) || selectionModel()->currentIndex() != index) {
                selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            }
        } else if (selectionModel()->hasSelection()) {
            selectionModel()->clearSelection();
        }
    });
}

void ItemList::applyModelSelection(const std::function<void()>& apply)
{
    applyingModelSelection_ = true;
    // Selection changes that apply causes while it runs see the flag raised.
    apply();
    applyingModelSelection_ = false;
}

void ItemList::endModelChange()
{
    // The flag goes down before showModelSelection runs, so the list is no longer treated as
    // mid-swap.
    modelChanging_ = false;
    showModelSelection();
}

} // namespace bytemere
