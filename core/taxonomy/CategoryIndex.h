// Bytes per category of a finished scan, and the folders and files that account for them.
#pragma once

#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/FileCategory.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace bytemere {

class HeuristicsDatabase;
struct ScanResult;

// The totals and the instances are independent: adding an instance never changes a total.
struct CategoryIndex {
    std::array<std::int64_t, fileCategoryCount> totals {}; // allocated bytes, indexed by FileCategory
    // Instances in the order they were added; a category without instances has no entry.
    std::map<FileCategory, std::vector<CategoryInstance>> instancesByCategory {};

    // No bytes and no instances.
    CategoryIndex() = default;

    // The totals of the result's root folder, and as instances: the folders rules matched (only
    // the outermost of nested folders matched by one rule; for a rule that names a container, its
    // direct children; for a rule that stands for its parent, the parent), then the notable files
    // that no such folder of their own category contains.
    CategoryIndex(const ScanResult& result, const HeuristicsDatabase& database);

    void add(CategoryInstance instance);

    [[nodiscard]] std::int64_t total(FileCategory category) const;

    // Largest first; instances of equal size in the order they were added.
    [[nodiscard]] std::vector<CategoryInstance> instances(FileCategory category) const;

    // Categories holding more than 0 bytes, largest total first; equal totals in declaration order.
    [[nodiscard]] std::vector<FileCategory> nonEmptyCategories() const;

    bool operator==(const CategoryIndex&) const = default;
};

} // namespace bytemere
