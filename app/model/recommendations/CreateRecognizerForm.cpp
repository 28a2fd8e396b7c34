/*
 * Prepares the "create recognizer" form from a scanned target and an optional explanation, answers
 * the view's questions about it (footer text, whether it can save, what is missing), and turns a
 * complete form into a HeuristicRule that is appended to the user recognizers file. Trimming
 * decodes UTF-8 by hand, so only whole code points are removed and stray bytes stop it. A rule is
 * built only when its folder name or location has a usable shape, no text holds a NUL byte, and
 * the rule survives a JSON round trip unchanged.
 */
#include "app/model/recommendations/CreateRecognizerForm.h"

#include "app/model/app/AppModel.h"
#include "core/decisions/HomePath.h"
#include "core/scan/FileSystem.h"
#include "core/taxonomy/UserRecognizerStore.h"

#include <QChar>
#include <QStringList>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace bytemere {

namespace {

// A decoded code point and the number of bytes its encoding takes.
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;
};

// The code point whose encoding starts at `at`; nullopt for bytes that are not UTF-8.
std::optional<CodePoint> decodeAt(std::string_view text, std::size_t at)
{
    // A byte below 0x80 is a code point of one byte; after it, the lead byte's top bits give the
    // length (110xxxxx two, 1110xxxx three, 11110xxx four). For example, 0xC3 0xA9 gives (0x03 <<
    // 6) | 0x29 = 0xE9.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        return CodePoint {lead, 1};
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is not decoded.
    if (at + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        // Every byte after the lead byte must have the form 10xxxxxx.
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (next & 0x3F);
    }
    return CodePoint {value, length};
}

