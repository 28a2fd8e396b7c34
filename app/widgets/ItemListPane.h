// A detail pane built around one item list: it holds the actions the list hands on, shows the list or,
// in its place, an empty state, passes the keyboard to the list, and has the list take it as the pane
// comes on screen.
#pragma once

#include "app/widgets/ItemList.h"

#include <QWidget>

class QStackedLayout;

namespace bytemere {

class ItemListPane : public QWidget {
    Q_OBJECT

public:
    explicit ItemListPane(ItemListActions actions, QWidget* parent = nullptr);

protected:
    // What the pane's list is made with; it lives as long as the pane.
    [[nodiscard]] ItemListActions& listActions() noexcept { return actions_; }
    // Stacks `list` and `emptyState` (both children of the pane) for the caller to place in its layout.
    [[nodiscard]] QStackedLayout* stackListAndEmptyState(ItemList& list, QWidget& emptyState);
    void showEmptyState(bool empty);

    // The pane came on screen, before its list takes the keyboard.
    virtual void appeared() {}
    // Another view replaced the pane (not its window being minimised).
    virtual void disappeared() {}

    void showEvent(QShowEvent* event) final;
    void hideEvent(QHideEvent* event) final;

private:
    ItemListActions actions_;
    ItemList* list_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QStackedLayout* stack_ = nullptr;
};

} // namespace bytemere
