/*
 * Drives a UniformOutlineList subclass over a model of a million rows, or three, to check that
 * placing, finding, scrolling to, paging through, clicking and painting rows all follow from row
 * numbers and a single row height. The fixture builds the model, a delegate that fixes every row
 * at one height and records which rows it paints, and a list whose own overrides do nothing. It
 * then sizes the list to ten rows' height and waits until it shows. Each test clears the
 * delegate's record before a repaint, so it sees one frame only.
 */
#include "app/widgets/UniformOutlineList.h"

#include "tests/support/QtWidgets.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Every row's height; expected rectangles and the scroll range are derived from it, e.g. row 3
// starts at 3 × 20 = 60.
constexpr int rowHeight = 20;

// `count` rows named by their number, made as they are asked for.
class CountedRows final : public QAbstractListModel {
public:
    explicit CountedRows(int count)
        : count_(count)
    {
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Only the invisible root has children, so the model stays flat.
        return parent.isValid() ? 0 : count_;
    }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        // Names are computed from the row number on each call, so a million rows are never stored.
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row())) : QVariant();
    }

private:
    int count_;
};

// Rows of one height; remembers which rows it painted.
class RecordingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Q_UNUSED(index);
        // Ignoring the index gives every row the same height, which the tests' arithmetic assumes.
        return {option.rect.width(), rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Mutable because paint is const; recorded before painting so the order of calls is kept.
        painted.push_back(index.row());
        QStyledItemDelegate::paint(painter, option, index);
    }

    mutable std::vector<int> painted;
};

class PlainOutline final : public UniformOutlineList {
public:
    explicit PlainOutline(ItemListActions& actions)
        : UniformOutlineList(actions)
    {
        // One row at a time, so a click or key leaves exactly one selected row to check.
        setRowListLook(QAbstractItemView::SingleSelection);
    }

    // Left empty so the tests exercise only what the base class does with layout, keys and clicks.
    void showModelSelection() override { }

protected:
    void moveSelection(OutlineMove step) override { Q_UNUSED(step); }
    int rowDepth(int row) const override
    {
        Q_UNUSED(row);
        // Every row sits at the top level.
        return 0;
    }
    void selectRows(const QModelIndexList& rows) override { Q_UNUSED(rows); }
};

class UniformOutlineListTest : public ::testing::Test {
protected:
    // A million rows by default; ShortUniformOutlineListTest passes 3.
    explicit UniformOutlineListTest(int count = 1'000'000)
        : rows_(count)
        , list_(actions_)
    {
        list_.setModel(&rows_);
        list_.setItemDelegate(&delegate_);
        list_.resize(300, 10 * rowHeight);
        list_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list_));
    }

    [[nodiscard]] int currentRow() const { return list_.currentIndex().row(); }
    [[nodiscard]] QModelIndex row(int at) const { return rows_.index(at); }

    // Declared first because members are built in declaration order, so it exists before rows_,
    // delegate_ and list_.
    QApplication& application_ = testing::widgetApplication(); // before the first widget
    CountedRows rows_;
    RecordingDelegate delegate_;
    ItemListActions actions_;
    PlainOutline list_;
};

