"""Calls that do not fit their method, sent to the program over the accessibility bus as any program of the
user's can: every method of every interface the program serves there, with no arguments, too few and
wrongly typed ones, each answered with an error while the program keeps running; well-formed calls still
answered; and calls of the right arguments that name a table cell, a property, a length or a child that is
not there, that edit the text of an object that has no editable text, or a text outside its ends. The word
and the sentence at a text's end are answered as none.
    usage: accessibility-calls.py <accessibility bus address> <program's process id> [--every-interface]
With --every-interface, each interface must be served by some object of the program; without, those
beyond Accessible, Application, Component and Action are called where some object serves them.
Prints "ok ..." per group of checks that holds; "FAIL ..." per check that does not, ending after that group
with status 1, or at once when the program is gone. A call that carries a child, an edit or an offset is
answered at once or not at all: when none comes within HELD, the program, held, is ended (so that nothing
waits on it for minutes) and the script fails."""
import os
import signal
import sys

from gi.repository import Gio, GLib

INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"
UNKNOWN_INTERFACE = "org.freedesktop.DBus.Error.UnknownInterface"
ACCESSIBLE = "org.a11y.atspi.Accessible"
EDITABLE_TEXT = "org.a11y.atspi.EditableText"
TEXT = "org.a11y.atspi.Text"
PROPERTIES = "org.freedesktop.DBus.Properties"
ROOT = "/org/a11y/atspi/accessible/root"
INT_MAX, INT_MIN = 2**31 - 1, -2**31
# How long a call that carries a child, an edit or an offset may go unanswered, in milliseconds.
HELD = 10000

# Each interface's methods with the types of their arguments, as AT-SPI defines them.
METHODS = {
    ACCESSIBLE: {
        "GetApplication": "", "GetAttributes": "", "GetChildAtIndex": "i", "GetChildCount": "",
        "GetChildren": "", "GetDescription": "", "GetIndexInParent": "", "GetInterfaces": "",
        "GetLocalizedRoleName": "", "GetName": "", "GetParent": "", "GetRelationSet": "", "GetRole": "",
        "GetRoleName": "", "GetState": "",
    },
    "org.a11y.atspi.Action": {
        "DoAction": "i", "GetActions": "", "GetDescription": "i", "GetKeyBinding": "i", "GetNActions": "",
        "GetName": "i",
    },
    "org.a11y.atspi.Application": {"GetId": "", "GetLocale": "u", "GetToolkitName": "", "GetVersion": ""},
    "org.a11y.atspi.Component": {
        "Contains": "iiu", "GetAccessibleAtPoint": "iiu", "GetAlpha": "", "GetExtents": "u", "GetLayer": "",
        "GetMDIZOrder": "", "GetPosition": "u", "GetSize": "", "GrabFocus": "", "SetExtents": "iiiiu",
        "SetPosition": "iiu", "SetSize": "ii",
    },
    "org.a11y.atspi.EditableText": {
        "CopyText": "ii", "CutText": "ii", "DeleteText": "ii", "InsertText": "isi", "PasteText": "i",
        "SetTextContents": "s",
    },
    "org.a11y.atspi.Table": {
        "AddColumnSelection": "i", "AddRowSelection": "i", "GetAccessibleAt": "ii", "GetCaption": "",
        "GetColumnAtIndex": "i", "GetColumnDescription": "i", "GetColumnExtentAt": "ii", "GetColumnHeader": "i",
        "GetIndexAt": "ii", "GetNColumns": "", "GetNRows": "", "GetNSelectedColumns": "", "GetNSelectedRows": "",
        "GetRowAtIndex": "i", "GetRowColumnExtentsAtIndex": "i", "GetRowDescription": "i",
        "GetRowExtentAt": "ii", "GetRowHeader": "i", "GetSelectedColumns": "", "GetSelectedRows": "",
        "GetSummary": "", "IsColumnSelected": "i", "IsRowSelected": "i", "IsSelected": "ii",
        "RemoveColumnSelection": "i", "RemoveRowSelection": "i",
    },
    "org.a11y.atspi.Text": {
        "AddSelection": "ii", "GetAttributeRun": "ib", "GetAttributeValue": "is", "GetAttributes": "i",
        "GetBoundedRanges": "iiiiuuu", "GetCaretOffset": "", "GetCharacterAtOffset": "i",
        "GetCharacterCount": "", "GetCharacterExtents": "iu", "GetDefaultAttributeSet": "",
        "GetDefaultAttributes": "", "GetNSelections": "", "GetOffsetAtPoint": "iiu", "GetRangeExtents": "iiu",
        "GetSelection": "i", "GetText": "ii", "GetTextAfterOffset": "iu", "GetTextAtOffset": "iu",
        "GetTextBeforeOffset": "iu", "RemoveSelection": "i", "SetCaretOffset": "i", "SetSelection": "iii",
    },
    "org.a11y.atspi.Value": {
        "GetCurrentValue": "", "GetMaximumValue": "", "GetMinimumIncrement": "", "GetMinimumValue": "",
        "SetCurrentValue": "d",
    },
}
# What every program on the bus serves; its windows may hold no text, value or table.
REQUIRED = {ACCESSIBLE, "org.a11y.atspi.Action", "org.a11y.atspi.Application", "org.a11y.atspi.Component"}
SAMPLE = {"i": 0, "u": 0, "s": "x", "b": False, "d": 0.0}
OTHER_TYPE = {"i": "s", "u": "s", "s": "i", "b": "s", "d": "s"}

