// What the peek view shows for an item, as plain functions of the item, the demonstration flag and the
// facts its load found, so tests check every state without widgets.
#pragma once

#include "app/model/app/PeekItem.h"
#include "app/model/browse/PeekFacts.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace bytemere {

// The state of the preview area, by the first rule that applies.
enum class PeekArea {
    folder, // the folder peek of the scanned tree
    text, // the file's text
    binary, // a hex dump
    emptyFile, // "Empty file"
    loading, // the read is under way
    cannotRead, // "Can't read this file"
    nothingToShow, // demonstration data, a placeholder or an item that is gone
};

// Where the view stands for one item. `facts` hold the scanned facts until the load finishes.
struct PeekState {
    PeekItem item;
    bool demonstrationMode = false;
    PeekFacts facts;
    bool loaded = false;

    // Not demonstration data, on disk and not a placeholder: the file may be read.
    [[nodiscard]] bool readableHere() const { return !demonstrationMode && facts.onDisk && !item.isDataless; }
    [[nodiscard]] bool showsDiskFacts() const { return !demonstrationMode && facts.onDisk; }
};

struct PeekRow {
    QString label;
    QString value;

    bool operator==(const PeekRow&) const = default;
};

struct PeekButtons {
    bool reveal = false;
    bool tryPreview = false;
    std::optional<QString> openWith; // the button's whole label, "Open with Text Editor"

    bool operator==(const PeekButtons&) const = default;
};

struct UnavailableContent {
    QString title;
    const char* symbol; // the symbol name, looked up in the icon theme by the view

    bool operator==(const UnavailableContent&) const = default;
};

[[nodiscard]] PeekArea peekArea(const PeekState& state);

// The reason shown under the facts (none while the load that finds out is under way): a placeholder, no system preview
// for a file, demonstration data or an item that is gone; none for a folder on disk.
[[nodiscard]] std::optional<QString> peekUnavailableMessage(const PeekState& state);

// "Kind", "Size", the date row when the time is at least 1, and "Opens with" when an opener is known.
[[nodiscard]] std::vector<PeekRow> peekRows(const PeekState& state);

// The line above the text or dump; none for a text that was not cut.
[[nodiscard]] std::optional<QString> peekCaption(const ContentPeek& peek);

// Title and symbol of the emptyFile, cannotRead and nothingToShow areas.
[[nodiscard]] std::optional<UnavailableContent> peekUnavailableContent(PeekArea area);

// The action bar. `systemPreviewAvailable` is false on desktops without a system previewer, where the
// "Try" button could do nothing.
[[nodiscard]] PeekButtons peekButtons(const PeekState& state, bool systemPreviewAvailable);

// The theme icon of the header: the content type's icon for an item on disk, else the folder or
// document symbol's stand-in.
[[nodiscard]] QStringList peekIconNames(const PeekState& state);

} // namespace bytemere
