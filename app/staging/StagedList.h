// The Staged view's list: everything staged as an outline over StagedItemsModel, with each row's own
// buttons (open, unstage, reveal) and its context menu. Keys: the arrows open, close and climb, Space
// previews, Delete unstages.
#pragma once

#include "app/model/staging/StagedItemsModel.h"
#include "app/widgets/OutlineList.h"
#include "app/widgets/RowAccessibility.h"

#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace bytemere {

class StagedRowDelegate;

class StagedList final : public OutlineList {
    Q_OBJECT

public:
    StagedList(StagedItemsModel& model, ItemListActions& actions, QWidget* parent = nullptr);

    [[nodiscard]] StagedRowDelegate& rowDelegate() const noexcept { return *delegate_; }
    // The model's selection shown in the list.
    void showModelSelection() override;
    // Builds the row menu for the selection the click leaves (nullptr when there is none); the caller owns it.
    [[nodiscard]] QMenu* makeRowMenu(const PathSet& paths);
    // What a screen reader finds in `row` besides its name: the chevron's button, the risk mark, the
    // unstage button, the failure and its reveal button.
    [[nodiscard]] AccessibleRow accessibleRow(int row) const;

protected:
    void moveSelection(OutlineMove step) override;
    [[nodiscard]] int rowDepth(int row) const override;
    // Delete takes the selected items off the list; Return has no action of its own here.
    void deleteSelection() override;
    void selectRows(const QModelIndexList& rows) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Handles a press on a row's own buttons; true when it was one.
    bool pressRowButton(const QPoint& point);
    // The path of the keyboard's row, when there is one.
    [[nodiscard]] std::optional<std::string> currentPath() const;

    StagedItemsModel& model_;
    StagedRowDelegate* delegate_;
    // The keyboard's row while the model makes its rows anew.
    std::optional<std::string> keyboardRow_;
};

} // namespace bytemere
