// Shows items in the desktop's file manager: the file manager's own ShowItems over D-Bus, which selects
// them, and when no file manager answers, each parent folder opened once.
#pragma once

#include <QString>
#include <QUrl>

#include <cstddef>
#include <string>
#include <vector>

namespace bytemere {

class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // Never waits for the file manager.
    virtual void reveal(const std::vector<std::string>& paths) = 0;
};

// At most this many folders are opened when no file manager selects the items.
inline constexpr std::size_t maximumFallbackFolders = 5;

// The folders holding the paths, each once, in the order of the paths, at most `limit` of them.
[[nodiscard]] std::vector<std::string> parentFolders(const std::vector<std::string>& paths, std::size_t limit);

// The file URI of an absolute path, built from the path's bytes (each byte outside the URI's plain
// characters percent-encoded), so a name that is not UTF-8 still names the same file; the URL for
// handing it to the desktop.
[[nodiscard]] QString fileUri(const std::string& path);
[[nodiscard]] QUrl fileUrl(const std::string& path);

class DesktopFileRevealer final : public FileRevealer {
public:
    void reveal(const std::vector<std::string>& paths) override;
};

// The one revealer of the application: the inspector, the staged list and the peek panel share it.
[[nodiscard]] FileRevealer& desktopRevealer();

} // namespace bytemere
