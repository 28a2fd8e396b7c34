#include "core/scan/ScanOptions.h"

namespace bytemere {

const TextSet& ScanOptions::defaultPackageExtensions()
{
    static const TextSet extensions {
        "app",
        "framework",
        "bundle",
        "plugin",
        "kext",
        "xpc",
        "photoslibrary",
        "musiclibrary",
        "tvlibrary",
        "imovielibrary",
        "fcpbundle",
        "aplibrary",
        "xcassets",
        "xcdatamodeld",
        "lproj",
        "rtfd",
        "scptd",
        "download",
    };
    return extensions;
}

const TextSet& ScanOptions::defaultExcludedPaths()
{
    static const TextSet paths {"/System/Volumes/Data"};
    return paths;
}

} // namespace bytemere
