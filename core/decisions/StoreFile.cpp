#include "core/decisions/StoreFile.h"

#include "core/platform/FileProblem.h"
#include "core/platform/JsonReading.h"
#include "core/platform/StateFile.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace bytemere {

namespace {

std::system_error tooLarge(std::string message)
{
    return std::system_error(std::make_error_code(std::errc::file_too_large), message);
}

// Why the file at `path` was not written: reading would refuse it for `reason`.
std::string notReadBack(const std::string& path, const std::string& reason)
{
    return "Couldn’t save " + path.substr(path.rfind('/') + 1) + ", which Bytemere would not read back (" + reason
        + ")";
}

} // namespace

StoreFile::StoreFile(std::string path)
    : path_(std::move(path))
{
}

std::optional<nlohmann::json> StoreFile::loadJson()
{
    platform::removeStaleTemporaries(path_);
    std::error_code error;
    const std::optional<std::string> text = platform::readWholeFile(path_, error);
    if (!text) {
        setAsidePending_ = error != std::errc::no_such_file_or_directory;
        return std::nullopt;
    }
    std::optional<nlohmann::json> root = platform::parseJson(*text);
    setAsidePending_ = !root;
    return root;
}

void StoreFile::save(std::string_view text)
{
    // What the next start would refuse is never written: it would start without the list.
    if (std::optional<std::string> message = platform::oversizeMessage(path_, text.size())) {
        throw tooLarge(std::move(*message));
    }
    if (std::string refusal; !platform::parseJson(text, refusal)) {
        throw tooLarge(notReadBack(path_, refusal));
    }
    if (setAsidePending_) {
        std::error_code error;
        if (!platform::setAsideFile(path_, error) && error != std::errc::no_such_file_or_directory) {
            throw platform::saveFailure(path_, error);
        }
        setAsidePending_ = false;
    }
    if (const std::error_code error = platform::replaceFileAtomically(path_, text)) {
        throw platform::saveFailure(path_, error);
    }
}

std::optional<std::string> StoreFile::refusal(std::size_t textBytes, std::size_t readMemory) const
{
    if (std::optional<std::string> message = platform::oversizeMessage(path_, textBytes)) {
        return message;
    }
    if (readMemory > platform::jsonMemoryLimit) {
        return notReadBack(path_, platform::memoryLimitRefusal());
    }
    return std::nullopt;
}

} // namespace bytemere
