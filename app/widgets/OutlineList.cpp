/*
 * Plays a row's opening or closing as a slide of two pictures of the viewport below the row, one
 * taken before and one after the model changes, while a QVariantAnimation steps through the
 * opening spring. moving_ exists only while a motion runs. finishMotion drops it, and key presses,
 * mouse presses, wheel turns, resizes, scrolling and model changes call finishMotion before they
 * act.
 */
#include "app/widgets/OutlineList.h"

#include "app/model/common/Spring.h"
#include "app/widgets/RowAccessibility.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVariantAnimation>

#include <cmath>

namespace bytemere {

OutlineList::OutlineList(ItemListActions& actions, QWidget* parent)
    : ItemList(actions, parent)
    , motion_(new QVariantAnimation(this))
{
    // The animation runs through the spring's time; each frame reads the spring at that time.
    const double settling = openingSpring.settlingSeconds();
    motion_->setStartValue(0.0);
    motion_->setEndValue(settling);
    motion_->setDuration(static_cast<int>(std::ceil(settling * 1000)));
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& seconds) {
        if (moving_ == nullptr) {
            return;
        }
        // progress is the spring's value, which may pass 1 before settling; the repaint starts at
        // the moving row's top, or at the viewport's top when that row is scrolled partly above
        // it.
        moving_->progress = openingSpring.valueAt(seconds.toDouble());
        const QModelIndex row = model()->index(moving_->row, modelColumn(), rootIndex());
        const int from = std::max(0, visualRect(row).top());
        viewport()->update(0, from, viewport()->width(), viewport()->height() - from);
    });
    connect(motion_, &QAbstractAnimation::finished, this, &OutlineList::finishMotion);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &OutlineList::finishMotion);
}

OutlineList::~OutlineList() = default;

void OutlineList::deleteSelection()
{
    if (actions().stageSubject) {
        actions().stageSubject();
    }
}

double OutlineList::chevronTurn(int row, bool isExpanded) const
{
    if (moving_ != nullptr && row == moving_->row) {
        return moving_->opens ? moving_->progress : 1 - moving_->progress;
    }
    return isExpanded ? 1 : 0;
}

bool OutlineList::animates() const
{
    return style()->styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, this) > 0;
}

void OutlineList::openOrClose(int row, const std::function<void()>& change)
{
    announceOpening(*this, row, [&] { moveRows(row, change); });
}

void OutlineList::moveRows(int row, const std::function<void()>& change)
{
    finishMotion();
    QAbstractItemModel* rows = model();
    if (rows == nullptr || row < 0 || row >= rows->rowCount(rootIndex()) || !animates() || !isVisible()) {
        change();
        return;
    }
    executeDelayedItemsLayout();
    const QRect anchor = visualRect(rows->index(row, modelColumn(), rootIndex()));
    const int top = anchor.bottom() + 1;
    const int space = viewport()->height() - top;
    // Example: a row whose bottom is at y 39 in a viewport 300 high gives top 40 and space 260; a
    // row that is not laid out, one above the viewport, or one at the viewport's foot leaves no
    // room to move.
    if (!anchor.isValid() || anchor.bottom() < 0 || space <= 0) {
        change();
        return;
    }
    const int countBefore = rows->rowCount(rootIndex());
    // The closing height and the before picture must be taken before change(), while the rows that
    // will go are still laid out.
    const int closingHeight = openedHeight(row, top, space);
    const QPixmap before = pictureBelow(top);

    change();

    const int countAfter = rows->rowCount(rootIndex());
    // An unchanged count means the row neither opened nor closed; a row number now past the end
    // has no row to move from.
    if (countAfter == countBefore || row >= countAfter) {
        return;
    }
    executeDelayedItemsLayout();
    // The row stays where it was (a scroll bar that comes or goes only changes the width), or the list
    // moved and there is no place to move from.
    const QRect anchorAfter = visualRect(rows->index(row, modelColumn(), rootIndex()));
    if (anchorAfter.top() != anchor.top() || anchorAfter.bottom() != anchor.bottom()) {
        return;
    }
    auto moving = std::make_unique<Moving>();
    moving->row = row;
    moving->opens = countAfter > countBefore;
    moving->top = top;
    // An opening is measured after the change, once its new rows are laid out; with no deeper rows
    // below, the height is 0 and nothing moves.
    moving->height = moving->opens ? openedHeight(row, top, space) : closingHeight;
    if (moving->height <= 0) {
        return;
    }
    const QPixmap after = pictureBelow(top);
    // When the row opens, block is the after picture with the new rows at its top, and rest, the
    // old view, slides down behind it; when it closes, the old rows are the block and the after
    // picture slides up.
    moving->block = moving->opens ? after : before;
    moving->rest = moving->opens ? before : after;
    moving_ = std::move(moving);
    motion_->start();
    viewport()->update();
}

