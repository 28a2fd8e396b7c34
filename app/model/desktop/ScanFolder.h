// Turning what the user picked or dropped into a folder the scan can start at.
#pragma once

#include <QList>
#include <QUrl>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere::platform {

// The path bytes of a local file URL, exactly as the kernel names them (percent-escapes decoded to
// bytes, never through text); absent for any other kind of URL (web addresses, remote files).
[[nodiscard]] std::optional<std::string> localPath(const QUrl& url);

// The folder at `path` with every symbolic link resolved, since a scan rooted at a link would stop
// at the link; absent when nothing is there or it is not a folder.
[[nodiscard]] std::optional<std::string> resolvedFolder(std::string_view path);

// Why `path` can't be scanned, as a sentence for the user ("“/home/me” doesn’t exist."); absent when it is
// a folder (through links). It reads the disk, so the interface thread leaves it to a worker.
[[nodiscard]] std::optional<std::string> folderProblem(std::string_view path);

// Why a scan's root at `path` could not be read when it is still there: folderProblem's sentence for
// a root that is now a file or lies behind a folder the user cannot enter; absent when nothing is
// there any more (the root is gone) or it is a folder. It reads the disk, so the interface thread
// leaves it to a worker.
[[nodiscard]] std::optional<std::string> rootProblem(std::string_view path);

// The first of `paths`, in order, that is a folder, resolved; files and missing paths are passed over.
// It reads the disk, so the interface thread leaves it to a worker.
[[nodiscard]] std::optional<std::string> firstFolder(const std::vector<std::string>& paths);

} // namespace bytemere::platform
