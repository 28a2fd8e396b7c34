#include "core/decisions/StagingExport.h"

#include "core/decisions/HomePath.h"
#include "core/decisions/StagingPolicy.h"
#include "core/platform/LocaleFormat.h"

#include <cstdio>

namespace bytemere {

namespace {

// Every rm line of the script goes through this function, so that each line keeps its plain form and
// still does what the application's own removal does, checked when the line runs: it enters the
// folder above the item and skips the item when that folder is not the one the path names (a folder
// above was replaced by a link or moved), or when the mount table lists anything mounted at or below
// the item (rm --one-file-system alone compares device numbers and enters a bind mount of the same
// file system). It then removes the item by its name relative to the folder it holds.
// The mount table escapes space, tab, line feed and backslash as octal; the item is escaped the same way.
constexpr std::string_view checkedRemoval
    = R"(# Each rm below first checks that no folder above the item is a link and that nothing is mounted at or
# inside it, and skips the item with a message if so; like Bytemere's own removal, it never enters another file system.
rm() (
    [ "$1" = -rf ] && [ "$2" = -- ] || { echo "rm: this script runs only its own rm -rf -- lines" >&2; exit 2; }
    shift 2
    status=0
    for item do
        (
            parent=${item%/*}
            name=${item##*/}
            [ -n "$name" ] && [ "$name" != . ] && [ "$name" != .. ] || exit 6
            cd -P -- "${parent:-/}" 2>/dev/null || exit 3
            here=$(pwd -P && echo .)
            [ "${here%??}" = "${parent:-/}" ] || exit 3
            BYTEMERE_ITEM=$item LC_ALL=C awk 'BEGIN {
                p = ENVIRON["BYTEMERE_ITEM"]
                for (i = 1; i <= length(p); i++) {
                    c = substr(p, i, 1)
                    if (c == "\\") c = "\\134"; else if (c == " ") c = "\\040"
                    else if (c == "\t") c = "\\011"; else if (c == "\n") c = "\\012"
                    q = q c
                }
            }
            $5 == q || index($5, q "/") == 1 { found = 1 }
            END { exit found ? 0 : 1 }' < /proc/self/mountinfo
            case $? in
            0) exit 4 ;;
            1) ;;
            *) exit 5 ;;
            esac
            command rm --one-file-system -rf -- "./$name"
        )
        case $? in
        0) ;;
        3) echo "Skipped $item: a folder above it was replaced by a link or moved; nothing was removed." >&2; status=1 ;;
        4) echo "Skipped $item: a file system is mounted at or inside it; nothing was removed." >&2; status=1 ;;
        5) echo "Skipped $item: the mount table could not be read; nothing was removed." >&2; status=1 ;;
        6) echo "Skipped $item: it is not the path of a file or folder." >&2; status=1 ;;
        *) status=1 ;;
        esac
    done
    exit "$status"
)
)";

} // namespace

RemovalScript StagingExport::shellScript(const std::vector<std::pair<std::string, std::int64_t>>& items,
    std::chrono::system_clock::time_point date, std::string_view home, const std::vector<std::string>& userFolders)
{
    RemovalScript script;
    script.text = "#!/bin/sh\n# Items staged in Bytemere, " + isoDate(date)
        + ".\n# Read this through before running it: rm -rf does not use the Trash.\n" + std::string(checkedRemoval);
    for (const auto& [path, bytes] : items) {
        if (!isNormalAbsolutePath(path)) {
            script.refused.emplace_back(path,
                StagingPolicy::displayName(path, home) + " is not a plain absolute path, so Bytemere left it out.");
            continue;
        }
        if (const StagingVerdict verdict = StagingPolicy::verdict(path, home, SafetyClass::unknown, false, userFolders);
            !verdict.isAllowed()) {
            script.refused.emplace_back(path, *verdict.refusal);
            continue;
        }
        script.text += "\n# " + platform::fileSizeText(bytes) + "\nrm -rf -- " + shellQuote(path) + "\n";
    }
    return script;
}

std::string StagingExport::pathList(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths) {
        text += path;
        text += '\n';
    }
    return text;
}

std::string StagingExport::shellQuote(std::string_view text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string StagingExport::isoDate(std::chrono::system_clock::time_point date)
{
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(date);
    const auto day = floor<days>(seconds);
    const year_month_day ymd(day);
    const hh_mm_ss time(seconds - day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
        static_cast<long long>(time.hours().count()), static_cast<long long>(time.minutes().count()),
        static_cast<long long>(time.seconds().count()));
    return text;
}

} // namespace bytemere
