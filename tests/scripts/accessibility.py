"""Reads the running program over the AT-SPI accessibility bus, as a screen reader does, and checks
what it hears. Polls until every check holds or the deadline passes, then reports what still fails.
    usage: accessibility.py <case> <deadline seconds>
Cases: tree (the outline), staged (the staged items), welcome (the welcome window), …; "events" follows
what the program announces while the user selects, stages and scans (see follow_events)."""

import datetime
import re
import subprocess
import sys
import time

import pyatspi

SIZE = re.compile(r"(\d[\d.,]* (bytes|KB|MB|GB|TB)|Zero KB|Unreadable)")
MARKUP = re.compile(r"<\s*/?\s*[a-zA-Z][^>]*>")
RISKS = ("Can be regenerated", "Usually safe", "Not recognized", "Looks like your files", "Already in the Trash")
NAMED_ROLES = {"push button", "toggle button", "link", "dialog", "frame", "window", "alert"}
ROW_ROLES = {"tree item", "table cell"}
OUTLINE_ROLES = {"tree", "tree table"}
LIST_ROLES = {"list", "tree", "tree table"}
# Buttons that stay pressed; a screen reader should hear buttons, not check boxes.
TOGGLES = {"All Details"}
MODES = {"Tree", "Treemap", "Voronoi", "Icicle"}


class Node:
    """One object as read once: what a screen reader asks of it."""

    def __init__(self, obj, parent):
        self.obj = obj
        self.parent = parent
        self.role = obj.getRoleName()
        self.name = obj.name or ""
        self.description = obj.description or ""
        self.states = {pyatspi.stateToString(s) for s in obj.getState().getStates()}
        self.actions = []
        try:
            action = obj.queryAction()
            self.actions = [action.getName(i) for i in range(action.nActions)]
        except NotImplementedError:
            pass
        self.children = []

    def path(self):
        names = []
        node = self
        while node is not None:
            names.append(f"{node.role} {node.name!r}")
            node = node.parent
        return " < ".join(names[:3])


def read(obj, parent=None, depth=0):
    node = Node(obj, parent)
    if depth < 60:
        # The first rows of a long list say what every row says; reading thousands over the bus is slow.
        for i in range(min(obj.childCount, 150)):
            child = obj.getChildAtIndex(i)
            if child is not None:
                node.children.append(read(child, node, depth + 1))
    return node


def walk(node):
    yield node
    for child in node.children:
        yield from walk(child)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and (app.name or "").lower() == "bytemere" and app.childCount > 0:
            return app
    return None


def general(app):
    """What holds in every view: names, plain descriptions, windows, one focus, named lists, headings
    that are not rows, and buttons that are what they look like."""
    faults = []
    for top in app.children:
        if top.role not in {"frame", "dialog", "window", "alert"} or not top.name:
            faults.append(f"top-level {top.role} {top.name!r} is not a named frame or dialog")
    focused = []
    for node in walk(app):
        if node.role in NAMED_ROLES and not node.name.strip():
            faults.append(f"unnamed {node.path()}")
        for text in (node.name, node.description):
            if MARKUP.search(text):
                faults.append(f"markup in {node.path()}: {text!r}")
        if "focused" in node.states:
            focused.append(node)
        if node.role in LIST_ROLES and "showing" in node.states and not node.name.strip():
            faults.append(f"unnamed {node.path()} holding {[c.name for c in node.children[:3]]}")
        if node.role == "heading" and ({"selectable", "selected", "focusable"} & node.states):
            faults.append(f"heading {node.name!r} can be selected: {sorted(node.states)}")
        if node.role == "check box" and node.name in TOGGLES:
            faults.append(f"the toggle {node.name!r} reads as a check box")
    # A list (or outline) and its current row count as one.
    owners = [n for n in focused if not any(other is n.parent for other in focused)]
    if len(owners) > 1:
        faults.append("more than one focused object: " + "; ".join(n.path() for n in owners))
    for node in owners:
        # A list is read by its current row; anything else that takes the focus says what it is.
        if not node.name and node.role not in {"list", "tree", "tree table", "table"}:
            faults.append(f"the focus is on an unnamed {node.path()}")
    return faults


def outlines(app):
    return [n for n in walk(app) if n.role in OUTLINE_ROLES and "showing" in n.states and n.children]


def check_tree(app):
    faults = []
    found = outlines(app)
    if not found:
        return ["no outline (tree) showing"]
    rows = [row for row in found[0].children if row.role in ROW_ROLES]
    if not rows:
        return [f"the outline holds no tree items: {[c.role for c in found[0].children]}"]
    expandable = 0
    for row in rows:
        if not SIZE.search(row.name):
            faults.append(f"row without its size: {row.name!r}")
        if not re.search(r"Level \d", row.description):
            faults.append(f"row without its level: {row.name!r} {row.description!r}")
        if "expandable" in row.states:
            expandable += 1
            wanted = "Collapse" if "expanded" in row.states else "Expand"
            if "expanded" not in row.states and "collapsed" not in row.states:
                faults.append(f"expandable row neither expanded nor collapsed: {row.name!r}")
            if wanted not in row.actions:
                faults.append(f"row {row.name!r} offers {row.actions}, not {wanted!r}")
        if row.children:
            faults.append(f"row {row.name!r} holds objects a screen reader would read in its place")
    if expandable == 0:
        faults.append("no row is expandable")
    return faults


def check_staged(app):
    faults = []
    found = outlines(app)
    if not found:
        return ["no staged outline (tree) showing"]
    rows = [row for row in found[0].children if row.role in ROW_ROLES]
    staged = [row for row in rows if row.description.startswith("Level 1")]
    if len(staged) < 4:
        faults.append(f"{len(staged)} staged rows, 4 wanted: {[r.name for r in rows]}")
    names = [spoken(row.name) for row in staged]
    if len(set(names)) != len(names):
        faults.append(f"staged rows told alike: {names}")
    for row in staged:
        # Its folder first, as the row shows it: "~/src/webapp/node_modules, 587.2 MB".
        if not row.name.startswith(("~/", "/")):
            faults.append(f"staged row without its folder: {row.name!r}")
        if not any(risk in row.description for risk in RISKS):
            faults.append(f"staged row without its risk: {row.name!r} {row.description!r}")
        if not SIZE.search(row.name):
            faults.append(f"staged row without its size: {row.name!r}")
        if not any(action.startswith("Unstage ") for action in row.actions):
            faults.append(f"staged row {row.name!r} offers {row.actions}, no Unstage")
        if row.children:
            faults.append(f"staged row {row.name!r} holds objects a screen reader would read in its place: "
                          + str([(c.role, c.name) for c in row.children]))
    return faults


def rows_sized(roles):
    """The rows of the list or outline showing, each with its size."""

    def check(app):
        lists = [n for n in walk(app) if n.role in roles and "showing" in n.states and n.children]
        # The sidebar is a list too: the rows wanted are the ones that say a size at all.
        for found in lists:
            rows = [row for row in found.children if row.role in ROW_ROLES | {"list item"}]
            if rows and all(SIZE.search(row.name) for row in rows):
                return []
        return [f"no {'/'.join(roles)} whose rows all say their size: "
                + str([[row.name for row in found.children[:4]] for found in lists])]

    check.__name__ = "rows say their size"
    return check


def expand_first(app):
    """Opens the first closed row through its action, as a screen reader's user does; the faults until
    the outline shows it open with its children one level down."""
    found = outlines(app)
    if not found:
        return ["no outline"]
    rows = found[0].children
    opened = [r for r in rows if "expanded" in r.states]
    if opened:
        inner = [r for r in rows if "Level 2" in r.description]
        return [] if inner and "Collapse" in opened[0].actions else ["opened row shows no rows inside it"]
    closed = [r for r in rows if "collapsed" in r.states]
    if closed:
        action = closed[0].obj.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == "Expand":
                action.doAction(i)
    return ["waiting for the row to open"]


