// The indexed recognizer rules: classifies directory entries, looks rules up by id, and repeats a
// match with its reason for explanations. Built once from a rule list and never changed.
#pragma once

#include "core/taxonomy/HeuristicRule.h"
#include "core/taxonomy/MatchReason.h"
#include "core/taxonomy/PathClassifier.h"
#include "core/taxonomy/PathPattern.h"
#include "core/taxonomy/UserRecognizersFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

class FileSystem;

// A value: copies share one immutable index, so holders copy it freely and several threads
// classify through it at once without locks.
class HeuristicsDatabase final : public PathClassifier {
public:
    struct PrefixElement {
        std::string prefix; // slash-trimmed, composed (Unicode form C)
        std::int64_t index;
    };
    struct SuffixElement {
        std::string suffix; // slash-trimmed, composed
        std::string withSlash;
        std::int64_t index;
    };
    struct PatternElement {
        PathPattern::Components components;
        std::string source; // as the rule writes it
        std::int64_t index;
    };
    struct GlobElement {
        std::string pattern; // composed
        std::int64_t index;
    };

    // No rules: folders are unclassified, other entries get the extension table's category.
    HeuristicsDatabase();
    explicit HeuristicsDatabase(std::vector<HeuristicRule> rules);

    // The built-in rules file compiled into the library.
    [[nodiscard]] static std::string_view builtInResource() noexcept;

    // The rules of a built-in rules file, each expanded against `home`, in file order; empty when
    // the file is missing (nullopt) or does not decode, silently.
    [[nodiscard]] static std::vector<HeuristicRule> loadBuiltInRules(
        std::optional<std::string_view> file, std::string_view home);
    [[nodiscard]] static std::vector<HeuristicRule> loadBuiltInRules(std::string_view home)
    {
        return loadBuiltInRules(builtInResource(), home);
    }

    // The built-in rules alone (demonstration scans).
    [[nodiscard]] static HeuristicsDatabase builtIn(std::string_view home);

    // The built-in rules merged with the user's file.
    [[nodiscard]] static HeuristicsDatabase withUserRecognizers(const UserRecognizersFile& file, std::string_view home);

    // Already expanded built-in rules, kept from launch, merged with a changed user file.
    [[nodiscard]] static HeuristicsDatabase merging(
        std::span<const HeuristicRule> builtInRules, const UserRecognizersFile& file, std::string_view home);

    // The user's rules, expanded, followed by the built-in rules whose id is neither disabled nor
    // taken by a user rule. A disabled id never removes a user rule.
    [[nodiscard]] static HeuristicsDatabase mergeRules(std::span<const HeuristicRule> builtInRules,
        std::span<const std::string> disabled, std::span<const HeuristicRule> userRules, std::string_view home);

    // The database of a rules file's rules, expanded; throws RuleDecodingError instead of falling back.
    [[nodiscard]] static HeuristicsDatabase decoding(std::string_view json, std::string_view home);

    // This database with, ahead of all its rules, the in-use variant of every rule whose in-use
    // version folders are found through `fileSystem`; unchanged when no rule yields one. List and
    // alias files are read here (at most 4096 bytes each) and never during a scan. Applied to its
    // own result it would add every variant again. Defined with the in-use rules (InUseRules.cpp).
    [[nodiscard]] HeuristicsDatabase addingInUseRules(const FileSystem& fileSystem) const;

    // The rules in database order; a rule's position is its index.
    [[nodiscard]] const std::vector<HeuristicRule>& rules() const noexcept;

    // The rule with exactly this id (the latest when several share it), or nullptr. The pointer
    // lives as long as any copy of this database.
    [[nodiscard]] const HeuristicRule* rule(std::string_view id) const;

    // Folders: prefix, folder name, extension, suffix, pattern, in that order; other entries:
    // extension rule, glob, then the extension table. Allocates nothing unless a rule matches (its
    // id is copied into the answer), a rule needs a confirming file, or the entry's texts hold
    // characters at or above U+0300 (they are composed for comparing: rule texts match by canonical
    // equivalence) or the extension is not ASCII.
    [[nodiscard]] Classification classify(std::string_view path, std::string_view name, ObjType type,
        std::optional<std::string_view> extension, PathExists exists) const override;

    // The path-suffix elements that apply at the folder's cuts, and whether its path is composed.
    [[nodiscard]] FolderTraits folderTraits(const FolderTraits* parent, std::string_view path) const override;

    // classify, reading of the folder's part of `path` only what `folder` does not say already.
    [[nodiscard]] Classification classifyEntry(const FolderTraits& folder, std::string_view path, std::string_view name,
        ObjType type, std::optional<std::string_view> extension, PathExists exists) const override;

    // classify with the criterion, value and confirming file that decided.
    [[nodiscard]] MatchResult explainMatch(std::string_view path, std::string_view name, ObjType type,
        std::optional<std::string_view> extension, PathExists exists) const;

    // Whether `path` lies within the rule's restrictToPrefixes (true when it has none), comparing by
    // canonical equivalence.
    [[nodiscard]] static bool isWithinRestrictedPrefixes(const HeuristicRule& rule, std::string_view path);

    // The indexes, for tests and for explaining which element matched.
    [[nodiscard]] const std::vector<PrefixElement>& prefixes() const noexcept;
    [[nodiscard]] const std::vector<SuffixElement>& suffixes() const noexcept;
    [[nodiscard]] const std::vector<PatternElement>& patterns() const noexcept;
    [[nodiscard]] const std::vector<GlobElement>& globs() const noexcept;

private:
    struct Index;
    struct Match;

    [[nodiscard]] Match match(std::string_view path, std::string_view name, ObjType type,
        std::optional<std::string_view> extension, PathExists exists) const;
    // The steps take `path`, `name` and `extension` in composed form, and `diskPath` as the entry's
    // own bytes for looking for confirming files.
    // With `traits`, those of the entry's folder, the suffix step reads only the entry's own cut.
    [[nodiscard]] Match matchComposed(std::string_view path, std::string_view diskPath, std::string_view name,
        ObjType type, std::optional<std::string_view> extension, PathExists exists,
        const FolderTraits* traits = nullptr) const;
    [[nodiscard]] Classification classificationOf(const Match& found) const;
    // Appends the positions of the path-suffix elements that apply at the cut ending `head`.
    void addSuffixHits(std::string_view head, std::vector<std::uint32_t>& hits) const;
    [[nodiscard]] std::optional<Match> matchPrefix(
        std::string_view path, std::string_view diskPath, PathExists exists) const;
    [[nodiscard]] std::optional<Match> matchSuffix(
        std::string_view path, std::string_view diskPath, PathExists exists, const FolderTraits* folder) const;
    [[nodiscard]] std::optional<Match> matchPattern(
        std::string_view path, std::string_view diskPath, PathExists exists) const;
    [[nodiscard]] std::optional<Match> matchGlob(
        std::string_view path, std::string_view diskPath, ObjType type, PathExists exists) const;
    [[nodiscard]] static bool isWithinRestrictedPrefixesComposed(const HeuristicRule& rule, std::string_view path);

    std::shared_ptr<const Index> index_;
};

} // namespace bytemere
