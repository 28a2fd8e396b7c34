// A fresh folder under the system's temporary directory, removed with everything in it at the end, and
// a guard that points HOME and XDG_DATA_HOME into it, so nothing reaches the user's real files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace bytemere::testing {

class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bytemere-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        // Without links on the way: removal refuses paths that pass through one.
        path_ = std::filesystem::canonical(pattern).string();
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder()
    {
        // Tests may leave folders they closed to other users; open them again so all of it goes.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 path_, std::filesystem::directory_options::skip_permission_denied, ignored)) {
            std::filesystem::permissions(
                entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ignored);
    }

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Writes a file, creating the folders above it; answers its path.
    std::string write(const std::string& relative, const std::string& bytes) const
    {
        const auto target = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << bytes;
        return target.string();
    }

    [[nodiscard]] std::string read(const std::string& relative) const
    {
        std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
};

// Sets an environment variable for the guard's lifetime, then restores it.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const std::string& value)
        : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    ~EnvironmentGuard()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A temporary home with its own data folder: HOME=<tmp>/home, XDG_DATA_HOME=<tmp>/home/.local/share.
class TemporaryHome {
public:
    TemporaryHome()
        : home_(folder_ / "home")
        , dataHome_(home_ + "/.local/share")
        , homeGuard_("HOME", home_)
        , dataGuard_("XDG_DATA_HOME", dataHome_)
    {
        std::filesystem::create_directories(dataHome_);
    }

    [[nodiscard]] const TemporaryFolder& folder() const { return folder_; }
    [[nodiscard]] const std::string& home() const { return home_; }
    [[nodiscard]] const std::string& dataHome() const { return dataHome_; }

private:
    TemporaryFolder folder_;
    std::string home_;
    std::string dataHome_;
    EnvironmentGuard homeGuard_;
    EnvironmentGuard dataGuard_;
};

} // namespace bytemere::testing