address, pid = sys.argv[1], int(sys.argv[2])
if "--every-interface" in sys.argv[3:]:
    REQUIRED = set(METHODS)
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)


def fail(text):
    print(f"FAIL {text}")
    sys.exit(1)


def call(destination, path, interface, member, signature="", arguments=(), timeout=20000):
    """The reply's values, or the name of the error the call was answered with."""
    values = GLib.Variant(f"({signature})", tuple(arguments)) if signature else None
    try:
        reply = bus.call_sync(destination, path, interface, member, values, None, Gio.DBusCallFlags.NONE,
                              timeout, None)
        return reply.unpack(), None
    except GLib.Error as error:
        if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT):
            return None, "no answer"
        return None, Gio.DBusError.get_remote_error(error) or error.message


def program():
    """The program's name on the bus."""
    names, _ = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames")
    for name in names[0]:
        if name.startswith(":"):
            owner, _ = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetConnectionUnixProcessID", "s", [name])
            if owner is not None and owner[0] == pid:
                return name
    fail(f"process {pid} is not on the accessibility bus")


app = program()


def running():
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    reply, _ = call(app, ROOT, ACCESSIBLE, "GetRole")
    return reply is not None


def objects():
    """The first object, breadth first, that serves each interface (the first window for Accessible and
    Component), and a cell of the first table; and every object with its interfaces, role and number of
    children."""
    found = {"org.a11y.atspi.Application": ROOT}
    walked = []
    queue, seen = [ROOT], 0
    while queue and seen < 3000:
        path = queue.pop(0)
        seen += 1
        interfaces, _ = call(app, path, ACCESSIBLE, "GetInterfaces")
        role, _ = call(app, path, ACCESSIBLE, "GetRoleName")
        if interfaces is None or role is None:
            continue
        children, _ = call(app, path, ACCESSIBLE, "GetChildren")
        children = [child_path for _, child_path in (children[0] if children else [])]
        walked.append((path, set(interfaces[0]), role[0], len(children)))
        if path == ROOT and children:
            found[ACCESSIBLE] = found["org.a11y.atspi.Component"] = children[0]
        for interface in interfaces[0]:
            found.setdefault(interface, path)
            if interface == "org.a11y.atspi.Table" and children:
                found.setdefault("cell", children[-1])
        queue.extend(children)
    return found, walked


failures = []


def held(text):
    """Ends a program that has not answered: the test would wait on it as long as it is held."""
    print(f"FAIL {text}: no answer within {HELD // 1000} s, the program is held (ended now)")
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    sys.exit(1)


def check(text, error, expected):
    if error == "no answer" and expected != "no answer":
        held(text)
    if error != expected:
        if not running():
            fail(f"{text}: the program is gone")
        failures.append(f"{text}: answered {error or 'without an error'}, not {expected}")


def passed(text):
    """Prints what held, or what did not and ends."""
    if not running():
        fail(f"the program is gone after: {text}")
    if failures:
        for failure in failures:
            print(f"FAIL {failure}")
        sys.exit(1)
    print(f"ok {text}")


def arguments_for(signature):
    return [GLib.Variant("s", "x") if kind == "v" else SAMPLE[kind] for kind in signature]


def malformed(signature):
    """No arguments, too few, and the first of the wrong type (one where it takes none)."""
    calls = []
    if signature:
        calls.append(("no arguments", ""))
    if len(signature) > 1:
        calls.append(("too few", signature[:-1]))
    if signature:
        calls.append(("wrongly typed", OTHER_TYPE[signature[0]] + signature[1:]))
    else:
        calls.append(("an argument where it takes none", "s"))
    return calls


