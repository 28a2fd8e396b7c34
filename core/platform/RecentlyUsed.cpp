#include "core/platform/RecentlyUsed.h"

#include "core/platform/FileAccess.h"
#include "core/platform/UserFolders.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>

namespace bytemere::platform {

namespace {

// Lists beyond this size are not read: no desktop writes one, and parsing it would stall the caller.
constexpr std::size_t maxListSize = 64 * 1024 * 1024;

constexpr std::string_view bookmarkNamespace = "http://www.freedesktop.org/standards/desktop-bookmarks";

// The local path of a file: address with its percent escapes decoded to raw bytes; nullopt for other
// addresses and for files on other hosts.
std::optional<std::string> localPathOf(const QByteArray& href)
{
    constexpr std::string_view scheme = "file://";
    if (!href.startsWith(QByteArray(scheme.data(), scheme.size()))) {
        return std::nullopt;
    }
    QByteArray rest = href.mid(static_cast<qsizetype>(scheme.size()));
    if (!rest.startsWith('/')) {
        const auto slash = rest.indexOf('/');
        if (slash < 0 || rest.left(slash) != "localhost") {
            return std::nullopt;
        }
        rest = rest.mid(slash);
    }
    return QByteArray::fromPercentEncoding(rest).toStdString();
}

bool readDigits(std::string_view& text, std::size_t count, int& value)
{
    if (text.size() < count) {
        return false;
    }
    const auto digits = text.substr(0, count);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    text.remove_prefix(count);
    return true;
}

bool expect(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

std::optional<double> timeAttribute(const QXmlStreamAttributes& attributes, const char* name)
{
    const auto value = attributes.value(QLatin1StringView(name));
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return parseListTime(value.toUtf8().toStdString());
}

void noteUse(std::optional<double>& latest, std::optional<double> time)
{
    if (time && (!latest || *time > *latest)) {
        latest = time;
    }
}

} // namespace

std::string defaultRecentlyUsedPath()
{
    return dataHome() + "/recently-used.xbel";
}

std::optional<double> parseListTime(std::string_view text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, 4, year) || !expect(text, '-') || !readDigits(text, 2, month) || !expect(text, '-')
        || !readDigits(text, 2, day) || !expect(text, 'T') || !readDigits(text, 2, hour) || !expect(text, ':')
        || !readDigits(text, 2, minute) || !expect(text, ':') || !readDigits(text, 2, second)) {
        return std::nullopt;
    }
    double fraction = 0;
    if (!text.empty() && (text.front() == '.' || text.front() == ',')) {
        text.remove_prefix(1);
        double scale = 0.1;
        std::size_t digits = 0;
        while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
            fraction += (text.front() - '0') * scale;
            scale /= 10;
            text.remove_prefix(1);
            ++digits;
        }
        if (digits == 0) {
            return std::nullopt;
        }
    }
    int offsetSeconds = 0;
    if (!text.empty() && text.front() == 'Z') {
        text.remove_prefix(1);
    } else if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const int sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
        int offsetHours = 0, offsetMinutes = 0;
        if (!readDigits(text, 2, offsetHours)) {
            return std::nullopt;
        }
        if (!text.empty()) {
            expect(text, ':');
            if (!readDigits(text, 2, offsetMinutes)) {
                return std::nullopt;
            }
        }
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date {std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
        std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    const auto days = sys_days(date).time_since_epoch().count();
    const auto seconds = static_cast<std::int64_t>(days) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return static_cast<double>(seconds) + fraction;
}

std::optional<RecentUse> recentUse(const std::string& listPath, const std::string& path)
{
    // One byte past the limit tells an oversized list apart without reading all of it.
    const auto bytes = readFilePrefix(listPath, maxListSize + 1, LinkPolicy::follow);
    if (!bytes || bytes->size() > maxListSize) {
        return std::nullopt;
    }
    QXmlStreamReader reader(QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())));
    std::optional<RecentUse> found;
    bool inMatchingBookmark = false;
    std::optional<double> bookmarkTime;
    bool sawApplication = false;

    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = reader.name();
            if (name == u"bookmark" && reader.namespaceUri().isEmpty()) {
                const auto href = reader.attributes().value(QLatin1StringView("href")).toUtf8();
                inMatchingBookmark = localPathOf(href) == path;
                if (inMatchingBookmark) {
                    if (!found) {
                        found = RecentUse {};
                    }
                    // Without per-application records, the bookmark's own times say when it was used.
                    bookmarkTime = timeAttribute(reader.attributes(), "visited");
                    if (!bookmarkTime) {
                        bookmarkTime = timeAttribute(reader.attributes(), "modified");
                    }
                    sawApplication = false;
                }
            } else if (inMatchingBookmark && name == u"application"
                && reader.namespaceUri() == QLatin1StringView(bookmarkNamespace.data(), bookmarkNamespace.size())) {
                sawApplication = true;
                noteUse(found->lastUsed, timeAttribute(reader.attributes(), "modified"));
                bool ok = false;
                const qlonglong count = reader.attributes().value(QLatin1StringView("count")).toLongLong(&ok);
                if (ok && count > 0 && found->useCount <= std::numeric_limits<std::int64_t>::max() - count) {
                    found->useCount += count;
                }
            }
        } else if (token == QXmlStreamReader::EndElement && inMatchingBookmark && reader.name() == u"bookmark"
            && reader.namespaceUri().isEmpty()) {
            if (!sawApplication) {
                noteUse(found->lastUsed, bookmarkTime);
            }
            inMatchingBookmark = false;
        }
    }
    if (reader.hasError()) {
        return std::nullopt;
    }
    return found;
}

} // namespace bytemere::platform
