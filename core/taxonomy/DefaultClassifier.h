// The classifier that knows only the extension table: for use where no recognizer database is wanted.
#pragma once

#include "core/taxonomy/PathClassifier.h"

namespace bytemere {

class DefaultClassifier final : public PathClassifier {
public:
    // (category of the extension, userData, no rule) for anything but a folder whose extension is in
    // the table; unclassified otherwise. Path, name and `exists` are not consulted.
    [[nodiscard]] Classification classify(std::string_view path, std::string_view name, ObjType type,
        std::optional<std::string_view> extension, PathExists exists) const override;
};

} // namespace bytemere
