// The application object, which lets a held key's repeats past Qt 6.4's accessibility bridge. The bridge
// sends every key press and release to the accessibility registry, for a screen reader to take the keys it
// answers itself, and hands a key on to the window only when the reader has answered (or after the
// bridge's timeout): while the reader is busy with what the keys changed, each key waits, and the repeats
// of a held arrow pile up behind it. A repeat of a navigation key whose first press the reader let
// through (the bridge handed that press on) goes to the window at once, as the bridge would hand it on:
// the reader still hears the key pressed and let go, and keeps every key it takes for itself.
// A shortcut acts when its key arrives, before the bridge hands on the keys pressed ahead of it: the Alt of
// Alt+V sent as one chord would reach the View menu the shortcut opened, and close it. Alt or Meta pressed
// with no menu open, handed on once one is open, is dropped: the reader heard it, and the menu is the chord's.
// So is one that another key was pressed or let go with (Alt+Up, Alt+Down): handed on after the chord's key
// was handled, alone with its release it would have the menu bar take the keyboard.
#pragma once

#include <QApplication>

#include <deque>
#include <optional>

class QKeyEvent;

namespace bytemere {

class ReaderPacedApplication final : public QApplication {
    Q_OBJECT

public:
    ReaderPacedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Home and End in `control`, a text read line by line that takes its top and bottom for them, are passed
    // on as Ctrl+Home and Ctrl+End: a screen reader says the character at the caret after Home or End and the
    // line after Ctrl+Home or Ctrl+End, and the reader learns of the key from the bridge, which sees it here.
    // The Ctrl let go after Ctrl+Home or Ctrl+End there goes to the window unheard by the reader, which
    // judges the caret's move by the last key it heard, and hears a Ctrl key as a key without Ctrl.
    static void takeHomeAndEndAsTextEnds(QObject& control);

private:
    // An Alt or Meta press for `receiver`, a window, from the window system or handed on by the bridge.
    bool menuKeyPressed(QObject* receiver, QKeyEvent* key);

    // The navigation key the bridge handed on while it is held; 0 for none.
    int passedKey_ = 0;
    // When that key was last let go, as the window system tells the time: a repeat comes as the key let go
    // and pressed again at once, which Qt sees as a repeat only when both have arrived.
    std::optional<quint64> releasedAt_;
    // An Alt or Meta press the bridge holds.
    struct HeldMenuKey {
        int key = 0;
        // A menu was open when it was pressed.
        bool menuOpen = false;
        // Not yet let go, and another key pressed or let go while it was held.
        bool down = true;
        bool chorded = false;
    };
    // Notes a key of the window system's for the held Alt and Meta presses.
    void noteMenuKeyChord(const QKeyEvent& key);

    // The Alt and Meta presses the bridge holds, in order.
    std::deque<HeldMenuKey> heldMenuKeys_;
    // The last key pressed was Ctrl+Home or Ctrl+End in a text that takes them as its top and bottom.
    bool textEndWithCtrl_ = false;
    // The key event being handed to a window, and whether it reached a widget (the bridge held it if not).
    const QEvent* windowKey_ = nullptr;
    bool windowKeyReached_ = false;
};

} // namespace bytemere