def focus_named(prefix):
    """The focused map says what it shows: "Treemap of dev"."""

    def check(app):
        focused = [n for n in walk(app) if "focused" in n.states]
        if any(n.name.startswith(prefix) and len(n.name) > len(prefix) for n in focused):
            return []
        return [f"nothing focused is named {prefix!r}…: {[n.path() for n in focused]}"]

    check.__name__ = f"focus on {prefix!r}"
    return check


def view_picker(app):
    """The view picker is one group named "View" of radio buttons, one for each view, one of them checked."""
    groups = [n for n in walk(app) if n.name == "View" and n.role == "panel"]
    if len(groups) != 1:
        return [f"{len(groups)} groups named 'View': {[(n.role, n.name) for n in walk(app) if n.name == 'View']}"]
    buttons = [c for c in groups[0].children if "showing" in c.states]
    faults = [f"view {c.name!r} is a {c.role}" for c in buttons if c.role != "radio button"]
    if {c.name for c in buttons} != MODES:
        faults.append(f"the views offered are {[c.name for c in buttons]}, not {sorted(MODES)}")
    if sum("checked" in c.states for c in buttons) != 1:
        faults.append(f"not one view checked: {[(c.name, sorted(c.states)) for c in buttons]}")
    return faults


def toggle_named(name):
    """A toggle is a button that can be toggled (Qt 6.4 doesn't pass on "checkable": its action does), and a
    disclosure says whether it is open."""

    def check(app):
        found = [n for n in walk(app) if n.name == name and "showing" in n.states]
        if not found:
            return [f"no {name!r} showing"]
        faults = [f"{name!r} is a {n.role}" for n in found if n.role not in {"push button", "toggle button"}]
        faults += [f"{name!r} offers {n.actions}, not Toggle" for n in found if "Toggle" not in n.actions]
        faults += [f"{name!r} says neither open nor closed: {sorted(n.states)}" for n in found
                   if not {"expanded", "collapsed"} & n.states]
        return faults

    check.__name__ = f"toggle {name!r}"
    return check


def sidebar(app):
    """The sidebar's section titles are headings, its rows list items, and "Recommendations" is one row."""
    lists = [n for n in walk(app) if n.role == "list" and any(c.name == "Home" for c in n.children)]
    if not lists:
        return ["no sidebar list with a Home row"]
    children = lists[0].children
    headings = [c.name for c in children if c.role == "heading"]
    rows = [c.name for c in children if c.role == "list item"]
    faults = []
    if "Places" not in headings or "Categories" not in headings:
        faults.append(f"section titles are not headings: {[(c.role, c.name) for c in children[:6]]}")
    if rows.count("Recommendations") > 1 or "Places" in rows:
        faults.append(f"rows: {rows}")
    return faults


def shown(app):
    return [] if any(top.role == "frame" and "showing" in top.states for top in app.children) else ["no window"]


def active(app):
    """The main window has the keyboard: its outline's current row (or the outline) has the focus."""
    return [] if any("focused" in n.states for n in walk(app)) else ["nothing has the focus yet"]


def dialog_named(title):
    def check(app):
        for node in walk(app):
            if node.role == "dialog" and "showing" in node.states and title in (node.name, "*"):
                return []
        return [f"no dialog {title!r} showing"]

    check.__name__ = f"dialog {title!r}"
    return check


def window_named(title):
    def check(app):
        if any(top.role in {"frame", "dialog"} and top.name == title for top in app.children):
            return []
        return [f"no window {title!r}: {[(top.role, top.name) for top in app.children]}"]

    check.__name__ = f"window {title!r}"
    return check


def sheet_over_settings(app):
    """Opens the create-recognizer sheet over Settings' Recognizers tab through the bus, as a screen reader's
    user can; the faults until it shows."""
    if any(n.role == "dialog" and n.name == "New Recognizer" and "showing" in n.states for n in walk(app)):
        return []
    if not act("Recognizers", "Press", roles=("page tab",)):
        return ["no Recognizers tab to open"]
    act("Add Recognizer\u2026", "Press")
    return ["waiting for the New Recognizer sheet"]


def save_says_missing(app):
    """The New Recognizer sheet's Save, unavailable while its fields are empty, says which it waits for."""
    found = [n for n in walk(app) if n.role == "push button" and n.name == "Save" and "showing" in n.states]
    if not found:
        return ["no Save showing"]
    faults = [f"Save is available on an empty form: {sorted(n.states)}" for n in found if "sensitive" in n.states]
    faults += [f"Save says {n.description!r}, not what it waits for" for n in found
               if n.description != "Fill in Name and Location to save."]
    return faults


CASES = {
    "tree": [general, check_tree, expand_first, general, sidebar],
    "staged": [general, check_staged],
    "welcome": [general],
    "blocks": [general, focus_named("Treemap of ")],
    "voronoi": [general, focus_named("Voronoi of "), view_picker],
    "icicle": [general, focus_named("Icicle of ")],
    "details": [dialog_named("*"), general, toggle_named("All Details")],
    "category": [general, rows_sized({"list"})],
    "recommendations": [general, rows_sized(OUTLINE_ROLES)],
    "recommendation": [general, rows_sized({"list"})],
    "settings": [window_named("Settings"), general],
    # With a sheet over Settings, the sheet alone holds the focus.
    "sheet": [window_named("Settings"), sheet_over_settings, general, save_says_missing],
    "shown": [shown],
    "active": [active],
}


def spoken(name):
    """A row's name without its size, which changes while a scan runs: the item it stands for."""
    return re.sub(r", " + SIZE.pattern + r"$", "", name)


def find_button(app, name):
    for node in walk(read(app)):
        if node.role == "push button" and node.name == name and "showing" in node.states:
            return node
    return None


def follow_events(deadline):
    """Listens to what a screen reader hears (focus, selection, notifications) while the user selects a
    row with Down, stages it with Delete and scans again with the footer's Rescan; then checks that
    staging and the end of the scan were told, and that no row was told focused or selected twice
    without another row told between (rows rebuilt under the same selection say nothing)."""
    from gi.repository import GLib

    heard = []  # (what, role, item): focus and selection as told, in order
    notices = []  # what the notifications said as they showed
    state = {"step": "select", "ticks": 0, "faults": []}

    def on_event(event):
        try:
            source = event.source
            role = source.getRoleName()
            name = source.name or ""
        except Exception:  # an object gone before it was read
            return
        kind = event.type
        if kind.startswith("object:state-changed:showing"):
            if role == "notification" and event.detail1:
                notices.append(name)
        elif kind.startswith("object:state-changed:focused"):
            if event.detail1 and role in ROW_ROLES | {"list item"}:
                heard.append(("focused", role, spoken(name)))
        elif kind.startswith("object:state-changed:selected"):
            heard.append(("selected" if event.detail1 else "unselected", role, spoken(name)))

    def key(name):
        subprocess.run(["xdotool", "key", name], check=False)

    def step():
        state["ticks"] += 1
        if time.monotonic() > deadline:
            state["faults"].append(f"ran out while waiting ({state['step']}); told {heard}, notices {notices}")
            pyatspi.Registry.stop()
            return False
        app = application()
        if app is None:
            return True
        current = state["step"]
        if current == "select":
            # Down until a row is told selected: the first press may come before the program knows that
            # someone listens.
            if any(what == "selected" and role in ROW_ROLES for what, role, _ in heard):
                state["step"] = "stage"
            elif state["ticks"] % 8 == 1:
                key("Down")
        elif current == "stage":
            key("Delete")
            state["step"] = "staged"
        elif current == "staged":
            if any(n.startswith("Staged ") for n in notices):
                state["step"] = "rescan"
        elif current == "rescan":
            button = find_button(app, "Rescan")
            if button is not None:
                action = button.obj.queryAction()
                for i in range(action.nActions):
                    if action.getName(i) == "Press":
                        action.doAction(i)
                        state["step"] = "scanned"
        elif current == "scanned":
            if any(n.startswith("Scan finished") for n in notices) and find_button(app, "Rescan") is not None:
                state["step"] = "settled"
        elif current == "settled":
            # One more turn: what the program told before its answers above has been heard.
            pyatspi.Registry.stop()
            return False
        return True

    # A screen reader listens to name changes too, which keep its copy of each name up to date.
    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "object:state-changed:selected",
        "object:state-changed:showing", "object:property-change:accessible-name")
    GLib.timeout_add(250, step)
    pyatspi.Registry.start()

    # Told twice without a change: an item told focused (or selected) again before another item of its
    # kind was, whatever was told of it between (a row left and taken again as rows are made anew).
    faults = state["faults"]
    last = {}
    for what, role, item in heard:
        if what == "unselected":
            continue
        stream = (role, what)
        if last.get(stream) == item:
            faults.append(f"{role} {item!r} told {what} again without another told between")
        last[stream] = item
    if not any(n.startswith("Staged ") for n in notices):
        faults.append(f"staging was not told: {notices}")
    if not any(n.startswith("Scan finished") for n in notices):
        faults.append(f"the end of the scan was not told: {notices}")
    return faults, heard, notices


