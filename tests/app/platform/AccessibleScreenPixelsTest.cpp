// Positions told over the accessibility bus are in the screen's pixels: ctest runs this at 200% too
// (app_platform_at_200), where they are twice Qt's own.
#include "app/platform/AccessibleScreenPixels.h"

#include "tests/support/QtWidgets.h"

#include <QAccessible>
#include <QDBusMessage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class AccessibleScreenPixelsTest : public ::testing::Test {
protected:
    AccessibleScreenPixelsTest()
    {
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(30, 20, 30, 20);
        button_ = new QPushButton(QStringLiteral("Rescan"), &window_);
        field_ = new QLineEdit(QStringLiteral("node_modules"), &window_);
        layout->addWidget(button_);
        layout->addWidget(field_);
        window_.move(40, 30);
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        ratio_ = window_.screen()->devicePixelRatio();
    }

    static QDBusMessage call(
        QObject* object, const QString& interface, const QString& member, const QVariantList& arguments = {})
    {
        const QString path = QStringLiteral("/org/a11y/atspi/accessible/%1")
                                 .arg(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(object)));
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral(":1.1"), path, interface, member);
        message.setArguments(arguments);
        return message;
    }

    static QDBusMessage component(QObject* object, const QString& member, const QVariantList& arguments = {})
    {
        return call(object, QStringLiteral("org.a11y.atspi.Component"), member, arguments);
    }

    // Where `widget` is on the screen, in its pixels.
    [[nodiscard]] QRect screenPixels(const QWidget& widget) const
    {
        const QPoint global = widget.mapToGlobal(QPoint());
        return {(QPointF(global) * ratio_).toPoint(), (QSizeF(widget.size()) * ratio_).toSize()};
    }

    QApplication& application_ = testing::widgetApplication();
    QWidget window_;
    QPushButton* button_ = nullptr;
    QLineEdit* field_ = nullptr;
    qreal ratio_ = 1;
};

TEST_F(AccessibleScreenPixelsTest, ExtentsPositionsAndSizesAreInTheScreensPixels)
{
    const QRect button = screenPixels(*button_);
    const QRect window = screenPixels(window_);
    using Answer = AccessibleScreenPixels::Answer;
    const struct {
        const char* name;
        QDBusMessage message;
        Answer expected;
    } cases[] = {
        {"extents on the screen", component(button_, QStringLiteral("GetExtents"), {0U}), Answer(button)},
        {"extents in the window", component(button_, QStringLiteral("GetExtents"), {1U}),
            Answer(button.translated(-window.topLeft()))},
        {"extents in the parent", component(button_, QStringLiteral("GetExtents"), {2U}),
            Answer(button.translated(-window.topLeft()))},
        {"position", component(button_, QStringLiteral("GetPosition"), {0U}), Answer(button.topLeft())},
        {"size", component(button_, QStringLiteral("GetSize")), Answer(button.size())},
        {"contains its centre",
            component(button_, QStringLiteral("Contains"), {button.center().x(), button.center().y(), 0U}),
            Answer(true)},
        {"not a point left of it",
            component(button_, QStringLiteral("Contains"), {button.left() - 2, button.center().y(), 0U}),
            Answer(false)},
        {"the object at the button's centre",
            component(&window_, QStringLiteral("GetAccessibleAtPoint"), {button.center().x(), button.center().y(), 0U}),
            Answer(QAccessible::queryAccessibleInterface(button_))},
    };
    for (const auto& c : cases) {
        const std::optional<Answer> answer = AccessibleScreenPixels::answer(c.message);
        ASSERT_TRUE(answer.has_value()) << c.name;
        EXPECT_EQ(*answer, c.expected) << c.name;
    }
}

TEST_F(AccessibleScreenPixelsTest, ATextsCharactersAreInTheScreensPixels)
{
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(field_)->textInterface();
    ASSERT_NE(text, nullptr);
    const QRect first = text->characterRect(0);
    ASSERT_FALSE(first.isEmpty());
    const QRect inPixels((QPointF(first.topLeft()) * ratio_).toPoint(), (QSizeF(first.size()) * ratio_).toSize());
    const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
    EXPECT_EQ(
        AccessibleScreenPixels::answer(call(field_, textInterface, QStringLiteral("GetCharacterExtents"), {0, 0U})),
        AccessibleScreenPixels::Answer(inPixels));
    EXPECT_EQ(AccessibleScreenPixels::answer(call(field_, textInterface, QStringLiteral("GetOffsetAtPoint"),
                  {inPixels.center().x(), inPixels.center().y(), 0U})),
        AccessibleScreenPixels::Answer(0));
}

// Calls that carry no position, unknown coordinate types and objects that are gone are the bridge's.
TEST_F(AccessibleScreenPixelsTest, OtherCallsAreLeftToTheBridge)
{
    EXPECT_FALSE(AccessibleScreenPixels::answer(
        call(button_, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"))));
    EXPECT_FALSE(AccessibleScreenPixels::answer(component(button_, QStringLiteral("GetExtents"), {7U})));
    EXPECT_FALSE(AccessibleScreenPixels::answer(component(button_, QStringLiteral("GrabFocus"))));
    EXPECT_FALSE(AccessibleScreenPixels::answer(
        QDBusMessage::createMethodCall(QStringLiteral(":1.1"), QStringLiteral("/org/a11y/atspi/accessible/12345"),
            QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetSize"))));
}

} // namespace
} // namespace bytemere
