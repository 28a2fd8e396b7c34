/*
 * Sorts the user's rules and the built-in rules into the settings' three row lists. For each rule
 * it sums the bytes the scan callback reports for the rule's id. A built-in rule that matched
 * nothing goes through isConfinedToOtherSystems, which checks whether every location criterion
 * lies under a fixed set of roots or under home's Library folder. User rules always go to the user
 * list, switched on.
 */
#include "app/model/recommendations/RecognizerSettingsRows.h"

#include "app/model/common/SizeText.h"

#include <algorithm>
#include <array>
#include <string>

namespace bytemere {

namespace {

// Without a callback the total is zero. A negative byte count adds zero, so it cannot lower the
// sum.
std::int64_t matchedBytes(const InstancesForRule& instancesForRule, const std::string& ruleID)
{
    std::int64_t total = 0;
    if (instancesForRule) {
        for (const CategoryInstance& instance : instancesForRule(ruleID)) {
            total += std::max<std::int64_t>(instance.bytes, 0);
        }
    }
    return total;
}

// The top folders of the desktop system the built-in rules were first written for, none of which a
// Linux system has.
constexpr std::array otherSystemRoots {std::string_view("/System"), std::string_view("/Library"),
    std::string_view("/Applications"), std::string_view("/private"), std::string_view("/Volumes"),
    std::string_view("/Users")};

bool isInOtherSystem(std::string_view path, std::string_view home)
{
    // Matches the root itself or a path that goes on with '/' right after it: "/Library/Caches" is
    // inside "/Library", but "/LibraryX" is not.
    const auto within = [path](std::string_view root) {
        return path == root || (path.starts_with(root) && path.size() > root.size() && path[root.size()] == '/');
    };
    // With home "/home/u", "/home/u/Library/Caches" counts as another system's folder, while
    // "/home/u/.cache" does not.
    const std::string homeLibrary = std::string(home) + "/Library";
    return within(homeLibrary) || std::ranges::any_of(otherSystemRoots, within);
}

bool allInOtherSystem(const std::vector<std::string>& paths, std::string_view home)
{
    // An empty list answers false, so no list counts as lying elsewhere.
    return !paths.empty()
        && std::ranges::all_of(paths, [home](const std::string& path) { return isInOtherSystem(path, home); });
}

} // namespace

bool isConfinedToOtherSystems(const HeuristicRule& rule, std::string_view home)
{
    const MatchSpec& match = rule.match;
    // An empty list counts the same as an absent one.
    const auto has = [](const MatchSpec::List& list) { return list && !list->empty(); };
    const bool prefixesElsewhere = !has(match.pathPrefixes) || allInOtherSystem(*match.pathPrefixes, home);
    const bool othersAnywhere = has(match.pathSuffixes) || has(match.pathPatterns) || has(match.directoryNames)
        || has(match.extensions) || has(match.globs);
    // The other criteria count only inside restrictToPrefixes, when it is given.
    const bool othersElsewhere
        = !othersAnywhere || (has(match.restrictToPrefixes) && allInOtherSystem(*match.restrictToPrefixes, home));
    // The first term makes a rule with no location criterion at all (only confirm files, say)
    // answer false. Example: pathPrefixes ["/Library/Caches"] alone gives true. Adding
    // directoryNames ["node_modules"] without restrictToPrefixes gives false, because that name
    // can match anywhere.
    return (has(match.pathPrefixes) || othersAnywhere) && prefixesElsewhere && othersElsewhere;
}

RecognizerSettingsSections recognizerSettingsSections(const UserRecognizersFile& file,
    const std::vector<HeuristicRule>& builtInRules, const InstancesForRule& instancesForRule, std::string_view home)
{
    RecognizerSettingsSections sections;
    sections.user.reserve(file.rules.size());
    for (const HeuristicRule& rule : file.rules) {
        // The fields are rule, bytes, isUserRule and isEnabled. User rules are never looked up in
        // `disabled`.
        sections.user.push_back({rule, matchedBytes(instancesForRule, rule.id), true, true});
    }
    sections.builtIn.reserve(builtInRules.size());
    for (const HeuristicRule& rule : builtInRules) {
        // A linear search of `disabled` for each built-in rule; a built-in rule is on unless its
        // id is listed there.
        const bool enabled = std::find(file.disabled.begin(), file.disabled.end(), rule.id) == file.disabled.end();
        const std::int64_t bytes = matchedBytes(instancesForRule, rule.id);
        // A rule that matched something here (in a demonstration of that other system, say) stays up.
        auto& section = bytes < 1 && isConfinedToOtherSystems(rule, home) ? sections.otherSystems : sections.builtIn;
        section.push_back({rule, bytes, false, enabled});
    }
    return sections;
}

QString matchedSizeText(std::int64_t bytes)
{
    // Zero and negative totals give empty text, so the row shows no size.
    if (bytes < 1) {
        return {};
    }
    return sizeText(bytes);
}

} // namespace bytemere