# The New Recognizer sheet's empty text fields, and how many times the sheet is opened to reach them by Tab.
FIELDS = ("Location", "Info URL")
OPENINGS = 3


def follow_fields(deadline):
    """Listens to the focus, caret and selection of the New Recognizer sheet's text fields while Tab goes
    through the sheet, opened three times over Settings: each field is told focused before anything else is
    told of it, on its first visit too."""
    from gi.repository import GLib

    told = []  # (opening, field, what), in the order heard
    focused = []  # every object told focused
    faults = []
    opening = 0

    def on_event(event):
        try:
            if event.type.startswith("object:state-changed:focused") and not event.detail1:
                return
            name = event.source.name or ""
            if event.type.startswith("object:state-changed:focused"):
                focused.append(name)
        except Exception:  # an object gone before it was read
            return
        field = next((field for field in FIELDS if name.startswith(field)), None)
        if field is not None:
            told.append((opening, field, event.type.split(":")[-1]))

    def hear():
        """What the program told until now, heard."""
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def until(condition, what):
        while time.monotonic() < deadline:
            hear()
            if condition():
                return True
            time.sleep(0.25)
        faults.append(f"ran out while waiting for {what} (opening {opening}); told {told}")
        return False

    def sheet_showing():
        app = application()
        return app is not None and any(
            top is not None and top.getRoleName() == "dialog" and top.name == "New Recognizer"
            and top.getState().contains(pyatspi.STATE_SHOWING) for top in app)

    def opened():
        if sheet_showing():
            return True
        # Opened from the keyboard, as a screen reader's user does.
        if act("Add Recognizer\u2026", "SetFocus", titles=("Settings",)):
            hear()
            time.sleep(0.3)
            press("space")
        else:
            # Settings open on another tab: the Recognizers tab first.
            act("Recognizers", "Press", roles=("page tab",), titles=("Settings",))
        return False

    def reached():
        return {field for number, field, what in told if number == opening and what == "focused"}

    def on_key(event):
        return False

    # As a screen reader does, the program's keys are heard too: each then waits for the listener's answer.
    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "object:text-caret-moved",
        "object:text-selection-changed")
    pyatspi.Registry.registerKeystrokeListener(on_key, mask=pyatspi.allModifiers(),
        kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT), synchronous=True, preemptive=True)
    for opening in range(1, OPENINGS + 1):
        if not until(opened, "the New Recognizer sheet"):
            break
        for _ in range(20):
            if reached() == set(FIELDS):
                break
            before = len(focused)
            press("Tab")
            until(lambda: len(focused) > before, "the focus to move on Tab")
        if reached() != set(FIELDS):
            faults.append(f"opening {opening}: Tab never reached {FIELDS}; told {told}")
        press("Escape")
        if not until(lambda: not sheet_showing(), "the sheet to close"):
            break
    pyatspi.Registry.deregisterEventListener(on_event, "object:state-changed:focused", "object:text-caret-moved",
        "object:text-selection-changed")

    for number in range(1, OPENINGS + 1):
        for field in FIELDS:
            heard = [what for at, name, what in told if at == number and name == field]
            if heard and heard[0] != "focused":
                faults.append(f"opening {number}: {field} told {heard[:4]} before it was told focused")
    return faults, told


SPOKEN = re.compile(r"^([\d:.]+) - SPEECH OUTPUT: '(.*?)'(\{'established.*)?$")
# A row by its name and size first: "node_modules, 587.2 MB" (never a chevron's "Expand" in its place).
ROW_SPOKEN = re.compile(r"^(?!Expand|Collapse)[^,]+, " + SIZE.pattern)


class Hearing:
    """What Orca speaks, read from its debug log (its "SPEECH OUTPUT" lines), as it grows."""

    def __init__(self, log):
        self.log = log
        self.heard = []
        self.times = []  # when each line was spoken, as Orca's clock of the day says

    def read(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as text:
                lines = text.read().splitlines()
        except OSError:
            return self.heard
        found = [m for m in map(SPOKEN.search, lines) if m]
        self.heard = [m.group(2) for m in found]
        self.times = [m.group(1) for m in found]
        return self.heard

    def spoken_at(self, index):
        """When line `index` was spoken, in seconds since the epoch (the log says the time of day only)."""
        now = datetime.datetime.now()
        said = datetime.datetime.combine(now.date(), datetime.time.fromisoformat(self.times[index])).timestamp()
        # Across midnight the day is the one nearest now.
        return said + 86400 * round((now.timestamp() - said) / 86400)

    def wait(self, pattern, since, deadline, what):
        """Waits until a line spoken after the first `since` matches `pattern`; the fault otherwise."""
        while time.monotonic() < deadline:
            for line in self.read()[since:]:
                if re.search(pattern, line):
                    return None
            time.sleep(0.2)
        return f"{what}: not heard; Orca said {self.read()[since:][-12:]}"

    def wait_joined(self, pattern, since, deadline, what):
        """As wait, with the lines spoken after the first `since` read as one text (Orca speaks an object's
        name, role, value and description as lines of their own: "Category combo box." "Other.")."""
        while time.monotonic() < deadline:
            if re.search(pattern, " ".join(self.read()[since:])):
                return None
            time.sleep(0.2)
        return f"{what}: not heard; Orca said {self.read()[since:][-12:]}"


def press(key):
    subprocess.run(["xdotool", "key", key], check=False)


def type_text(text):
    """Types `text` into the control with the keyboard, as a user would."""
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=False)


def act(name, action, roles=("push button",), windows=("frame",), titles=None):
    """Does `action` of the showing object named `name` in a window of `windows` (titled one of `titles`,
    when given) over the bus, as a screen reader's user can."""
    app = application()
    if app is None:
        return False
    tops = [read(top) for top in app if top is not None and top.getRoleName() in windows
            and (titles is None or top.name in titles)]
    for node in (node for top in tops for node in walk(top)):
        if node.name == name and node.role in roles and "showing" in node.states and action in node.actions:
            handle = node.obj.queryAction()
            for i in range(handle.nActions):
                if handle.getName(i) == action:
                    return bool(handle.doAction(i))
    return False


