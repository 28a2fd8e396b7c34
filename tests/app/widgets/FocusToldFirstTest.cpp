// A control taking the keyboard is told focused before anything it says of its caret or selection: a screen
// reader drops a focus told after the caret of the object taking it.
#include "app/widgets/RowAccessibility.h"

#include "tests/support/HeardAccessibility.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(FocusToldFirstTest, AnEmptyFieldReachedByTabIsToldFocusedBeforeItsCaretOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs these";
    }
    installAccessibility();
    for (const QString& text : {QString(), QStringLiteral("https://example.com")}) {
        SCOPED_TRACE(text.toStdString());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("Before"), &window);
        auto* field = new QLineEdit(text, &window);
        field->setAccessibleName(QStringLiteral("Location"));
        layout->addWidget(before);
        layout->addWidget(field);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return before->hasFocus(); }));
        const testing::HeardAccessibility heard;
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(field->hasFocus());
        // The focus is told once the field has handled its focus-in, or, held behind it, a turn later.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const std::vector<QAccessible::Event> told = testing::HeardAccessibility::told(field);
            return std::count(told.begin(), told.end(), QAccessible::Focus) > 0;
        }));
        const std::vector<QAccessible::Event> told = testing::HeardAccessibility::told(field);
        EXPECT_EQ(told.front(), QAccessible::Focus);
        EXPECT_EQ(std::count(told.begin(), told.end(), QAccessible::Focus), 1);
    }
}

} // namespace
} // namespace bytemere
