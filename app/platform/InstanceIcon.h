// The small icon of a listed item: its icon from the icon store when it has one, else the folder or
// document symbol.
#pragma once

#include "app/model/desktop/IconStore.h"
#include "core/taxonomy/CategoryInstance.h"

#include <QIcon>
#include <QString>

#include <string>

namespace bytemere {

// The side of an instance icon in list rows, in device-independent pixels.
inline constexpr int instanceIconSize = 18;

// The symbol shown while an item has no icon of its own: "folder" or "doc".
[[nodiscard]] QString instanceSymbol(bool isDirectory);

// The store's icon for the item, or the symbol. Asking starts the store's look-up the first time;
// connect to IconStore::iconChanged to redraw when it arrives.
[[nodiscard]] QIcon itemIcon(IconStore& store, const std::string& path, bool isDirectory);
[[nodiscard]] QIcon instanceIcon(IconStore& store, const CategoryInstance& instance);

} // namespace bytemere