# How long the held-key case holds Down: past the keyboard's repeat delay, for dozens of repeats (a reader
# that hears every row falls tens of seconds behind in a few seconds).
HOLD = 3
# The most time from letting the key go to the row where it stopped being spoken, and the most "FLOOD?" lines
# (Orca's queue past 50 events) the hold may bring.
HEARD_WITHIN = 3.0
FLOODS = 20
# How long the unreadable folders' case holds Down: past the end of its 150 rows.
HOLD_UNREADABLE = 10
# The most time from Return on a new recognizer's Save to its row being spoken, and from Return on a recognizer's
# delete button to the row the keyboard lands on, on a loaded machine.
SAVED_HEARD_WITHIN = 1.5
DELETED_HEARD_WITHIN = 2.0


def focused_row_name(app, roles=OUTLINE_ROLES, window="Bytemere"):
    """The name of the row that holds the keyboard in a showing list of one of `roles`, in the window named
    `window` (any of the program's windows when None); None when none does."""
    for top in app:
        if top is None or (window is not None and top.name != window):
            continue
        for node in walk(read(top)):
            if node.role in roles and "showing" in node.states:
                for i in range(node.obj.childCount):
                    row = node.obj.getChildAtIndex(i)
                    if row is not None and row.getState().contains(pyatspi.STATE_FOCUSED):
                        return row.name
    return None


def text_lines(name):
    """The lines of the showing read-only text named `name`, as a reader reads them over the bus; empty when
    none shows."""
    app = application()
    if app is None:
        return []
    for node in walk(read(app)):
        if node.name == name and node.role == "text" and "showing" in node.states and "read only" in node.states:
            text = node.obj.queryText()
            return text.getText(0, text.characterCount).split("\n")
    return []


def said_line(line):
    """A pattern for one line of a text as a reader says it, whole."""
    return "^" + re.escape(" ".join(line.split())) + r"\.?$"


