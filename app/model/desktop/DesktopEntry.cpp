/*
 * Parses a desktop entry strictly and rejects it as a whole on any fault. The text must be within
 * the size limit, free of NUL bytes and valid UTF-8. Only comments and blank lines may come before
 * the [Desktop Entry] header, and each line after it must be a well-formed key=value whose key is
 * not repeated. Parsing stops at the next group header. Type, Name and Hidden are kept; other keys
 * are checked but their values are ignored.
 */
#include "app/model/desktop/DesktopEntry.h"

#include "app/model/common/TrimmedText.h"
#include "core/platform/Unicode.h"

#include <set>

namespace bytemere {

namespace {

bool isKeyCharacter(char c)
{
    // The key base allows only ASCII letters, digits and '-'; '_' is accepted only inside the
    // locale part.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool isLocaleCharacter(char c)
{
    return isKeyCharacter(c) || c == '_' || c == '.' || c == '@';
}

bool isGroupHeader(std::string_view line)
{
    // The size check rejects a lone "[", where front and back are the same character.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
        return false;
    }
    const std::string_view name = line.substr(1, line.size() - 2);
    // An empty name, as in "[]", or a bracket inside, as in "[a]b]", is not a header.
    return !name.empty() && name.find_first_of("[]") == std::string_view::npos;
}

// "Name" and "Name[de_DE]" are keys; the locale part is kept in the answer so that translations
// never count as the untranslated key.
bool isKey(std::string_view key)
{
    // "Name[de_DE]" splits into base "Name" and the locale part "de_DE]". "Name[]" fails the size
    // check, and "Name[de" fails for lack of a closing ']'.
    const std::size_t bracket = key.find('[');
    const std::string_view base = key.substr(0, bracket);
    if (base.empty()) {
        return false;
    }
    for (char c : base) {
        if (!isKeyCharacter(c)) {
            return false;
        }
    }
    if (bracket == std::string_view::npos) {
        return true;
    }
    const std::string_view locale = key.substr(bracket + 1);
    if (locale.size() < 2 || locale.back() != ']') {
        return false;
    }
    for (char c : locale.substr(0, locale.size() - 1)) {
        if (!isLocaleCharacter(c)) {
            return false;
        }
    }
    return true;
}

// The escapes of a string value: \s \n \t \r \\. Anything else after a backslash stays as written.
std::string unescaped(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[i + 1]) {
        case 's': text += ' '; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case '\\': text += '\\'; break;
        default:
            // Unknown escapes keep both characters, so "\;" stays "\;"; the ++i below still steps
            // over the second character.
            text += value[i];
            text += value[i + 1];
            break;
        }
        ++i;
    }
    return text;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text)
{
    if (text.size() > sizeLimit || text.find('\0') != std::string_view::npos || !platform::isValidUtf8(text)) {
        return std::nullopt;
    }
    DesktopEntry entry;
    std::set<std::string_view, std::less<>> keys;
    bool inGroup = false;
    std::size_t start = 0;
    // The `<=` lets a last line with no newline be read; text ending in '\n' adds one empty line,
    // which is skipped as blank.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::string_view content = trimmedText(line);
        if (content.empty() || content.front() == '#') {
            continue;
        }
        if (isGroupHeader(content)) {
            // A second group ends parsing, so lines in later groups are never checked.
            if (inGroup) {
                break;
            }
            if (content != "[Desktop Entry]") {
                return std::nullopt;
            }
            inGroup = true;
            continue;
        }
        if (!inGroup) {
            // A key line before any header rejects the entry.
            return std::nullopt;
        }
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view key = trimmedText(content.substr(0, equals));
        const std::string_view value = trimmedText(content.substr(equals + 1));
        // Keys are views into `text`, which outlives the set. "Name" and "Name[de]" are different
        // keys, so translations neither clash with the base key nor set entry.name.
        if (!isKey(key) || !keys.insert(key).second) {
            return std::nullopt;
        }
        if (key == "Type") {
            entry.type = value;
        } else if (key == "Name") {
            entry.name = unescaped(value);
        } else if (key == "Hidden") {
            // Only the exact value "true" hides the entry; "True" or "1" leave it shown.
            entry.hidden = value == "true";
        }
    }
    // An entry with no [Desktop Entry] group, or with no Type or an empty Type, is refused.
    if (!inGroup || entry.type.empty()) {
        return std::nullopt;
    }
    return entry;
}

} // namespace bytemere
