// What the accessibility bus is told while a key repeats: what stands, at a pace, and once more when the key
// is let go; nothing of what came and went between.
#include "app/widgets/HeldKeyNews.h"

#include "tests/support/HeardAccessibility.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class HeldKeyNewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::accessibilityActive()) {
            GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs these";
        }
        window_ = std::make_unique<QWidget>();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Down as the window system sends it to the widget with the keyboard: repeated, or let go.
    void key(QEvent::Type type, bool repeat)
    {
        QKeyEvent event(type, Qt::Key_Down, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(window_.get(), &event);
    }

    std::unique_ptr<QWidget> window_;
};

TEST_F(HeldKeyNewsTest, RepeatsTellWhatStandsAtAPaceAndOnceMoreWhenLetGoOnTheBus)
{
    auto* label = new QLabel(QStringLiteral("0"), window_.get());
    label->show();
    const HeldKeyNews news;
    const testing::HeardAccessibility heard;
    QElapsedTimer held;
    held.start();
    for (int i = 1; i <= 40; ++i) {
        key(QEvent::KeyRelease, true);
        key(QEvent::KeyPress, true);
        label->setText(QString::number(i));
        QTest::qWait(10);
    }
    const auto elapsed = held.elapsed();
    const int told = testing::HeardAccessibility::count(label, QAccessible::NameChanged);
    // The first repeat's news in its turn, then at most one every interval.
    EXPECT_GE(told, 1);
    EXPECT_LE(told, elapsed / HeldKeyNews::interval.count() + 1);
    key(QEvent::KeyRelease, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !news.isWaiting() && HeldKeyNews::holding() == nullptr; }));
    const int after = testing::HeardAccessibility::count(label, QAccessible::NameChanged);
    EXPECT_LE(after, told + 1);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), QStringLiteral("40"));
    // Let go, news is told at once again.
    label->setText(QStringLiteral("41"));
    EXPECT_EQ(testing::HeardAccessibility::count(label, QAccessible::NameChanged), after + 1);
}

TEST_F(HeldKeyNewsTest, OnlyTheLastFocusAndWhatChangedOverTheHoldAreToldOnTheBus)
{
    auto* layout = new QVBoxLayout(window_.get());
    auto* came = new QLabel(QStringLiteral("came and went"), window_.get());
    came->hide();
    auto* stays = new QLabel(QStringLiteral("stays"), window_.get());
    stays->hide();
    layout->addWidget(came);
    layout->addWidget(stays);
    const HeldKeyNews news;
    const testing::HeardAccessibility heard;
    key(QEvent::KeyPress, true);
    ASSERT_NE(HeldKeyNews::holding(), nullptr);
    std::vector<int> focused;
    for (int row = 0; row < 10; ++row) {
        HeldKeyNews::holding()->holdFocus([&focused, row] { focused.push_back(row); });
    }
    came->show();
    came->hide();
    stays->show();
    EXPECT_TRUE(focused.empty());
    key(QEvent::KeyRelease, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldKeyNews::holding() == nullptr; }));
    EXPECT_EQ(focused, std::vector<int> {9});
    EXPECT_EQ(testing::HeardAccessibility::count(came, QAccessible::ObjectShow), 0);
    EXPECT_EQ(testing::HeardAccessibility::count(came, QAccessible::ObjectHide), 0);
    EXPECT_EQ(testing::HeardAccessibility::count(stays, QAccessible::ObjectShow), 1);
}

} // namespace
} // namespace bytemere
