/*
 * Stands in front of the AT-SPI bridge registered on the accessibility bus. Once accessibility
 * turns on it takes the bridge's object path over. It refuses calls outside the known methods and
 * properties, calls with the wrong argument signature and calls whose offsets, indices or cells
 * the object doesn't have. It answers geometry, a few text calls and SetCurrentValue itself, in
 * device pixels where coordinates are involved, and passes every other call on to the bridge.
 * handleMessage runs refusal, then answer, then the bridge, and the destructor gives the path back
 * to the bridge.
 */
#include "app/platform/AccessibleScreenPixels.h"

#include <QAccessibleInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>
#include <iterator>

using namespace Qt::StringLiterals;

namespace bytemere {
namespace {

// The bridge's objects: its connection to the accessibility bus, and the paths of its objects.
const QString busName = QStringLiteral("a11y");
// The bridge is registered here with sub-paths, so taking this one path over catches the calls to
// every object below it.
const QString objectsPath = QStringLiteral("/org/a11y/atspi/accessible");
const QString objectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
// The application object has its own path instead of a numeric id.
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// AT-SPI's reference for no object, for example when no child lies under a point.
const QString nullPath = QStringLiteral("/org/a11y/atspi/null");

// Every method the bridge answers, with the arguments it reads: it takes them without looking at them.
struct Method {
    QLatin1StringView interface;
    QLatin1StringView member;
    // The D-Bus type string the call's arguments must match exactly; empty for a call with no
    // arguments.
    QLatin1StringView signature;
};

constexpr QLatin1StringView accessibleInterface = "org.a11y.atspi.Accessible"_L1;
constexpr QLatin1StringView actionInterface = "org.a11y.atspi.Action"_L1;
constexpr QLatin1StringView applicationInterface = "org.a11y.atspi.Application"_L1;
constexpr QLatin1StringView componentInterface = "org.a11y.atspi.Component"_L1;
constexpr QLatin1StringView editableTextInterface = "org.a11y.atspi.EditableText"_L1;
constexpr QLatin1StringView tableInterface = "org.a11y.atspi.Table"_L1;
constexpr QLatin1StringView textInterface = "org.a11y.atspi.Text"_L1;
constexpr QLatin1StringView valueInterface = "org.a11y.atspi.Value"_L1;

// Looked up by interface and member together, so Action's GetName taking "i" and Accessible's
// GetName taking nothing are separate entries.
constexpr Method methods[] = {
    {accessibleInterface, "GetApplication"_L1, ""_L1},
    {accessibleInterface, "GetAttributes"_L1, ""_L1},
    {accessibleInterface, "GetChildAtIndex"_L1, "i"_L1},
    {accessibleInterface, "GetChildCount"_L1, ""_L1},
    {accessibleInterface, "GetChildren"_L1, ""_L1},
    {accessibleInterface, "GetDescription"_L1, ""_L1},
    {accessibleInterface, "GetIndexInParent"_L1, ""_L1},
    {accessibleInterface, "GetInterfaces"_L1, ""_L1},
    {accessibleInterface, "GetLocalizedRoleName"_L1, ""_L1},
    {accessibleInterface, "GetName"_L1, ""_L1},
    {accessibleInterface, "GetParent"_L1, ""_L1},
    {accessibleInterface, "GetRelationSet"_L1, ""_L1},
    {accessibleInterface, "GetRole"_L1, ""_L1},
    {accessibleInterface, "GetRoleName"_L1, ""_L1},
    {accessibleInterface, "GetState"_L1, ""_L1},
    {actionInterface, "DoAction"_L1, "i"_L1},
    {actionInterface, "GetActions"_L1, ""_L1},
    {actionInterface, "GetDescription"_L1, "i"_L1},
    {actionInterface, "GetKeyBinding"_L1, "i"_L1},
    {actionInterface, "GetNActions"_L1, ""_L1},
    {actionInterface, "GetName"_L1, "i"_L1},
    {applicationInterface, "GetId"_L1, ""_L1},
    {applicationInterface, "GetLocale"_L1, "u"_L1},
    {applicationInterface, "GetToolkitName"_L1, ""_L1},
    {applicationInterface, "GetVersion"_L1, ""_L1},
    {componentInterface, "Contains"_L1, "iiu"_L1},
    {componentInterface, "GetAccessibleAtPoint"_L1, "iiu"_L1},
    {componentInterface, "GetAlpha"_L1, ""_L1},
    {componentInterface, "GetExtents"_L1, "u"_L1},
    {componentInterface, "GetLayer"_L1, ""_L1},
    {componentInterface, "GetMDIZOrder"_L1, ""_L1},
    {componentInterface, "GetPosition"_L1, "u"_L1},
    {componentInterface, "GetSize"_L1, ""_L1},
    {componentInterface, "GrabFocus"_L1, ""_L1},
    {componentInterface, "SetExtents"_L1, "iiiiu"_L1},
    {componentInterface, "SetPosition"_L1, "iiu"_L1},
    {componentInterface, "SetSize"_L1, "ii"_L1},
    {editableTextInterface, "CopyText"_L1, "ii"_L1},
    {editableTextInterface, "CutText"_L1, "ii"_L1},
    {editableTextInterface, "DeleteText"_L1, "ii"_L1},
    {editableTextInterface, "InsertText"_L1, "isi"_L1},
    {editableTextInterface, "PasteText"_L1, "i"_L1},
    {editableTextInterface, "SetTextContents"_L1, "s"_L1},
    {tableInterface, "AddColumnSelection"_L1, "i"_L1},
    {tableInterface, "AddRowSelection"_L1, "i"_L1},
    {tableInterface, "GetAccessibleAt"_L1, "ii"_L1},
    {tableInterface, "GetCaption"_L1, ""_L1},
    {tableInterface, "GetColumnAtIndex"_L1, "i"_L1},
    {tableInterface, "GetColumnDescription"_L1, "i"_L1},
    {tableInterface, "GetColumnExtentAt"_L1, "ii"_L1},
    {tableInterface, "GetColumnHeader"_L1, "i"_L1},
    {tableInterface, "GetIndexAt"_L1, "ii"_L1},
    {tableInterface, "GetNColumns"_L1, ""_L1},
    {tableInterface, "GetNRows"_L1, ""_L1},
    {tableInterface, "GetNSelectedColumns"_L1, ""_L1},
    {tableInterface, "GetNSelectedRows"_L1, ""_L1},
    {tableInterface, "GetRowAtIndex"_L1, "i"_L1},
    {tableInterface, "GetRowColumnExtentsAtIndex"_L1, "i"_L1},
    {tableInterface, "GetRowDescription"_L1, "i"_L1},
    {tableInterface, "GetRowExtentAt"_L1, "ii"_L1},
    {tableInterface, "GetRowHeader"_L1, "i"_L1},
    {tableInterface, "GetSelectedColumns"_L1, ""_L1},
    {tableInterface, "GetSelectedRows"_L1, ""_L1},
    {tableInterface, "GetSummary"_L1, ""_L1},
    {tableInterface, "IsColumnSelected"_L1, "i"_L1},
    {tableInterface, "IsRowSelected"_L1, "i"_L1},
    {tableInterface, "IsSelected"_L1, "ii"_L1},
    {tableInterface, "RemoveColumnSelection"_L1, "i"_L1},
    {tableInterface, "RemoveRowSelection"_L1, "i"_L1},
    {textInterface, "AddSelection"_L1, "ii"_L1},
    {textInterface, "GetAttributeRun"_L1, "ib"_L1},
    {textInterface, "GetAttributeValue"_L1, "is"_L1},
    {textInterface, "GetAttributes"_L1, "i"_L1},
    {textInterface, "GetBoundedRanges"_L1, "iiiiuuu"_L1},
    {textInterface, "GetCaretOffset"_L1, ""_L1},
    {textInterface, "GetCharacterAtOffset"_L1, "i"_L1},
    {textInterface, "GetCharacterCount"_L1, ""_L1},
    {textInterface, "GetCharacterExtents"_L1, "iu"_L1},
    {textInterface, "GetDefaultAttributeSet"_L1, ""_L1},
    {textInterface, "GetDefaultAttributes"_L1, ""_L1},
    {textInterface, "GetNSelections"_L1, ""_L1},
    {textInterface, "GetOffsetAtPoint"_L1, "iiu"_L1},
    {textInterface, "GetRangeExtents"_L1, "iiu"_L1},
    {textInterface, "GetSelection"_L1, "i"_L1},
    {textInterface, "GetText"_L1, "ii"_L1},
    {textInterface, "GetTextAfterOffset"_L1, "iu"_L1},
    {textInterface, "GetTextAtOffset"_L1, "iu"_L1},
    {textInterface, "GetTextBeforeOffset"_L1, "iu"_L1},
    {textInterface, "RemoveSelection"_L1, "i"_L1},
    {textInterface, "SetCaretOffset"_L1, "i"_L1},
    {textInterface, "SetSelection"_L1, "iii"_L1},
    {valueInterface, "GetCurrentValue"_L1, ""_L1},
    {valueInterface, "GetMaximumValue"_L1, ""_L1},
    {valueInterface, "GetMinimumIncrement"_L1, ""_L1},
    {valueInterface, "GetMinimumValue"_L1, ""_L1},
    {valueInterface, "SetCurrentValue"_L1, "d"_L1},
};

// The properties the bridge tells, with the type of those a client may set. The bridge runs a property's
// Get or Set as the method of that name, on the property call's own arguments: a name outside this list
// would run a method that reads arguments the call does not carry.
struct Property {
    QLatin1StringView interface;
    QLatin1StringView name;
    // Empty for a read-only property; otherwise the signature a Set's value must have.
    QLatin1StringView settableType;
};

// Only Application's Id, which takes an int, and Value's CurrentValue, which takes a double, may
// be set.
constexpr Property properties[] = {
    {accessibleInterface, "ChildCount"_L1, {}},
    {accessibleInterface, "Description"_L1, {}},
    {accessibleInterface, "Name"_L1, {}},
    {accessibleInterface, "Parent"_L1, {}},
    {actionInterface, "NActions"_L1, {}},
    {applicationInterface, "Id"_L1, "i"_L1},
    {applicationInterface, "ToolkitName"_L1, {}},
    {applicationInterface, "Version"_L1, {}},
    {tableInterface, "Caption"_L1, {}},
    {tableInterface, "NColumns"_L1, {}},
    {tableInterface, "NRows"_L1, {}},
    {tableInterface, "NSelectedColumns"_L1, {}},
    {tableInterface, "NSelectedRows"_L1, {}},
    {tableInterface, "Summary"_L1, {}},
    {textInterface, "CaretOffset"_L1, {}},
    {textInterface, "CharacterCount"_L1, {}},
    {valueInterface, "CurrentValue"_L1, "d"_L1},
    {valueInterface, "MaximumValue"_L1, {}},
    {valueInterface, "MinimumIncrement"_L1, {}},
    {valueInterface, "MinimumValue"_L1, {}},
};

constexpr QLatin1StringView propertiesInterface = "org.freedesktop.DBus.Properties"_L1;
// Only calls on these interfaces are checked against the method table; calls on any other
// interface, apart from Properties, go to the bridge unchecked.
constexpr std::array bridgeInterfaces = {accessibleInterface, actionInterface, applicationInterface, componentInterface,
    editableTextInterface, tableInterface, textInterface, valueInterface};

// Offsets that stand for a place in a text: AT-SPI's end of the text, and the caret (as Qt's fields read -2).
constexpr int endOffset = -1;
// answer turns both of these into a real offset before it looks for the end of the text.
constexpr int caretOffset = -2;
// AT-SPI's text boundaries from the start of a word to the end of a sentence.
constexpr uint wordStartBoundary = 1;
// Boundaries from 1 to 4 are checked as one range, so characters (0) and any value above 4 fall
// outside it.
constexpr uint sentenceEndBoundary = 4;

// AT-SPI's coordinate types.
constexpr uint screenCoordinates = 0;
// Screen coordinates need no shift; window and parent coordinates are measured from that
// ancestor's top-left corner; any larger type gets no answer here.
constexpr uint windowCoordinates = 1;
constexpr uint parentCoordinates = 2;

// The D-Bus signature of a call's arguments.
QString signatureOf(const QVariantList& arguments)
{
    QString signature;
    for (const QVariant& argument : arguments) {
        // A structured argument reports its own signature, and plain types map through Qt's D-Bus
        // type registry. An unknown type adds "?", which appears in no listed signature, so such a
        // call never matches.
        if (argument.metaType() == QMetaType::fromType<QDBusArgument>()) {
            signature += qvariant_cast<QDBusArgument>(argument).currentSignature();
        } else if (const char* type = QDBusMetaType::typeToSignature(argument.metaType()); type != nullptr) {
            signature += QLatin1StringView(type);
        } else {
            signature += u'?';
        }
    }
    return signature;
}

const Method* methodOf(const QString& interface, const QString& member)
{
    // A linear search over the table, matching interface and member both.
    const auto* found = std::find_if(std::begin(methods), std::end(methods),
        [&](const Method& method) { return method.interface == interface && method.member == member; });
    return found != std::end(methods) ? found : nullptr;
}

const Property* propertyOf(const QString& interface, const QString& name)
{
    const auto* found = std::find_if(std::begin(properties), std::end(properties),
        [&](const Property& property) { return property.interface == interface && property.name == name; });
    return found != std::end(properties) ? found : nullptr;
}

AccessibleScreenPixels::Refusal refused(QDBusError::ErrorType error, const QString& reason)
{
    return {error, reason};
}

// The bridge answers a table's calls on its cells too, where it finds no table, and edits any object's
// text: where there is no editable text it rewrites the object's value with the call's offsets unchecked.
std::optional<AccessibleScreenPixels::Refusal> unservedInterface(
    QAccessibleInterface& accessible, const QString& interface)
{
    // Table calls on an object with no table part are refused, and so are editable-text calls
    // unless both the editable and the plain text parts exist, since editRefusal and valueRefusal
    // read the plain text part.
    if (interface == tableInterface && accessible.tableInterface() == nullptr) {
        return refused(QDBusError::UnknownInterface, QStringLiteral("this object is not a table"));
    }
    if (interface == editableTextInterface
        && (accessible.editableTextInterface() == nullptr || accessible.textInterface() == nullptr)) {
        return refused(QDBusError::UnknownInterface, QStringLiteral("this object has no editable text"));
    }
    return std::nullopt;
}

std::optional<AccessibleScreenPixels::Refusal> propertyRefusal(
    QAccessibleInterface& accessible, const QString& member, const QVariantList& arguments)
{
    const QString signature = signatureOf(arguments);
    const bool isGet = member == QStringLiteral("Get");
    const bool isSet = member == QStringLiteral("Set");
    if (!isGet && !isSet) {
        // Reading them all is not served: the bridge would read a property name the call does not carry.
        return refused(QDBusError::UnknownMethod, QStringLiteral("only Get and Set are served"));
    }
    // Get carries the interface and the property name; Set carries those and the value wrapped in
    // a variant.
    if (signature != (isGet ? QStringLiteral("ss") : QStringLiteral("ssv"))) {
        return refused(QDBusError::InvalidArgs,
            QStringLiteral("%1 takes (%2), not (%3)").arg(member, isGet ? u"ss"_s : u"ssv"_s, signature));
    }
    // After the signature check these are both strings, and for Set a third argument holds the
    // variant.
    const QString interface = arguments.at(0).toString();
    const QString name = arguments.at(1).toString();
    const Property* property = propertyOf(interface, name);
    if (property == nullptr) {
        return refused(QDBusError::UnknownProperty, QStringLiteral("no property %1 in %2").arg(name, interface));
    }
    if (isSet) {
        if (property->settableType.isEmpty()) {
            return refused(QDBusError::PropertyReadOnly, QStringLiteral("%1 is read-only").arg(name));
        }
        // The variant is unwrapped and its own type compared: a CurrentValue set with an int has
        // signature "i", not "d", and is refused.
        const QVariant given = qvariant_cast<QDBusVariant>(arguments.at(2)).variant();
        if (signatureOf({given}) != property->settableType) {
            return refused(QDBusError::InvalidArgs,
                QStringLiteral("%1 takes a value of type %2").arg(name, property->settableType));
        }
    }
    // A known property is still refused when this object lacks the interface it belongs to.
    return unservedInterface(accessible, interface);
}

// A table's cell at `row` and `column`, which the bridge goes into without looking whether it is there.
bool hasCell(QAccessibleTableInterface& table, int row, int column)
{
    // The indices are checked against the table's counts first; then the cell must exist and have
    // a table-cell part.
    if (row < 0 || column < 0 || row >= table.rowCount() || column >= table.columnCount()) {
        return false;
    }
    QAccessibleInterface* cell = table.cellAt(row, column);
    return cell != nullptr && cell->tableCellInterface() != nullptr;
}

// An edit of a text at offsets outside it: Qt's fields pad the text up to a position past its end, holding
// this program for a minute and gigabytes on the largest, and cut or copy ranges as given.
std::optional<AccessibleScreenPixels::Refusal> editRefusal(
    QAccessibleTextInterface& text, const QString& member, const QVariantList& arguments)
{
    // An offset equal to count is allowed, since it marks the end of the text, where an insert
    // appends.
    const int count = text.characterCount();
    const auto within = [count](int offset) { return offset >= 0 && offset <= count; };
    const auto intAt = [&arguments](int index) { return arguments.at(index).toInt(); };
    if (member == QStringLiteral("CopyText") || member == QStringLiteral("CutText")
        || member == QStringLiteral("DeleteText")) {
        // In a text of 10 characters, CutText(3, 12) and CutText(7, 3) are refused, while
        // CutText(3, 10) and CutText(4, 4) pass.
        if (!within(intAt(0)) || !within(intAt(1)) || intAt(0) > intAt(1)) {
            return refused(QDBusError::InvalidArgs,
                QStringLiteral("no range %1 to %2 in a text of %3").arg(intAt(0)).arg(intAt(1)).arg(count));
        }
    } else if (member == QStringLiteral("InsertText") || member == QStringLiteral("PasteText")) {
        if (!within(intAt(0))) {
            return refused(
                QDBusError::InvalidArgs, QStringLiteral("no position %1 in a text of %2").arg(intAt(0)).arg(count));
        }
        // The bridge cuts or pads the inserted text to this length, padding with whatever is in memory.
        if (member == QStringLiteral("InsertText") && (intAt(2) < 0 || intAt(2) > arguments.at(1).toString().size())) {
            return refused(QDBusError::InvalidArgs, QStringLiteral("the length is not the text's"));
        }
    }
    return std::nullopt;
}

// Calls of the right arguments whose values the bridge takes on trust.
std::optional<AccessibleScreenPixels::Refusal> valueRefusal(
    QAccessibleInterface& accessible, const QString& interface, const QString& member, const QVariantList& arguments)
{
    const auto intAt = [&arguments](int index) { return arguments.at(index).toInt(); };
    const auto noCell = [] { return refused(QDBusError::InvalidArgs, QStringLiteral("no such cell")); };
    if (interface == tableInterface) {
        // Dereferenced unchecked because refusal runs unservedInterface first, which refuses table
        // calls on objects with no table part.
        QAccessibleTableInterface& table = *accessible.tableInterface();
        if ((member == QStringLiteral("GetColumnExtentAt") || member == QStringLiteral("GetRowExtentAt")
                || member == QStringLiteral("IsSelected"))
            && !hasCell(table, intAt(0), intAt(1))) {
            return noCell();
        }
        const int columns = table.columnCount();
        // Indices run row by row: with 4 columns, index 9 is row 2, column 1. A table with no
        // columns skips the check and the call passes.
        if (member == QStringLiteral("GetRowColumnExtentsAtIndex") && columns > 0
            && !hasCell(table, intAt(0) / columns, intAt(0) % columns)) {
            return noCell();
        }
        return std::nullopt;
    }
    if (interface == accessibleInterface && member == QStringLiteral("GetChildAtIndex")
        && (intAt(0) < 0 || intAt(0) >= accessible.childCount())) {
        // Some of Qt's containers (a scroll area) take any index for one of their children.
        return refused(
            QDBusError::InvalidArgs, QStringLiteral("no child at %1 of %2").arg(intAt(0)).arg(accessible.childCount()));
    }
    if (interface == editableTextInterface) {
        // unservedInterface has already required the text part here, so the dereference rests on
        // that order.
        return editRefusal(*accessible.textInterface(), member, arguments);
    }
    return std::nullopt;
}

QAccessibleInterface* interfaceAt(const QString& path)
{
    if (path == rootPath) {
        // The root path stands for the application object.
        return QAccessible::queryAccessibleInterface(qApp);
    }
    if (!path.startsWith(objectPathPrefix)) {
        return nullptr;
    }
    bool isNumber = false;
    // The rest of the path is the id Qt gave the object. A non-number, or an id whose object is
    // gone or no longer valid, gives null, and callers then leave the message to the bridge.
    const uint id = QStringView(path).mid(objectPathPrefix.size()).toUInt(&isNumber);
    QAccessibleInterface* accessible = isNumber ? QAccessible::accessibleInterface(id) : nullptr;
    return accessible != nullptr && accessible->isValid() ? accessible : nullptr;
}

// The window an object is in: its nearest ancestor that is a window or a dialog, or the one below the
// application.
QAccessibleInterface* windowOf(QAccessibleInterface& accessible)
{
    QAccessibleInterface* current = &accessible;
    // Climbs until a window or a dialog; it stops early at an object with no parent or at one
    // whose parent is the application, and returns that object.
    while (current->role() != QAccessible::Window && current->role() != QAccessible::Dialog) {
        QAccessibleInterface* parent = current->parent();
        if (parent == nullptr || parent->role() == QAccessible::Application) {
            break;
        }
        current = parent;
    }
    return current;
}

// Where coordinates of `coordType` start for `accessible`, in screen pixels.
QPoint originOf(QAccessibleInterface& accessible, uint coordType)
{
    // The origin is taken in device pixels so it can be subtracted from a rectangle converted the
    // same way.
    if (coordType == windowCoordinates) {
        return toScreenPixels(windowOf(accessible)->rect()).topLeft();
    }
    if (coordType == parentCoordinates) {
        QAccessibleInterface* parent = accessible.parent();
        return parent != nullptr ? toScreenPixels(parent->rect()).topLeft() : QPoint();
    }
    return {};
}

std::optional<QRect> inCoordinates(QAccessibleInterface& accessible, const QRect& global, uint coordType)
{
    if (coordType > parentCoordinates) {
        return std::nullopt;
    }
    // With a window at device (200, 100) and an object at device (250, 130), window coordinates
    // give the object at (50, 30).
    return toScreenPixels(global).translated(-originOf(accessible, coordType));
}

std::optional<QPoint> fromCoordinates(QAccessibleInterface& accessible, int x, int y, uint coordType)
{
    if (coordType > parentCoordinates) {
        return std::nullopt;
    }
    // The reverse: the origin is added in device pixels and the sum turned back into Qt's logical
    // global coordinates.
    return fromScreenPixels(QPoint(x, y) + originOf(accessible, coordType));
}

// The deepest object under a point in Qt's global coordinates, as the bridge finds it.
QAccessibleInterface* deepestAt(QAccessibleInterface& accessible, const QPoint& global)
{
    QAccessibleInterface* found = nullptr;
    // Goes down by childAt until no child is under the point; a point on the object itself but on
    // none of its children gives null, which the reply turns into the null reference.
    for (QAccessibleInterface* child = accessible.childAt(global.x(), global.y()); child != nullptr;
         child = child->childAt(global.x(), global.y())) {
        found = child;
    }
    return found;
}

QVariant rectangleArgument(const QRect& rect)
{
    // Packed as one (iiii) structure, the shape GetExtents replies with.
    QDBusArgument argument;
    argument.beginStructure();
    argument << rect.x() << rect.y() << rect.width() << rect.height();
    argument.endStructure();
    return QVariant::fromValue(argument);
}

// One range of a text as AT-SPI tells it: its offsets, its text and what else a toolkit adds.
struct TextRange {
    int start = 0;
    int end = 0;
    QString content;
    QDBusVariant data;
};

// Marshalled as (iisv): start, end, the text and the variant of extra data.
QDBusArgument& operator<<(QDBusArgument& argument, const TextRange& range)
{
    argument.beginStructure();
    argument << range.start << range.end << range.content << range.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TextRange& range)
{
    argument.beginStructure();
    argument >> range.start >> range.end >> range.content >> range.data;
    argument.endStructure();
    return argument;
}

QVariant noTextRangesArgument()
{
    // The range types are registered once, on first use, before a list of them is put in a
    // variant.
    static const bool registered = [] {
        qDBusRegisterMetaType<TextRange>();
        qDBusRegisterMetaType<QList<TextRange>>();
        return true;
    }();
    Q_UNUSED(registered)
    return QVariant::fromValue(QList<TextRange>());
}

QVariant referenceArgument(const QString& service, QAccessibleInterface* accessible)
{
    // Null maps to the null path, the application to the root path and any other object to the
    // prefix plus its unique id, the form interfaceAt reads back.
    const QString path = accessible == nullptr ? nullPath
        : accessible->role() == QAccessible::Application
        ? rootPath
        : objectPathPrefix + QString::number(QAccessible::uniqueId(accessible));
    QDBusArgument argument;
    argument.beginStructure();
    argument << service << QDBusObjectPath(path);
    argument.endStructure();
    return QVariant::fromValue(argument);
}

std::optional<AccessibleScreenPixels::Answer> optionalAnswer(const std::optional<QRect>& rect)
{
    return rect ? std::optional<AccessibleScreenPixels::Answer>(*rect) : std::nullopt;
}

} // namespace

QRect toScreenPixels(const QRect& rect)
{
    // The screen under the rectangle's centre gives the ratio, else the primary screen; with no
    // screen at all the rectangle comes back unscaled.
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return rect;
    }
    // A screen keeps its top-left corner in both kinds of pixels; what lies right and below it is scaled.
    const qreal ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    // On a screen at (1920, 0) with ratio 2, a rectangle at (2020, 50) sized 30×10 becomes one at
    // (2120, 100) sized 60×20.
    const QPointF from = QPointF(rect.topLeft() - origin) * ratio;
    return {origin + from.toPoint(), (QSizeF(rect.size()) * ratio).toSize()};
}

