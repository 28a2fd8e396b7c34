#include "app/model/session/DirNode.h"

#include <algorithm>

namespace bytemere {

namespace {

// Where the name starts in the path: the record's name when the path ends with it, as every scan
// sends it, else the path's last component.
std::uint32_t nameOffset(std::string_view path, std::string_view name)
{
    if (!name.empty() && path.ends_with(name)
        && (name.size() == path.size() || path[path.size() - name.size() - 1] == '/')) {
        return static_cast<std::uint32_t>(path.size() - name.size());
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == path.size()) {
        return 0;
    }
    return static_cast<std::uint32_t>(slash + 1);
}

} // namespace

DirNode::DirNode(const DirRecord& record)
    : path_(record.path)
    , nameOffset_(nameOffset(record.path, record.name))
    , id_(record.id)
    , parentID_(record.parentID.value_or(0))
    , flags_(record.flags)
    , hasParentID_(record.parentID.has_value())
{
}

std::array<std::int64_t, fileCategoryCount> DirNode::bytesByCategory() const noexcept
{
    if (allCategoryBytes_) {
        return *allCategoryBytes_;
    }
    std::array<std::int64_t, fileCategoryCount> bytes {};
    for (std::size_t slot = 0; slot < fewCategories_.size(); ++slot) {
        if (fewCategories_[slot] != noCategory) {
            bytes[fewCategories_[slot]] = fewCategoryBytes_[slot];
        }
    }
    return bytes;
}

std::int64_t DirNode::bytesInCategory(FileCategory category) const noexcept
{
    const auto raw = static_cast<std::size_t>(category);
    if (raw >= fileCategoryCount) {
        return 0;
    }
    if (allCategoryBytes_) {
        return (*allCategoryBytes_)[raw];
    }
    for (std::size_t slot = 0; slot < fewCategories_.size(); ++slot) {
        if (fewCategories_[slot] == raw) {
            return fewCategoryBytes_[slot];
        }
    }
    return 0;
}

void DirNode::setBytesByCategory(const std::array<std::int64_t, fileCategoryCount>& bytes)
{
    const auto held = static_cast<std::size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](std::int64_t value) { return value != 0; }));
    if (held > fewCategories_.size()) {
        if (allCategoryBytes_) {
            *allCategoryBytes_ = bytes;
        } else {
            allCategoryBytes_ = std::make_unique<std::array<std::int64_t, fileCategoryCount>>(bytes);
        }
        return;
    }
    allCategoryBytes_.reset();
    fewCategories_.fill(noCategory);
    fewCategoryBytes_.fill(0);
    std::size_t slot = 0;
    for (std::size_t raw = 0; raw < fileCategoryCount; ++raw) {
        if (bytes[raw] != 0) {
            fewCategories_[slot] = static_cast<std::uint8_t>(raw);
            fewCategoryBytes_[slot] = bytes[raw];
            ++slot;
        }
    }
}

void DirNode::removeChild(DirNode* child)
{
    const auto removed = std::remove(children_.begin(), children_.end(), child);
    if (removed == children_.end()) {
        return;
    }
    children_.erase(removed, children_.end());
    if (child != nullptr) {
        child->parent_ = nullptr;
    }
}

} // namespace bytemere
