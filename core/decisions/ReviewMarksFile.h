// The whole list of review marks: the root record of reviewed.json and its pure update operations.
#pragma once

#include "core/decisions/ReviewMark.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

struct ReviewMarksFile {
    std::int64_t version = 1; // carried over unchanged; nothing checks it
    std::vector<ReviewMark> marks;

    // Version 1 with no marks.
    [[nodiscard]] static const ReviewMarksFile& empty();

    // Without every mark at mark.path, then the new mark at the end.
    [[nodiscard]] ReviewMarksFile upserting(ReviewMark mark) const;
    // The same as upserting each mark in turn, in one pass: without every mark at one of the new
    // paths, then the new marks in order, each path once (the later of two marks at one path, at its
    // place).
    [[nodiscard]] ReviewMarksFile upserting(std::vector<ReviewMark> newMarks) const;

    // Without the marks at exactly this stored path (marks inside that folder stay).
    [[nodiscard]] ReviewMarksFile removing(std::string_view storedPath) const;

    // Without the marks at exactly one of these stored paths (marks inside those folders stay).
    [[nodiscard]] ReviewMarksFile removingPaths(const std::set<std::string, std::less<>>& storedPaths) const;

    // Without the marks at or under the absolute `root` for which `keep`, asked with the mark's absolute
    // path, answers false; marks outside the root are kept without asking.
    [[nodiscard]] ReviewMarksFile pruning(
        std::string_view root, std::string_view home, const std::function<bool(const std::string&)>& keep) const;

    // The first mark at exactly this stored path, or nullptr.
    [[nodiscard]] const ReviewMark* storedMark(std::string_view storedPath) const;

    bool operator==(const ReviewMarksFile&) const = default;
};

// reviewed.json: {"marks": [...], "version": n}. from_json throws nlohmann::json::exception when the
// root or any one mark is malformed.
void to_json(nlohmann::json& json, const ReviewMarksFile& file);
void from_json(const nlohmann::json& json, ReviewMarksFile& file);

} // namespace bytemere
