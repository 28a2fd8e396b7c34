#include "core/taxonomy/HeuristicsDatabase.h"

#include "core/platform/Unicode.h"
#include "core/scan/TextMap.h"
#include "core/taxonomy/ComposedText.h"
#include "core/taxonomy/ExtensionCategory.h"
#include "core/taxonomy/HeuristicsFile.h"
#include "core/taxonomy/PathBytes.h"

#include <algorithm>
#include <array>
#include <fnmatch.h>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace bytemere {

namespace resources {
std::string_view heuristics();
} // namespace resources

namespace {

using IndexLists = TextMap<std::vector<std::int64_t>>;

// An entry longer than one character loses one trailing "/".
std::string_view slashTrimmed(std::string_view entry) noexcept
{
    if (entry.size() > 1 && entry.back() == '/') {
        entry.remove_suffix(1);
    }
    return entry;
}

std::uint32_t extensionLengthBit(std::size_t length) noexcept
{
    return std::uint32_t {1} << std::min<std::size_t>(length, 31);
}

// `path` is `location` or lies below it.
bool isAtOrBelow(std::string_view path, std::string_view location) noexcept
{
    return path.starts_with(location) && (path.size() == location.size() || path[location.size()] == '/');
}

bool hasEntries(const MatchSpec::List& list) noexcept
{
    return list && !list->empty();
}

// string_view::find, but scanning for the first byte of `run` that is not "/" (paths are full of
// slashes) and comparing in a loop: most candidates fail at once, where a call to memcmp costs more
// than the comparison.
std::size_t findText(std::string_view text, std::string_view run, std::size_t from = 0) noexcept
{
    const std::size_t anchor = run.find_first_not_of('/');
    if (anchor == std::string_view::npos) {
        return text.find(run, from);
    }
    for (std::size_t position = from + anchor;; ++position) {
        position = text.find(run[anchor], position);
        if (position == std::string_view::npos || position - anchor + run.size() > text.size()) {
            return std::string_view::npos;
        }
        const std::size_t start = position - anchor;
        std::size_t i = 0;
        while (i < run.size() && text[start + i] == run[i]) {
            ++i;
        }
        if (i == run.size()) {
            return start;
        }
    }
}

bool endsWith(std::string_view text, std::string_view end) noexcept
{
    if (end.size() > text.size()) {
        return false;
    }
    const std::size_t offset = text.size() - end.size();
    for (std::size_t i = end.size(); i > 0; --i) {
        if (text[offset + i - 1] != end[i - 1]) {
            return false;
        }
    }
    return true;
}

// A cheap test that rules out most paths before fnmatch runs. The part of a glob before its first
// "*" is matched forward from the path's start and the part after its last "*" backward from the
// path's end: literal bytes must be equal, and a one-character wildcard ("?" or a bracket) steps over
// one byte as long as that byte is ASCII (one character, one byte, in every locale). At the first
// non-ASCII byte under a wildcard the walk stops and only what was checked counts. Literal runs
// between the stars must appear in order between the two walks. A glob whose syntax this reading is
// not sure of (a backslash or class name inside brackets, an unclosed bracket, a trailing backslash)
// gets no filter and always goes to fnmatch.
class GlobFilter {
public:
    explicit GlobFilter(std::string_view pattern)
    {
        // Byte codes: 0-255 a literal byte, anyOne a one-character wildcard, star a "*".
        std::vector<int> codes;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const char c = pattern[i];
            if (c == '\\') {
                if (++i == pattern.size()) {
                    return;
                }
                codes.push_back(static_cast<unsigned char>(pattern[i]));
            } else if (c == '*' || c == '?') {
                codes.push_back(c == '*' ? star : anyOne);
            } else if (c == '[') {
                const std::optional<std::size_t> close = bracketEnd(pattern, i);
                if (!close) {
                    return;
                }
                codes.push_back(anyOne);
                i = *close;
            } else {
                codes.push_back(static_cast<unsigned char>(c));
            }
        }
        usable_ = true;
        const auto firstStar = std::find(codes.begin(), codes.end(), star);
        const auto lastStar = std::find(codes.rbegin(), codes.rend(), star);
        hasStar_ = firstStar != codes.end();
        front_.assign(codes.begin(), firstStar);
        if (hasStar_) {
            back_.assign(codes.rbegin(), lastStar);
            std::string run;
            for (auto code = firstStar; code != lastStar.base(); ++code) {
                if (*code >= 0) {
                    run += static_cast<char>(*code);
                } else if (!run.empty()) {
                    middle_.push_back(std::move(run));
                    run.clear();
                }
            }
        }
        minLength_ = static_cast<std::size_t>(
            std::count_if(codes.begin(), codes.end(), [](int code) { return code != star; }));
    }

