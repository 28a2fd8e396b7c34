// What the item lists of the detail views share: their look, taking the keyboard as their pane shows,
// the keyboard after the list takes the focus, Space to preview, Delete and Backspace to stage, and the
// model's selection kept apart from the list's own: the list shows the model's without handing it back,
// and while the model swaps its rows the list's selection follows the rows it loses, not the user.
#pragma once

#include <QListView>

#include <functional>
#include <string>
#include <vector>

namespace bytemere {

// What an item list (outline, categories, recommendations, staged items) hands to the window's services;
// an absent action does nothing.
struct ItemListActions {
    // Space: toggles the preview of the current selection; true when a panel was shown or closed.
    std::function<bool()> quickLookKey;
    // Delete: stages or unstages the current staging subject.
    std::function<void()> stageSubject;
    // The context menu's "Quick Look": previews these absolute paths afresh.
    std::function<void(const std::vector<std::string>&)> quickLookPaths;
    // Shows these absolute paths in the file manager.
    std::function<void(const std::vector<std::string>&)> reveal;
};

class ItemList : public QListView {
    Q_OBJECT

public:
    // `actions` must outlive the list (its view holds them).
    explicit ItemList(ItemListActions& actions, QWidget* parent = nullptr);

    // For a list that is the window's main content, as its pane comes on screen: takes the keyboard
    // unless a control holds it (the toolbar's buttons, such as the mode picker that brought the pane up,
    // don't keep it; the footer's Rescan does).
    void takeFocusUnlessHeld();

    // The model's selection shown in the list.
    virtual void showModelSelection() = 0;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Lays out rows that were inserted or removed before painting: the list lays them out only on a later
    // turn of the event loop, and a frame painted before that would show it empty.
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

    // What the list view itself does when its selection changes: repaints the rows and tells assistive
    // technology what is news to it (see announceRow): a selection that moved from row to row while the
    // list has the keyboard is told by the row taking the focus; nothing while the model swaps its rows.
    virtual void listSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    // Tells assistive technology of a new current row while the list has the keyboard, as announceRow
    // tells it: the row's accessible child is its row, whatever the list's layout.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

    // The user selected `rows` in the list: the model is told.
    virtual void selectRows(const QModelIndexList& rows) = 0;

    // The look of a list of whole rows: selected by row in `mode`, never edited, no frame, no horizontal
    // scroll bar, scrolled by pixel.
    void setRowListLook(QAbstractItemView::SelectionMode mode);

    [[nodiscard]] const ItemListActions& actions() const noexcept { return actions_; }

    // Space goes to the actions' `quickLookKey` (accepted only when it shows or closes a preview, so the
    // press goes on otherwise); Delete and Backspace run `stage`. False for any other key, left for the caller.
    bool handleItemKey(QKeyEvent* event, const std::function<void()>& stage) const;

    // Selects `row` alone and makes it current, or clears the selection for -1, as a copy of the model's
    // single selection; leaves the list be when it shows that already.
    void showSelectedRow(int row);

    // Runs `apply` as a copy of the model's selection, which selectionChanged must not hand back.
    void applyModelSelection(const std::function<void()>& apply);
    [[nodiscard]] bool applyingModelSelection() const noexcept { return applyingModelSelection_; }

    // The model is about to swap its rows, or has swapped them (its selection is then shown again).
    void beginModelChange() noexcept { modelChanging_ = true; }
    void endModelChange();
    [[nodiscard]] bool modelChanging() const noexcept { return modelChanging_; }

private:
    // A button of a toolbar, which leaves the keyboard to the view it brings up.
    [[nodiscard]] static bool isToolbarButton(const QWidget* widget);
    ItemListActions& actions_;
    bool applyingModelSelection_ = false;
    bool modelChanging_ = false;
};

} // namespace bytemere
