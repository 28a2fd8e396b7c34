// What is asked of the explanation sources about one path.
#pragma once

#include "core/explain/DirShape.h"
#include "core/taxonomy/Evidence.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

struct ExplainRequest {
    std::string path; // as the user sees it ("~" for the home folder); the cache's key
    std::optional<std::string> absolutePath;
    bool isDirectory = false;
    std::int64_t allocatedBytes = 0; // below 1: unknown
    double modified = 0; // seconds since 1970; at or before the epoch: no date
    std::optional<double> created;
    std::optional<std::string> ruleID;
    std::vector<std::string> sampleChildNames;
    std::optional<DirShape> shape;
    bool isMeasured = false; // the scan has finished with the item
    bool isUnreadable = false; // a folder the scan could not open
    std::vector<Evidence> knownFacts;

    bool operator==(const ExplainRequest&) const = default;

    // The last component of `path`, trailing "/" ignored; "/" alone stays "/".
    [[nodiscard]] std::string name() const;

    // The lowercased text after the last "." of `name()`; nullopt without a dot or with nothing after it.
    [[nodiscard]] std::optional<std::string> pathExtension() const;

    // `modified` is a real date after the 1970 epoch.
    [[nodiscard]] bool hasModifiedDate() const noexcept;

    // `absolutePath` when present, else `path`.
    [[nodiscard]] const std::string& resolvedPath() const noexcept;
};

// The last path component of `path` by the rule of ExplainRequest::name.
[[nodiscard]] std::string lastPathComponent(const std::string& path);

// The lowercased extension of a name by the rule of ExplainRequest::pathExtension.
[[nodiscard]] std::optional<std::string> lowercasedExtension(const std::string& name);

} // namespace bytemere
