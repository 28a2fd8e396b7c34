// Positions told over the accessibility bus are in the screen's pixels: ctest runs this at 200% too
// (app_platform_at_200), where they are twice Qt's own.
#include "app/platform/AccessibleScreenPixels.h"

#include "tests/support/QtWidgets.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <climits>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace bytemere {
namespace {

// Builds a window with a button, a line edit, a slider, a two-row list and a scroll area holding a
// label, each positioned by the layout's margins and the window's move.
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
        scrollArea_ = new QScrollArea(&window_);
        scrollArea_->setWidget(new QLabel(QStringLiteral("Scanned 3 folders"), scrollArea_));
        layout->addWidget(button_);
        layout->addWidget(field_);
        layout->addWidget(slider_);
        layout->addWidget(list_);
        layout->addWidget(scrollArea_);
        window_.move(40, 30);
        window_.show();
        // Geometry is read only once the window is exposed; before that, positions on the screen
        // are not final.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        // The screen's device pixel ratio, 2 under the 200% run, scales every expected position
        // below.
        ratio_ = window_.screen()->devicePixelRatio();
    }

    // The message is never sent on a bus; it is handed straight to AccessibleScreenPixels, which
    // reads the target object from the path's trailing unique id.
    static QDBusMessage call(
        QObject* object, const QString& interface, const QString& member, const QVariantList& arguments = {})
    {
        return call(QAccessible::queryAccessibleInterface(object), interface, member, arguments);
    }

    static QDBusMessage call(QAccessibleInterface* accessible, const QString& interface, const QString& member,
        const QVariantList& arguments = {})
    {
        // The path ends in Qt's unique id for the accessible, the same form the bridge registers
        // objects under.
        const QString path = QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(accessible));
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral(":1.1"), path, interface, member);
        message.setArguments(arguments);
        return message;
    }

    // Shorthand for calls on the Component interface, which carries the positions and sizes being
    // checked.
    static QDBusMessage component(QObject* object, const QString& member, const QVariantList& arguments = {})
    {
        return call(object, QStringLiteral("org.a11y.atspi.Component"), member, arguments);
    }

    // Where `widget` is on the screen, in its pixels.
    [[nodiscard]] QRect screenPixels(const QWidget& widget) const
    {
        // mapToGlobal gives Qt's device-independent pixels; multiplying by the ratio gives screen
        // pixels, so at 2 a point at (70, 50) becomes (140, 100).
        const QPoint global = widget.mapToGlobal(QPoint());
        return {(QPointF(global) * ratio_).toPoint(), (QSizeF(widget.size()) * ratio_).toSize()};
    }

    // Declared first, so the application exists before window_ and its widgets are constructed,
    // since members initialise in declaration order.
    QApplication& application_ = testing::widgetApplication();
    QWidget window_;
    QPushButton* button_ = nullptr;
    QLineEdit* field_ = nullptr;
    QSlider* slider_ = nullptr;
    QListWidget* list_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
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
        // answer returns nothing when a call is left to the bridge, so every case here must have
        // been answered.
        const std::optional<Answer> answer = AccessibleScreenPixels::answer(c.message);
        ASSERT_TRUE(answer.has_value()) << c.name;
        EXPECT_EQ(*answer, c.expected) << c.name;
    }
}

TEST_F(AccessibleScreenPixelsTest, ATextsCharactersAreInTheScreensPixels)
{
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(field_)->textInterface();
    ASSERT_NE(text, nullptr);
    // Qt's character rectangle is in its own pixels; it is scaled by the same ratio as the widgets
    // to get what the bus should report.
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
    // A bounded-ranges query is answered with an explicit empty result rather than passed on.
    EXPECT_EQ(AccessibleScreenPixels::answer(
                  call(field_, textInterface, QStringLiteral("GetBoundedRanges"), {0, 0, 100, 100, 0U, 0U, 0U})),
        AccessibleScreenPixels::Answer(AccessibleScreenPixels::NoTextRanges()));
}

