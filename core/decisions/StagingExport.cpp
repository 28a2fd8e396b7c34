#include "core/decisions/StagingExport.h"

#include "core/decisions/HomePath.h"
#include "core/decisions/StagingPolicy.h"
#include "core/platform/LocaleFormat.h"

#include <cstdio>

namespace bytemere {

namespace {

// Every rm in the script stops at file systems mounted inside an item, as the application's own
// permanent removal does: GNU rm's --one-file-system, given once here so each line keeps its plain form.
constexpr std::string_view oneFileSystemHeader
    = "# rm stops at file systems mounted inside an item (--one-file-system), as Bytemere's own removal does.\n"
      "rm() { command rm --one-file-system \"$@\"; }\n";

} // namespace

RemovalScript StagingExport::shellScript(const std::vector<std::pair<std::string, std::int64_t>>& items,
                                         std::chrono::system_clock::time_point date, std::string_view home,
                                         const std::vector<std::string>& userFolders)
{
    RemovalScript script;
    script.text = "#!/bin/sh\n# Items staged in Bytemere, " + isoDate(date)
        + ".\n# Read this through before running it: rm -rf does not use the Trash.\n"
        + std::string(oneFileSystemHeader);
    for (const auto& [path, bytes] : items) {
        if (!isNormalAbsolutePath(path)) {
            script.refused.emplace_back(path, StagingPolicy::displayName(path, home)
                                                  + " is not a plain absolute path, so Bytemere left it out.");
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
