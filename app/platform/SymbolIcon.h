// The application's symbols by name ("folder.fill", "trash", "checkmark.seal"): each name maps to an icon of
// the freedesktop theme (Adwaita, which the application installs as its theme when the desktop names
// none) or to an SVG bundled with the application.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace bytemere {

// Makes theme icons resolvable without a desktop session: adds the XDG data folders' icons to the search
// paths, takes Adwaita as the theme when the platform names none, and as the fallback theme always.
// Idempotent; symbolIcon calls it itself, the application calls it once at start.
void installIconTheme();

// The icon of a symbol name; a null icon for a name the table does not hold. Interface thread only: a
// bundled symbol's icon is made once and shared.
[[nodiscard]] QIcon symbolIcon(const QString& name);

// The symbol drawn in one colour (its shapes filled with `color`), `size` device-independent pixels
// square; a null pixmap for an unknown name. Interface thread only: the pictures come from one small
// cache shared by every view, keyed by everything the picture depends on (the name, the size, the
// colour, the pixel ratio and the icon theme), so painting a row never renders an SVG again.
[[nodiscard]] QPixmap symbolPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1);

// Every symbol name the table holds, in no particular order.
[[nodiscard]] QStringList symbolNames();

} // namespace bytemere