    // The byte every matching path ends with, when the glob ends with a literal.
    [[nodiscard]] std::optional<char> lastByte() const noexcept
    {
        const std::vector<int>& end = hasStar_ ? back_ : front_;
        const int code = end.empty() ? star : (hasStar_ ? end.front() : end.back());
        if (!usable_ || code < 0) {
            return std::nullopt;
        }
        return static_cast<char>(code);
    }

    [[nodiscard]] bool mayMatch(std::string_view path) const noexcept
    {
        if (!usable_) {
            return true;
        }
        if (path.size() < minLength_) {
            return false;
        }
        const auto byte = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(path[i])); };
        std::size_t front = 0;
        bool frontExact = true;
        for (const int code : front_) {
            if (front == path.size()) {
                return false;
            }
            if (code == anyOne && byte(front) >= 0x80) {
                frontExact = false;
                break;
            }
            if (code != anyOne && code != byte(front)) {
                return false;
            }
            ++front;
        }
        if (!hasStar_) {
            return !frontExact || front == path.size();
        }
        std::size_t back = path.size();
        for (const int code : back_) {
            if (back == 0) {
                return false;
            }
            if (code == anyOne && byte(back - 1) >= 0x80) {
                break;
            }
            if (code != anyOne && code != byte(back - 1)) {
                return false;
            }
            --back;
        }
        // What the walks checked bounds where the stars' part can lie.
        return front <= back && inOrder(path.substr(front, back - front), middle_);
    }

private:
    static constexpr int anyOne = -1;
    static constexpr int star = -2;

    static bool inOrder(std::string_view text, const std::vector<std::string>& runs) noexcept
    {
        std::size_t from = 0;
        for (const std::string& run : runs) {
            const std::size_t found = findText(text, run, from);
            if (found == std::string_view::npos) {
                return false;
            }
            from = found + run.size();
        }
        return true;
    }

    // The position of the "]" that closes the bracket expression opening at `open`, or nullopt
    // when unsure.
    static std::optional<std::size_t> bracketEnd(std::string_view pattern, std::size_t open)
    {
        std::size_t j = open + 1;
        if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
            ++j;
        }
        if (j < pattern.size() && pattern[j] == ']') {
            ++j; // a "]" first in the list is a member
        }
        for (; j < pattern.size(); ++j) {
            const char c = pattern[j];
            if (c == ']') {
                return j;
            }
            const bool className = c == '[' && j + 1 < pattern.size()
                && (pattern[j + 1] == ':' || pattern[j + 1] == '=' || pattern[j + 1] == '.');
            if (c == '\\' || className) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    bool usable_ = false;
    bool hasStar_ = false;
    std::size_t minLength_ = 0; // bytes: one per literal byte and per wildcard character
    std::vector<int> front_; // codes before the first "*" (all of them without one)
    std::vector<int> back_; // codes after the last "*", last first
    std::vector<std::string> middle_; // literal runs between the first and last "*"
};

bool fnmatches(const std::string& pattern, std::string_view path)
{
    // fnmatch wants a terminated text; a path is a view into the caller's buffer.
    constexpr std::size_t stackSize = 4096;
    if (path.size() < stackSize) {
        char buffer[stackSize];
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = '\0';
        return ::fnmatch(pattern.c_str(), buffer, 0) == 0;
    }
    return ::fnmatch(pattern.c_str(), std::string(path).c_str(), 0) == 0;
}

} // namespace

