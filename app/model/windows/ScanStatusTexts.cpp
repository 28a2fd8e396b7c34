/*
 * Builds the scan footer's strings from progress events, the scan summary or a folder's totals,
 * and rewords scan failures. Counts go through the locale's grouping and sizes through the
 * platform's size text, joined as one "items · size" line. A failure message that starts with
 * cannotStatRoot is turned into a sentence naming the folder that went.
 */
#include "app/model/windows/ScanStatusTexts.h"

#include "core/decisions/HomePath.h"
#include "core/platform/FileAccess.h"
#include "core/platform/FileError.h"
#include "core/platform/LocaleFormat.h"
#include "core/platform/PlatformTexts.h"

namespace bytemere::ScanStatusTexts {
namespace {

std::string countAndBytes(std::int64_t count, std::int64_t bytes)
{
    return platform::groupedInteger(count) + " items · " + platform::fileSizeText(bytes);
}

} // namespace

std::string failureText(std::string_view message)
{
    // Only messages with the cannotStatRoot prefix are reworded, and whatever follows the prefix
    // is taken as the root's path.
    if (!message.starts_with(cannotStatRoot)) {
        return std::string(message);
    }
    const std::string_view path = message.substr(cannotStatRoot.size());
    const std::string_view name = platform::lastComponent(path);
    // When the path gives no last component, the whole path is quoted instead, so the sentence
    // still names something.
    return platform::curlyQuoted(name.empty() ? path : name) + std::string(platform::texts::vanishedOneTitle);
}

std::string progressText(const std::optional<ScanProgress>& progress)
{
    if (!progress) {
        return "Scanning…";
    }
    return countAndBytes(progress->entriesSeen, progress->bytesSeen);
}

std::string summaryText(const std::optional<ScanSummary>& summary, const std::optional<Totals>& root)
{
    // The summary's totals win once the scan has sent them; before that the root folder's running
    // totals stand in.
    if (summary) {
        return countAndBytes(summary->totalCount, summary->totalBytes);
    }
    if (root) {
        return countAndBytes(root->count, root->bytes);
    }
    return {};
}

std::string unreadableCountText(std::int64_t count)
{
    // Only a count of exactly 1 keeps the singular; any other count, zero included, takes the
    // plural.
    if (count == 1) {
        return "1 folder couldn't be read";
    }
    return platform::groupedInteger(count) + " folders couldn't be read";
}

std::string displayPath(std::string_view path, std::string_view home)
{
    return abbreviateHome(path, home);
}

std::string copiedPaths(const std::vector<std::string>& paths)
{
    std::string text;
    // The separator goes before every path but the first, so one path gives no line feed and an
    // empty list gives the empty text.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += paths[i];
    }
    return text;
}

} // namespace bytemere::ScanStatusTexts
