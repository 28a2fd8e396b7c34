// Rows that open and close move with the opening spring: part way, the rows below stand part way and the
// chevron is part turned; at the end the list is what the change made at once; with the desktop's
// animations off it changes at once; input and the model's own changes end a motion.
#include "app/widgets/ItemRowDelegate.h"
#include "app/widgets/OutlineList.h"

#include "tests/support/QtWidgets.h"
#include "tests/support/StillStyle.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>

#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

constexpr int motionRowHeight = 20;
constexpr int childrenPerGroup = 3;

// Five groups of three children each; a group shows its children when open. Each row has a colour of
// its own (a group by its number, a child by its group's and its own).
class GroupRows final : public QAbstractListModel {
public:
    struct Row {
        int group;
        int child; // -1 for the group itself
    };

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows().size());
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        const Row row = rows().at(static_cast<std::size_t>(index.row()));
        return colourOf(row);
    }
    [[nodiscard]] static QColor colourOf(const Row& row)
    {
        return QColor::fromHsv((row.group * 70 + (row.child + 1) * 17) % 360, 200, 120 + 30 * (row.child + 1));
    }
    [[nodiscard]] Row row(int index) const { return rows().at(static_cast<std::size_t>(index)); }
    [[nodiscard]] bool isOpen(int group) const { return open_.contains(group); }

    // Opens or closes the group at `index`; a child changes nothing.
    void toggle(int index)
    {
        const Row at = row(index);
        if (at.child >= 0) {
            return;
        }
        if (open_.erase(at.group) > 0) {
            beginRemoveRows({}, index + 1, index + childrenPerGroup);
            endRemoveRows();
        } else {
            beginInsertRows({}, index + 1, index + childrenPerGroup);
            open_.insert(at.group);
            endInsertRows();
        }
    }
    // A sixth group at the end, as a model's own change.
    void addGroup()
    {
        beginInsertRows({}, rowCount(), rowCount());
        ++groups_;
        endInsertRows();
    }

private:
    [[nodiscard]] std::vector<Row> rows() const
    {
        std::vector<Row> result;
        for (int group = 0; group < groups_; ++group) {
            result.push_back({group, -1});
            if (open_.contains(group)) {
                for (int child = 0; child < childrenPerGroup; ++child) {
                    result.push_back({group, child});
                }
            }
        }
        return result;
    }

    int groups_ = 5;
    std::set<int> open_;
};

// Each row filled with its colour; a group's row with its chevron.
class GroupRowDelegate final : public ItemRowDelegate {
public:
    explicit GroupRowDelegate(const GroupRows& rows)
        : rows_(rows)
    {
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Q_UNUSED(index);
        return {option.rect.width(), motionRowHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const GroupRows::Row row = rows_.row(index.row());
        painter->fillRect(option.rect, GroupRows::colourOf(row));
        if (row.child < 0) {
            RowPaint look;
            look.text = Qt::white;
            paintChevron(*painter, QRect(option.rect.topLeft(), QSize(motionRowHeight, motionRowHeight)),
                chevronTurn(option, index, rows_.isOpen(row.group)), look);
        }
    }

private:
    const GroupRows& rows_;
};

class GroupOutline final : public OutlineList {
public:
    GroupOutline(GroupRows& rows, ItemListActions& actions)
        : OutlineList(actions)
        , rows_(rows)
        , delegate_(rows)
    {
        setModel(&rows_);
        setItemDelegate(&delegate_);
        setRowListLook(QAbstractItemView::SingleSelection);
        setFocusPolicy(Qt::NoFocus);
        resize(240, 12 * motionRowHeight);
    }

    void showModelSelection() override { }
    void toggle(int row)
    {
        openOrClose(row, [&] { rows_.toggle(row); });
    }
    [[nodiscard]] QImage picture() const { return viewport()->grab().toImage(); }

protected:
    void moveSelection(OutlineMove step) override { Q_UNUSED(step); }
    [[nodiscard]] int rowDepth(int row) const override { return rows_.row(row).child < 0 ? 0 : 1; }
    void selectRows(const QModelIndexList& rows) override { Q_UNUSED(rows); }

private:
    GroupRows& rows_;
    GroupRowDelegate delegate_;
};

class OutlineMotionTest : public ::testing::Test {
protected:
    OutlineMotionTest()
    {
        still_.setStyle(&stillStyle_);
        for (GroupOutline* list : {&moving_, &still_}) {
            list->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
        }
    }

    // Holds the motion a quarter of its way in.
    void holdAQuarterIn()
    {
        QVariantAnimation* motion = moving_.rowMotion();
        ASSERT_NE(motion, nullptr);
        motion->pause();
        motion->setCurrentTime(motion->duration() / 4);
    }
    // The colour at `y`, clear of the chevron, in `picture`.
    static QRgb colourAt(const QImage& picture, int y) { return picture.pixel(picture.width() - 10, y); }
    // The colour in the middle of the row drawn from `top` down.
    static QRgb rowColourAt(const QImage& picture, int top) { return colourAt(picture, top + motionRowHeight / 2); }
    static QRgb colourOf(int group, int child) { return GroupRows::colourOf({group, child}).rgb(); }