def speech(case, log, deadline):
    """Drives the program under Orca and checks what Orca speaks: each step a key (or an action done
    over the bus) and the pattern the next words must match."""
    hearing = Hearing(log)

    def hold_down(seconds, row_now, pattern_of, last, what):
        """Holds Down for `seconds`, waits for the row where it stopped (ending with `last` when given) and checks
        that it is spoken within HEARD_WITHIN of the release and that Orca's queue never floods."""
        since = len(hearing.read())
        subprocess.run(["xdotool", "keydown", "Down"], check=False)
        time.sleep(seconds)
        subprocess.run(["xdotool", "keyup", "Down"], check=False)
        released = time.time()
        # Where the key stopped, once the program has handled every repeat.
        stopped, name = None, row_now()
        while name != stopped and time.monotonic() < deadline:
            time.sleep(0.5)
            stopped, name = name, row_now()
        if stopped is None or (last is not None and not stopped.endswith(last)):
            faults.append(f"the held Down stopped at {stopped!r}, not {what}")
        else:
            pattern = pattern_of(stopped)
            fault = hearing.wait(pattern, since, min(deadline, time.monotonic() + 60), what)
            if fault:
                faults.append(fault)
            else:
                said = next(i for i, line in enumerate(hearing.read()) if i >= since and re.search(pattern, line))
                waited = round(hearing.spoken_at(said) - released, 2)
                delays.append(waited)
                if waited > HEARD_WITHIN:
                    faults.append(f"{what} ({stopped!r}) spoken {waited} s after the key was let go, more than "
                                  f"{HEARD_WITHIN} s")
        with open(log, encoding="utf-8", errors="replace") as text:
            floods = sum("FLOOD?" in line for line in text)
        print(f"ok   held Down: {floods} \"FLOOD?\" lines in Orca's log", flush=True)
        if floods >= FLOODS:
            faults.append(f"Orca's queue flooded: {floods} \"FLOOD?\" lines in its log")
    faults = []
    delays = []  # seconds from a key to Orca's answer
    notes = []  # what else the case measured, for its report

    def step(do, pattern, what, joined=False):
        """Does `do`, then waits for Orca to say something matching `pattern`; `joined` reads what it says next
        as one text."""
        wait = hearing.wait_joined if joined else hearing.wait
        since = len(hearing.read())
        do()
        fault = wait(pattern, since, min(deadline, time.monotonic() + 20), what)
        if fault:
            faults.append(fault)
        return fault is None

    def until_heard(key, pattern, what, tries=15, joined=False):
        """Presses `key` until Orca says something matching `pattern` (the focus reaches it)."""
        wait = hearing.wait_joined if joined else hearing.wait
        for _ in range(tries):
            since = len(hearing.read())
            press(key)
            if wait(pattern, since, min(deadline, time.monotonic() + 4), what) is None:
                return True
        faults.append(f"{what}: never reached; Orca said {hearing.read()[-12:]}")
        return False

    def heard_within(do, pattern, what, within):
        """Does `do` (a key), then waits for Orca to say something matching `pattern`: the time from the key to
        the words is reported, and more than `within` seconds is a fault."""
        since = len(hearing.read())
        pressed = time.time()
        do()
        fault = hearing.wait(pattern, since, min(deadline, time.monotonic() + 20), what)
        if fault:
            faults.append(fault)
            return False
        said = next(i for i, line in enumerate(hearing.read()) if i >= since and re.search(pattern, line))
        waited = round(hearing.spoken_at(said) - pressed, 2)
        delays.append(waited)
        if waited > within:
            faults.append(f"{what} spoken {waited} s after the key, more than {within} s")
        return waited <= within

    def wait_for(pattern, what):
        fault = hearing.wait(pattern, 0, deadline, what)
        if fault:
            faults.append(fault)
        return fault is None

    if case == "tree":
        # The outline has the keyboard at launch; each row is told by its name and size, its opening and
        # closing as such.
        wait_for(r"tree$|tree\.$", "the outline taking the keyboard")
        step(lambda: press("Down"), ROW_SPOKEN, "the first row on Down")
        step(lambda: press("Down"), ROW_SPOKEN, "the next row on Down")
        if step(lambda: press("Right"), r"^expanded", "Right opening the row"):
            step(lambda: press("Left"), r"^collapsed", "Left closing the row")
        # A rescan's end is told as the first scan's was.
        step(lambda: act("Rescan", "Press"), r"^notification Scan finished: [\d,]+ items", "the rescan's end")
    elif case == "staged":
        if until_heard("Tab", r"^Staged items tree", "the staged items by Tab"):
            step(lambda: press("Down"), ROW_SPOKEN.pattern + r".*(collapsed|\.)", "a staged row on the first Down")
            step(lambda: press("Down"), ROW_SPOKEN, "the next staged row")
            # Two staged node_modules are told apart by their folders, as the rows show them.
            for folder in ("~/src/webapp/", "~/old-projects/todo-app/"):
                pattern = "^" + re.escape(folder + "node_modules, ")
                if not any(re.search(pattern, line) for line in hearing.read()):
                    until_heard("Down", pattern, f"the staged node_modules in {folder}", tries=6)

            def unstaged(do, what):
                """Does `do`, which unstages the row the keyboard is on: the notice is spoken, then the row that
                takes its place."""
                since = len(hearing.read())
                if step(do, r"^notification Unstaged “", f"{what}: the unstaging"):
                    fault = hearing.wait(ROW_SPOKEN, since, min(deadline, time.monotonic() + 10),
                                         f"{what}: the next row")
                    if fault:
                        faults.append(fault)

            unstaged(lambda: press("Delete"), "Delete")
            # The row the keyboard went on to has its menu, whose Unstage acts on it; the row told after that
            # is the one the next Delete unstages.
            if step(lambda: press("shift+F10"), r"^Unstage", "the next row's menu by Shift+F10"):
                unstaged(lambda: press("Return"), "the menu's Unstage")
                unstaged(lambda: press("Delete"), "Delete after the menu's Unstage")
    elif case == "menus":
        # A button's menu says so, and a menu opened from the keyboard is heard by its first item: the
        # More menu, a row's menu by Shift+F10, and the menu bar's View menu.
        if until_heard("Tab", r"^More push button\. Opens a menu", "More, which opens a menu, by Tab", joined=True):
            if step(lambda: press("space"), r"Delete Permanently", "the More menu's first item", joined=True):
                press("Escape")
        if until_heard("Tab", r"^Staged items tree", "the staged items by Tab"):
            step(lambda: press("Down"), ROW_SPOKEN, "a staged row")
            opened = len(hearing.read())
            if step(lambda: press("shift+F10"), r"^Unstage", "the row's menu by Shift+F10 with its first item"):
                # The menu holds the keyboard: the window under it is not named as taking it back, which
                # would have Orca read the keys that follow as the window's.
                if step(lambda: press("Down"), r"^Reveal in File Manager", "the menu's next item on Down"):
                    said = hearing.read()[opened:]
                    if any(re.search(r"frame\.?$", line) for line in said):
                        faults.append(f"the window named while its row's menu was open: {said}")
                press("Escape")
        def close_menu():
            # Escape until the keyboard is back on the staged row and Orca has said so: a menu opened again
            # before then would be taken for the one still open.
            for _ in range(2):
                since = len(hearing.read())
                press("Escape")
                if hearing.wait(ROW_SPOKEN, since, min(deadline, time.monotonic() + 5), "the staged row") is None:
                    return

        def alt_v():
            # Alt held while V is pressed, as a hand does (all at once, Qt takes no mnemonic).
            subprocess.run(["xdotool", "keydown", "alt"], check=False)
            time.sleep(0.3)
            press("v")
            time.sleep(0.3)
            subprocess.run(["xdotool", "keyup", "alt"], check=False)

        if step(alt_v, r"^Home", "the View menu's first item"):
            close_menu()
        # Alt and the letter sent as one chord, as on-screen keyboards and voice control send them.
        for chord, first, menu in (("alt+v", r"^Home", "View"),
                                   ("alt+e", r"^(Unstage|Stage for Deletion|Settings)", "Edit"),
                                   ("alt+f", r"^New Scan", "File")):
            if step(lambda chord=chord: press(chord), first, f"the {menu} menu's first item by {chord} as one chord"):
                close_menu()
    elif case == "recognizer":
        # The New Recognizer sheet over Settings' Recognizers tab: its pickers say their value, and its
        # change; an empty text field is heard when Tab reaches it. Saved, the new recognizer's row is heard
        # at once; a recognizer deleted from the keyboard hands it to the next row, and the last one to "Add
        # Recognizer…", heard at once.
        # Settings open once the main window has the keyboard; a reader names the window as it takes the
        # keyboard, or, when it was active already, goes straight to its tabs.
        wait_for(r"tree$|tree\.$", "the outline taking the keyboard")
        press("ctrl+comma")
        if wait_for(r"^Settings|^General page tab list", "the settings"):
            for _ in range(40):
                if act("Recognizers", "Press", roles=("page tab",)):
                    break
                time.sleep(0.25)
            if step(lambda: act("Add Recognizer\u2026", "Press"), r"New Recognizer", "the New Recognizer sheet"):
                if until_heard("Tab", r"^Location", "the empty Location by Tab"):
                    type_text("/tmp/orca-first")
                    if until_heard("Tab", r"^Category combo box\. Other\.",
                                   "the Category picker with its value by Tab", joined=True):
                        step(lambda: press("Up"), r"^(?!Category|Other)\w", "the Category picker's change on Up")
                        if step(lambda: press("Up"), r"^System", "System picked by the second Up"):
                            # Its list opened from the keyboard says where it stands.
                            if step(lambda: press("alt+Down"), r"System", "the picker's list opened by Alt+Down",
                                    joined=True):
                                press("Escape")
                until_heard("Tab", r"^Info URL", "the empty Info URL by Tab")
                if until_heard("Tab", r"^Name", "the Name field by Tab"):
                    type_text("orca first")
                    heard_within(lambda: press("Return"), r"orca first push button",
                                 "the new recognizer after Return in a field", SAVED_HEARD_WITHIN)
            # A second one, saved by Return on Save.
            # The sheet opens with the keyboard on its Name.
            if step(lambda: act("Add Recognizer\u2026", "Press"), r"^Name text", "the second sheet's Name"):
                type_text("orca second")
                if until_heard("Tab", r"^Location", "the second sheet's Location by Tab"):
                    type_text("/tmp/orca-second")
                    if until_heard("Tab", r"^Save push button", "Save by Tab"):
                        heard_within(lambda: press("Return"), r"orca second push button",
                                     "the new recognizer after Return on Save", SAVED_HEARD_WITHIN)
            # The keyboard on the second; Shift+Tab reaches the first one's delete button.
            if step(lambda: press("shift+Tab"), r"^Delete this recognizer", "the first one's delete button"):
                heard_within(lambda: press("Return"), r"orca second push button",
                             "the next recognizer after Delete", DELETED_HEARD_WITHIN)
                if step(lambda: press("Tab"), r"^Delete this recognizer", "the second one's delete button"):
                    heard_within(lambda: press("Return"), r"^Add Recognizer",
                                 "Add Recognizer\u2026 after the last recognizer's Delete", DELETED_HEARD_WITHIN)
    elif case == "removal":
        # The toolbar's Move to Trash asks first; its confirmation taken from the keyboard (Cancel is the
        # default), the outcome is spoken as staging is.
        if step(lambda: act("Move to Trash", "Press"), r"^alert Move \d+ items", "the removal's confirmation"):
            if step(lambda: press("shift+Tab"), r"^Move to Trash push button", "the confirming button by Shift+Tab"):
                step(lambda: press("space"), r"^notification Moved \d+ items \(.*\) to the Trash\.$",
                     "the removal's outcome")
    elif case == "rescan":
        # The welcome window's Home Folder scans the generated home; the main window takes its place.
        step(lambda: act("Home Folder", "Press"), r"^notification Scan finished: [\d,]+ items", "the first scan's end")
        wait_for(r"tree$|tree\.$", "the outline taking the keyboard")
        since = len(hearing.read())
        act("Rescan", "Press")
        # Rows walked while the rescan runs and just after: how long each key waited for its row to be spoken
        # is reported (None: not spoken within 5 s).
        for key in ("Down", "Down", "Up", "Down"):
            start = len(hearing.read())
            pressed = time.time()
            press(key)
            if hearing.wait(ROW_SPOKEN, start, min(deadline, time.monotonic() + 5), key) is None:
                said = next(i for i, line in enumerate(hearing.read()) if i >= start and ROW_SPOKEN.search(line))
                delays.append(round(hearing.spoken_at(said) - pressed, 2))
            else:
                delays.append(None)
        fault = hearing.wait(r"^notification Scan finished: [\d,]+ items", since, deadline, "the rescan's end")
        if fault:
            faults.append(fault)
    elif case == "inspector":
        # Tab from the outline reaches the inspector's texts, read line by line: the row's name, its path, its size.
        wait_for(r"tree$|tree\.$", "the outline taking the keyboard")
        if step(lambda: press("Down"), ROW_SPOKEN, "the first row on Down"):
            row = next(line for line in reversed(hearing.read()) if ROW_SPOKEN.search(line))
            name = re.escape(row.split(",")[0])
            if step(lambda: press("Tab"), r"^Inspector read only text", "the inspector's text by Tab"):
                step(lambda: press("Down"), r"/" + name + r"$", "the path on Down")
                step(lambda: press("Down"), r"^Size on disk " + SIZE.pattern, "the size on Down")
                # End and Home go to the last and the first line, and say it whole.
                lines = text_lines("Inspector")
                if len(lines) > 2:
                    step(lambda: press("End"), said_line(lines[-1]), "the last line on End")
                    step(lambda: press("Home"), said_line(lines[0]), "the first line on Home")
                    # Ctrl+End and Ctrl+Home too, sent as one chord: the line whole, not its first letter.
                    step(lambda: press("ctrl+End"), said_line(lines[-1]), "the last line on Ctrl+End")
                    step(lambda: press("ctrl+Home"), said_line(lines[0]), "the first line on Ctrl+Home")
                else:
                    faults.append(f"the inspector's text has too few lines to go through: {lines}")
                # The button beside "Why is this here?" says that it opens a menu.
                until_heard("Tab", r"^More push button\. Opens a menu", "the inspector's More, which opens a menu",
                            tries=8, joined=True)
    elif case == "chords":
        # Every key with a modifier the main window answers, each sent as one chord (as on-screen keyboards and
        # voice control send them; the reader hears the keys before the program does): it acts as it does
        # without a reader, no menu it does not name opens (an Alt whose chord was taken reaching the menu bar
        # would), and what is said after it tells where the keyboard is. New Scan, Close Window and Quit end the
        # window and are left out; the menus' own Alt+letter chords are the menus case's.
        menu_bar = re.compile(r"^(File|Edit|View|Help)( menu)?\.?$|menu bar|^New Scan\.?$|^Close Window\.?$")

        def chord(keys, pattern, what, joined=True):
            """Sends `keys` as one chord and waits for `pattern` (None: for nothing); a menu of the menu bar
            spoken on the way, or within a moment after, is a fault."""
            since = len(hearing.read())
            if pattern is None:
                press(keys)
                heard = True
            else:
                heard = step(lambda: press(keys), pattern, f"{what} ({keys})", joined=joined)
            # A menu the chord's Alt reached is spoken a moment after the chord's own words.
            time.sleep(0.6)
            said = hearing.read()[since:]
            if any(menu_bar.search(line) for line in said):
                faults.append(f"{keys} reached the menu bar: {said}")
                press("Escape")
                press("Escape")
            return heard

        def focused():
            """The role and name of what holds the keyboard in the program, as a reader asks."""
            app = application()
            found = []
            for node in walk(read(app)) if app is not None else []:
                if "focused" in node.states:
                    found.append((node.role, node.name))
            return found[-1] if found else None

        def other_windows():
            """The names of the program's windows showing besides the main window."""
            app = application()
            return [top.name for top in (app or []) if top is not None and top.name != "Bytemere"
                    and top.getRoleName() in ("frame", "dialog", "window")
                    and top.getState().contains(pyatspi.STATE_SHOWING)]

        def poll(holds, seconds=10):
            """Whether `holds()` comes true within `seconds`."""
            until = min(deadline, time.monotonic() + seconds)
            while time.monotonic() < until:
                if holds():
                    return True
                time.sleep(0.2)
            return holds()

        def row(name):
            """A pattern for the outline's row `name` as a reader says it, with its size."""
            return r"(^|\s)" + re.escape(name) + r", " + SIZE.pattern

        wait_for(r"tree$|tree\.$", "the outline taking the keyboard")
        if step(lambda: press("Down"), row("Library"), "the first row, Library, on Down"):
            # Into Library and down to a row in it; then Alt+Up, the Up command's key: back in the enclosing
            # folder, on the row of the folder it left, told.
            press("Return")
            if step(lambda: press("Down"), ROW_SPOKEN, "a row in Library on Down"):
                chord("alt+Up", row("Library"), "the folder left, told on going up")
            # Alt+Down is no command's: the outline takes it as Down, and the next row is told.
            chord("alt+Down", row(".cache"), "the next row")
            chord("ctrl+Delete", r"^notification Staged ", "the row staged")
            chord("ctrl+Delete", r"^notification Unstaged ", "the row unstaged")
            if chord("shift+F10", r"^Preview", "the row's menu with its first item"):
                step(lambda: press("Escape"), row(".cache"), "the row again once the menu closes")
            # A pane shown or hidden moves no keyboard: the pane comes or goes, the keyboard stays on its row.
            kept = focused()
            for keys, holds, what in (("ctrl+i", lambda: not text_lines("Inspector"), "the inspector hidden"),
                                      ("ctrl+i", lambda: bool(text_lines("Inspector")), "the inspector shown"),
                                      ("ctrl+y", lambda: bool(other_windows()), "the preview shown"),
                                      ("ctrl+y", lambda: not other_windows(), "the preview closed")):
                chord(keys, None, what)
                if not poll(holds):
                    faults.append(f"{keys}: not {what}")
                elif focused() != kept:
                    faults.append(f"{keys}: the keyboard moved from {kept} to {focused()}")
            if chord("ctrl+comma", r"^General page tab list|^Settings", "the settings"):
                step(lambda: press("Escape"), row(".cache"), "the row again once the settings close", joined=True)
            # The sidebar's places take the keyboard, told.
            chord("ctrl+2", r"^Recommendations", "the recommendations")
            chord("ctrl+1", r"^Home", "the places again")
    elif case == "details":
        # The details sheet of the first folder's first row (a recognizer's), opened from the inspector's Learn
        # More: its texts read line by line, and All Details says its opening and closing as they happen.
        wait_for(r"tree$|tree\.$", "the outline taking the keyboard")
        step(lambda: press("Down"), ROW_SPOKEN, "the first row on Down")
        step(lambda: press("Right"), r"^expanded", "Right opening the row")
        step(lambda: press("Down"), ROW_SPOKEN, "its first row on Down")
        if until_heard("Tab", r"^Learn More", "Learn More by Tab") and \
                step(lambda: press("space"), r"^Details read only text", "the sheet's texts taking the keyboard"):
            lines = text_lines("Details")
            if len(lines) > 1:
                step(lambda: press("Down"), said_line(lines[1]), "the second line on Down")
            else:
                faults.append(f"the sheet's text has no lines to go through: {lines}")
            if until_heard("Tab", r"^All Details", "All Details by Tab"):
                since = len(hearing.read())
                if step(lambda: press("space"), r"\bexpanded\b", "All Details opened"):
                    if any("collapsed" in line for line in hearing.read()[since:]):
                        faults.append(f"All Details said collapsed as it opened: {hearing.read()[since:]}")
                    # What opened is read too, line by line: Down from the texts' first line reaches the facts.
                    if step(lambda: press("shift+Tab"), r"^Details read only text", "the texts by Shift+Tab"):
                        lines = text_lines("Details")
                        facts = [i for i, line in enumerate(lines) if line.startswith("Size on disk ")]
                        if facts:
                            for i in range(1, facts[0] + 1):
                                step(lambda: press("Down"), said_line(lines[i]), f"line {i + 1} on Down")
                        else:
                            faults.append(f"the opened facts are not among the sheet's lines: {lines}")
                        until_heard("Tab", r"^All Details", "All Details by Tab again")
                    since = len(hearing.read())
                    if step(lambda: press("space"), r"\bcollapsed\b", "All Details closed"):
                        if any(re.search(r"\bexpanded\b", line) for line in hearing.read()[since:]):
                            faults.append(f"All Details said expanded as it closed: {hearing.read()[since:]}")
    elif case == "review":
        # A row marked reviewed from the inspector is told by its name, and leaves the list; the keyboard stays
        # at the row that takes its place, and Down goes on from there.
        listed = r"^(?!Expand|Collapse)[^,]+, .*" + SIZE.pattern
        if until_heard("Tab", r"tree\.?$", "the recommendations by Tab"):
            step(lambda: press("Down"), r"collapsed", "a group on Down")
            first = next(line for line in reversed(hearing.read()) if re.search(listed, line))
            step(lambda: press("Right"), r"^expanded", "the group opened")
            if step(lambda: press("Down"), ROW_SPOKEN, "its first row"):
                marked = next(line for line in reversed(hearing.read()) if ROW_SPOKEN.search(line)).split(",")[0]
                since = len(hearing.read())
                if step(lambda: act("Mark as Reviewed", "Press"),
                        r"^notification Marked “" + re.escape(marked) + r"” as reviewed", "the mark told"):
                    fault = hearing.wait(ROW_SPOKEN, since, min(deadline, time.monotonic() + 20), "the next row")
                    if fault:
                        faults.append(fault)
                    after = len(hearing.read())
                    if step(lambda: press("Down"), listed, "the row after it on Down"):
                        went = next(line for line in hearing.read()[after:] if re.search(listed, line))
                        if went == first:
                            faults.append(f"Down went back to the first group: {went}")
                    said = [line for line in hearing.read()[since:] if re.search(listed, line)]
                    if any(line.startswith(marked + ",") for line in said):
                        faults.append(f"the marked row is still listed: {said}")
    elif case == "sidebar":
        # The sidebar taking the keyboard says its current row after itself; a move into another section
        # says that section.
        wait_for(r"tree$|tree\.$", "the outline taking the keyboard")
        step(lambda: press("ctrl+2"), r"^Recommendations\.?$", "the sidebar's current row when it takes the keyboard")
        step(lambda: press("Down"), r"Recommendations section", "the section the arrow enters")

        def sidebar_rows():
            """The sidebar's list items as the program has them now, and whether it has the keyboard."""
            app = application()
            found = sidebar_list(app) if app is not None else None
            if found is None:
                return None, False
            found.clear_cache()
            items = [found.getChildAtIndex(i) for i in range(found.childCount)]
            items = [c for c in items if c is not None and c.getRoleName() == "list item"]
            return [c.name for c in items], any(c.getState().contains(pyatspi.STATE_FOCUSED) for c in [found] + items)

        def sidebar_selected():
            """The name of the sidebar's selected row, as the program has it now."""
            app = application()
            found = sidebar_list(app) if app is not None else None
            if found is None:
                return None
            found.clear_cache()
            for i in range(found.childCount):
                row = found.getChildAtIndex(i)
                if row is not None and row.getState().contains(pyatspi.STATE_SELECTED):
                    return row.name
            return None

        def count_heard(what):
            """After `what`, the keyboard comes to the sidebar from elsewhere (Tab away and Shift+Tab back when
            it is there): the count of items Orca says must be the list items the list has."""
            _, inside = sidebar_rows()
            if inside:
                since = len(hearing.read())
                press("Tab")
                if hearing.wait(r"\S", since, min(deadline, time.monotonic() + 20), "leaving the sidebar"):
                    faults.append(f"after {what}: nothing said on leaving the sidebar")
            since = len(hearing.read())
            press("shift+Tab" if inside else "ctrl+2")
            fault = hearing.wait(r"List with \d+ items?", since, min(deadline, time.monotonic() + 20),
                                 f"the sidebar's count after {what}")
            if fault:
                faults.append(fault)
                return
            said = next(int(m.group(1)) for line in reversed(hearing.read()[since:])
                        if (m := re.search(r"List with (\d+) items?", line)))
            rows, _ = sidebar_rows()
            if rows is None:
                faults.append(f"after {what}: no sidebar on the bus")
                return
            notes.append(f"{what}: {said} said, {len(rows)} items")
            if said != len(rows):
                faults.append(f"after {what}: Orca said \"List with {said} items\", the list has {len(rows)}: {rows}")

        # The first recommendation staged from the sidebar (the Staged row comes) and unstaged (it goes), its
        # instances marked reviewed from the list beside it (its row goes), and a new scan.
        if step(lambda: press("Delete"), r"^notification Staged ", "staging from the sidebar"):
            count_heard("staging")
        if step(lambda: press("Delete"), r"^notification Unstaged ", "unstaging from the sidebar"):
            count_heard("unstaging")
        # Each of the recommendation's instances marked reviewed, from the list beside the sidebar, until its
        # row leaves the sidebar.
        chosen = sidebar_selected() or ""
        if until_heard("Tab", "^" + re.escape(chosen) + r"\.? List with \d+ items?",
                       "the recommendation's instances by Tab", joined=True):
            # An instance the inspector offers to mark (one inside a reviewed folder offers none): Down to the
            # next until it does.
            for _ in range(8):
                if chosen not in (sidebar_rows()[0] or []):
                    break
                since = len(hearing.read())
                if act("Mark as Reviewed", "Press"):
                    fault = hearing.wait(r"^notification Marked ", since, min(deadline, time.monotonic() + 20),
                                         "a review mark")
                    if fault:
                        faults.append(fault)
                else:
                    press("Down")
                    hearing.wait(ROW_SPOKEN, since, min(deadline, time.monotonic() + 5), "the next instance")
            if chosen in (sidebar_rows()[0] or []):
                faults.append(f"{chosen} is still in the sidebar after its instances were marked reviewed")
            # The keyboard was where the row went: Home takes it first, then it leaves and comes back.
            step(lambda: press("ctrl+1"), r"^Home", "Home in the sidebar")
            count_heard("the review marks")
        if step(lambda: act("Rescan", "Press"), r"^notification Scan finished: [\d,]+ items", "the new scan"):
            count_heard("the new scan")
    elif case == "unreadable":
        # The sheet opens with its first folder spoken by its path, and each folder the arrows reach.
        folder = r"^/\S+\.?$"
        step(lambda: act("5 folders couldn't be read", "Press"), folder, "the first folder as the sheet opens")
        step(lambda: press("Down"), folder, "the next folder on Down")
    elif case == "settings":
        # The settings' controls are spoken without the containers around them; the Reviewed tab, with no
        # marks and so nothing to take the keyboard, is spoken with its text.
        wait_for(r"tree$|tree\.$", "the outline taking the keyboard")
        if step(lambda: press("ctrl+comma"), r"^General page tab list", "the settings' tabs"):
            since = len(hearing.read())
            if step(lambda: press("Tab"), r"^Show experimental views check box", "the first switch by Tab"):
                said = hearing.read()[since:]
                if any("layered pane" in line for line in said):
                    faults.append(f"a layered pane spoken before the switch: {said}")
            step(lambda: press("shift+Tab"), r"page tab list", "the tabs by Shift+Tab")
            step(lambda: press("ctrl+Tab"), r"^Recognizers page tab", "the Recognizers tab by Ctrl+Tab")
            step(lambda: press("ctrl+Tab"), r"^Nothing reviewed yet\. Mark folders as Reviewed",
                 "the empty Reviewed tab's text")
    elif case == "held":
        # Down held in an outline of 400 folders: the row where it stopped is spoken soon after it is let go,
        # and the reader's queue never floods.
        step(lambda: act("Home Folder", "Press"), r"^notification Scan finished: [\d,]+ items", "the scan's end")
        wait_for(r"tree$|tree\.$", "the outline taking the keyboard")
        if step(lambda: press("Down"), ROW_SPOKEN, "the first row on Down"):
            hold_down(HOLD, lambda: focused_row_name(application()), lambda row: "^" + re.escape(spoken(row)) + ",",
                      None, "the row where Down stopped")
    elif case == "held-unreadable":
        # Down held past the end of the unreadable folders' list: its last folder is spoken soon after the key
        # is let go, and the reader's queue never floods.
        step(lambda: act("Home Folder", "Press"), r"^notification Scan finished: [\d,]+ items", "the scan's end")
        if step(lambda: act("150 folders couldn't be read", "Press"), r"locked-\d+\.?$",
                "the first folder as the sheet opens"):
            hold_down(HOLD_UNREADABLE, lambda: focused_row_name(application(), LIST_ROLES, None),
                      lambda row: re.escape(row) + r"\.?$", "locked-150", "the last folder")
    elif case == "recommendations":
        if until_heard("Tab", r"tree\.?$", "the recommendations by Tab"):
            step(lambda: press("Down"), r"^(?!Expand|Collapse)[^,]+, .*" + SIZE.pattern + r".*collapsed", "a group on Down")
        # A toggle says its state, and its change.
        if until_heard("Tab", r"^Show reviewed check box", "the Show reviewed toggle by Tab"):
            step(lambda: press("space"), r"^checked", "Show reviewed turned on")
    return faults, hearing.read(), delays, notes


