// A folder's place in a tree of folders: its parent's place and its own name, so that a deep folder
// costs its name and not its whole path; the path is built only when something asks for it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace bytemere {

// Immutable once made, so places are shared between threads freely. A place known by its whole path
// (a scan's root, a folder asked for by path) has no parent.
class FolderPlace final {
public:
    // The folder at `path`, an absolute path.
    FolderPlace(std::string path); // NOLINT(google-explicit-constructor): a path is a place
    FolderPlace(const char* path)
        : FolderPlace(std::string(path))
    {
    }
    // The entry `name` of the folder at `parent`, which must not be null.
    FolderPlace(std::shared_ptr<const FolderPlace> parent, std::string name);
    FolderPlace(const FolderPlace&) = delete;
    FolderPlace& operator=(const FolderPlace&) = delete;
    // Lets go of a chain of ancestors held by nothing else one by one, never recursively.
    ~FolderPlace();

    // The whole path: the parent's, "/" (none after "/") and the name.
    [[nodiscard]] std::string path() const;
    // The length of `path()`, known without building it.
    [[nodiscard]] std::size_t pathSize() const noexcept { return pathSize_; }
    // The name in the parent; for a place known by its path, the path's last component (the whole
    // path for "/").
    [[nodiscard]] std::string_view name() const noexcept { return std::string_view(text_).substr(nameOffset_); }
    // Null for a place known by its path.
    [[nodiscard]] const std::shared_ptr<const FolderPlace>& parent() const noexcept { return parent_; }

    // Turns the folder path in `out` into the path of its entry `name`.
    static void appendChild(std::string& out, std::string_view name);

private:
    [[nodiscard]] bool isSlash() const noexcept { return parent_ == nullptr && text_ == "/"; }

    // Mutable only for the destructor, which takes over ancestors that nothing else holds.
    mutable std::shared_ptr<const FolderPlace> parent_;
    std::string text_; // the name, or the whole path without a parent
    std::size_t pathSize_ = 0;
    std::size_t nameOffset_ = 0;
};

} // namespace bytemere
