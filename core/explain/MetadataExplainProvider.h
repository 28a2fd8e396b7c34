// Facts about a path read from the system at the moment of the question: its content type, file
// attributes and hard links, where it was downloaded from, when it was last opened, and the summary of
// a folder that the request carries. Explains nothing itself.
#pragma once

#include "core/explain/ExplainProvider.h"

#include <optional>
#include <string>
#include <vector>

namespace bytemere {

// Every fact whose source this system lacks, or whose read fails, is simply left out. Holds no mutable
// state; facts may be asked for several requests at once.
class MetadataExplainProvider final : public ExplainProvider {
public:
    // `recentlyUsedList` is the desktop's recently-used.xbel that says when files were last opened.
    explicit MetadataExplainProvider(std::string recentlyUsedList);
    MetadataExplainProvider();

    [[nodiscard]] bool isAvailable() const override { return true; }
    [[nodiscard]] std::optional<Explanation> explain(const ExplainRequest&) const override { return std::nullopt; }

    // The facts for the request's resolved path, in order: kind, file attributes, download source,
    // recent use, folder summary.
    [[nodiscard]] std::vector<Evidence> facts(const ExplainRequest& request) const override;

    // The folder summary as facts; reads nothing from disk.
    [[nodiscard]] static std::vector<Evidence> shapeFacts(const std::optional<DirShape>& shape);

private:
    std::string recentlyUsedList_;
};

} // namespace bytemere
