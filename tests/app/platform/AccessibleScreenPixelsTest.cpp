// Positions told over the accessibility bus are in the screen's pixels: ctest runs this at 200% too
// (app_platform_at_200), where they are twice Qt's own.
#include "app/platform/AccessibleScreenPixels.h"

#include "tests/support/QtWidgets.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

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
        slider_ = new QSlider(Qt::Horizontal, &window_);
        list_ = new QListWidget(&window_);
        list_->addItems({QStringLiteral("Documents"), QStringLiteral("Downloads")});
        layout->addWidget(button_);
        layout->addWidget(field_);
        layout->addWidget(slider_);
        layout->addWidget(list_);
        window_.move(40, 30);
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        ratio_ = window_.screen()->devicePixelRatio();
    }

    static QDBusMessage call(
        QObject* object, const QString& interface, const QString& member, const QVariantList& arguments = {})
    {
        return call(QAccessible::queryAccessibleInterface(object), interface, member, arguments);
    }

    static QDBusMessage call(QAccessibleInterface* accessible, const QString& interface, const QString& member,
        const QVariantList& arguments = {})
    {
        const QString path = QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(accessible));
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
    QSlider* slider_ = nullptr;
    QListWidget* list_ = nullptr;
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
    EXPECT_EQ(AccessibleScreenPixels::answer(
                  call(field_, textInterface, QStringLiteral("GetBoundedRanges"), {0, 0, 100, 100, 0U, 0U, 0U})),
        AccessibleScreenPixels::Answer(AccessibleScreenPixels::NoTextRanges()));
}

// Any program on the bus can send these; the bridge would read arguments they do not carry, or cells and
// properties that are not there.
TEST_F(AccessibleScreenPixelsTest, CallsThatDoNotFitTheirMethodAreRefused)
{
    using Refusal = AccessibleScreenPixels::Refusal;
    const QString action = QStringLiteral("org.a11y.atspi.Action");
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString table = QStringLiteral("org.a11y.atspi.Table");
    const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
    const QVariant aName = QVariant::fromValue(QDBusVariant(QStringLiteral("Rescan")));
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(list_)->child(0);
    const struct {
        const char* name;
        QDBusMessage message;
        QDBusError::ErrorType expected;
    } cases[] = {
        {"extents with no coordinate type", component(button_, QStringLiteral("GetExtents")), QDBusError::InvalidArgs},
        {"extents with a text for a type", component(button_, QStringLiteral("GetExtents"), {QStringLiteral("0")}),
            QDBusError::InvalidArgs},
        {"position with no coordinate type", component(button_, QStringLiteral("GetPosition")),
            QDBusError::InvalidArgs},
        {"contains with no type", component(button_, QStringLiteral("Contains"), {1, 2}), QDBusError::InvalidArgs},
        {"object at a point of no arguments", component(&window_, QStringLiteral("GetAccessibleAtPoint")),
            QDBusError::InvalidArgs},
        {"size with an argument", component(button_, QStringLiteral("GetSize"), {0U}), QDBusError::InvalidArgs},
        {"an action's name of no index", call(button_, action, QStringLiteral("GetName")), QDBusError::InvalidArgs},
        {"an action done by name", call(button_, action, QStringLiteral("DoAction"), {QStringLiteral("Press")}),
            QDBusError::InvalidArgs},
        {"a child of no index", call(button_, accessible, QStringLiteral("GetChildAtIndex")), QDBusError::InvalidArgs},
        {"text with no end", call(field_, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0}),
            QDBusError::InvalidArgs},
        {"text inserted past its length",
            call(field_, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("InsertText"),
                {0, QStringLiteral("x"), 1 << 30}),
            QDBusError::InvalidArgs},
        {"a setter the bridge knows only as a property",
            call(qApp, QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("SetId")),
            QDBusError::UnknownMethod},
        {"a property of no name", call(button_, properties, QStringLiteral("Get")), QDBusError::InvalidArgs},
        {"a method asked for as a property",
            call(button_, properties, QStringLiteral("Get"),
                {QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("AccessibleAtPoint")}),
            QDBusError::UnknownProperty},
        {"a read-only property set", call(button_, properties, QStringLiteral("Set"), {accessible, u"Name"_s, aName}),
            QDBusError::PropertyReadOnly},
        {"a value set to a text",
            call(slider_, properties, QStringLiteral("Set"),
                {QStringLiteral("org.a11y.atspi.Value"), u"CurrentValue"_s, aName}),
            QDBusError::InvalidArgs},
        {"all properties at once", call(button_, properties, QStringLiteral("GetAll"), {accessible}),
            QDBusError::UnknownMethod},
        {"a cell left of the table", call(list_, table, QStringLiteral("IsSelected"), {0, -1}),
            QDBusError::InvalidArgs},
        {"a row below the table", call(list_, table, QStringLiteral("GetRowExtentAt"), {2, 0}),
            QDBusError::InvalidArgs},
        {"a table's rows asked of its cell", call(cell, table, QStringLiteral("GetNRows")),
            QDBusError::UnknownInterface},
    };
    for (const auto& c : cases) {
        const std::optional<Refusal> refusal = AccessibleScreenPixels::refusal(c.message);
        ASSERT_TRUE(refusal.has_value()) << c.name;
        EXPECT_EQ(refusal->error, c.expected) << c.name;
    }
}

