/*
 * Reads a state file whole and tries to decode it the way the store of the given kind would, to
 * report whether something unusable sits at the path. A missing file counts as usable.
 */
#include "app/model/desktop/StateFileCheck.h"

#include "core/decisions/ReviewMarksFile.h"
#include "core/decisions/StagingFile.h"
#include "core/platform/StateFile.h"
#include "core/taxonomy/UserRecognizersFile.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <system_error>

namespace bytemere {

namespace {

template <typename File>
bool decodesAs(std::string_view text)
{
    // With exceptions turned off, malformed JSON yields a discarded value instead of throwing, so
    // only the typed conversion below needs the try.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        return false;
    }
    try {
        (void)root.get<File>();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

} // namespace

bool isUnusableStateFile(const std::string& path, StateFileKind kind)
{
    std::error_code error;
    const std::optional<std::string> text = platform::readWholeFile(path, error);
    if (!text) {
        // Only absence is acceptable here; every other read failure reports the file unusable.
        return error != std::errc::no_such_file_or_directory;
    }
    switch (kind) {
    case StateFileKind::userRecognizers:
        // User recognizers decode through their own function, which reports problems as
        // RuleDecodingError rather than as a JSON exception.
        try {
            (void)UserRecognizersFile::decode(*text);
            return false;
        } catch (const RuleDecodingError&) {
            return true;
        }
    case StateFileKind::reviewMarks: return !decodesAs<ReviewMarksFile>(*text);
    case StateFileKind::stagingList: return !decodesAs<StagingFile>(*text);
    }
    return false;
}

} // namespace bytemere
