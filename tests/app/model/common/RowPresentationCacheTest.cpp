/*
 * Tests that RowPresentationCache calls the given callable only on a miss. Cached rows are dropped
 * when the model announces a data, insert, remove, move, reset or layout change, or when the
 * caller passes a new version number. CountingRows stands in for the costly presentation and
 * counts its calls, so each check compares the count before and after a change.
 */
#include "app/model/common/RowPresentationCache.h"

#include "tests/support/QtEvents.h"

#include <QStringListModel>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// A presentation that remembers how often it was computed.
class CountingRows {
public:
    // Only a reference to the model is kept, so the model must outlive this object.
    explicit CountingRows(const QStringListModel& model)
        : model_(model)
    {
    }

    QString operator()(int row)
    {
        ++computed;
        return model_.index(row).data().toString();
    }

    int computed = 0;

private:
    const QStringListModel& model_;
};

TEST(RowPresentationCacheTest, ARowIsComputedOncePerChangeTheModelAnnounces)
{
    testing::qtApplication();
    QStringListModel model({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    RowPresentationCache<QString> cache;
    CountingRows rows(model);
    // std::ref hands the cache a reference to the one CountingRows, so its counter sees every call
    // however the cache takes the callable.
    auto get = [&](int row) { return cache.get(model.index(row), std::ref(rows)); };

    EXPECT_EQ(get(1), QStringLiteral("b"));
    EXPECT_EQ(get(1), QStringLiteral("b"));
    EXPECT_EQ(rows.computed, 1);

    struct Change {
        const char* what;
        std::function<void()> change;
        int row;
        QString shown;
    };
    // Each step's row is where "B" ends up: inserting at 0 moves it to 2, removing row 0 brings it
    // back to 1, and moving row 0 before row 3 shifts it to 0. After the reset to x and y, row 0
    // shows x, and a descending sort puts y first.
    const std::vector<Change> changes {
        {"data", [&] { model.setData(model.index(1), QStringLiteral("B")); }, 1, QStringLiteral("B")},
        {"rows inserted", [&] { model.insertRows(0, 1); }, 2, QStringLiteral("B")},
        {"rows removed", [&] { model.removeRows(0, 1); }, 1, QStringLiteral("B")},
        {"rows moved", [&] { model.moveRows({}, 0, 1, {}, 3); }, 0, QStringLiteral("B")},
        {"reset",
            [&] {
                model.setStringList({QStringLiteral("x"), QStringLiteral("y")});
            },
            0, QStringLiteral("x")},
        {"layout", [&] { model.sort(0, Qt::DescendingOrder); }, 0, QStringLiteral("y")},
    };
    for (const Change& step : changes) {
        const int before = rows.computed;
        step.change();
        EXPECT_EQ(get(step.row), step.shown) << step.what;
        EXPECT_EQ(get(step.row), step.shown) << step.what;
        // Two reads after each change but only one more computation: the first read recomputes
        // because of the announced change, and the second is served from the cache.
        EXPECT_EQ(rows.computed, before + 1) << step.what;
    }

    // Another model's rows are never taken for this one's.
    QStringListModel other({QStringLiteral("other")});
    const int before = rows.computed;
    // An index into another model at the same row 0 must not hit the entry cached for this model's
    // row 0.
    cache.get(other.index(0), std::ref(rows));
    EXPECT_EQ(rows.computed, before + 1);
}

TEST(RowPresentationCacheTest, ANewVersionOfTheRowsComputesThemAgain)
{
    testing::qtApplication();
    QStringListModel model({QStringLiteral("a"), QStringLiteral("b")});
    RowPresentationCache<QString> cache;
    CountingRows rows(model);
    // This overload takes a caller-supplied version number in addition to what the model
    // announces.
    auto get = [&](int row, quint64 version) { return cache.get(model.index(row), version, std::ref(rows)); };

    EXPECT_EQ(get(0, 1), QStringLiteral("a"));
    EXPECT_EQ(get(1, 1), QStringLiteral("b"));
    EXPECT_EQ(get(0, 1), QStringLiteral("a"));
    EXPECT_EQ(rows.computed, 2);

    // The model changes what a row shows without a word: the same version keeps the old look.
    model.blockSignals(true);
    model.setData(model.index(0), QStringLiteral("A"));
    model.blockSignals(false);
    EXPECT_EQ(get(0, 1), QStringLiteral("a"));
    EXPECT_EQ(get(0, 2), QStringLiteral("A"));
    EXPECT_EQ(get(0, 2), QStringLiteral("A"));
    EXPECT_EQ(get(1, 2), QStringLiteral("b"));
    // Two computations at version 1 (rows 0 and 1) and two at version 2, where row 1 is recomputed
    // although it did not change, make four.
    EXPECT_EQ(rows.computed, 4);
}

} // namespace
} // namespace bytemere
