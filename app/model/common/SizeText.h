// Sizes as the user reads them, in the file manager's units ("1.2 GB"), as Qt text for the views.
#pragma once

#include "core/platform/LocaleFormat.h"

#include <QString>

#include <cstdint>

namespace bytemere {

[[nodiscard]] inline QString sizeText(std::int64_t bytes)
{
    return QString::fromStdString(platform::fileSizeText(bytes));
}

} // namespace bytemere
