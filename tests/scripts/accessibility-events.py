"""Counts what the running program sends over the AT-SPI bus while the user does things a screen reader's
user does often: scans the home folder again with the footer's Rescan, opens the settings with Ctrl+, and
turns to their "Recognizers" tab (hundreds of rows), and opens the details sheet of the outline's first row
from the inspector's "Learn More…". Every object event is counted, by type; each count runs
from the user's act until the act is done (the end of the scan told, the settings window, the tab's
"Add Recognizer…" or the details sheet on the bus) and the bus has then been quiet for a moment. A screen reader reads every event it is sent, one after another: a flood keeps it from the user's
next key for seconds, and it drops what it cannot keep up with (the end of the scan among them).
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


def dialog(app):
    """A dialog showing over the program's windows, if any."""
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top is not None and top.getRoleName() == "dialog" and top.getState().contains(pyatspi.STATE_SHOWING):
            return top
    return None


def focus_main_window():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Bytemere$"],
        capture_output=True, text=True).stdout.split()
    if found:
        subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], check=False)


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
    state = {"step": "welcome", "results": [], "faults": []}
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
                # The first scan of the home folder, not counted: its end told, then the bus quiet.
                if any(n.startswith("Scan finished") for n in counter.notices) and quiet():
                    button = find(app, "push button", "Rescan")
                    if button is not None:
                        counter.reset()
                        press(button)
                        advance("rescan")
            elif current == "rescan":
                if any(n.startswith("Scan finished") for n in counter.notices) and quiet():
                    state["results"].append(counter.report("rescan of the home folder"))
                    focus_main_window()
                    counter.reset()
                    subprocess.run(["xdotool", "key", "ctrl+comma"], check=False)
                    advance("settings")
            elif current == "settings":
                settings = window(app, "Settings")
                if settings is not None and quiet():
                    state["results"].append(counter.report("opening the settings"))
                    counter.reset()
                    show_recognizers(settings)
                    advance("recognizers")
            elif current == "recognizers":
                if show_recognizers(window(app, "Settings")) and quiet():
                    state["results"].append(counter.report("the settings' recognizers"))
                    # Back in the main window, its outline's first row chosen, for its details.
                    focus_main_window()
                    subprocess.run(["xdotool", "key", "Home"], check=False)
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
                    state["results"].append(counter.report("opening the details sheet") + (DETAILS_MOST,))
                    pyatspi.Registry.stop()
                    return False
        except Exception as error:  # an object that went away while read: read again on the next turn
            print(f"reading failed: {error!r}", file=sys.stderr)
        return True

    pyatspi.Registry.registerEventListener(counter.on_event, "object")
    GLib.timeout_add(250, step)
    pyatspi.Registry.start()

    failed = False
    for total, text, *own in state["results"]:
        print(text)
        most = own[0] if own else bound
        if total > most:
            print(f"FAIL {text.splitlines()[0]}, more than {most}", file=sys.stderr)
            failed = True
    if len(state["results"]) < 4:
        for fault in dict.fromkeys(state["faults"]):
            print(f"FAIL {fault}", file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
