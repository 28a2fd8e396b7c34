// Numbers, sizes and dates as the user reads them: in the user's locale (the application's default
// locale, which follows the system's unless the application sets another) and local time zone.
// Independent of the C library's process locale.
#pragma once

#include <cstdint>
#include <string>

namespace bytemere::platform {

// An integer with the locale's digit grouping: "1,234,567".
[[nodiscard]] std::string groupedInteger(std::int64_t value);

// A byte count the way file managers show file sizes: 1000-based units from bytes to exabytes, whole
// kilobytes, up to one decimal for megabytes and two from gigabytes on (trailing zeros dropped), and
// "Zero KB" for nothing: "1 byte", "532 bytes", "12 KB", "1.5 MB", "2.25 GB".
[[nodiscard]] std::string fileSizeText(std::int64_t bytes);

// A date without time in the locale's long form with the month abbreviated and no weekday, in the
// local time zone: "Jan 5, 2024", "5. Jan. 2024".
[[nodiscard]] std::string abbreviatedDate(double secondsSince1970);

} // namespace bytemere::platform
