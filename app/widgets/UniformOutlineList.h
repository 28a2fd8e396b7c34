// An outline list whose rows all have one height and span the list's width: it places row r at r times
// that height by arithmetic. A QListView lays every row out (one position each) whenever rows come or
// go, and finding a row far down makes it do so at once; at a million rows that is longer than a frame.
// Here showing, selecting or scrolling to any row takes the same time however many rows there are.
// One column, no hidden rows, no spacing, grid, wrapping or rubber band: what the outline uses.
#pragma once

#include "app/widgets/OutlineList.h"

#include <QPersistentModelIndex>

namespace bytemere {

class UniformOutlineList : public OutlineList {
    Q_OBJECT

public:
    using OutlineList::OutlineList;

    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Measures the row height (the delegate's size hint of the first row) and sets the scroll bars.
    void doItemsLayout() override;

    // The height of every row: the delegate's size hint of the first row, measured again at each layout.
    [[nodiscard]] int rowHeight() const;

protected:
    // Sets the scroll bars from the row count and height.
    void updateGeometries() override;
    [[nodiscard]] int horizontalOffset() const override;
    [[nodiscard]] int verticalOffset() const override;
    void scrollContentsBy(int dx, int dy) override;
    [[nodiscard]] QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    [[nodiscard]] int rowCount() const;
    // The row at `y` in the list's coordinates (from its first row); -1 above the first row, rowCount()
    // below the last.
    [[nodiscard]] int rowAtContentY(qint64 y) const;
    [[nodiscard]] QModelIndex rowIndex(int row) const;
    [[nodiscard]] bool isListRow(const QModelIndex& index) const;

    mutable int rowHeight_ = 0; // 0: not measured yet
    QPersistentModelIndex hover_;
};

} // namespace bytemere