def sidebar_list(app):
    """The sidebar's list object (the list holding a "Home" row), read afresh; None while it is not on the bus."""
    for top in app:
        if top is None or top.name != "Bytemere":
            continue
        for node in walk(read(top)):
            if node.role == "list" and any(c.name == "Home" for c in node.children):
                return node.obj
    return None


def children_now(obj):
    """`obj`'s children as the program says they are now (not as this process's copy keeps them): paths."""
    obj.clear_cache()
    found = []
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        found.append(child.path if child is not None else None)
    return found


def follow_sidebar_rows(deadline):
    """Keeps a copy of the sidebar's children from its children-changed events alone, as a screen reader
    does, while rows come and go: a recommendation staged and unstaged from the sidebar (Delete), its
    instances marked reviewed from the list beside it until its row goes, and a new scan. Each event must hold for
    the copy (an add's place within it, a remove's child at its place), and once the program is still the
    copy must be the list's children, their count the rows."""
    from gi.repository import GLib

    state = {"step": "enter", "ticks": 0, "faults": [], "copy": None, "list": None, "notices": [], "apart": None}
    told = []  # (kind, index, child path), in order

    def on_event(event):
        kind = event.type
        if kind.startswith("object:state-changed:showing"):
            try:
                if event.source.getRoleName() == "notification" and event.detail1:
                    state["notices"].append(event.source.name or "")
            except Exception:  # a notification gone before it was read
                pass
            return
        if state["list"] is None or event.source.path != state["list"].path:
            return
        child = event.any_data.path if event.any_data is not None else None
        added = kind.startswith("object:children-changed:add")
        told.append(("add" if added else "remove", event.detail1, child))
        copy = state["copy"]
        if copy is None:
            return
        if added:
            if not 0 <= event.detail1 <= len(copy):
                state["faults"].append(f"{state['step']}: add at {event.detail1} among {len(copy)} children")
                copy.append(child)
            else:
                copy.insert(event.detail1, child)
        elif not 0 <= event.detail1 < len(copy) or copy[event.detail1] != child:
            state["faults"].append(f"{state['step']}: remove of {child} at {event.detail1}, "
                                   f"not the child there ({copy[event.detail1] if 0 <= event.detail1 < len(copy) else 'none'})")
            if child in copy:
                copy.remove(child)
        else:
            del copy[event.detail1]

    def rows():
        return [] if state["list"] is None else read(state["list"]).children

    def settled(what):
        """Whether the copy kept from the events is the list's children now (the events of a change may still
        be on their way: only the deadline makes the difference a fault)."""
        now = children_now(state["list"])
        state["apart"] = None
        if state["copy"] == now and state["list"].childCount == len(now):
            return True
        state["apart"] = (f"after {what}: the copy from the events has {len(state['copy'])} children, the list "
                          f"{len(now)} ({[(c.role, c.name) for c in rows()]}); told {told[-8:]}")
        return False

    def named(name, role="list item"):
        return any(c.name == name and c.role == role for c in rows())

    def step():
        state["ticks"] += 1
        if time.monotonic() > deadline:
            state["faults"].append(state.get("apart") or f"ran out while waiting ({state['step']}); told {told[-8:]}")
            pyatspi.Registry.stop()
            return False
        app = application()
        if app is None:
            return True
        current = state["step"]
        if current == "enter":
            found = sidebar_list(app)
            if found is None:
                return True
            state["list"] = found
            state["copy"] = children_now(found)
            press("ctrl+2")
            state["step"] = "entered"
        elif current == "entered":
            if any("focused" in n.states and n.name == "Recommendations" and n.role == "list item"
                   for n in rows()):
                # The first recommendation, staged from the sidebar: the Staged row comes.
                press("Down")
                press("Delete")
                state["step"] = "staged"
            elif state["ticks"] % 8 == 0:
                press("ctrl+2")
        elif current == "staged":
            if named("Staged") and settled("staging"):
                press("Delete")
                state["step"] = "unstaged"
        elif current == "unstaged":
            if not named("Staged") and settled("unstaging"):
                state["step"] = "review"
        elif current == "review":
            # The staged and unstaged recommendation's instances, shown beside the sidebar: Tab reaches them, and
            # the inspector marks the one with the keyboard reviewed, until none is left and the row goes.
            chosen = [n.name for n in rows() if "selected" in n.states]
            state["chosen"] = chosen[0] if chosen else None
            press("Tab")
            press("Down")
            state["step"] = "marking"
        elif current == "marking":
            if not named(state["chosen"]):
                state["step"] = "marked"
            elif state["ticks"] % 4 == 0 and not act("Mark as Reviewed", "Press"):
                press("Down")
        elif current == "marked":
            if settled("the review mark"):
                state["step"] = "rescan"
        elif current == "rescan":
            if act("Rescan", "Press"):
                state["step"] = "scanned"
        elif current == "scanned":
            if any(n.startswith("Scan finished") for n in state["notices"]) and settled("the new scan"):
                pyatspi.Registry.stop()
                return False
        return True

    pyatspi.Registry.registerEventListener(on_event, "object:children-changed", "object:state-changed:showing")
    GLib.timeout_add(250, step)
    pyatspi.Registry.start()
    return state["faults"], told


