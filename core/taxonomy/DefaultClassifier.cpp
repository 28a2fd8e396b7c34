#include "core/taxonomy/DefaultClassifier.h"

#include "core/taxonomy/ExtensionCategory.h"

namespace bytemere {

Classification DefaultClassifier::classify(
    std::string_view, std::string_view, ObjType type, std::optional<std::string_view> extension, PathExists) const
{
    if (type != ObjType::directory && extension) {
        if (const auto category = ExtensionCategory::category(*extension)) {
            return {*category, SafetyClass::userData, std::nullopt};
        }
    }
    return Classification::unclassified();
}

} // namespace bytemere