bool isLineBreak(char32_t c)
{
    // These are kept by trimmedSpacesAndTabs, which drops only the other kinds of space.
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Trims the code points for which `drop` holds from both ends; stops at bytes that are not UTF-8.
template <typename Drop>
std::string trimmed(std::string_view text, Drop drop)
{
    // The front scan stops at the first code point that is kept or cannot be decoded.
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::optional<CodePoint> point = decodeAt(text, begin);
        if (!point || !drop(point->value)) {
            break;
        }
        begin += point->length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // From the end, this steps back over at most three continuation bytes to reach a lead
        // byte; the decoded length must end exactly at `end`, otherwise the tail is not one whole
        // code point and trimming stops there. The loop never crosses `begin`.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        const std::optional<CodePoint> point = decodeAt(text, start);
        if (!point || start + point->length != end || !drop(point->value)) {
            break;
        }
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

// This is appended after each footer sentence, so it starts with a space; the footer with no
// sentence before it trims that space away.
const QString nextScan = QStringLiteral(" Takes effect on the next scan.");

bool hasNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

// Whether the rule reads back from the file format exactly as written: the format refuses text that is
// not UTF-8 and texts longer than any path, and a file holding such a rule would not load at the next
// launch.
bool survivesRuleFormat(const HeuristicRule& rule)
{
    // A rule the format cannot write or read throws, and that counts as not surviving.
    try {
        const nlohmann::json json = rule;
        return nlohmann::json::parse(json.dump()).get<HeuristicRule>() == rule;
    } catch (const std::exception&) {
        return false;
    }
}

// No path holds a NUL byte, so a rule text with one can never match.
bool ruleHasNul(const HeuristicRule& rule)
{
    // An absent list holds no NUL.
    const auto listHasNul = [](const MatchSpec::List& list) {
        return list && std::any_of(list->begin(), list->end(), [](const std::string& text) { return hasNul(text); });
    };
    return hasNul(rule.title) || hasNul(rule.explanation) || (rule.url && hasNul(*rule.url))
        || listHasNul(rule.match.pathPrefixes) || listHasNul(rule.match.globs) || listHasNul(rule.match.directoryNames)
        || listHasNul(rule.match.confirmFiles);
}

bool isUsableLocation(std::string_view location)
{
    // Accepts absolute paths, "~" and "~/…"; "~user" or a relative "docs" is refused.
    return location.starts_with('/') || location == "~" || location.starts_with("~/");
}

bool isUsableFolderName(std::string_view name)
{
    // One path component: "a/b", "." and ".." are refused.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

} // namespace

// Falls back to "exactLocation" for a value outside the enum.
std::string_view caseName(RecognizerMode mode) noexcept
{
    switch (mode) {
    case RecognizerMode::exactLocation: return "exactLocation";
    case RecognizerMode::folderName: return "folderName";
    }
    return "exactLocation";
}

QString pickerLabel(RecognizerMode mode)
{
    switch (mode) {
    case RecognizerMode::exactLocation: return QStringLiteral("This exact location");
    case RecognizerMode::folderName: return QStringLiteral("Any folder with this name");
    }
    return {};
}

CreateRecognizerForm CreateRecognizerForm::make(const std::optional<RecognizerTarget>& target,
    const std::optional<Explanation>& explanation, FileCategory category, std::string_view home)
{
    CreateRecognizerForm form;
    // Without a target the text fields keep their defaults; openedLocation records the location as
    // opened, so the stored file flag is trusted only while the location is left unedited.
    if (target) {
        form.name = target->name;
        form.location = abbreviateHome(target->path, home);
        form.folderName = target->isDirectory ? target->name : std::string();
        form.isFileTarget = !target->isDirectory;
        form.openedLocation = form.location;
    }
    form.category = category;
    // Only model or remote explanations prefill the summary and the safety; an unknown suggested
    // safety falls back to the category's default.
    const bool fromModel = explanation
        && (explanation->source == ExplanationSource::onDeviceModel
            || explanation->source == ExplanationSource::remote);
    if (fromModel) {
        form.summary = explanation->whatItIs;
        form.safety = explanation->suggestedSafety == SafetyClass::unknown ? defaultSafety(category)
                                                                           : explanation->suggestedSafety;
    } else {
        form.safety = defaultSafety(category);
    }
    return form;
}

std::string trimmedSpacesAndTabs(std::string_view text)
{
    return trimmed(text, [](char32_t c) { return QChar::isSpace(c) && !isLineBreak(c); });
}

std::string trimmedWhiteSpaceAndLineBreaks(std::string_view text)
{
    return trimmed(text, [](char32_t c) { return QChar::isSpace(c); });
}

std::string escapeGlob(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::optional<bool> knownTargetIsFile(const CreateRecognizerForm& form)
{
    // The stored flag applies while the trimmed location still equals the opened one; an empty
    // location or one holding NUL counts as a folder, and anything else is left to the file
    // system.
    const std::string location = trimmedSpacesAndTabs(form.location);
    if (form.isFileTarget && location == form.openedLocation) {
        return *form.isFileTarget;
    }
    if (location.empty() || hasNul(location)) {
        return false;
    }
    return std::nullopt;
}

bool targetIsFile(const CreateRecognizerForm& form, std::string_view home, const FileSystem& fileSystem)
{
    if (const std::optional<bool> known = knownTargetIsFile(form)) {
        return *known;
    }
    const std::string location = trimmedSpacesAndTabs(form.location);
    const std::string path = expandHome(location, home);
    // An existing path without a directory identity is a file; a path that does not exist counts
    // as a folder.
    return fileSystem.exists(path) && !fileSystem.dirIdentity(path);
}

RecognizerFooter footerText(const CreateRecognizerForm& form, std::optional<bool> isFile)
{
    // In folder-name mode the file question does not matter; the flag of the result is set only
    // when no confirming file is given.
    if (form.mode == RecognizerMode::folderName) {
        if (!trimmedSpacesAndTabs(form.confirmFile).empty()) {
            return {QStringLiteral("Recognizes folders with this name that contain the confirming file.") + nextScan,
                false};
        }
        return {QStringLiteral("Without a confirming file, every folder with this name will match — consider "
                               "adding one.")
                + nextScan,
            true};
    }
    // When the kind is not known, only the next-scan sentence shows.
    if (!isFile) {
        return {nextScan.trimmed(), false};
    }
    if (*isFile) {
        return {QStringLiteral("Recognizes exactly this file.") + nextScan, false};
    }
    return {QStringLiteral("Recognizes this folder and everything inside it.") + nextScan, false};
}

bool canSave(const CreateRecognizerForm& form)
{
    // The required criterion depends on the mode: the folder name, or else the location.
    const std::string& criterion = form.mode == RecognizerMode::folderName ? form.folderName : form.location;
    return !trimmedSpacesAndTabs(form.name).empty() && !trimmedSpacesAndTabs(criterion).empty();
}

QString missingForSave(const CreateRecognizerForm& form)
{
    QStringList missing;
    if (trimmedSpacesAndTabs(form.name).empty()) {
        missing << QStringLiteral("Name");
    }
    if (form.mode == RecognizerMode::folderName) {
        if (trimmedSpacesAndTabs(form.folderName).empty()) {
            missing << QStringLiteral("Folder name");
        }
    } else if (trimmedSpacesAndTabs(form.location).empty()) {
        missing << QStringLiteral("Location");
    }
    // In folder-name mode with both fields empty this gives "Fill in Name and Folder name to
    // save.".
    return missing.isEmpty() ? QString()
                             : QStringLiteral("Fill in ") + missing.join(QStringLiteral(" and ")) + QStringLiteral(" to save.");
}

QString saveFailedText(const QString& reason)
{
    const QString text = QStringLiteral("Couldn't save the recognizer.");
    // A non-empty reason goes on its own line under the fixed sentence.
    return reason.isEmpty() ? text : text + QStringLiteral("\n") + reason;
}

QString refusedRuleText()
{
    return QStringLiteral("Bytemere can\u2019t keep this as a recognizer: a location is a full path or starts "
                          "with \u201C~\u201D, and a folder name is one name, without \u201C/\u201D.");
}

std::optional<HeuristicRule> buildRecognizerRule(
    const CreateRecognizerForm& form, bool isFile, std::string_view home, std::span<const std::string> existingIDs)
{
    // The same check as the save button, so a form that cannot save yields no rule.
    if (!canSave(form)) {
        return std::nullopt;
    }
    HeuristicRule rule;
    rule.title = trimmedSpacesAndTabs(form.name);
    if (form.mode == RecognizerMode::folderName) {
        const std::string folderName = trimmedSpacesAndTabs(form.folderName);
        if (!isUsableFolderName(folderName)) {
            return std::nullopt;
        }
        // A folder-name rule matches directories by name, and the confirming file is added only
        // when one is given.
        rule.match.directoryNames = std::vector<std::string> {folderName};
        if (std::string confirm = trimmedSpacesAndTabs(form.confirmFile); !confirm.empty()) {
            rule.match.confirmFiles = std::vector<std::string> {std::move(confirm)};
        }
    } else {
        const std::string location = trimmedSpacesAndTabs(form.location);
        if (!isUsableLocation(location)) {
            return std::nullopt;
        }
        // A file becomes a glob of its home-expanded, escaped path, so it matches only that exact
        // path; a folder becomes a path prefix that also covers everything inside it.
        if (isFile) {
            rule.match.globs = std::vector<std::string> {escapeGlob(expandHome(location, home))};
        } else {
            // "~" stays: the database expands it whenever it is built.
            rule.match.pathPrefixes = std::vector<std::string> {location};
        }
    }
    // The summary may span lines, so line breaks are trimmed only at its ends; an empty summary
    // gets a fixed explanation.
    rule.explanation = trimmedWhiteSpaceAndLineBreaks(form.summary);
    if (rule.explanation.empty()) {
        rule.explanation = "A location you marked in Bytemere.";
    }
    if (std::string url = trimmedSpacesAndTabs(form.infoURL); !url.empty()) {
        rule.url = std::move(url);
    }
    rule.category = form.category;
    rule.safety = form.safety;
    // The id is derived from the title and kept distinct from the ids passed in.
    rule.id = UserRecognizerStore::makeRuleID(rule.title, existingIDs);

    // Even a complete form is refused when a text holds NUL or the rule would not read back the
    // same.
    if (ruleHasNul(rule) || !survivesRuleFormat(rule)) {
        return std::nullopt;
    }
    return rule;
}

RecognizerSaveOutcome saveRecognizer(
    AppModel& app, const CreateRecognizerForm& form, bool isFile, RecognizersModel::Answer answer)
{
    // Every known rule id is gathered first, so the new id cannot collide with an existing one.
    const std::vector<std::string> ids = app.allRuleIDs();
    std::optional<HeuristicRule> rule = buildRecognizerRule(form, isFile, app.ruleHomePath(), ids);
    if (!rule) {
        return {RecognizerSaveResult::refused, std::nullopt};
    }
    // The current file is copied, the rule appended and the whole file handed to the app together
    // with the answer; "submitted" means it was handed over, and the rule is returned with it.
    UserRecognizersFile file = app.userRecognizers();
    file.rules.push_back(*rule);
    app.saveUserRecognizers(file, std::move(answer));
    return {RecognizerSaveResult::submitted, std::move(rule)};
}

} // namespace bytemere