serving, walked = objects()
called = 0
for interface, methods in METHODS.items():
    path = serving.get(interface)
    if path is None:
        if interface in REQUIRED:
            fail(f"no object serves {interface}")
        print(f"ok no object serves {interface} here")
        continue
    for member, signature in methods.items():
        for kind, sent in malformed(signature):
            _, error = call(app, path, interface, member, sent, arguments_for(sent))
            check(f"{interface}.{member} with {kind} ({sent})", error, INVALID_ARGS)
            called += 1
        # What reads, well formed, is answered as before (an error of its own at most), and answered.
        if member.startswith(("Get", "Is", "Contains")):
            _, error = call(app, path, interface, member, signature, arguments_for(signature))
            if error is not None and not running():
                fail(f"{interface}.{member}({signature}) well formed: the program is gone")
            if error in (INVALID_ARGS, "no answer"):
                failures.append(f"{interface}.{member}({signature}) well formed: {error}")
passed(f"{called} calls of {len(METHODS)} interfaces with arguments that do not fit: an error each, "
       f"the program running")

window = serving[ACCESSIBLE]
name, error = call(app, window, PROPERTIES, "Get", "ss", [ACCESSIBLE, "Name"])
if error is not None:
    fail(f"the window's name as a property: {error}")
for text, member, signature, arguments, expected in [
    ("a property with no arguments", "Get", "", [], INVALID_ARGS),
    ("a property without its name", "Get", "s", [ACCESSIBLE], INVALID_ARGS),
    ("a property named by numbers", "Get", "ii", [1, 2], INVALID_ARGS),
    ("a property set without a value", "Set", "ss", [ACCESSIBLE, "Name"], INVALID_ARGS),
    ("a property that is a method reading three arguments", "Get", "ss",
     ["org.a11y.atspi.Component", "AccessibleAtPoint"], "org.freedesktop.DBus.Error.UnknownProperty"),
    ("a read-only property set", "Set", "ssv", [ACCESSIBLE, "Name", GLib.Variant("s", "x")],
     "org.freedesktop.DBus.Error.PropertyReadOnly"),
    ("all properties at once", "GetAll", "s", [ACCESSIBLE], "org.freedesktop.DBus.Error.UnknownMethod"),
]:
    _, error = call(app, window, PROPERTIES, member, signature, arguments)
    check(text, error, expected)
passed(f"properties asked for wrongly are refused, the window's name is still told ({name[0]!r})")

table, cell = serving.get("org.a11y.atspi.Table"), serving.get("cell")
if table is not None:
    for text, path, member, signature, arguments, expected in [
        ("a cell left of the table", table, "IsSelected", "ii", [0, -1], INVALID_ARGS),
        ("a row below the table", table, "GetRowExtentAt", "ii", [1000000, 0], INVALID_ARGS),
        ("a column right of the table", table, "GetColumnExtentAt", "ii", [0, 1000000], INVALID_ARGS),
        ("the extents at an index before the first", table, "GetRowColumnExtentsAtIndex", "i", [-1],
         INVALID_ARGS),
        ("a table's rows asked of its cell", cell, "GetNRows", "", [],
         "org.freedesktop.DBus.Error.UnknownInterface"),
    ]:
        _, error = call(app, path, "org.a11y.atspi.Table", member, signature, arguments)
        check(text, error, expected)
    passed("table cells that are not there are refused")

# Qt's containers take an index past their last child for one of theirs (a scroll area's ends the program).
for path, _, role, _ in walked:
    count, error = call(app, path, ACCESSIBLE, "GetChildCount", timeout=HELD)
    check(f"the children of a {role} ({path})", error, None)
    count = count[0] if count else 0
    for index in (count, -1):
        _, error = call(app, path, ACCESSIBLE, "GetChildAtIndex", "i", [index], HELD)
        check(f"child {index} of a {role} of {count} ({path})", error, INVALID_ARGS)
    if count:
        _, error = call(app, path, ACCESSIBLE, "GetChildAtIndex", "i", [count - 1], HELD)
        check(f"the last child of a {role} ({path})", error, None)
passed(f"a child outside each of {len(walked)} objects is refused, the last child of each is told")

