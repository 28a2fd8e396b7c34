"""Counts what the running program sends over the AT-SPI bus while the user does what a screen reader's user
does often: walks the outline's rows one Down at a time, then holds Down, scans the home folder again with
the footer's Rescan, opens the settings with Ctrl+, turns to their "Recognizers" tab (hundreds of rows), and
opens the details sheet of the outline's first row from the inspector's "Learn More…". Every object event is
counted, by type; each count runs from the user's act until the act is done (the rows walked, the end of the
scan told, the settings window, the tab's "Add Recognizer…" or the details sheet on the bus) and the bus has
then been quiet for a moment. A screen reader reads every event it is sent, one after another: a flood
keeps it from the user's next key for seconds, and it drops what it cannot keep up with (the end of the scan
among them). A row moved needs one event, its taking the focus; a held key's rows are told at a pace, fewer
than the rows it passes.
    usage: accessibility-events.py <deadline seconds> <most events per act>
Prints the counts of each act by type, and the objects that sent most of them."""

import collections
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from accessibility import LIST_ROLES, application, read, walk

# The bus counts as quiet once it carried nothing for this long.
QUIET = 1.5
# Rows walked one Down at a time, and the most events each may send: its taking the focus, and room for one
# more (the list scrolling, a row opened on the way).
WALKED = 10
PER_ROW = 2
# How long Down is held: past the keyboard's repeat delay, for a few dozen repeats.
HOLD = 1.5
# The most events opening the details sheet may send.
DETAILS_MOST = 60


def find(obj, role, name):
    """The object showing with this role and name under `obj`, not looking into lists and outlines, whose
    rows are many and not wanted here."""
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is None:
            continue
        states = child.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        if child.getRoleName() == role and child.name == name:
            return child
        if child.getRoleName() not in LIST_ROLES | {"table"}:
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def press(obj):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return True
    return False


def window(app, name):
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top is not None and top.name == name and top.getState().contains(pyatspi.STATE_SHOWING):
            return top
    return None


def home_target(app):
    """The welcome window's row of the home folder: its first button that is not "Choose Folder…"."""
    welcome = window(app, "Welcome to Bytemere")
    if welcome is not None:
        for node in walk(read(welcome)):
            if node.role == "push button" and node.name and not node.name.startswith("Choose Folder"):
                return node.obj
    return None


def show_recognizers(settings):
    """Shows the settings' "Recognizers" tab, as a click on it does; whether it shows."""
    if find(settings, "push button", "Add Recognizer…") is not None:
        return True
    tab = find(settings, "page tab", "Recognizers")
    if tab is not None:
        press(tab)
    return False


def focused_row(app):
    """The outline's row holding the keyboard, by its place among the outline's rows, and how many rows it
    has; None for a row when none holds it."""
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top is None or top.name != "Bytemere":
            continue
        for node in walk(read(top)):
            if node.role == "tree" and "showing" in node.states:
                for index in range(node.obj.childCount):
                    row = node.obj.getChildAtIndex(index)
                    if row is not None and row.getState().contains(pyatspi.STATE_FOCUSED):
                        return index, node.obj.childCount
                return None, node.obj.childCount
    return None, 0


def dialog(app):
    """A dialog showing over the program's windows, if any."""
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top is not None and top.getRoleName() == "dialog" and top.getState().contains(pyatspi.STATE_SHOWING):
            return top
    return None


def key(*args):
    subprocess.run(["xdotool", *args], check=False)


def focus_window():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Bytemere$"],
        capture_output=True, text=True).stdout.split()
    if found:
        subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], check=False)


