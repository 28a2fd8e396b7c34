// What the inspector's explanation box shows, as plain values the widgets and tests share.
#pragma once

#include "core/explain/Explanation.h"

#include <QString>

#include <vector>

namespace bytemere {

struct SourceLabel {
    QString text;
    QString symbol;

    bool operator==(const SourceLabel&) const = default;
};

// The label and symbol of where an answer came from ("Known", "Identified", ...).
[[nodiscard]] SourceLabel sourceLabel(ExplanationSource source);

// The identity, provenance and space facts of the answer, in stored order, at most three.
[[nodiscard]] std::vector<Evidence> factPreview(const Explanation& explanation);

} // namespace bytemere