struct HeuristicsDatabase::Index {
    std::vector<HeuristicRule> rules;
    TextMap<std::size_t> ruleByID;
    IndexLists byDirName;
    IndexLists byExtension; // keys lowercased
    std::size_t longestExtension = 0;
    // For each first byte of a key of `byExtension`, its byte lengths as bits (31 stands for 31 and
    // more): most files have an extension no rule names, and this rules it out before hashing.
    std::array<std::uint32_t, 256> extensionShapes {};
    std::vector<PrefixElement> prefixes; // longest first (in characters), then by rule index
    // Positions in `prefixes`, ascending, under PathBytes::hash of the prefix: one pass over a path
    // hashes every ancestor, so the prefix step looks ancestors up instead of walking every prefix.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> prefixPositions;
    // Byte length and last byte (0 for the empty prefix) of every prefix, as bits: an ancestor whose
    // pair is not set equals no prefix, so it is neither hashed into the map nor compared. Most
    // ancestors of most paths fail here, and nothing past the longest prefix is hashed at all.
    std::size_t longestPrefix = 0;
    std::vector<std::uint64_t> prefixShapes;
    std::vector<SuffixElement> suffixes;
    // Positions in `suffixes`, ascending, by the suffix's last byte; empty suffixes apply to every path.
    std::array<std::vector<std::uint32_t>, 256> suffixesByLastByte;
    std::vector<std::uint32_t> emptySuffixes;
    std::vector<PatternElement> patterns;
    std::vector<GlobElement> globs;
    std::vector<GlobFilter> globFilters; // parallel to `globs`
    // Positions in `globs`, ascending, that a path ending in each byte may match: a glob ending in a
    // literal sits in one list, any other in all of them.
    std::array<std::vector<std::uint32_t>, 256> globsByLastByte;

    explicit Index(std::vector<HeuristicRule> list);

    static std::size_t shapeBit(std::size_t length, unsigned char lastByte) noexcept { return length * 256 + lastByte; }
    // Whether some prefix has this byte length and, unless it is empty, ends with this byte.
    [[nodiscard]] bool mayBePrefix(std::size_t length, unsigned char lastByte) const noexcept
    {
        const std::size_t bit = shapeBit(length, lastByte);
        return length <= longestPrefix && (prefixShapes[bit / 64] >> (bit % 64) & 1) != 0;
    }
};

HeuristicsDatabase::Index::Index(std::vector<HeuristicRule> list)
    : rules(std::move(list))
{
    std::vector<PrefixElement> unsorted;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const HeuristicRule& rule = rules[i];
        const auto index = static_cast<std::int64_t>(i);
        ruleByID.insert_or_assign(rule.id, i);
        const MatchSpec& match = rule.match;
        // Every text is indexed in composed form; match() composes what it compares with them.
        for (const std::string& name : match.directoryNames.value_or(std::vector<std::string> {})) {
            byDirName[platform::composed(name)].push_back(index);
        }
        for (const std::string& extension : match.extensions.value_or(std::vector<std::string> {})) {
            std::string lower = platform::composed(platform::lowercased(extension));
            longestExtension = std::max(longestExtension, lower.size());
            if (!lower.empty()) {
                extensionShapes[static_cast<unsigned char>(lower.front())] |= extensionLengthBit(lower.size());
            }
            byExtension[std::move(lower)].push_back(index);
        }
        for (const std::string& prefix : match.pathPrefixes.value_or(std::vector<std::string> {})) {
            unsorted.push_back({platform::composed(slashTrimmed(prefix)), index});
        }
        for (const std::string& suffix : match.pathSuffixes.value_or(std::vector<std::string> {})) {
            const std::string trimmed = platform::composed(slashTrimmed(suffix));
            const auto position = static_cast<std::uint32_t>(suffixes.size());
            if (trimmed.empty()) {
                emptySuffixes.push_back(position);
            } else {
                suffixesByLastByte[static_cast<unsigned char>(trimmed.back())].push_back(position);
            }
            suffixes.push_back({trimmed, trimmed + "/", index});
        }
        for (const std::string& pattern : match.pathPatterns.value_or(std::vector<std::string> {})) {
            patterns.push_back({PathPattern::compile(platform::composed(pattern)), pattern, index});
        }
        for (const std::string& written : match.globs.value_or(std::vector<std::string> {})) {
            std::string glob = platform::composed(written);
            globFilters.emplace_back(glob);
            globs.push_back({std::move(glob), index});
            const auto position = static_cast<std::uint32_t>(globs.size() - 1);
            if (const std::optional<char> last = globFilters.back().lastByte()) {
                globsByLastByte[static_cast<unsigned char>(*last)].push_back(position);
            } else {
                for (std::vector<std::uint32_t>& list : globsByLastByte) {
                    list.push_back(position);
                }
            }
        }
    }

    // Longest first in user-perceived characters; a stable sort keeps rule order at equal length.
    std::vector<std::size_t> lengths(unsorted.size());
    std::vector<std::size_t> order(unsorted.size());
    for (std::size_t i = 0; i < unsorted.size(); ++i) {
        lengths[i] = platform::characterCount(unsorted[i].prefix);
    }
    std::iota(order.begin(), order.end(), std::size_t {0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lengths[a] > lengths[b]; });
    prefixes.reserve(unsorted.size());
    for (std::size_t position = 0; position < order.size(); ++position) {
        prefixes.push_back(std::move(unsorted[order[position]]));
        prefixPositions[PathBytes::hash(prefixes.back().prefix)].push_back(static_cast<std::uint32_t>(position));
        longestPrefix = std::max(longestPrefix, prefixes.back().prefix.size());
    }
    prefixShapes.assign((shapeBit(longestPrefix, 255) + 64) / 64, 0);
    for (const PrefixElement& element : prefixes) {
        const std::string& prefix = element.prefix;
        const std::size_t bit = shapeBit(prefix.size(), prefix.empty() ? 0 : static_cast<unsigned char>(prefix.back()));
        prefixShapes[bit / 64] |= std::uint64_t {1} << (bit % 64);
    }
}

