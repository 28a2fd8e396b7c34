#include "core/taxonomy/UserRecognizerStore.h"

#include "core/platform/FileProblem.h"
#include "core/platform/StateFile.h"
#include "core/platform/Unicode.h"
#include "core/platform/UserFolders.h"

#include <cerrno>
#include <system_error>
#include <unordered_set>

namespace bytemere {

namespace {

// Whether the file at `path` is there but holds nothing load() could use.
bool isUnusable(const std::string& path)
{
    std::error_code error;
    const std::optional<std::string> bytes = platform::readWholeFile(path, error);
    if (!bytes) {
        return error != std::errc::no_such_file_or_directory;
    }
    try {
        (void)UserRecognizersFile::decode(*bytes);
        return false;
    } catch (const RuleDecodingError&) {
        return true;
    }
}

std::string slug(std::string_view title)
{
    const std::string lower = platform::lowercased(title);
    std::string slug;
    for (std::string_view character : platform::characters(lower)) {
        if (platform::startsWithLetterOrNumber(character)) {
            slug += character;
        } else if (!slug.ends_with('-')) {
            slug += '-';
        }
    }
    const std::size_t first = slug.find_first_not_of('-');
    if (first == std::string::npos) {
        return "rule";
    }
    return slug.substr(first, slug.find_last_not_of('-') + 1 - first);
}

} // namespace

UserRecognizerStore::UserRecognizerStore()
    : fileURL_(platform::applicationSupportFolder() + "/recognizers.json")
{
}

UserRecognizerStore::UserRecognizerStore(std::string fileURL)
    : fileURL_(std::move(fileURL))
{
}

UserRecognizersFile UserRecognizerStore::load() const
{
    bool unusable = false;
    return load(unusable);
}

UserRecognizersFile UserRecognizerStore::load(bool& unusable) const
{
    platform::removeStaleTemporaries(fileURL_);
    std::error_code error;
    const std::optional<std::string> bytes = platform::readWholeFile(fileURL_, error);
    unusable = !bytes && error != std::errc::no_such_file_or_directory;
    if (!bytes) {
        return UserRecognizersFile::empty();
    }
    try {
        return UserRecognizersFile::decode(*bytes);
    } catch (const RuleDecodingError&) {
        unusable = true;
        return UserRecognizersFile::empty();
    }
}

void UserRecognizerStore::save(const UserRecognizersFile& file) const
{
    const std::string bytes = file.encode();
    // What the next start would refuse is never written: it would start without the user's rules.
    if (std::optional<std::string> message = platform::oversizeMessage(fileURL_, bytes.size())) {
        throw std::system_error(std::make_error_code(std::errc::file_too_large), *message);
    }
    try {
        (void)UserRecognizersFile::decode(bytes);
    } catch (const RuleDecodingError& error) {
        throw std::system_error(std::make_error_code(std::errc::file_too_large),
            "Couldn’t save recognizers.json, which Bytemere would not read back (" + std::string(error.what())
                + ")");
    }
    if (isUnusable(fileURL_)) {
        std::error_code error;
        if (!platform::setAsideFile(fileURL_, error) && error != std::errc::no_such_file_or_directory) {
            throw platform::saveFailure(fileURL_, error);
        }
    }
    if (const std::error_code error = platform::replaceFileAtomically(fileURL_, bytes)) {
        throw platform::saveFailure(fileURL_, error);
    }
}

std::string UserRecognizerStore::makeRuleID(std::string_view title, std::span<const std::string> existingIDs)
{
    const std::unordered_set<std::string_view> taken(existingIDs.begin(), existingIDs.end());
    const std::string base = "user." + slug(title);
    if (!taken.contains(base)) {
        return base;
    }
    for (std::size_t n = 2;; ++n) {
        std::string candidate = base + "-" + std::to_string(n);
        if (!taken.contains(candidate)) {
            return candidate;
        }
    }
}

} // namespace bytemere