QPoint fromScreenPixels(const QPoint& point)
{
    // Finds the screen whose area, scaled by its ratio from its own corner, holds the point; a
    // point on no screen comes back unchanged.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        if (QRect(origin, (QSizeF(screen->geometry().size()) * ratio).toSize()).contains(point)) {
            return origin + (QPointF(point - origin) / ratio).toPoint();
        }
    }
    return point;
}

AccessibleScreenPixels::AccessibleScreenPixels(QObject* parent)
    : QDBusVirtualObject(parent)
{
    // The observer is installed before the check, so a later activation is seen as well; if
    // accessibility is already active, the takeover is scheduled now.
    QAccessible::installActivationObserver(this);
    if (QAccessible::isActive()) {
        accessibilityActiveChanged(true);
    }
}

AccessibleScreenPixels::~AccessibleScreenPixels()
{
    QAccessible::removeActivationObserver(this);
    // The path goes back to the bridge, so the bus doesn't keep routing calls to this object once
    // it is destroyed.
    if (bridge_ != nullptr) {
        QDBusConnection bus(busName);
        bus.unregisterObject(objectsPath);
        bus.registerVirtualObject(objectsPath, bridge_, QDBusConnection::SubPath);
    }
}

void AccessibleScreenPixels::accessibilityActiveChanged(bool active)
{
    // The bridge puts its object on the bus just after it turns active.
    if (active && bridge_ == nullptr) {
        // A zero-time single shot runs standInFront from the event loop once this handler has
        // returned, rather than inside it.
        QTimer::singleShot(0, this, &AccessibleScreenPixels::standInFront);
    }
}

