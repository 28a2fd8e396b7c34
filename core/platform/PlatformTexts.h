// Where Bytemere's texts would name the original desktop platform's own programs and features, the
// Linux stand-ins take their place. Every such replacement lives in this file: the word table that
// composed texts draw from, and the whole texts that needed rewording, so a reviewer finds them all
// in one place.
#pragma once

#include <array>
#include <string_view>

namespace bytemere::platform {

struct PlatformWord {
    std::string_view original;
    std::string_view here;
};

inline constexpr std::array platformWords {
    PlatformWord {"macOS", "Linux"},
    PlatformWord {"this Mac", "this computer"},
    PlatformWord {"iCloud", "cloud storage"},
    PlatformWord {"Finder", "the file manager"},
    PlatformWord {"Quick Look", "Preview"},
};

// The word used here for `original`; a word missing from the table does not compile.
consteval std::string_view standIn(std::string_view original)
{
    for (const PlatformWord& word : platformWords) {
        if (word.original == original) {
            return word.here;
        }
    }
    throw "no stand-in for this word";
}

} // namespace bytemere::platform

namespace bytemere::platform::texts {

// Why the on-device language model cannot explain an item.
inline constexpr std::string_view modelDeviceNotEligible = "This computer doesn't support on-device AI explanations.";
inline constexpr std::string_view modelNotEnabled
    = "Turn on the on-device language model in the system settings for AI explanations.";

// The detail of the "Last opened" fact, which comes from the desktop's list of recently used files.
inline constexpr std::string_view lastOpenedDetail
    = "Recorded by the desktop when an app last opened this item — independent of when it was last modified.";

// An installed application that came from the desktop's software store, so it can be installed again.
inline constexpr std::string_view storeReinstallableValue = "Yes — software store";
inline constexpr std::string_view storeReinstallableDetail
    = "The application was installed from a software store, so it can be reinstalled without a separate download "
      "source.";

// Why an item could not be removed for lack of permission. No file manager here removes it after asking
// for a password: the owner of the folder holding it, or that folder's permissions, decide.
inline constexpr std::string_view removalPermissionDenied
    = "You don't have permission to remove this. Ask the owner of the folder that holds it, or change that "
      "folder's permissions, then try again.";

// The peek panel. Linux has no system previewer, so the panel speaks of "Preview" and of the file
// manager where the original names the platform's own programs.
inline constexpr std::string_view revealInFileManager = "Reveal in File Manager";
inline constexpr std::string_view tryPreview = "Try Preview";
inline constexpr std::string_view tryPreviewHelp = "Open the system Preview panel anyway";
inline constexpr std::string_view peekNoSystemPreview = "There's no system preview for this kind of file.";
inline constexpr std::string_view peekNotDownloaded
    = "Stored in cloud storage and not downloaded. Bytemere won't download it just to preview it.";

// The unreadable-folders sheet's explanation. Linux has no privacy setting that opens such folders to
// one application: they belong to the system or to other users, or their permissions keep Bytemere out.
inline constexpr std::string_view unreadableFoldersExplanation
    = "Linux didn't let Bytemere open these folders, so whatever is inside them isn't counted in any total it "
      "shows. Some are system locations that only Linux itself can read. The rest belong to other users or have "
      "permissions that keep Bytemere out.";

// The menu item of one row of the sheet, which copies that folder's full path.
inline constexpr std::string_view copyPath = "Copy Path";

// The inspector's size of an item whose contents live only in cloud storage.
inline constexpr std::string_view noneOnThisComputer = "None on this computer";
inline constexpr std::string_view storedInCloudNotDownloaded = "Stored in cloud storage and not downloaded.";

// The details sheet's notes on where an answer came from and on an item nothing identifies.
inline constexpr std::string_view onDeviceModelSourceNote
    = "Written by the on-device model from the facts below. It can be wrong; check the facts rather than the phrasing.";
inline constexpr std::string_view noSupportingFactsDetail
    = "Nothing on this computer identifies this item — no recognizer matched it, Linux has no record of where it "
      "came from, and it holds no marker file that names it. Treat any description of it as a guess.";

// Saving the staged items' script over a file that exists: the question and its button ("%1" is the
// file's name).
inline constexpr std::string_view replaceFileQuestion = "\u201C%1\u201D already exists. Do you want to replace it?";
inline constexpr std::string_view replaceFile = "Replace";

// Staged items that something outside Bytemere deleted or moved: they leave the list, and the user is
// told they are gone rather than that removing them failed.
inline constexpr std::string_view vanishedOneTitle = " is no longer on disk";
inline constexpr std::string_view vanishedManyTitle = " items are no longer on disk";
inline constexpr std::string_view vanishedOneMessage
    = "It was deleted or moved outside Bytemere, so it is no longer staged.";
inline constexpr std::string_view vanishedManyMessage
    = "They were deleted or moved outside Bytemere, so they are no longer staged.";

// A folder the scan could not open, where a size would stand: the outline's size column is narrow, the
// inspector and the maps' cards say it in full, and the reason is the one the unreadable-folders sheet
// gives, for one folder.
inline constexpr std::string_view unreadableShort = "Unreadable";
inline constexpr std::string_view unreadableSize = "Couldn't be read";
inline constexpr std::string_view unreadableFolderReason
    = "Linux didn't let Bytemere open this folder, so whatever is inside it isn't counted in any total it shows. "
      "It belongs to the system or to another user, or its permissions keep Bytemere out.";

// The heading of the built-in recognizers written for another system's folders, which never match here.
inline constexpr std::string_view otherSystemsRecognizers = "For Other Systems";

} // namespace bytemere::platform::texts
