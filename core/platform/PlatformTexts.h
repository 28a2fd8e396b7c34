// User-visible texts that name the desktop platform's own programs and features, in the words of the
// Linux stand-ins that take their place. Texts that name nothing platform-specific stay where they are
// used.
#pragma once

#include <string_view>

namespace bytemere::platform::texts {

// Why the on-device language model cannot explain an item.
inline constexpr std::string_view modelDeviceNotEligible = "This computer doesn't support on-device AI explanations.";
inline constexpr std::string_view modelNotEnabled
    = "Turn on the on-device language model in the system settings for AI explanations.";

// The detail of the "Last opened" fact, which comes from the desktop's list of recently used files.
inline constexpr std::string_view lastOpenedDetail
    = "Recorded by the desktop when an app last opened this item — independent of when it was last modified.";

// An installed application that came from the desktop's software store, so it can be installed again.
inline constexpr std::string_view storeReinstallableValue = "Yes — software store";
inline constexpr std::string_view storeReinstallableDetail
    = "The application was installed from a software store, so it can be reinstalled without a separate download "
      "source.";

} // namespace bytemere::platform::texts
