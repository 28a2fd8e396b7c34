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
#pragma once

#include <QApplication>

#include <deque>
#include <optional>
#include <utility>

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
    static void takeHomeAndEndAsTextEnds(QObject& control);

private:
    // An Alt or Meta press for `receiver`, a window, from the window system or handed on by the bridge.
    bool menuKeyPressed(QObject* receiver, QKeyEvent* key);

    // The navigation key the bridge handed on while it is held; 0 for none.
    int passedKey_ = 0;
    // When that key was last let go, as the window system tells the time: a repeat comes as the key let go
    // and pressed again at once, which Qt sees as a repeat only when both have arrived.
    std::optional<quint64> releasedAt_;
    // The Alt and Meta presses the bridge holds, in order, each with whether a menu was open when pressed.
    std::deque<std::pair<int, bool>> heldMenuKeys_;
    // The key event being handed to a window, and whether it reached a widget (the bridge held it if not).
    const QEvent* windowKey_ = nullptr;
    bool windowKeyReached_ = false;
};

} // namespace bytemere
