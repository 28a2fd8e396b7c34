#include "app/windows/CommandShortcuts.h"

namespace bytemere {

std::vector<CommandShortcut> commandShortcuts()
{
    return {
        {QStringLiteral("New Scan"), QKeySequence(Qt::CTRL | Qt::Key_N)},
        {QStringLiteral("Preview"), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {QStringLiteral("Home"), QKeySequence(Qt::CTRL | Qt::Key_1)},
        {QStringLiteral("Recommendations"), QKeySequence(Qt::CTRL | Qt::Key_2)},
        {QStringLiteral("Stage for Deletion"), QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {QStringLiteral("Up"), QKeySequence(Qt::ALT | Qt::Key_Up)},
        {QStringLiteral("Stage (item views)"), QKeySequence(Qt::Key_Delete)},
        {QStringLiteral("Stage (item views, Backspace)"), QKeySequence(Qt::Key_Backspace)},
        {QStringLiteral("Preview (item views)"), QKeySequence(Qt::Key_Space)},
        {QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        // The file managers' keys: F9 shows or hides the side panel, Ctrl+I shows an item's properties.
        {QStringLiteral("Sidebar"), QKeySequence(Qt::Key_F9)},
        {QStringLiteral("Inspector"), QKeySequence(Qt::CTRL | Qt::Key_I)},
        // Spelled out: the standard keys of the platform theme are empty on some platforms.
        {QStringLiteral("Close Window"), QKeySequence(Qt::CTRL | Qt::Key_W)},
        {QStringLiteral("Quit Bytemere"), QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
}

QKeySequence commandShortcut(const QString& command)
{
    for (const CommandShortcut& shortcut : commandShortcuts()) {
        if (shortcut.command == command) {
            return shortcut.keys;
        }
    }
    return {};
}

} // namespace bytemere
