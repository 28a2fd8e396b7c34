// The keys of the application's commands, one table that the menus, the window and the scope bar read.
#pragma once

#include <QKeySequence>
#include <QString>

#include <vector>

namespace bytemere {

// One shortcut of the application's commands.
struct CommandShortcut {
    QString command;
    QKeySequence keys;
};

// Every shortcut the commands and keys use, Linux conventions: Ctrl for Command, Alt+Up to go up a
// folder (Ctrl with the arrows belongs to item views), both Delete and Backspace stage in item views,
// nothing on Shift+Delete.
[[nodiscard]] std::vector<CommandShortcut> commandShortcuts();

// The keys of one command of that table by its menu title; empty for a command without one.
[[nodiscard]] QKeySequence commandShortcut(const QString& command);

} // namespace bytemere