    // Before any widget.
    QApplication& application_ = testing::widgetApplication();
    ItemListActions actions_;
    testing::StillStyle stillStyle_;
    GroupRows movingRows_;
    GroupRows stillRows_;
    GroupOutline moving_ {movingRows_, actions_};
    GroupOutline still_ {stillRows_, actions_};
};

TEST_F(OutlineMotionTest, AnOpeningPushesTheRowsBelowDownAndEndsAsTheChangeAtOnce)
{
    const QImage before = moving_.picture();
    moving_.toggle(1);
    still_.toggle(1);
    // With animations off the rows and the chevron are in place at once.
    EXPECT_FALSE(still_.isMovingRows());
    EXPECT_EQ(still_.rowMotion(), nullptr);
    EXPECT_EQ(still_.chevronTurn(1, true), 1);
    ASSERT_TRUE(moving_.isMovingRows());
    EXPECT_EQ(movingRows_.rowCount(), 5 + childrenPerGroup) << "the model changes at once; only the picture moves";

    holdAQuarterIn();
    const double progress = moving_.chevronTurn(1, true);
    EXPECT_GT(progress, 0.2);
    EXPECT_LT(progress, 0.95);
    const QImage partWay = moving_.picture();
    // The row above is as it was; the first child shows under its group, and the group that followed
    // has come down as far as the spring has gone.
    const int top = 2 * motionRowHeight;
    const int pushed = static_cast<int>(std::lround(progress * childrenPerGroup * motionRowHeight));
    EXPECT_EQ(rowColourAt(partWay, 0), rowColourAt(before, 0));
    EXPECT_EQ(colourAt(partWay, top + 1), colourOf(1, 0));
    EXPECT_EQ(rowColourAt(partWay, top + pushed), colourOf(2, -1));
    EXPECT_EQ(rowColourAt(partWay, top + pushed + motionRowHeight), colourOf(3, -1));
    EXPECT_NE(partWay, still_.picture());
    EXPECT_NE(partWay, before);

    moving_.rowMotion()->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moving_.isMovingRows(); }, 5000));
    EXPECT_EQ(moving_.chevronTurn(1, true), 1);
    EXPECT_EQ(moving_.picture(), still_.picture());
}

TEST_F(OutlineMotionTest, AClosingDrawsTheRowsBelowUpAndTurnsTheChevronBack)
{
    movingRows_.toggle(1);
    stillRows_.toggle(1);
    QCoreApplication::processEvents();
    const QImage open = moving_.picture();
    moving_.toggle(1);
    still_.toggle(1);
    EXPECT_FALSE(still_.isMovingRows());
    ASSERT_TRUE(moving_.isMovingRows());

    holdAQuarterIn();
    // The chevron turns back as the rows go.
    const double progress = 1 - moving_.chevronTurn(1, false);
    EXPECT_GT(progress, 0.2);
    EXPECT_LT(progress, 0.95);
    const QImage partWay = moving_.picture();
    const int top = 2 * motionRowHeight;
    const int left = static_cast<int>(std::lround((1 - progress) * childrenPerGroup * motionRowHeight));
    EXPECT_EQ(rowColourAt(partWay, 0), rowColourAt(open, 0));
    EXPECT_EQ(colourAt(partWay, top + 1), colourOf(1, 0));
    EXPECT_EQ(rowColourAt(partWay, top + left), colourOf(2, -1));

    moving_.rowMotion()->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moving_.isMovingRows(); }, 5000));
    EXPECT_EQ(moving_.chevronTurn(1, false), 0);
    EXPECT_EQ(moving_.picture(), still_.picture());
}

// Opening a group in a list just tall enough for the closed rows brings a scroll bar, and closing it
// takes the scroll bar away: the rows move all the same.
TEST_F(OutlineMotionTest, RowsMoveWhenAScrollBarComesOrGoes)
{
    for (GroupOutline* list : {&moving_, &still_}) {
        list->resize(240, 5 * motionRowHeight + 2 * list->frameWidth());
    }
    QCoreApplication::processEvents();
    const int wide = moving_.viewport()->width();
    moving_.toggle(1);
    still_.toggle(1);
    ASSERT_LT(moving_.viewport()->width(), wide) << "no scroll bar came";
    EXPECT_TRUE(moving_.isMovingRows());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moving_.isMovingRows(); }, 5000));
    EXPECT_EQ(moving_.picture(), still_.picture());

    moving_.toggle(1);
    still_.toggle(1);
    ASSERT_EQ(moving_.viewport()->width(), wide) << "the scroll bar stayed";
    EXPECT_TRUE(moving_.isMovingRows());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moving_.isMovingRows(); }, 5000));
    EXPECT_EQ(moving_.picture(), still_.picture());
}

TEST_F(OutlineMotionTest, InputAndTheModelsOwnChangesEndAMotionAtOnce)
{
    const QImage closed = still_.picture();
    moving_.toggle(1);
    ASSERT_TRUE(moving_.isMovingRows());
    QTest::keyClick(&moving_, Qt::Key_Down);
    EXPECT_FALSE(moving_.isMovingRows());
    EXPECT_EQ(moving_.chevronTurn(1, true), 1);

    moving_.toggle(1);
    ASSERT_TRUE(moving_.isMovingRows());
    QTest::mouseClick(moving_.viewport(), Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_FALSE(moving_.isMovingRows());
    EXPECT_EQ(moving_.picture(), closed);

    moving_.toggle(1);
    ASSERT_TRUE(moving_.isMovingRows());
    movingRows_.addGroup();
    EXPECT_FALSE(moving_.isMovingRows());
}

TEST_F(OutlineMotionTest, AChangeThatOpensNothingStartsNoMotion)
{
    movingRows_.toggle(0);
    QCoreApplication::processEvents();
    // A child row opens nothing.
    moving_.toggle(1);
    EXPECT_FALSE(moving_.isMovingRows());
    EXPECT_EQ(moving_.rowMotion(), nullptr);
}

} // namespace
} // namespace bytemere
