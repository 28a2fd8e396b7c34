// What the item lists of the detail views share: their look, taking the keyboard as their pane shows,
// the keyboard after the list takes the focus, Space to preview, Delete and Backspace to stage, and the
// guard that tells the list's own selection changes from the ones it copies from its model.
#pragma once

#include "app/model/common/OutlineMove.h"

#include <QListView>

#include <functional>
#include <string>
#include <vector>

namespace bytemere {

// What an item list (outline, categories, recommendations) hands to the shared list commands; an absent
// action does nothing.
struct TreeListActions {
    // Space: toggles the preview of the current selection; true when a panel was shown or closed.
    std::function<bool()> quickLookKey;
    // Delete: stages or unstages the current staging subject.
    std::function<void()> stageSubject;
    // The context menu's "Quick Look": previews these absolute paths afresh.
    std::function<void(const std::vector<std::string>&)> quickLookPaths;
};

class ItemList : public QListView {
    Q_OBJECT

public:
    explicit ItemList(QWidget* parent = nullptr);

    // For a list that is the window's main content, as its pane comes on screen: takes the keyboard
    // unless a field holds it (buttons, such as the mode picker that brought the pane up, don't keep it).
    void takeFocusUnlessHeld();

protected:
    void focusInEvent(QFocusEvent* event) override;
    // Lays out rows that were inserted or removed before painting: the list lays them out only on a later
    // turn of the event loop, and a frame painted before that would show it empty.
    void paintEvent(QPaintEvent* event) override;

    // The look of a list of whole rows: selected by row in `mode`, never edited, no frame, no horizontal
    // scroll bar, scrolled by pixel.
    void setRowListLook(QAbstractItemView::SelectionMode mode);

    // Space goes to `quickLookKey` (accepted only when it shows or closes a preview, so the press goes on
    // otherwise); Delete and Backspace run `stage`. False for any other key, left for the caller.
    static bool handleItemKey(
        QKeyEvent* event, const std::function<bool()>& quickLookKey, const std::function<void()>& stage);

    // The keys of an outline: Left and Right go to `move`, Return and Enter to `open` (left to the caller
    // when there is none). False for any other key.
    static bool handleOutlineKey(
        QKeyEvent* event, const std::function<void(OutlineMove)>& move, const std::function<void()>& open);

    // Selects `row` alone and makes it current, or clears the selection for -1, as a copy of the model's
    // single selection; leaves the list be when it shows that already.
    void showSelectedRow(int row);

    // Runs `apply` as a copy of the model's selection, which selectionChanged must not hand back.
    void applyModelSelection(const std::function<void()>& apply);
    [[nodiscard]] bool applyingModelSelection() const noexcept { return applyingModelSelection_; }

private:
    bool applyingModelSelection_ = false;
};

} // namespace bytemere
