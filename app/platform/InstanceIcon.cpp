/*
 * Picks a list row's icon: the store's answer when it holds a non-null QIcon, otherwise the
 * "folder" or "doc" symbol.
 */
#include "app/platform/InstanceIcon.h"

#include "app/platform/DesktopIconLoading.h"
#include "app/platform/SymbolIcon.h"

namespace bytemere {

QString instanceSymbol(bool isDirectory)
{
    return isDirectory ? QStringLiteral("folder") : QStringLiteral("doc");
}

QIcon itemIcon(IconStore& store, const std::string& path, bool isDirectory)
{
    QIcon icon = iconFromStore(store.icon(path, isDirectory));
    return icon.isNull() ? symbolIcon(instanceSymbol(isDirectory)) : icon;
}

QIcon instanceIcon(IconStore& store, const CategoryInstance& instance)
{
    return itemIcon(store, instance.path, instance.isDirectory);
}

} // namespace bytemere