void AccessibleScreenPixels::standInFront()
{
    QDBusConnection bus(busName);
    // The takeover happens once: a later activation, or a bus that isn't connected, leaves things
    // as they are.
    if (bridge_ != nullptr || !bus.isConnected()) {
        return;
    }
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(objectsPath));
    // There is nothing to stand in front of while no virtual object is registered; finding this
    // object there means the takeover has already happened.
    if (bridge == nullptr || bridge == this) {
        return;
    }
    bus.unregisterObject(objectsPath);
    // If this object can't take the path, the bridge is registered there again, so the path isn't
    // left without it.
    if (bus.registerVirtualObject(objectsPath, this, QDBusConnection::SubPath)) {
        bridge_ = bridge;
    } else {
        bus.registerVirtualObject(objectsPath, bridge, QDBusConnection::SubPath);
    }
}

QString AccessibleScreenPixels::introspect(const QString& path) const
{
    // Introspection is the bridge's own; before the takeover the text is empty.
    return bridge_ != nullptr ? bridge_->introspect(path) : QString();
}

bool AccessibleScreenPixels::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Refusal runs first, so a refused call reaches neither answer nor the bridge; answered calls
    // get a reply built here, and everything else goes to the bridge.
    if (const std::optional<Refusal> refusing = refusal(message)) {
        connection.send(message.createErrorReply(refusing->error, refusing->reason));
        return true;
    }
    const std::optional<Answer> answered = answer(message);
    if (!answered) {
        // With no bridge behind it the message is reported as not handled.
        return bridge_ != nullptr && bridge_->handleMessage(message, connection);
    }
    QVariantList arguments;
    const QString member = message.member();
    if (const auto* rect = std::get_if<QRect>(&*answered)) {
        // GetExtents replies with one (iiii) structure; GetCharacterExtents and GetRangeExtents
        // reply with four separate ints.
        if (member == QStringLiteral("GetExtents")) {
            arguments << rectangleArgument(*rect);
        } else {
            arguments << rect->x() << rect->y() << rect->width() << rect->height();
        }
    } else if (const auto* point = std::get_if<QPoint>(&*answered)) {
        arguments << point->x() << point->y();
    } else if (const auto* size = std::get_if<QSize>(&*answered)) {
        arguments << size->width() << size->height();
    } else if (const auto* truth = std::get_if<bool>(&*answered)) {
        arguments << *truth;
    } else if (const auto* found = std::get_if<QAccessibleInterface*>(&*answered)) {
        arguments << referenceArgument(connection.baseService(), *found);
    } else if (const auto* offset = std::get_if<int>(&*answered)) {
        arguments << *offset;
    } else if (std::holds_alternative<NoTextRanges>(*answered)) {
        arguments << noTextRangesArgument();
    } else if (const auto* piece = std::get_if<TextAtOffset>(&*answered)) {
        // GetTextAtOffset replies with the text, then its start and end offsets.
        arguments << piece->text << piece->start << piece->end;
    }
    // A monostate answer, given for SetCurrentValue, matches none of the branches and gets an
    // empty reply.
    connection.send(message.createReply(arguments));
    return true;
}

