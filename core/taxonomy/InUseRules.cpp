#include "core/taxonomy/InUseRules.h"

#include "core/scan/FileSystem.h"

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
    case u'\n': case u'\v': case u'\f': case u'\r':
    case u'\u0085': case u'\u2028': case u'\u2029':
        return true;
    default:
        return false;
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
    if (error != std::errc{} || end != number.data() + number.size())
        return std::nullopt;
    return value;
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

} // namespace bytemere
