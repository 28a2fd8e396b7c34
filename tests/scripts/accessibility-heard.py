"""Hears every object event on the AT-SPI bus, as a screen reader registered for them does (the program's
bridge sends events only once some listener has asked for them), and prints one line for each: its type
its first detail, its source's role and its source's path ("object:state-changed:focused 1 list item
/org/a11y/atspi/accessible/12"). Prints "listening" once registered. Runs until
its standard input closes.
    usage: accessibility-heard.py"""

import sys

import pyatspi
from gi.repository import GLib


def heard(event):
    try:
        role = event.source.getRoleName()
    except Exception:  # an object gone before it was asked
        role = "gone"
    print(f"{event.type} {event.detail1} {role} {event.source.path}", flush=True)


def closed(*_):
    pyatspi.Registry.stop()
    return False


def main():
    pyatspi.Registry.registerEventListener(heard, "object")
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
        GLib.IOCondition.HUP | GLib.IOCondition.IN | GLib.IOCondition.ERR, closed)
    GLib.idle_add(lambda: print("listening", flush=True) and False)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
