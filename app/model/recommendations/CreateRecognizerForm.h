// What the user types into the create-recognizer sheet, and everything the sheet computes from it:
// the first values for an inspected item, the footer, whether "Save" is enabled, the rule it saves and
// the save itself. Plain values and functions, so the sheet's widgets stay thin and tests need none.
#pragma once

#include "app/model/app/RecognizersModel.h"
#include "core/explain/Explanation.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/HeuristicRule.h"
#include "core/taxonomy/SafetyClass.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bytemere {

class AppModel;
class FileSystem;

// What a new recognizer recognizes. Stored by case name.
enum class RecognizerMode { exactLocation, folderName };

inline constexpr std::array<RecognizerMode, 2> allRecognizerModes {
    RecognizerMode::exactLocation, RecognizerMode::folderName};

// "exactLocation".
[[nodiscard]] std::string_view caseName(RecognizerMode mode) noexcept;
// The picker's label: "This exact location", "Any folder with this name".
[[nodiscard]] QString pickerLabel(RecognizerMode mode);

// The item a sheet is opened for.
struct RecognizerTarget {
    std::string path; // absolute
    std::string name;
    bool isDirectory = true;

    bool operator==(const RecognizerTarget&) const = default;
};

// The sheet's fields. Texts are UTF-8 bytes; a path or name the user did not edit keeps the bytes the
// scan gave it.
struct CreateRecognizerForm {
    std::string name;
    RecognizerMode mode = RecognizerMode::exactLocation;
    std::string location; // "~" for the home folder
    std::string folderName;
    std::string confirmFile;
    FileCategory category = FileCategory::other;
    SafetyClass safety = SafetyClass::unknown;
    std::string summary;
    std::string infoURL;
    bool saveFailed = false;
    QString saveFailure; // why the last save failed, in the user's words
    // True for a file, false for a folder, absent without a target. Fixed when the sheet opens.
    std::optional<bool> isFileTarget;
    // The location the sheet was opened with: isFileTarget speaks only for it, so an edited location is
    // looked up on disk again (a folder saved as a file rule, or the reverse, could never match).
    std::string openedLocation;

    bool operator==(const CreateRecognizerForm&) const = default;

    // The first values: from the target (its name, its path with "~", its name again as the folder name
    // of a folder), the category, and an on-device or remote explanation's summary and safety (the
    // category's default safety stands in for unknown and for every other source). Without a target
    // every text is empty.
    [[nodiscard]] static CreateRecognizerForm make(const std::optional<RecognizerTarget>& target,
        const std::optional<Explanation>& explanation, FileCategory category, std::string_view home);
};

// Removes white space other than line breaks from both ends.
[[nodiscard]] std::string trimmedSpacesAndTabs(std::string_view text);
// Removes white space and line breaks from both ends.
[[nodiscard]] std::string trimmedWhiteSpaceAndLineBreaks(std::string_view text);

// A backslash before each "*", "?", "[" and "\", so the glob matches exactly the text.
[[nodiscard]] std::string escapeGlob(std::string_view text);

// Whether the location names a file: the target's kind while the location is the one it was opened
// with; otherwise whether something that is not a folder exists at the typed path ("~" expanded).
// It reads the disk, so the sheet asks it on a worker.
[[nodiscard]] bool targetIsFile(const CreateRecognizerForm& form, std::string_view home, const FileSystem& fileSystem);

// What targetIsFile answers when it needs no disk: the opened target's kind for its own location, false
// for an empty location; nullopt when only the disk can tell.
[[nodiscard]] std::optional<bool> knownTargetIsFile(const CreateRecognizerForm& form);

struct RecognizerFooter {
    QString text;
    bool isWarning = false; // drawn in orange

    bool operator==(const RecognizerFooter&) const = default;
};

// `isFile` is whether the location names a file; nullopt while the disk has not told, when an exact
// location's footer claims neither and says only when it takes effect.
[[nodiscard]] RecognizerFooter footerText(const CreateRecognizerForm& form, std::optional<bool> isFile);

// A name and the current mode's text, both non-empty once trimmed.
[[nodiscard]] bool canSave(const CreateRecognizerForm& form);
// What Save waits for, by the fields' labels ("Fill in Name and Location to save."); empty once it can save.
[[nodiscard]] QString missingForSave(const CreateRecognizerForm& form);

// The text shown when a save failed: "Couldn't save the recognizer." and, on the next line, why.
[[nodiscard]] QString saveFailedText(const QString& reason);

// Why a rule the form describes is refused before anything is written.
[[nodiscard]] QString refusedRuleText();

// The rule the form describes, with an id free among `existingIDs`; nullopt when it must not be saved:
// an empty title or criterion, a location that is neither absolute nor "~"-based, a folder name that
// cannot name one folder ("/" inside, ".", ".."), a NUL byte anywhere, or anything the rule file format
// would not read back the same (text that is not UTF-8, a text longer than the longest path).
[[nodiscard]] std::optional<HeuristicRule> buildRecognizerRule(
    const CreateRecognizerForm& form, bool isFile, std::string_view home, std::span<const std::string> existingIDs);

enum class RecognizerSaveResult { submitted, refused };

struct RecognizerSaveOutcome {
    RecognizerSaveResult result = RecognizerSaveResult::refused;
    std::optional<HeuristicRule> rule; // the rule on its way to the disk

    [[nodiscard]] bool submitted() const noexcept { return result == RecognizerSaveResult::submitted; }
};

// "Save": builds the rule against the app's home folder and rule ids, appends it to the
// user's recognizers and saves them through the app, which writes them on a worker. `answer` learns,
// on this thread, whether the file reached the disk, and answers whether it told the user; when the
// file did not reach it, the app has put back the recognizers last written, and tells the user itself
// when `answer` did not. Refused, nothing is written or changed and `answer` is never called.
// `isFile` is targetIsFile's answer, asked off the interface thread.
[[nodiscard]] RecognizerSaveOutcome saveRecognizer(
    AppModel& app, const CreateRecognizerForm& form, bool isFile, RecognizersModel::Answer answer);

} // namespace bytemere
