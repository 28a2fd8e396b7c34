#include "core/taxonomy/HeuristicRule.h"

#include "core/taxonomy/ComposedText.h"
#include "core/taxonomy/PathPattern.h"
#include "core/taxonomy/RuleJson.h"

#include <QString>
#include <QUrl>

namespace bytemere {

namespace {

std::string expandedHome(const std::string& entry, std::string_view home)
{
    if (entry == "~") {
        return std::string(home);
    }
    if (entry.starts_with("~/")) {
        return std::string(home) + entry.substr(1);
    }
    return entry;
}

void expandList(MatchSpec::List& list, std::string_view home)
{
    if (list) {
        for (std::string& entry : *list) {
            entry = expandedHome(entry, home);
        }
    }
}

} // namespace

std::optional<std::string> HeuristicRule::urlValue() const
{
    if (!url) {
        return std::nullopt;
    }
    const QUrl parsed(QString::fromStdString(*url), QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid() || (scheme != u"http" && scheme != u"https") || parsed.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

bool HeuristicRule::matchesPathCriteria(std::string_view rawPath) const
{
    const ComposedText composedPath(rawPath);
    const std::string_view path = composedPath.view();
    if (match.pathPrefixes) {
        for (const std::string& prefix : *match.pathPrefixes) {
            if (path == ComposedText(prefix).view()) {
                return true;
            }
        }
    }
    if (match.pathSuffixes) {
        for (const std::string& suffix : *match.pathSuffixes) {
            if (path.ends_with(ComposedText(suffix).view())) {
                return true;
            }
        }
    }
    if (match.pathPatterns) {
        for (const std::string& pattern : *match.pathPatterns) {
            if (PathPattern::matches(path, PathPattern::compile(ComposedText(pattern).view()), false)) {
                return true;
            }
        }
    }
    return false;
}

bool HeuristicRule::covers(std::string_view path, MatchReason::Criterion criterion) const
{
    switch (criterion) {
    case MatchReason::Criterion::directoryName:
    case MatchReason::Criterion::fileExtension:
    case MatchReason::Criterion::glob:
    case MatchReason::Criterion::extensionCategory: return true;
    case MatchReason::Criterion::pathPrefix:
    case MatchReason::Criterion::pathSuffix:
    case MatchReason::Criterion::pathPattern: break;
    }
    if (matchesPathCriteria(path)) {
        return true;
    }
    if (!isRepresentingChildren()) {
        return false;
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    return matchesPathCriteria(slash == 0 ? std::string_view("/") : path.substr(0, slash));
}

HeuristicRule HeuristicRule::expandingHome(std::string_view home) const
{
    HeuristicRule expanded = *this;
    expandList(expanded.match.pathPrefixes, home);
    expandList(expanded.match.restrictToPrefixes, home);
    if (expanded.inUse) {
        expanded.inUse->file = expandedHome(expanded.inUse->file, home);
        if (expanded.inUse->aliasDirectory) {
            expanded.inUse->aliasDirectory = expandedHome(*expanded.inUse->aliasDirectory, home);
        }
    }
    return expanded;
}

void to_json(nlohmann::json& json, const HeuristicRule& rule)
{
    json = {
        {"id", rule.id},
        {"title", rule.title},
        {"explanation", rule.explanation},
        {"category", caseName(rule.category)},
        {"safety", caseName(rule.safety)},
        {"match", rule.match},
    };
    rulejson::put(json, "details", rule.details);
    rulejson::put(json, "url", rule.url);
    rulejson::put(json, "origin", rule.origin);
    if (rule.identify) {
        json["identify"] = *rule.identify;
    }
    rulejson::put(json, "representsParent", rule.representsParent);
    rulejson::put(json, "representsChildren", rule.representsChildren);
    if (rule.inUse) {
        json["inUse"] = *rule.inUse;
    }
}

void from_json(const nlohmann::json& json, HeuristicRule& rule)
{
    const nlohmann::json& object = rulejson::object(json);
    HeuristicRule decoded;
    decoded.id = rulejson::requiredString(object, "id");
    decoded.title = rulejson::requiredString(object, "title");
    decoded.explanation = rulejson::requiredString(object, "explanation");
    decoded.details = rulejson::optionalString(object, "details");
    decoded.url = rulejson::optionalString(object, "url");
    decoded.origin = rulejson::optionalString(object, "origin");

    const std::string category = rulejson::requiredString(object, "category");
    const std::optional<FileCategory> knownCategory = fileCategoryNamed(category);
    if (!knownCategory) {
        rulejson::fail("category", "Unknown FileCategory '" + category + "'");
    }
    decoded.category = *knownCategory;

    const std::string safety = rulejson::requiredString(object, "safety");
    const std::optional<SafetyClass> knownSafety = safetyClassNamed(safety);
    if (!knownSafety) {
        rulejson::fail("safety", "Unknown SafetyClass '" + safety + "'");
    }
    decoded.safety = *knownSafety;

    const nlohmann::json& match = rulejson::required(object, "match");
    decoded.match = rulejson::nested("match", [&] { return match.get<MatchSpec>(); });
    if (const nlohmann::json* identify = rulejson::optional(object, "identify")) {
        decoded.identify = rulejson::nested("identify", [&] { return identify->get<IdentitySpec>(); });
    }
    decoded.representsParent = rulejson::optionalBool(object, "representsParent");
    decoded.representsChildren = rulejson::optionalBool(object, "representsChildren");
    if (const nlohmann::json* inUse = rulejson::optional(object, "inUse")) {
        decoded.inUse = rulejson::nested("inUse", [&] { return inUse->get<InUseSpec>(); });
    }
    rule = std::move(decoded);
}

} // namespace bytemere