void OutlineList::finishMotion()
{
    if (moving_ == nullptr) {
        return;
    }
    moving_.reset();
    motion_->stop();
    viewport()->update();
}

int OutlineList::openedHeight(int row, int top, int space) const
{
    const int depth = rowDepth(row);
    const int count = model()->rowCount(rootIndex());
    int bottom = top;
    // Walks down from the row while the rows stand deeper, taking each one's bottom; a row with no
    // deeper row after it gives 0, and the walk stops once the height reaches space.
    for (int below = row + 1; below < count && rowDepth(below) > depth; ++below) {
        bottom = visualRect(model()->index(below, modelColumn(), rootIndex())).bottom() + 1;
        if (bottom - top >= space) {
            return space;
        }
    }
    return bottom - top;
}

QPixmap OutlineList::pictureBelow(int top) const
{
    return viewport()->grab(QRect(0, top, viewport()->width(), viewport()->height() - top));
}

void OutlineList::paintMotion(QPaintEvent* event)
{
    const Moving& moving = *moving_;
    const int width = viewport()->width();
    // The rows above stay where they are and are drawn as ever: the moving row's chevron turns.
    const QRegion above = event->region() & QRect(0, 0, width, moving.top);
    if (!above.isEmpty()) {
        QPaintEvent part(above);
        // The part above the row goes through the list's normal painting, with a paint event
        // limited to that region.
        ItemList::viewportEvent(&part);
    }
    // Below, the opening shows as much of the block as the spring has reached, and what follows it
    // comes after; the spring's overshoot leaves a sliver of the list's background between them.
    const double shown = (moving.opens ? moving.progress : 1 - moving.progress) * moving.height;
    // Example: an opening with height 200 at progress 0.5 ends the block 100 below top; at 1.05,
    // shown is 210, the block stays clipped to 200 and rest starts 10 lower. A closing whose
    // spring passes 1 makes shown negative, which is held at 0.
    const int blockEnd = moving.top + static_cast<int>(std::lround(std::max(0.0, shown)));
    QPainter painter(viewport());
    painter.setClipRegion(
        event->region() & QRect(0, moving.top, width, std::min(blockEnd, moving.top + moving.height) - moving.top));
    painter.drawPixmap(QPoint(0, moving.top), moving.block);
    painter.setClipRegion(event->region() & QRect(0, blockEnd, width, viewport()->height() - blockEnd));
    painter.drawPixmap(QPoint(0, blockEnd), moving.rest);
}

void OutlineList::keyPressEvent(QKeyEvent* event)
{
    finishMotion();
    if (handleItemKey(event, [this] { deleteSelection(); })) {
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        moveSelection(event->key() == Qt::Key_Left ? OutlineMove::left : OutlineMove::right);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (openSelection()) {
            event->accept();
            return;
        }
        break;
    default: break;
    }
    QListView::keyPressEvent(event);
}

bool OutlineList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        if (moving_ != nullptr) {
            paintMotion(static_cast<QPaintEvent*>(event));
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    // Input that acts on rows by their place ends the motion first, and a resize would leave the
    // pictures the wrong size.
    case QEvent::Resize: finishMotion(); break;
    default: break;
    }
    return ItemList::viewportEvent(event);
}

void OutlineList::rowsInserted(const QModelIndex& parent, int start, int end)
{
    finishMotion();
    ItemList::rowsInserted(parent, start, end);
}

void OutlineList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    finishMotion();
    ItemList::rowsAboutToBeRemoved(parent, start, end);
}

void OutlineList::reset()
{
    finishMotion();
    ItemList::reset();
}

} // namespace bytemere