class Counter:
    def __init__(self):
        self.types = collections.Counter()
        self.sources = collections.Counter()
        self.notices = []
        self.last = time.monotonic()

    def reset(self):
        self.__init__()

    def on_event(self, event):
        self.last = time.monotonic()
        kind = event.type
        self.types[kind] += 1
        try:
            source = event.source
            role = source.getRoleName()
            name = source.name or ""
        except Exception:  # an object gone before it was read
            role, name = "gone", ""
        self.sources[(kind, role, name[:40])] += 1
        if role == "notification" and kind.startswith("object:state-changed:showing") and event.detail1:
            self.notices.append(name)

    def report(self, act):
        total = sum(self.types.values())
        lines = [f"{act}: {total} events"]
        lines += [f"  {count:6d} {kind}" for kind, count in self.types.most_common()]
        lines.append("  most from:")
        lines += [f"  {count:6d} {kind} {role} {name!r}" for (kind, role, name), count in self.sources.most_common(12)]
        return total, "\n".join(lines)


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    bound = int(sys.argv[2])
    counter = Counter()
    # Each result: its count, its report and the most it may be.
    state = {"step": "welcome", "results": [], "faults": [], "walker": None, "row": None, "since": 0.0}
    started = time.monotonic()

    def advance(step):
        state["step"] = step
        print(f"{time.monotonic() - started:6.1f} s: {step}", flush=True)

    def quiet():
        return time.monotonic() - counter.last > QUIET

    def step():
        current = state["step"]
        if time.monotonic() > deadline:
            state["faults"].append(f"ran out while waiting ({current}); notices {counter.notices}")
            pyatspi.Registry.stop()
            return False
        try:
            app = application()
            if app is None:
                return True
            if current == "welcome":
                target = home_target(app)
                if target is not None and press(target):
                    advance("first scan")
            elif current == "first scan":
                # The first scan of the home folder, not counted: its end told, then the bus quiet. The
                # outline has the keyboard: Down selects its first row (the projects), Right opens it.
                if any(n.startswith("Scan finished") for n in counter.notices) and quiet():
                    focus_window()
                    key("key", "--delay", "300", "Down", "Right")
                    advance("opening")
            elif current == "opening":
                # The projects' row holds the keyboard and shows its dozens of projects below it.
                row, rows = focused_row(app)
                if quiet() and row == 0 and rows > WALKED * 3:
                    # What the opening told and is still on its way is heard before the count starts.
                    counter.reset()
                    advance("settling")
            elif current == "settling":
                if quiet():
                    counter.reset()
                    state["walker"] = subprocess.Popen(["xdotool", "key", "--delay", "300"] + ["Down"] * WALKED)
                    advance("walking")
            elif current == "walking":
                if state["walker"].poll() is not None and quiet():
                    total, text = counter.report(f"{WALKED} rows walked one Down at a time")
                    state["results"].append((total, text, WALKED * PER_ROW))
                    state["row"] = focused_row(app)[0]
                    counter.reset()
                    key("keydown", "Down")
                    state["since"] = time.monotonic()
                    advance("holding")
            elif current == "holding":
                if time.monotonic() - state["since"] >= HOLD:
                    key("keyup", "Down")
                    advance("held")
            elif current == "held":
                if quiet():
                    row = focused_row(app)[0]
                    moved = row - state["row"] if row is not None and state["row"] is not None else 0
                    total, text = counter.report(f"Down held for {HOLD} s, {moved} rows moved")
                    if moved < 5:
                        state["faults"].append(f"the held Down moved {moved} rows (from {state['row']} to {row})")
                    # At most one event a row, and the last row told when the key is let go.
                    state["results"].append((total, text, max(moved, 5) + PER_ROW))
                    button = find(app, "push button", "Rescan")
                    if button is not None:
                        counter.reset()
                        press(button)
                        advance("rescan")
            elif current == "rescan":
                if any(n.startswith("Scan finished") for n in counter.notices) and quiet():
                    total, text = counter.report("rescan of the home folder")
                    state["results"].append((total, text, bound))
                    focus_window()
                    counter.reset()
                    key("key", "ctrl+comma")
                    advance("settings")
            elif current == "settings":
                settings = window(app, "Settings")
                if settings is not None and quiet():
                    total, text = counter.report("opening the settings")
                    state["results"].append((total, text, bound))
                    counter.reset()
                    show_recognizers(settings)
                    advance("recognizers")
            elif current == "recognizers":
                if show_recognizers(window(app, "Settings")) and quiet():
                    total, text = counter.report("the settings' recognizers")
                    state["results"].append((total, text, bound))
                    # Back in the main window, its outline's first row chosen, for its details.
                    focus_window()
                    key("key", "Home")
                    advance("details row")
            elif current == "details row":
                button = find(app, "push button", "Learn More…")
                if button is not None and quiet():
                    counter.reset()
                    press(button)
                    advance("details")
            elif current == "details":
                if dialog(app) is not None and quiet():
                    # A sheet is read whole when it opens: it tells its window and its focus, some tens at most.
                    total, text = counter.report("opening the details sheet")
                    state["results"].append((total, text, DETAILS_MOST))
                    pyatspi.Registry.stop()
                    return False
        except Exception as error:  # an object that went away while read: read again on the next turn
            print(f"reading failed: {error!r}", file=sys.stderr)
        return True

    pyatspi.Registry.registerEventListener(counter.on_event, "object")
    GLib.timeout_add(250, step)
    pyatspi.Registry.start()

    failed = False
    for total, text, most in state["results"]:
        print(text)
        if total > most:
            print(f"FAIL {text.splitlines()[0]}, more than {most}", file=sys.stderr)
            failed = True
    if len(state["results"]) < 6 or state["faults"]:
        for fault in dict.fromkeys(state["faults"]):
            print(f"FAIL {fault}", file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