# The bridge edits the value of an object that has no editable text at the call's offsets, unchecked: a
# label's, the window's, a menu bar's and a picker's.
EDITS = [("CutText", "ii", [0, INT_MIN]), ("DeleteText", "ii", [0, INT_MIN]), ("CopyText", "ii", [0, INT_MIN]),
         ("InsertText", "isi", [INT_MAX, "x", 1]), ("PasteText", "i", [INT_MAX]), ("SetTextContents", "s", ["x"])]


def uneditable(interfaces, role):
    """What an object whose edits are tried is: one of each kind without editable text; None for others."""
    if EDITABLE_TEXT in interfaces:
        return None
    if role in ("label", "menu bar"):
        return f"a {role}"
    return f"a text that cannot be edited ({role})" if TEXT in interfaces else None


edited = {"the window": serving[ACCESSIBLE]}
for path, interfaces, role, _ in walked:
    if uneditable(interfaces, role) is not None:
        edited.setdefault(uneditable(interfaces, role), path)
for what, path in edited.items():
    for member, signature, arguments in EDITS:
        _, error = call(app, path, EDITABLE_TEXT, member, signature, arguments, HELD)
        check(f"{member}{tuple(arguments)} on {what} ({path})", error, UNKNOWN_INTERFACE)
passed(f"edits of {', '.join(edited)} are refused: none has editable text")

editable = serving.get(EDITABLE_TEXT)
if editable is not None:
    _, error = call(app, editable, EDITABLE_TEXT, "SetTextContents", "s", ["node modules"], HELD)
    check("a field's text set", error, None)
    _, error = call(app, editable, EDITABLE_TEXT, "CopyText", "ii", [0, 4], HELD)
    check("a field's first word copied", error, None)
    for text, member, signature, arguments in [
        ("text inserted past its end", "InsertText", "isi", [INT_MAX, "x", 1]),
        ("text inserted before its start", "InsertText", "isi", [-1, "x", 1]),
        ("text inserted with a length past its end", "InsertText", "isi", [0, "x", 1 << 30]),
        ("text inserted with a negative length", "InsertText", "isi", [0, "x", -1]),
        ("text pasted past its end", "PasteText", "i", [INT_MAX]),
        ("text pasted before its start", "PasteText", "i", [INT_MIN]),
        ("text cut to before its start", "CutText", "ii", [0, INT_MIN]),
        ("text copied past its end", "CopyText", "ii", [0, 13]),
        ("text deleted from its end back", "DeleteText", "ii", [12, 4]),
        ("text deleted from past its end to before its start", "DeleteText", "ii", [INT_MAX, INT_MIN]),
    ]:
        _, error = call(app, editable, EDITABLE_TEXT, member, signature, arguments, HELD)
        check(text, error, INVALID_ARGS)
    _, error = call(app, editable, EDITABLE_TEXT, "PasteText", "i", [12], HELD)
    check("the copied word pasted at the text's end", error, None)
    count, error = call(app, editable, TEXT, "GetCharacterCount", timeout=HELD)
    check("the field's length", error, None)
    if count != (16,):
        failures.append(f"the field holds {count} characters after the paste, not 16")
    passed("edits of a field's text outside its ends are refused, those within it made")

# Qt looks for the word or sentence at a text's end without end: none is there.
texts = {"a field": editable, "a text that cannot be edited": next(
    (path for path, interfaces, _, _ in walked if TEXT in interfaces and EDITABLE_TEXT not in interfaces), None)}
texts = {what: path for what, path in texts.items() if path is not None}
for what, path in texts.items():
    count, error = call(app, path, TEXT, "GetCharacterCount", timeout=HELD)
    check(f"the length of {what}", error, None)
    if count is None:
        continue
    for boundary, unit in ((1, "the word starting"), (2, "the word ending"), (3, "the sentence starting"),
                           (4, "the sentence ending")):
        for offset in (count[0], -1):
            piece, error = call(app, path, TEXT, "GetTextAtOffset", "iu", [offset, boundary], HELD)
            check(f"{unit} at {offset} in {what} of {count[0]} ({path})", error, None)
            if error is None and piece != ("", count[0], count[0]):
                failures.append(f"{unit} at {offset} in {what} of {count[0]} is {piece}, not none")
passed(f"the word and the sentence at the end of {' and '.join(texts) or 'no text'} are none")

value = serving.get("org.a11y.atspi.Value")
if value is not None:
    current, _ = call(app, value, PROPERTIES, "Get", "ss", ["org.a11y.atspi.Value", "CurrentValue"])
    _, error = call(app, value, "org.a11y.atspi.Value", "SetCurrentValue", "d", [current[0]])
    check("a value set by its method", error, None)
    passed("a value set by its method is set")