std::optional<AccessibleScreenPixels::Refusal> AccessibleScreenPixels::refusal(const QDBusMessage& message)
{
    // Calls on paths that name no live object aren't checked here and go on to the bridge.
    QAccessibleInterface* accessible = interfaceAt(message.path());
    if (accessible == nullptr) {
        return std::nullopt;
    }
    const QString interface = message.interface();
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    if (interface == propertiesInterface) {
        return propertyRefusal(*accessible, member, arguments);
    }
    if (std::find(bridgeInterfaces.begin(), bridgeInterfaces.end(), interface) == bridgeInterfaces.end()) {
        return std::nullopt;
    }
    // The bridge would run a name it does not know as whatever method it matches, property getters and
    // setters among them.
    const Method* method = methodOf(interface, member);
    if (method == nullptr) {
        return refused(QDBusError::UnknownMethod, QStringLiteral("no method %1 in %2").arg(member, interface));
    }
    // Signatures must match exactly: a GetChildAtIndex sent with a uint has signature "u" and is
    // refused.
    if (const QString signature = signatureOf(arguments); signature != method->signature) {
        return refused(QDBusError::InvalidArgs,
            QStringLiteral("%1 takes (%2), not (%3)").arg(member, method->signature, signature));
    }
    if (std::optional<Refusal> unserved = unservedInterface(*accessible, interface)) {
        return unserved;
    }
    return valueRefusal(*accessible, interface, member, arguments);
}