// Qt looks for the word or sentence at a text's end without end: there is none there. Elsewhere, and a
// character or a line at the end, are the bridge's to find.
TEST_F(AccessibleScreenPixelsTest, NoWordOrSentenceIsAtATextsEnd)
{
    // The text is 23 characters long and the cursor sits at its end, so offset 23, -1 for the end
    // and -2 for the caret all mean the same place.
    field_->setText(QStringLiteral("node modules. Two words"));
    field_->setCursorPosition(23);
    const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
    const auto at = [&](int offset, uint boundary) {
        return AccessibleScreenPixels::answer(
            call(field_, textInterface, QStringLiteral("GetTextAtOffset"), {offset, boundary}));
    };
    // Answering a word or sentence at the end gives empty text from 23 to 23.
    const AccessibleScreenPixels::Answer none(AccessibleScreenPixels::TextAtOffset {QString(), 23, 23});
    const struct {
        const char* name;
        int offset;
        uint boundary;
        std::optional<AccessibleScreenPixels::Answer> expected;
    } cases[] = {
        {"the word starting at the end", 23, 1U, none},
        {"the word ending at the end", 23, 2U, none},
        {"the sentence starting at the end", 23, 3U, none},
        {"the sentence ending at the end", 23, 4U, none},
        {"the word at the end, named as the end", -1, 1U, none},
        {"the word at the caret, at the end", -2, 1U, none},
        {"the word before the end", 22, 1U, std::nullopt},
        {"the character at the end", 23, 0U, std::nullopt},
        {"the line at the end", 23, 5U, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(at(c.offset, c.boundary), c.expected) << c.name;
    }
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
    const QString editable = QStringLiteral("org.a11y.atspi.EditableText");
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(list_)->child(0);
    // The count is read from the live tree, so the "past the last" index is the first invalid one
    // however many children the scroll area exposes.
    const int childCount = QAccessible::queryAccessibleInterface(scrollArea_)->childCount();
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
        {"a child past the last", call(scrollArea_, accessible, QStringLiteral("GetChildAtIndex"), {childCount}),
            QDBusError::InvalidArgs},
        {"a child before the first", call(list_, accessible, QStringLiteral("GetChildAtIndex"), {-1}),
            QDBusError::InvalidArgs},
        {"a button's text cut", call(button_, editable, QStringLiteral("CutText"), {0, INT_MIN}),
            QDBusError::UnknownInterface},
        {"a window's text set", call(&window_, editable, QStringLiteral("SetTextContents"), {u"x"_s}),
            QDBusError::UnknownInterface},
        {"text inserted past its end", call(field_, editable, QStringLiteral("InsertText"), {INT_MAX, u"x"_s, 1}),
            QDBusError::InvalidArgs},
        {"text inserted before its start", call(field_, editable, QStringLiteral("InsertText"), {-1, u"x"_s, 1}),
            QDBusError::InvalidArgs},
        {"text inserted with a negative length", call(field_, editable, QStringLiteral("InsertText"), {0, u"x"_s, -1}),
            QDBusError::InvalidArgs},
        {"text pasted past its end", call(field_, editable, QStringLiteral("PasteText"), {INT_MAX}),
            QDBusError::InvalidArgs},
        {"text cut to before its start", call(field_, editable, QStringLiteral("CutText"), {0, INT_MIN}),
            QDBusError::InvalidArgs},
        {"text copied past its end", call(field_, editable, QStringLiteral("CopyText"), {0, 13}),
            QDBusError::InvalidArgs},
        {"text deleted from its end back", call(field_, editable, QStringLiteral("DeleteText"), {12, 4}),
            QDBusError::InvalidArgs},
    };
    for (const auto& c : cases) {
        const std::optional<Refusal> refusal = AccessibleScreenPixels::refusal(c.message);
        EXPECT_TRUE(refusal.has_value()) << c.name;
        // The error is compared only when a refusal came back, so a missing one is reported once
        // without reading an empty optional.
        if (refusal.has_value()) {
            EXPECT_EQ(refusal->error, c.expected) << c.name;
        }
    }
}

