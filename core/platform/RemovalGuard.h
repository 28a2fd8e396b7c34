// What a removal must leave alone whatever path reaches it, asked of the very object the removal holds.
#pragma once

#include "core/platform/FileIdentity.h"

#include <cerrno>
#include <functional>

namespace bytemere::platform {

// The errno of a removal refused because its item is one `RemovalGuard::protects` names: the
// caller, which knows why the folder is protected, words the refusal.
inline constexpr int protectedItemError = EBUSY;

// The errno of a removal that stopped at a protected folder inside its item and left it, with the
// folders above it, in place.
inline constexpr int protectedInsideError = ENOTEMPTY;

struct RemovalGuard {
    // Whether the object with this identity must stay (the home, a system folder or a link standing for
    // one, one of the user's folders). Asked of the item itself, a folder as it is held open, and of every
    // folder inside it before the removal enters it. Empty: nothing is protected.
    std::function<bool(const FileIdentity&)> protects;
    // Called once the item has been checked, just before it is changed: the moment another process's
    // change would hurt most. Tests make their changes here; the removal never relies on it.
    std::function<void()> afterCheck;

    [[nodiscard]] bool isProtected(const FileIdentity& identity) const { return protects && protects(identity); }
    void checked() const
    {
        if (afterCheck) {
            afterCheck();
        }
    }
};

} // namespace bytemere::platform
