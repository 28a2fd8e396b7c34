// The file systems mounted in this process's view, as the kernel lists them in /proc/self/mountinfo: the
// one place that asks where something is mounted by path, for what a walk on descriptors cannot see.
#pragma once

#include "core/platform/SysResult.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere::platform {

class MountTable {
public:
    // Reads the table now. Fails with the errno of opening or reading it (ENOENT without /proc), or with
    // ENODATA when it lists nothing: the kernel's table lists "/" at least.
    [[nodiscard]] static SysResult<MountTable> read();

    // The first mount point at the absolute `folder` or anywhere below it.
    [[nodiscard]] std::optional<std::string> mountAtOrBelow(std::string_view folder) const;

private:
    explicit MountTable(std::vector<std::string> mountPoints);

    // The mount points of a table in the kernel's text form: the fifth field of each line, where space,
    // tab, line feed and backslash are written as "\" and three octal digits.
    static std::vector<std::string> parse(std::string_view text);

    std::vector<std::string> mountPoints_;
};

} // namespace bytemere::platform
