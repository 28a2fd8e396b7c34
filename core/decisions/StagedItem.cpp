#include "core/decisions/StagedItem.h"

#include "core/decisions/PathJson.h"
#include "core/decisions/StoreJson.h"
#include "core/taxonomy/HashCombine.h"
#include "core/taxonomy/JsonFields.h"

#include <nlohmann/json.hpp>

namespace bytemere {

void to_json(nlohmann::json& json, const StagedItem& item)
{
    json = nlohmann::json::object();
    json["bytesAtStaging"] = item.bytesAtStaging;
    json["isDirectory"] = item.isDirectory;
    setPath(json, "path", item.path);
    setOptionalText(json, "ruleID", item.ruleID);
    json["safety"] = item.safety;
    json["stagedAt"] = item.stagedAt;
}

void from_json(const nlohmann::json& json, StagedItem& item)
{
    item.path = requiredPath(json, "path");
    item.stagedAt = requiredInt64(json, "stagedAt");
    item.bytesAtStaging = requiredInt64(json, "bytesAtStaging");
    item.isDirectory = requiredBool(json, "isDirectory");
    item.ruleID = optionalText(json, "ruleID");
    item.safety = json.at("safety").get<SafetyClass>();
}

} // namespace bytemere

std::size_t std::hash<bytemere::StagedItem>::operator()(const bytemere::StagedItem& item) const noexcept
{
    std::size_t seed = 0;
    bytemere::hashCombineValue(seed, item.path);
    bytemere::hashCombineValue(seed, item.stagedAt);
    bytemere::hashCombineValue(seed, item.bytesAtStaging);
    bytemere::hashCombineValue(seed, item.isDirectory);
    bytemere::hashCombineValue(seed, item.ruleID);
    bytemere::hashCombineValue(seed, static_cast<int>(item.safety));
    return seed;
}
