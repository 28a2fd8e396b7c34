#include "core/taxonomy/InUseRules.h"

#include "core/scan/FileSystem.h"
#include "core/taxonomy/HeuristicRule.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/InUseSpec.h"

#include <QChar>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>

namespace bytemere {

namespace {

bool isLineBreak(char16_t c)
{
    switch (c) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029': return true;
    default: return false;
    }
}

// Tabs and the Unicode space separators (all of which lie in the BMP); nothing else.
bool isTrimmed(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

std::optional<std::int64_t> parseComponent(std::string_view part)
{
    // from_chars takes a "-" but not a "+"; the digits after the sign must be all there is.
    const std::string_view digits = part.empty() || (part[0] != '+' && part[0] != '-') ? part : part.substr(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::string_view number = part[0] == '+' ? digits : part;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc {} || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

// Enough to follow a line through seven aliases; alias files that point at each other end here.
constexpr int maxResolveAttempts = 8;

std::string childPath(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The folder a prefix entry names: one trailing "/" is ignored, as the database ignores it, so
// that the in-use folders are joined onto the same folder the base rule matches.
std::string trimmedEntry(const std::string& entry)
{
    return entry.size() > 1 && entry.back() == '/' ? entry.substr(0, entry.size() - 1) : entry;
}

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

std::vector<std::string> readTrimmedLines(const std::string& path, const FileSystem& fileSystem)
{
    const std::optional<std::string> bytes = fileSystem.readPrefix(path, inUseFileLimit);
    if (!bytes || bytes->empty())
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())));
    if (decoder.hasError())
        return {};

    std::vector<std::string> lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i <= length; ++i) {
        if (i < length && !isLineBreak(text[i].unicode()))
            continue;
        qsizetype first = start;
        qsizetype last = i;
        while (first < last && isTrimmed(text[first]))
            ++first;
        while (last > first && isTrimmed(text[last - 1]))
            --last;
        if (last > first)
            lines.push_back(text.sliced(first, last - first).toStdString());
        start = i + 1;
    }
    return lines;
}

std::optional<Version> parseVersion(std::string_view text)
{
    if (!text.empty() && text.front() == 'v')
        text.remove_prefix(1);
    Version version;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::optional<std::int64_t> component = parseComponent(text.substr(0, dot));
        if (!component)
            return std::nullopt;
        version.push_back(*component);
        if (dot == std::string_view::npos)
            return version;
        text.remove_prefix(dot + 1);
    }
}

std::optional<std::string> newestVersion(const std::vector<std::pair<std::string, Version>>& candidates)
{
    if (candidates.empty())
        return std::nullopt;
    const auto* newest = &candidates.front();
    for (const auto& candidate : candidates) {
        if (newest->second < candidate.second)
            newest = &candidate;
    }
    return newest->first;
}

bool versionStartsWith(const Version& version, const Version& prefix)
{
    return prefix.size() <= version.size() && std::equal(prefix.begin(), prefix.end(), version.begin());
}

std::optional<std::string> resolveName(const InUseSpec& inUse, const std::string& line,
    const std::vector<std::string>& subfolderNames, const FileSystem& fileSystem)
{
    // The newest subfolder whose version passes `accept`, in subfolder order among equals.
    const auto newestSubfolder = [&](auto accept) {
        std::vector<std::pair<std::string, Version>> candidates;
        for (const std::string& name : subfolderNames) {
            if (std::optional<Version> version = parseVersion(name); version && accept(*version))
                candidates.emplace_back(name, std::move(*version));
        }
        return newestVersion(candidates);
    };

    std::string current = line;
    for (int attempt = 0; attempt < maxResolveAttempts; ++attempt) {
        if (contains(subfolderNames, current))
            return current;
        if (inUse.newestKeywords && contains(*inUse.newestKeywords, current))
            return newestSubfolder([](const Version&) { return true; });
        if (const std::optional<Version> wanted = parseVersion(current))
            return newestSubfolder([&](const Version& version) { return versionStartsWith(version, *wanted); });
        if (!inUse.aliasDirectory)
            return std::nullopt;
        std::vector<std::string> aliasLines = readTrimmedLines(*inUse.aliasDirectory + "/" + current, fileSystem);
        if (aliasLines.empty())
            return std::nullopt;
        current = std::move(aliasLines.front());
    }
    return std::nullopt;
}

std::vector<std::string> resolveInUsePaths(
    const InUseSpec& inUse, const std::string& baseFolder, const FileSystem& fileSystem)
{
    const DirReadResult listing = fileSystem.readDirectory(baseFolder);
    if (!listing.isSuccess())
        return {};
    std::vector<std::string> subfolderNames;
    for (const RawEntry& entry : listing.entries) {
        if (entry.objType == ObjType::directory)
            subfolderNames.push_back(entry.name);
    }

    std::vector<std::string> paths;
    for (const std::string& line : readTrimmedLines(inUse.file, fileSystem)) {
        if (const std::optional<std::string> name = resolveName(inUse, line, subfolderNames, fileSystem))
            paths.push_back(childPath(baseFolder, *name));
    }
    return paths;
}

HeuristicRule inUseVariant(const HeuristicRule& base, std::vector<std::string> inUsePaths)
{
    HeuristicRule variant;
    variant.id = base.id + ".inUse";
    variant.title = base.inUse ? base.inUse->title : base.title;
    variant.explanation = base.inUse ? base.inUse->explanation : base.explanation;
    variant.details = base.details;
    variant.url = base.url;
    variant.origin = base.origin;
    variant.category = base.category;
    variant.safety = SafetyClass::required;
    variant.match.pathPrefixes = std::move(inUsePaths);
    variant.identify = base.identify;
    variant.representsParent = base.representsParent;
    return variant;
}

HeuristicsDatabase HeuristicsDatabase::addingInUseRules(const FileSystem& fileSystem) const
{
    std::vector<HeuristicRule> withVariants;
    for (const HeuristicRule& rule : rules()) {
        if (!rule.inUse || !rule.match.pathPrefixes || rule.match.pathPrefixes->empty())
            continue;
        std::vector<std::string> paths
            = resolveInUsePaths(*rule.inUse, trimmedEntry(rule.match.pathPrefixes->front()), fileSystem);
        if (!paths.empty())
            withVariants.push_back(inUseVariant(rule, std::move(paths)));
    }
    if (withVariants.empty())
        return *this;
    // Variants stand ahead of every rule; their longer prefixes win over the base rule's anyway.
    withVariants.insert(withVariants.end(), rules().begin(), rules().end());
    return HeuristicsDatabase(std::move(withVariants));
}

} // namespace bytemere