// The step that decided, the rule it chose and the chosen element's position in that step's list.
struct HeuristicsDatabase::Match {
    enum class Step : std::uint8_t { none, prefix, directoryName, extension, suffix, pattern, glob, extensionTable };

    Step step = Step::none;
    std::int64_t ruleIndex = -1;
    std::size_t element = 0;
    FileCategory tableCategory = FileCategory::other; // for Step::extensionTable
};

namespace {

bool confirms(const HeuristicRule& rule, std::string_view path, PathExists exists)
{
    if (!hasEntries(rule.match.confirmFiles)) {
        return true;
    }
    for (const std::string& file : *rule.match.confirmFiles) {
        if (exists(PathPattern::join(path, file))) {
            return true;
        }
    }
    return false;
}

// Only a symbolic link can meet a confirming file: a regular file has nothing inside it.
bool confirmsNonFolder(const HeuristicRule& rule, std::string_view path, ObjType type, PathExists exists)
{
    if (!hasEntries(rule.match.confirmFiles)) {
        return true;
    }
    return type == ObjType::symlink && confirms(rule, path, exists);
}

std::optional<std::string> confirmingFile(const HeuristicRule& rule, std::string_view path, PathExists exists)
{
    if (hasEntries(rule.match.confirmFiles)) {
        for (const std::string& file : *rule.match.confirmFiles) {
            if (exists(PathPattern::join(path, file))) {
                return file;
            }
        }
    }
    return std::nullopt;
}

// The candidate list of a lowercased extension, without allocating for ASCII extensions.
const std::vector<std::int64_t>* extensionCandidates(const IndexLists& byExtension, std::size_t longest,
    const std::array<std::uint32_t, 256>& shapes, std::string_view extension)
{
    if (byExtension.empty()) {
        return nullptr;
    }
    IndexLists::const_iterator found;
    if (platform::isAscii(extension)) {
        if (extension.size() > longest) {
            return nullptr;
        }
        if (!extension.empty()) {
            const char first = extension.front();
            const auto lower = static_cast<unsigned char>((first >= 'A' && first <= 'Z') ? first - 'A' + 'a' : first);
            if ((shapes[lower] & extensionLengthBit(extension.size())) == 0) {
                return nullptr;
            }
        }
        constexpr std::size_t stackSize = 128;
        if (extension.size() <= stackSize) {
            char lower[stackSize];
            for (std::size_t i = 0; i < extension.size(); ++i) {
                const char c = extension[i];
                lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
            found = byExtension.find(std::string_view(lower, extension.size()));
        } else {
            found = byExtension.find(platform::lowercased(extension));
        }
    } else {
        found = byExtension.find(platform::composed(platform::lowercased(extension)));
    }
    return found == byExtension.end() ? nullptr : &found->second;
}

} // namespace

HeuristicsDatabase::HeuristicsDatabase()
    : HeuristicsDatabase(std::vector<HeuristicRule> {})
{
}

HeuristicsDatabase::HeuristicsDatabase(std::vector<HeuristicRule> rules)
    : index_(std::make_shared<const Index>(std::move(rules)))
{
}

std::string_view HeuristicsDatabase::builtInResource() noexcept
{
    return resources::heuristics();
}

std::vector<HeuristicRule> HeuristicsDatabase::loadBuiltInRules(
    std::optional<std::string_view> file, std::string_view home)
{
    if (!file) {
        return {};
    }
    try {
        std::vector<HeuristicRule> rules = HeuristicsFile::decode(*file).rules;
        for (HeuristicRule& rule : rules) {
            rule = rule.expandingHome(home);
        }
        return rules;
    } catch (const RuleDecodingError&) {
        return {};
    }
}

HeuristicsDatabase HeuristicsDatabase::builtIn(std::string_view home)
{
    return HeuristicsDatabase(loadBuiltInRules(home));
}

HeuristicsDatabase HeuristicsDatabase::withUserRecognizers(const UserRecognizersFile& file, std::string_view home)
{
    const std::vector<HeuristicRule> builtInRules = loadBuiltInRules(home);
    return merging(builtInRules, file, home);
}

HeuristicsDatabase HeuristicsDatabase::merging(
    std::span<const HeuristicRule> builtInRules, const UserRecognizersFile& file, std::string_view home)
{
    return mergeRules(builtInRules, file.disabled, file.rules, home);
}

HeuristicsDatabase HeuristicsDatabase::mergeRules(std::span<const HeuristicRule> builtInRules,
    std::span<const std::string> disabled, std::span<const HeuristicRule> userRules, std::string_view home)
{
    std::vector<HeuristicRule> merged;
    merged.reserve(userRules.size() + builtInRules.size());
    std::unordered_set<std::string_view> userIDs;
    for (const HeuristicRule& rule : userRules) {
        merged.push_back(rule.expandingHome(home));
        userIDs.insert(rule.id);
    }
    const std::unordered_set<std::string_view> disabledIDs(disabled.begin(), disabled.end());
    for (const HeuristicRule& rule : builtInRules) {
        if (!disabledIDs.contains(rule.id) && !userIDs.contains(rule.id)) {
            merged.push_back(rule);
        }
    }
    return HeuristicsDatabase(std::move(merged));
}

HeuristicsDatabase HeuristicsDatabase::decoding(std::string_view json, std::string_view home)
{
    std::vector<HeuristicRule> rules = HeuristicsFile::decode(json).rules;
    for (HeuristicRule& rule : rules) {
        rule = rule.expandingHome(home);
    }
    return HeuristicsDatabase(std::move(rules));
}

const std::vector<HeuristicRule>& HeuristicsDatabase::rules() const noexcept
{
    return index_->rules;
}

const HeuristicRule* HeuristicsDatabase::rule(std::string_view id) const
{
    const auto found = index_->ruleByID.find(id);
    return found == index_->ruleByID.end() ? nullptr : &index_->rules[found->second];
}

const std::vector<HeuristicsDatabase::PrefixElement>& HeuristicsDatabase::prefixes() const noexcept
{
    return index_->prefixes;
}

const std::vector<HeuristicsDatabase::SuffixElement>& HeuristicsDatabase::suffixes() const noexcept
{
    return index_->suffixes;
}

const std::vector<HeuristicsDatabase::PatternElement>& HeuristicsDatabase::patterns() const noexcept
{
    return index_->patterns;
}

const std::vector<HeuristicsDatabase::GlobElement>& HeuristicsDatabase::globs() const noexcept
{
    return index_->globs;
}

bool HeuristicsDatabase::isWithinRestrictedPrefixes(const HeuristicRule& rule, std::string_view path)
{
    return isWithinRestrictedPrefixesComposed(rule, ComposedText(path).view());
}

bool HeuristicsDatabase::isWithinRestrictedPrefixesComposed(const HeuristicRule& rule, std::string_view path)
{
    if (!hasEntries(rule.match.restrictToPrefixes)) {
        return true;
    }
    for (const std::string& entry : *rule.match.restrictToPrefixes) {
        if (isAtOrBelow(path, ComposedText(slashTrimmed(entry)).view())) {
            return true;
        }
    }
    return false;
}

std::optional<HeuristicsDatabase::Match> HeuristicsDatabase::matchPrefix(
    std::string_view path, std::string_view diskPath, PathExists exists) const
{
    const Index& index = *index_;
    if (index.prefixes.empty()) {
        return std::nullopt;
    }
    // The prefixes that apply are exactly the path itself and its cuts before each "/". Find the
    // earliest applying element in sorted order; when its rule lacks a confirming file, look again
    // for the earliest one after it.
    std::optional<std::uint32_t> tried;
    while (true) {
        std::optional<std::uint32_t> best;
        const auto consider = [&](std::uint64_t hash, std::string_view candidate) {
            const auto found = index.prefixPositions.find(hash);
            if (found == index.prefixPositions.end()) {
                return;
            }
            for (const std::uint32_t position : found->second) {
                if (best && position >= *best) {
                    return;
                }
                if ((!tried || position > *tried) && index.prefixes[position].prefix == candidate) {
                    best = position;
                    return;
                }
            }
        };
        const auto lastByteBefore = [&](std::size_t end) {
            return end == 0 ? static_cast<unsigned char>(0) : static_cast<unsigned char>(path[end - 1]);
        };
        std::uint64_t hash = PathBytes::offsetBasis;
        for (std::size_t i = 0; i < path.size() && i <= index.longestPrefix; ++i) {
            if (path[i] == '/' && index.mayBePrefix(i, lastByteBefore(i))) {
                consider(hash, path.substr(0, i));
            }
            hash = PathBytes::step(hash, path[i]);
        }
        // Past the longest prefix the hash is left unfinished, but then no prefix has the path's length.
        if (index.mayBePrefix(path.size(), lastByteBefore(path.size()))) {
            consider(hash, path);
        }
        if (!best) {
            return std::nullopt;
        }
        const PrefixElement& element = index.prefixes[*best];
        if (confirms(index.rules[static_cast<std::size_t>(element.index)], diskPath, exists)) {
            return Match {Match::Step::prefix, element.index, *best};
        }
        tried = best;
    }
}

void HeuristicsDatabase::addSuffixHits(std::string_view head, std::vector<std::uint32_t>& hits) const
{
    for (const std::uint32_t position : index_->suffixesByLastByte[static_cast<unsigned char>(head.back())]) {
        if (endsWith(head, index_->suffixes[position].suffix)) {
            hits.push_back(position);
        }
    }
}

FolderTraits HeuristicsDatabase::folderTraits(const FolderTraits* parent, std::string_view path) const
{
    FolderTraits traits;
    traits.known = true;
    const bool fromParent = parent != nullptr && parent->known && parent->composed;
    const std::size_t slash = path.rfind('/');
    traits.composed = fromParent && slash != std::string_view::npos ? platform::isSurelyComposed(path.substr(slash + 1))
                                                                    : platform::isSurelyComposed(path);
    if (!traits.composed) {
        return traits; // its entries are composed and classified whole
    }
    // The cuts of a path are its parent's, the parent's end and its own end.
    if (fromParent) {
        traits.suffixHits = parent->suffixHits;
    } else {
        for (std::size_t i = 1; i < path.size(); ++i) {
            if (path[i] == '/') {
                addSuffixHits(path.substr(0, i), traits.suffixHits);
            }
        }
    }
    if (path.size() > 1) {
        addSuffixHits(path, traits.suffixHits);
    }
    std::sort(traits.suffixHits.begin(), traits.suffixHits.end());
    traits.suffixHits.erase(std::unique(traits.suffixHits.begin(), traits.suffixHits.end()), traits.suffixHits.end());
    return traits;
}

std::optional<HeuristicsDatabase::Match> HeuristicsDatabase::matchSuffix(
    std::string_view path, std::string_view diskPath, PathExists exists, const FolderTraits* folder) const
{
    const Index& index = *index_;
    if (index.suffixes.empty()) {
        return std::nullopt;
    }
    // A suffix applies when the path ends with it or contains it followed by "/": when it ends at
    // the path's end or just before one of its "/". So only suffixes ending in the byte before such
    // a cut are compared there. Find the earliest applying element; when its rule fails a test,
    // look again for the earliest one after it.
    std::optional<std::uint32_t> tried;
    while (true) {
        std::optional<std::uint32_t> best;
        const auto isCandidate
            = [&](std::uint32_t position) { return (!tried || position > *tried) && (!best || position < *best); };
        for (const std::uint32_t position : index.emptySuffixes) {
            if (isCandidate(position)) {
                best = position;
                break;
            }
        }
        const auto tryCut = [&](std::size_t end) {
            const std::string_view head = path.substr(0, end);
            for (const std::uint32_t position : index.suffixesByLastByte[static_cast<unsigned char>(path[end - 1])]) {
                if (best && position >= *best) {
                    return;
                }
                if (isCandidate(position) && endsWith(head, index.suffixes[position].suffix)) {
                    best = position;
                    return;
                }
            }
        };
        if (folder != nullptr) {
            // Every cut but the path's own end lies in the folder's path: its hits are known.
            for (const std::uint32_t position : folder->suffixHits) {
                if (isCandidate(position)) {
                    best = position;
                    break;
                }
            }
        } else {
            for (std::size_t i = 1; i < path.size(); ++i) {
                if (path[i] == '/') {
                    tryCut(i);
                }
            }
        }
        if (!path.empty()) {
            tryCut(path.size());
        }
        if (!best) {
            return std::nullopt;
        }
        const SuffixElement& element = index.suffixes[*best];
        const HeuristicRule& rule = index.rules[static_cast<std::size_t>(element.index)];
        if (isWithinRestrictedPrefixesComposed(rule, path) && confirms(rule, diskPath, exists)) {
            return Match {Match::Step::suffix, element.index, *best};
        }
        tried = best;
    }
}

std::optional<HeuristicsDatabase::Match> HeuristicsDatabase::matchPattern(
    std::string_view path, std::string_view diskPath, PathExists exists) const
{
    const Index& index = *index_;
    for (std::size_t position = 0; position < index.patterns.size(); ++position) {
        const PatternElement& element = index.patterns[position];
        if (!PathPattern::matches(path, element.components, true)) {
            continue;
        }
        const HeuristicRule& rule = index.rules[static_cast<std::size_t>(element.index)];
        if (isWithinRestrictedPrefixesComposed(rule, path) && confirms(rule, diskPath, exists)) {
            return Match {Match::Step::pattern, element.index, position};
        }
    }
    return std::nullopt;
}

std::optional<HeuristicsDatabase::Match> HeuristicsDatabase::matchGlob(
    std::string_view path, std::string_view diskPath, ObjType type, PathExists exists) const
{
    const Index& index = *index_;
    const auto tryGlob = [&](std::size_t position) -> std::optional<Match> {
        if (!index.globFilters[position].mayMatch(path)) {
            return std::nullopt;
        }
        const GlobElement& element = index.globs[position];
        if (!fnmatches(element.pattern, path)) {
            return std::nullopt;
        }
        const HeuristicRule& rule = index.rules[static_cast<std::size_t>(element.index)];
        if (isWithinRestrictedPrefixesComposed(rule, path) && confirmsNonFolder(rule, diskPath, type, exists)) {
            return Match {Match::Step::glob, element.index, position};
        }
        return std::nullopt;
    };
    if (!path.empty()) {
        for (const std::uint32_t position : index.globsByLastByte[static_cast<unsigned char>(path.back())]) {
            if (auto found = tryGlob(position)) {
                return found;
            }
        }
        return std::nullopt;
    }
    for (std::size_t position = 0; position < index.globs.size(); ++position) {
        if (auto found = tryGlob(position)) {
            return found;
        }
    }
    return std::nullopt;
}

HeuristicsDatabase::Match HeuristicsDatabase::match(std::string_view path, std::string_view name, ObjType type,
    std::optional<std::string_view> extension, PathExists exists) const
{
    // Texts compare by canonical equivalence: the index holds composed texts, so the entry's are
    // composed too, while confirming files are looked for under the path as the disk spells it.
    if (platform::isSurelyComposed(path) && platform::isSurelyComposed(name)
        && (!extension || platform::isSurelyComposed(*extension))) {
        return matchComposed(path, path, name, type, extension, exists);
    }
    const std::string composedPath = platform::composed(path);
    const std::string composedName = platform::composed(name);
    std::optional<std::string> composedExtension;
    if (extension) {
        composedExtension = platform::composed(*extension);
    }
    return matchComposed(composedPath, path, composedName, type,
        composedExtension ? std::optional<std::string_view>(*composedExtension) : std::nullopt, exists);
}

HeuristicsDatabase::Match HeuristicsDatabase::matchComposed(std::string_view path, std::string_view diskPath,
    std::string_view name, ObjType type, std::optional<std::string_view> extension, PathExists exists,
    const FolderTraits* traits) const
{
    const Index& index = *index_;
    const bool folder = type == ObjType::directory;
    // The candidates of a name or extension list, in index order, that pass the restrict test and
    // then the confirm test.
    const auto matchCandidates
        = [&](const std::vector<std::int64_t>& candidates, Match::Step step) -> std::optional<Match> {
        for (std::size_t position = 0; position < candidates.size(); ++position) {
            const HeuristicRule& rule = index.rules[static_cast<std::size_t>(candidates[position])];
            if (isWithinRestrictedPrefixesComposed(rule, path)
                && (folder ? confirms(rule, diskPath, exists) : confirmsNonFolder(rule, diskPath, type, exists))) {
                return Match {step, candidates[position], position};
            }
        }
        return std::nullopt;
    };
    const auto matchExtension = [&]() -> std::optional<Match> {
        const std::vector<std::int64_t>* candidates = extension
            ? extensionCandidates(index.byExtension, index.longestExtension, index.extensionShapes, *extension)
            : nullptr;
        return candidates ? matchCandidates(*candidates, Match::Step::extension) : std::nullopt;
    };

    if (folder) {
        if (auto found = matchPrefix(path, diskPath, exists)) {
            return *found;
        }
        if (const auto names = index.byDirName.find(name); names != index.byDirName.end()) {
            if (auto found = matchCandidates(names->second, Match::Step::directoryName)) {
                return *found;
            }
        }
        if (auto found = matchExtension()) {
            return *found;
        }
        if (auto found = matchSuffix(path, diskPath, exists, traits)) {
            return *found;
        }
        if (auto found = matchPattern(path, diskPath, exists)) {
            return *found;
        }
        return {};
    }

    if (auto found = matchExtension()) {
        return *found;
    }
    if (auto found = matchGlob(path, diskPath, type, exists)) {
        return *found;
    }
    if (extension) {
        if (const std::optional<FileCategory> category = ExtensionCategory::category(*extension)) {
            return Match {.step = Match::Step::extensionTable, .tableCategory = *category};
        }
    }
    return {};
}

Classification HeuristicsDatabase::classify(std::string_view path, std::string_view name, ObjType type,
    std::optional<std::string_view> extension, PathExists exists) const
{
    return classificationOf(match(path, name, type, extension, exists));
}

Classification HeuristicsDatabase::classifyEntry(const FolderTraits& folder, std::string_view path,
    std::string_view name, ObjType type, std::optional<std::string_view> extension, PathExists exists) const
{
    if (!folder.known || !folder.composed || !platform::isSurelyComposed(name)
        || (extension && !platform::isSurelyComposed(*extension))) {
        return classify(path, name, type, extension, exists);
    }
    return classificationOf(matchComposed(path, path, name, type, extension, exists, &folder));
}

Classification HeuristicsDatabase::classificationOf(const Match& found) const
{
    switch (found.step) {
    case Match::Step::none: return Classification::unclassified();
    case Match::Step::extensionTable: return {found.tableCategory, SafetyClass::userData, std::nullopt};
    default: return index_->rules[static_cast<std::size_t>(found.ruleIndex)].classification();
    }
}

MatchResult HeuristicsDatabase::explainMatch(std::string_view path, std::string_view name, ObjType type,
    std::optional<std::string_view> extension, PathExists exists) const
{
    const Match found = match(path, name, type, extension, exists);
    const Index& index = *index_;
    const auto dottedExtension = [&] { return "." + platform::lowercased(extension.value_or(std::string_view {})); };
    using Criterion = MatchReason::Criterion;
    MatchReason reason;
    switch (found.step) {
    case Match::Step::none: return MatchResult::unmatched();
    case Match::Step::extensionTable:
        return {{found.tableCategory, SafetyClass::userData, std::nullopt},
            MatchReason {Criterion::extensionCategory, dottedExtension(), std::nullopt}};
    case Match::Step::prefix:
        reason = {Criterion::pathPrefix, index.prefixes[found.element].prefix, std::nullopt};
        break;
    case Match::Step::directoryName: reason = {Criterion::directoryName, std::string(name), std::nullopt}; break;
    case Match::Step::extension: reason = {Criterion::fileExtension, dottedExtension(), std::nullopt}; break;
    case Match::Step::suffix:
        reason = {Criterion::pathSuffix, index.suffixes[found.element].suffix, std::nullopt};
        break;
    case Match::Step::pattern:
        reason = {Criterion::pathPattern, index.patterns[found.element].source, std::nullopt};
        break;
    case Match::Step::glob: reason = {Criterion::glob, index.globs[found.element].pattern, std::nullopt}; break;
    }
    const HeuristicRule& rule = index.rules[static_cast<std::size_t>(found.ruleIndex)];
    reason.confirmedBy = confirmingFile(rule, path, exists);
    return {rule.classification(), std::move(reason)};
}

} // namespace bytemere