TEST_F(AccessibleScreenPixelsTest, CallsThatFitTheirMethodGoThrough)
{
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    // Each fits its method: cutting to 12 and pasting at 12 stay inside the 12-character text,
    // inserting "src" gives a length of 3, and row 1 is inside the two-row list.
    const QDBusMessage calls[] = {
        component(button_, QStringLiteral("GetExtents"), {1U}),
        component(button_, QStringLiteral("Contains"), {1, 2, 0U}),
        call(button_, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0}),
        call(field_, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetTextAtOffset"), {0, 1U}),
        call(field_, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("InsertText"),
            {0, QStringLiteral("src"), 3}),
        call(field_, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("PasteText"), {12}),
        call(field_, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("CutText"), {0, 12}),
        call(field_, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("DeleteText"), {4, 4}),
        call(scrollArea_, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildAtIndex"), {0}),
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
    // The range makes 7.0 a valid value; the empty answer means the call was served, and the
    // slider really moves to 7.
    slider_->setRange(0, 10);
    EXPECT_EQ(AccessibleScreenPixels::answer(
                  call(slider_, QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("SetCurrentValue"), {7.0})),
        AccessibleScreenPixels::Answer(std::monostate()));
    EXPECT_EQ(slider_->value(), 7);
}

// Every method of every interface a window of these widgets serves, called by another program as any on the
// bus can, with arguments that do not fit it, children outside each container, edits of objects without
// editable text and of a text outside its ends (tests/scripts/accessibility-calls.py): each is refused and
// this program keeps running and answering. ctest runs it at 100% and at 200%.
TEST_F(AccessibleScreenPixelsTest, CallsThatDoNotFitTheirMethodLeaveTheProgramRunningOnTheBus)
{
    // Runs only when accessibility is forced on, which the script that starts a private
    // accessibility bus does.
    if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        GTEST_SKIP() << "no accessibility bus (tests/scripts/with-accessibility-bus runs this)";
    }
    const AccessibleScreenPixels pixels;
    const QDBusConnection bus(QStringLiteral("a11y"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bus.objectRegisteredAt(QStringLiteral("/org/a11y/atspi/accessible")) == &pixels; }, 30000));
    // The accessibility bus's address comes from the session bus and is handed to the script so it
    // can connect there.
    const QDBusReply<QString> address
        = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
            QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    ASSERT_TRUE(address.isValid()) << address.error().message().toStdString();

    // Its output goes straight to this test's: a call left unanswered ends this program.
    QProcess calls;
    calls.setProcessChannelMode(QProcess::ForwardedChannels);
    // The script gets the bus address, this process's id to find its objects, and the flag asking
    // it to call every interface.
    calls.start(QStringLiteral("/usr/bin/python3"),
        {qEnvironmentVariable("BYTEMERE_TEST_SCRIPTS") + QStringLiteral("/accessibility-calls.py"), address.value(),
            QString::number(QCoreApplication::applicationPid()), QStringLiteral("--every-interface")});
    // This program answers the calls while it waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.state() == QProcess::NotRunning; }, 240000));
    EXPECT_EQ(calls.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 0 is how the script reports that every call was refused and
    // answered.
    EXPECT_EQ(calls.exitCode(), 0);
}

// Calls that carry no position, unknown coordinate types and objects that are gone are the bridge's.
TEST_F(AccessibleScreenPixelsTest, OtherCallsAreLeftToTheBridge)
{
    // A role query carries no position, so it is not answered here.
    EXPECT_FALSE(AccessibleScreenPixels::answer(
        call(button_, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"))));
    // Coordinate type 7 is none of those handled above, so the call passes through unanswered.
    EXPECT_FALSE(AccessibleScreenPixels::answer(component(button_, QStringLiteral("GetExtents"), {7U})));
    EXPECT_FALSE(AccessibleScreenPixels::answer(component(button_, QStringLiteral("GrabFocus"))));
    // A path whose id names no accessible also yields no answer, leaving the call to the bridge.
    EXPECT_FALSE(AccessibleScreenPixels::answer(
        QDBusMessage::createMethodCall(QStringLiteral(":1.1"), QStringLiteral("/org/a11y/atspi/accessible/12345"),
            QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetSize"))));
}

} // namespace
} // namespace bytemere