std::optional<AccessibleScreenPixels::Answer> AccessibleScreenPixels::answer(const QDBusMessage& message)
{
    const QString& interface = message.interface();
    // Only these three interfaces are ever answered here; calls on any other go to the bridge.
    if (interface != componentInterface && interface != textInterface && interface != valueInterface) {
        return std::nullopt;
    }
    QAccessibleInterface* accessible = interfaceAt(message.path());
    if (accessible == nullptr) {
        return std::nullopt;
    }
    const QVariantList arguments = message.arguments();
    const QString member = message.member();
    const auto uintAt = [&arguments](int index) { return arguments.at(index).toUInt(); };
    const auto intAt = [&arguments](int index) { return arguments.at(index).toInt(); };

    if (interface == valueInterface) {
        // The bridge takes the value from where a property's setter carries it, past this call's one argument.
        QAccessibleValueInterface* value = accessible->valueInterface();
        // Only SetCurrentValue is answered; an object without a value part, or any other Value
        // call, goes to the bridge.
        if (member != QStringLiteral("SetCurrentValue") || value == nullptr) {
            return std::nullopt;
        }
        // refusal has already required the signature "d", so the argument is a double by the time
        // this runs.
        value->setCurrentValue(arguments.at(0).toDouble());
        return Answer(std::monostate());
    }
    if (interface == componentInterface) {
        if (member == QStringLiteral("GetExtents")) {
            // Each of these component answers is empty for an unknown coordinate type, which hands
            // the call to the bridge.
            return optionalAnswer(inCoordinates(*accessible, accessible->rect(), uintAt(0)));
        }
        if (member == QStringLiteral("GetPosition")) {
            const std::optional<QRect> rect = inCoordinates(*accessible, accessible->rect(), uintAt(0));
            return rect ? std::optional<Answer>(rect->topLeft()) : std::nullopt;
        }
        if (member == QStringLiteral("GetSize")) {
            // A size needs no origin, only the screen's scale.
            return Answer(toScreenPixels(accessible->rect()).size());
        }
        if (member == QStringLiteral("Contains")) {
            // Contains takes x, y and the coordinate type, and checks the point against the
            // object's rectangle in those coordinates.
            const std::optional<QRect> rect = inCoordinates(*accessible, accessible->rect(), uintAt(2));
            return rect ? std::optional<Answer>(rect->contains(intAt(0), intAt(1))) : std::nullopt;
        }
        if (member == QStringLiteral("GetAccessibleAtPoint")) {
            const std::optional<QPoint> global = fromCoordinates(*accessible, intAt(0), intAt(1), uintAt(2));
            return global ? std::optional<Answer>(deepestAt(*accessible, *global)) : std::nullopt;
        }
        return std::nullopt;
    }

    QAccessibleTextInterface* text = accessible->textInterface();
    if (text == nullptr) {
        return std::nullopt;
    }
    if (member == QStringLiteral("GetCharacterExtents")) {
        return optionalAnswer(inCoordinates(*accessible, text->characterRect(intAt(0)), uintAt(1)));
    }
    if (member == QStringLiteral("GetRangeExtents")) {
        QRect range;
        // Offsets are clamped to the text: with 10 characters, (-3, 50) unites characters 0 to 9.
        // An empty or reversed range leaves a null rectangle, which is then shifted into the
        // requested coordinates.
        const int end = std::min(intAt(1), text->characterCount());
        for (int offset = std::max(0, intAt(0)); offset < end; ++offset) {
            range = range.united(text->characterRect(offset));
        }
        return optionalAnswer(inCoordinates(*accessible, range, uintAt(2)));
    }
    if (member == QStringLiteral("GetBoundedRanges")) {
        // The answer is always an empty list, whatever bounds the call asks for.
        return Answer(NoTextRanges());
    }
    if (member == QStringLiteral("GetTextAtOffset")) {
        // Qt's search for the word or sentence at the end of a text never ends; there is none.
        const int count = text->characterCount();
        // With 12 characters, offset -1 becomes 12, and so does -2 while the caret sits at 12.
        const int offset = intAt(0) == endOffset ? count : intAt(0) == caretOffset ? text->cursorPosition() : intAt(0);
        const uint boundary = uintAt(1);
        // Other offsets and boundaries get no answer from this branch and go to the bridge.
        if (offset == count && boundary >= wordStartBoundary && boundary <= sentenceEndBoundary) {
            return Answer(TextAtOffset {QString(), count, count});
        }
    }
    if (member == QStringLiteral("GetOffsetAtPoint")) {
        const std::optional<QPoint> global = fromCoordinates(*accessible, intAt(0), intAt(1), uintAt(2));
        // The point is turned into Qt's global coordinates before the text part looks up its
        // offset.
        return global ? std::optional<Answer>(text->offsetAtPoint(*global)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace bytemere
