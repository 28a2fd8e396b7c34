// The desktop's icons for the icon store: image files named by desktop entries are read and decoded on
// the worker (bounded in bytes and pixels), pixmaps and theme icons are made on the interface thread.
// The QVariants it hands out hold a QImage (read) and a QIcon (make).
#pragma once

#include "app/model/desktop/IconLoading.h"

#include <QIcon>
#include <QVariant>

#include <cstddef>

namespace bytemere {

class DesktopIconLoading final : public IconLoading {
public:
    // Image files larger than this are not read: icons are small, and the worker must not load a photo
    // that a hand-written entry happens to name.
    static constexpr std::size_t imageFileSizeLimit = 4 * 1024 * 1024;
    // Decoded images are scaled down to fit this square.
    static constexpr int largestSide = 256;

    [[nodiscard]] QVariant read(const IconSource& source) const override;
    [[nodiscard]] QVariant make(const IconSource& source, const QVariant& read) const override;
};

// The QIcon an icon store answer holds; a null icon for an invalid answer.
[[nodiscard]] QIcon iconFromStore(const QVariant& stored);

} // namespace bytemere
