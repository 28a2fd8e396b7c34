#include "core/platform/MountTable.h"

#include "core/platform/FileAccess.h"
#include "core/platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace bytemere::platform {

namespace {

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// A field of the table with its escapes undone.
std::string unescaped(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2])
            && isOctal(field[i + 3])) {
            text += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

} // namespace

MountTable::MountTable(std::vector<std::string> mountPoints)
    : mountPoints_(std::move(mountPoints))
{
}

SysResult<MountTable> MountTable::read()
{
    const FileDescriptor table(openAt(AT_FDCWD, "/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (!table.isOpen()) {
        return SysResult<MountTable>::failure(errno);
    }
    std::string text;
    char buffer[16 * 1024];
    while (true) {
        const ssize_t count = ::read(table.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return SysResult<MountTable>::failure(errno);
        }
        if (count == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    std::vector<std::string> mountPoints = parse(text);
    if (mountPoints.empty()) {
        return SysResult<MountTable>::failure(ENODATA);
    }
    return MountTable(std::move(mountPoints));
}

std::vector<std::string> MountTable::parse(std::string_view text)
{
    std::vector<std::string> mountPoints;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Mount ID, parent ID, major:minor, root, then the mount point.
        for (int field = 0; field < 4 && !line.empty(); ++field) {
            const std::size_t space = line.find(' ');
            line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
        }
        const std::string_view mountPoint = line.substr(0, line.find(' '));
        if (!mountPoint.empty()) {
            mountPoints.push_back(unescaped(mountPoint));
        }
    }
    return mountPoints;
}

std::optional<std::string> MountTable::mountAtOrBelow(std::string_view folder) const
{
    for (const std::string& mountPoint : mountPoints_) {
        const std::string_view point(mountPoint);
        if (point.starts_with(folder)
            && (point.size() == folder.size() || folder.ends_with('/') || point[folder.size()] == '/')) {
            return mountPoint;
        }
    }
    return std::nullopt;
}

} // namespace bytemere::platform