TEST_F(AccessibleScreenPixelsTest, CallsThatFitTheirMethodGoThrough)
{
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QDBusMessage calls[] = {
        component(button_, QStringLiteral("GetExtents"), {1U}),
        component(button_, QStringLiteral("Contains"), {1, 2, 0U}),
        call(button_, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0}),
        call(field_, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetTextAtOffset"), {0, 1U}),
        call(field_, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("InsertText"),
            {0, QStringLiteral("src"), 3}),
        call(button_, properties, QStringLiteral("Get"), {u"org.a11y.atspi.Accessible"_s, u"Name"_s}),
        call(slider_, properties, QStringLiteral("Set"),
            {u"org.a11y.atspi.Value"_s, u"CurrentValue"_s, QVariant::fromValue(QDBusVariant(4.0))}),
        call(list_, QStringLiteral("org.a11y.atspi.Table"), QStringLiteral("IsSelected"), {1, 0}),
        call(button_, QStringLiteral("org.a11y.atspi.Collection"), QStringLiteral("GetMatches")),
    };
    for (const QDBusMessage& message : calls) {
        EXPECT_FALSE(AccessibleScreenPixels::refusal(message).has_value()) << message.member().toStdString();
    }
}

// The bridge takes a value set by its method from past the method's one argument.
TEST_F(AccessibleScreenPixelsTest, AValueSetByItsMethodIsSet)
{
    slider_->setRange(0, 10);
    EXPECT_EQ(AccessibleScreenPixels::answer(
                  call(slider_, QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("SetCurrentValue"), {7.0})),
        AccessibleScreenPixels::Answer(std::monostate()));
    EXPECT_EQ(slider_->value(), 7);
}

// Every method of every interface a window of these widgets serves, called by another program as any on the
// bus can, with arguments that do not fit it (tests/scripts/accessibility-calls.py): each is refused and
// this program keeps running. ctest runs it at 100% and at 200%.
TEST_F(AccessibleScreenPixelsTest, CallsThatDoNotFitTheirMethodLeaveTheProgramRunningOnTheBus)
{
    if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        GTEST_SKIP() << "no accessibility bus (tests/scripts/with-accessibility-bus runs this)";
    }
    const AccessibleScreenPixels pixels;
    const QDBusConnection bus(QStringLiteral("a11y"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bus.objectRegisteredAt(QStringLiteral("/org/a11y/atspi/accessible")) == &pixels; }, 30000));
    const QDBusReply<QString> address
        = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
            QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    ASSERT_TRUE(address.isValid()) << address.error().message().toStdString();

    QProcess calls;
    calls.setProcessChannelMode(QProcess::MergedChannels);
    calls.start(QStringLiteral("/usr/bin/python3"),
        {qEnvironmentVariable("BYTEMERE_TEST_SCRIPTS") + QStringLiteral("/accessibility-calls.py"), address.value(),
            QString::number(QCoreApplication::applicationPid()), QStringLiteral("--every-interface")});
    // This program answers the calls while it waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.state() == QProcess::NotRunning; }, 240000));
    const QString output = QString::fromUtf8(calls.readAll());
    EXPECT_EQ(calls.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(calls.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("no object serves"))) << output.toStdString();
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