def main():
    if sys.argv[1] == "speech":
        case, log, deadline = sys.argv[2], sys.argv[3], time.monotonic() + float(sys.argv[4])
        faults, heard, delays, notes = speech(case, log, deadline)
        if faults:
            print(f"FAIL speech {case}:", file=sys.stderr)
            for fault in dict.fromkeys(faults):
                print(f"  {fault}", file=sys.stderr)
            for note in notes:
                print(f"  measured: {note}", file=sys.stderr)
            return 1
        waited = f"; it answered keys after {delays} s" if delays else ""
        measured = f"; {'; '.join(notes)}" if notes else ""
        print(f"ok   speech {case} (Orca said {len(heard)} lines{waited}{measured})")
        return 0
    case, deadline = sys.argv[1], time.monotonic() + float(sys.argv[2])
    if case in ("sidebar-rows", "fields", "events"):
        if case == "sidebar-rows":
            faults, told = follow_sidebar_rows(deadline)
            summary = f"{len(told)} rows told coming and going, each at its place"
        elif case == "fields":
            faults, told = follow_fields(deadline)
            summary = f"{len(told)} events of {' and '.join(FIELDS)} in {OPENINGS} openings, focus first"
        else:
            faults, heard, notices = follow_events(deadline)
            summary = f"{len(heard)} focus and selection changes told once each; told {notices}"
        if faults:
            print(f"FAIL {case}:", file=sys.stderr)
            for fault in dict.fromkeys(faults):
                print(f"  {fault}", file=sys.stderr)
            return 1
        print(f"ok   {case} ({summary})")
        return 0
    for check in CASES[case]:
        faults = ["the program is not on the accessibility bus"]
        while True:
            obj = application()
            if obj is not None:
                try:
                    faults = check(read(obj))
                except Exception as error:  # an object that went away while read: read again
                    faults = [f"reading failed: {error!r}"]
            if not faults or time.monotonic() > deadline:
                break
            time.sleep(0.25)
        if faults:
            print(f"FAIL {case} ({check.__name__}):", file=sys.stderr)
            for fault in dict.fromkeys(faults):
                print(f"  {fault}", file=sys.stderr)
            return 1
        print(f"ok   {case} ({check.__name__})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
