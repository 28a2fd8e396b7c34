// What the accessibility bus is told of a label renamed many times a second, and of changes made unheard.
#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/PacedAccessibleName.h"

#include "tests/support/HeardAccessibility.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class PacedAccessibleNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::accessibilityActive()) {
            GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs these";
        }
    }
};

TEST_F(PacedAccessibleNameTest, ManyRenamesShowAtOnceAndAreToldAFewTimesEndingWithTheLastOnTheBus)
{
    QLabel label;
    label.show();
    auto* paced = new PacedAccessibleName(label, std::chrono::milliseconds(200));
    const testing::HeardAccessibility heard;
    for (int i = 1; i <= 50; ++i) {
        paced->rename([&] { label.setText(QString::number(i)); });
        EXPECT_EQ(label.text(), QString::number(i));
    }
    // The first change at once, the rest as one more once the interval has passed.
    EXPECT_EQ(testing::HeardAccessibility::count(&label, QAccessible::NameChanged), 1);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return testing::HeardAccessibility::count(&label, QAccessible::NameChanged) == 2; }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name), QStringLiteral("50"));
    // The same text again tells nothing, now or later.
    paced->rename([&] { label.setText(QStringLiteral("50")); });
    EXPECT_FALSE(paced->isWaiting());
    EXPECT_EQ(testing::HeardAccessibility::count(&label, QAccessible::NameChanged), 2);
}

TEST_F(PacedAccessibleNameTest, AWidgetGoneBeforeItsTurnTellsNothingOnTheBus)
{
    auto label = std::make_unique<QLabel>();
    label->show();
    auto* paced = new PacedAccessibleName(*label, std::chrono::milliseconds(50));
    paced->rename([&] { label->setText(QStringLiteral("one")); });
    const testing::HeardAccessibility heard;
    paced->rename([&] { label->setText(QStringLiteral("two")); });
    QObject* gone = label.get();
    const QPointer<PacedAccessibleName> pacer(paced);
    label.reset();
    // The news waiting went with the widget: nothing is left to tell it.
    ASSERT_TRUE(pacer.isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(testing::HeardAccessibility::count(gone, QAccessible::NameChanged), 0);
}

TEST_F(PacedAccessibleNameTest, AMuteDropsEverythingUntilItEndsAndNestsOnTheBus)
{
    QWidget list;
    auto* row = new QLabel(&list);
    const testing::HeardAccessibility heard;
    {
        const AccessibilityMute mute;
        {
            const AccessibilityMute inner;
            row->setText(QStringLiteral("row"));
        }
        list.show();
    }
    tellShown(list, true);
    EXPECT_EQ(testing::HeardAccessibility::count(row, QAccessible::NameChanged), 0);
    EXPECT_EQ(testing::HeardAccessibility::count(row, QAccessible::ObjectShow), 0);
    EXPECT_EQ(testing::HeardAccessibility::count(&list, QAccessible::ObjectShow), 1);
    row->setText(QStringLiteral("heard"));
    EXPECT_EQ(testing::HeardAccessibility::count(row, QAccessible::NameChanged), 1);
}

} // namespace
} // namespace bytemere
