// Turns an icon source into something a view can draw, in two steps: the disk part on a worker thread,
// the rest on the interface thread (where QtGui makes pixmaps). The model holds the results as opaque
// QVariants; the desktop's implementation (app/platform) holds QImage and QIcon in them.
#pragma once

#include "app/model/desktop/IconSource.h"

#include <QVariant>

namespace bytemere {

class IconLoading {
public:
    virtual ~IconLoading() = default;

    // Worker thread, possibly several at once: reads what the source needs from disk. An invalid
    // QVariant when the source gives nothing usable (a missing or unreadable image, say).
    [[nodiscard]] virtual QVariant read(const IconSource& source) const = 0;

    // Interface thread: the icon to show from what read gave; an invalid QVariant for none.
    [[nodiscard]] virtual QVariant make(const IconSource& source, const QVariant& read) const = 0;
};

} // namespace bytemere