TEST_F(UniformOutlineListTest, RowsFarDownArePlacedFoundAndScrolledToByTheirNumber)
{
    QWidget* viewport = list_.viewport();
    EXPECT_EQ(list_.rowHeight(), rowHeight);
    // The range is in pixels: 1,000,000 × 20 minus the viewport height, so scrolling moves by
    // pixel rather than by row.
    EXPECT_EQ(list_.verticalScrollBar()->maximum(), 1'000'000 * rowHeight - viewport->height());
    EXPECT_EQ(list_.visualRect(row(3)), QRect(0, 3 * rowHeight, viewport->width(), rowHeight));

    const int last = 999'999;
    // Centring the last row is held at the scroll maximum, so it ends at the viewport's bottom
    // instead.
    list_.scrollTo(row(last), QAbstractItemView::PositionAtCenter);
    const QRect shown = list_.visualRect(row(last));
    EXPECT_EQ(shown.bottom(), viewport->height() - 1) << "the end of the list can go no higher";
    EXPECT_EQ(list_.indexAt(shown.center()), row(last));
    EXPECT_EQ(list_.indexAt(shown.center() - QPoint(0, rowHeight)), row(last - 1));
    // x equal to the viewport width is one past the last column, so no row is found there.
    EXPECT_FALSE(list_.indexAt(QPoint(viewport->width(), shown.center().y())).isValid());

    list_.scrollTo(row(500'000), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(list_.visualRect(row(500'000)).top(), 0);
    list_.scrollTo(row(500'001)); // already in view: stays
    EXPECT_EQ(list_.visualRect(row(500'000)).top(), 0);
    list_.scrollTo(row(400'000)); // above: comes in at the top
    EXPECT_EQ(list_.visualRect(row(400'000)).top(), 0);
    list_.scrollTo(row(450'000)); // below: comes in at the bottom
    EXPECT_EQ(list_.visualRect(row(450'000)).bottom(), viewport->height() - 1);

    // A frame paints the rows in view only.
    delegate_.painted.clear();
    viewport->repaint();
    ASSERT_FALSE(delegate_.painted.empty());
    // Ten full rows, plus one cut off at the top when the viewport height is not a multiple of 20.
    EXPECT_LE(delegate_.painted.size(), 11U);
    EXPECT_EQ(delegate_.painted.back(), 450'000);
}

TEST_F(UniformOutlineListTest, KeysMoveByRowPageAndEnd)
{
    list_.setFocus();
    struct Step {
        Qt::Key key;
        int row;
    };
    // Ten rows in view: a page moves by nine, keeping one in sight.
    const std::vector<Step> steps {{Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, 0},
        {Qt::Key_PageDown, 9}, {Qt::Key_PageDown, 18}, {Qt::Key_PageUp, 9}, {Qt::Key_End, 999'999},
        {Qt::Key_PageDown, 999'999}, {Qt::Key_Down, 999'999}, {Qt::Key_PageUp, 999'990}, {Qt::Key_Home, 0},
        {Qt::Key_PageUp, 0}};
    // The first Down from no current row lands on row 0; Up at row 0 and PageDown at the end stay
    // put; PageUp from 999,999 goes back nine, to 999,990.
    for (const Step& step : steps) {
        QTest::keyClick(&list_, step.key);
        EXPECT_EQ(currentRow(), step.row) << QTest::toString(step.key);
        EXPECT_TRUE(list_.selectionModel()->isSelected(list_.currentIndex()));
        EXPECT_TRUE(list_.viewport()->rect().contains(list_.visualRect(list_.currentIndex())));
    }
}

class ShortUniformOutlineListTest : public UniformOutlineListTest {
protected:
    ShortUniformOutlineListTest()
        : UniformOutlineListTest(3)
    {
    }
};

TEST_F(ShortUniformOutlineListTest, AClickSelectsTheRowUnderItAndBelowTheRowsNothing)
{
    QWidget* viewport = list_.viewport();
    // Three rows take 60 pixels, which fit, so there is nothing to scroll.
    EXPECT_EQ(list_.verticalScrollBar()->maximum(), 0);
    // y = 25 falls within row 1, which spans 20 to 39.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, rowHeight + 5));
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(list_.selectionModel()->selectedRows(), QModelIndexList {row(1)});

    // y = 100 is below row 2, which ends at 59; clicking empty space leaves nothing selected.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, 5 * rowHeight));
    EXPECT_TRUE(list_.selectionModel()->selectedRows().isEmpty());

    // Painting covers the three rows and nothing below them.
    delegate_.painted.clear();
    viewport->repaint();
    EXPECT_EQ(delegate_.painted, (std::vector<int> {0, 1, 2}));
}

} // namespace
} // namespace bytemere
