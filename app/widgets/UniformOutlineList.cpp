#include "app/widgets/UniformOutlineList.h"

#include <QAbstractItemDelegate>
#include <QHoverEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace bytemere {

int UniformOutlineList::rowCount() const
{
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex UniformOutlineList::rowIndex(int row) const
{
    return model()->index(row, modelColumn(), rootIndex());
}

bool UniformOutlineList::isListRow(const QModelIndex& index) const
{
    return index.isValid() && index.model() == model() && index.parent() == rootIndex()
        && index.column() == modelColumn() && index.row() < rowCount();
}

int UniformOutlineList::rowHeight() const
{
    if (rowHeight_ <= 0 && rowCount() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = viewport()->rect();
        const QModelIndex first = rowIndex(0);
        rowHeight_ = std::max(1, itemDelegateForIndex(first)->sizeHint(option, first).height());
    }
    return std::max(1, rowHeight_);
}

int UniformOutlineList::rowAtContentY(qint64 y) const
{
    if (y < 0) {
        return -1;
    }
    return static_cast<int>(std::min<qint64>(y / rowHeight(), rowCount()));
}

QRect UniformOutlineList::visualRect(const QModelIndex& index) const
{
    if (!isListRow(index)) {
        return {};
    }
    const int height = rowHeight();
    const qint64 top = static_cast<qint64>(index.row()) * height - verticalOffset();
    return {0, static_cast<int>(top), viewport()->width(), height};
}

QModelIndex UniformOutlineList::indexAt(const QPoint& point) const
{
    if (point.x() < 0 || point.x() >= viewport()->width()) {
        return {};
    }
    const int row = rowAtContentY(static_cast<qint64>(point.y()) + verticalOffset());
    return row >= 0 && row < rowCount() ? rowIndex(row) : QModelIndex();
}

void UniformOutlineList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!isListRow(index)) {
        return;
    }
    // The scroll bar's range must cover rows that came since the last layout.
    executeDelayedItemsLayout();
    const QRect rect = visualRect(index);
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    const bool above = hint == EnsureVisible && rect.top() < area.top();
    const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
    int value = verticalScrollBar()->value();
    if (hint == PositionAtTop || above) {
        value += rect.top();
    } else if (hint == PositionAtBottom || below) {
        value += std::min(rect.top(), rect.bottom() - area.height() + 1);
    } else if (hint == PositionAtCenter) {
        value += rect.top() - (area.height() - rect.height()) / 2;
    }
    verticalScrollBar()->setValue(value);
}

void UniformOutlineList::doItemsLayout()
{
    rowHeight_ = 0; // measured again: the delegate's font or style may have changed
    QAbstractItemView::doItemsLayout();
}

void UniformOutlineList::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    const int height = rowHeight();
    const qint64 contents = static_cast<qint64>(rowCount()) * height;
    bar->setSingleStep(height);
    bar->setPageStep(viewport()->height());
    bar->setRange(
        0, static_cast<int>(std::clamp<qint64>(contents - viewport()->height(), 0, std::numeric_limits<int>::max())));
    // Rows are as wide as the list.
    horizontalScrollBar()->setRange(0, 0);
    // The scroll bars show or hide now, as the list view has them do (the scroll area would on a later
    // turn): a frame painted before then would be drawn beside a scroll bar the rows no longer need.
    QEvent request(QEvent::LayoutRequest);
    QAbstractScrollArea::event(&request);
    // Skips the list view's own, which would lay every row out: the item view's asks for more rows
    // when the last one shows.
    QAbstractItemView::updateGeometries();
}

int UniformOutlineList::horizontalOffset() const
{
    return 0;
}

int UniformOutlineList::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void UniformOutlineList::scrollContentsBy(int dx, int dy)
{
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
}

QModelIndex UniformOutlineList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers);
    const int count = rowCount();
    if (count == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    if (!isListRow(current)) {
        return rowIndex(0);
    }
    const int row = current.row();
    // A page moves by the rows in view less one, so that one row stays in sight.
    const int page = std::max(1, viewport()->height() / rowHeight() - 1);
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: return rowIndex(std::max(0, row - 1));
    case MoveDown:
    case MoveNext: return rowIndex(std::min(count - 1, row + 1));
    case MovePageUp: return rowIndex(std::max(0, row - page));
    case MovePageDown: return rowIndex(std::min(count - 1, row + page));
    case MoveHome: return rowIndex(0);
    case MoveEnd: return rowIndex(count - 1);
    case MoveLeft:
    case MoveRight: break;
    }
    return current;
}

void UniformOutlineList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (selectionModel() == nullptr) {
        return;
    }
    // The rows the rectangle touches; a point below the last row or beside the rows touches none.
    const QRect area = rect.normalized();
    const int count = rowCount();
    const int top = std::max(0, rowAtContentY(static_cast<qint64>(area.top()) + verticalOffset()));
    const int bottom = std::min(count - 1, rowAtContentY(static_cast<qint64>(area.bottom()) + verticalOffset()));
    QItemSelection selection;
    if (top <= bottom && area.right() >= 0 && area.left() < viewport()->width()) {
        selection.select(rowIndex(top), rowIndex(bottom));
    }
    selectionModel()->select(selection, command);
}

QRegion UniformOutlineList::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    const int count = rowCount();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex() || range.top() >= count) {
            continue;
        }
        const QRect rows(visualRect(rowIndex(range.top())).topLeft(),
            visualRect(rowIndex(std::min(range.bottom(), count - 1))).bottomRight());
        region += rows.intersected(area);
    }
    return region;
}

void UniformOutlineList::paintEvent(QPaintEvent* event)
{
    // As the list view does, without its layout: rows inserted or removed are in place before painting.
    executeDelayedItemsLayout();
    if (model() == nullptr || itemDelegate() == nullptr) {
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int first = std::max(0, rowAtContentY(static_cast<qint64>(area.top()) + verticalOffset()));
    const int last = std::min(rowCount() - 1, rowAtContentY(static_cast<qint64>(area.bottom()) + verticalOffset()));
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = state.testFlag(QStyle::State_Enabled);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        option.state = state;
        option.state.setFlag(
            QStyle::State_Selected, selectionModel() != nullptr && selectionModel()->isSelected(index));
        if (enabled) {
            const bool rowEnabled = model()->flags(index).testFlag(Qt::ItemIsEnabled);
            option.state.setFlag(QStyle::State_Enabled, rowEnabled);
            option.palette.setCurrentColorGroup(rowEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && current == index) {
            option.state |= QStyle::State_HasFocus;
            option.state.setFlag(QStyle::State_Editing, this->state() == EditingState);
        }
        option.state.setFlag(QStyle::State_MouseOver, index == hover_);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool UniformOutlineList::viewportEvent(QEvent* event)
{
    // The row under the pointer, kept as the item view keeps its own (which it doesn't share).
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: hover_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()); break;
    case QEvent::HoverLeave:
    case QEvent::Leave: hover_ = QPersistentModelIndex(); break;
    default: break;
    }
    return OutlineList::viewportEvent(event);
}

} // namespace bytemere
