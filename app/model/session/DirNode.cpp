/*
 * Holds one scanned folder compactly and rebuilds or compares its path by walking up the parent
 * chain, since most nodes keep only their name. The path hash is carried down the tree: setParent
 * extends the parent's hash, so a node's hash is right only when its parent's already is.
 * Per-category bytes use two inline slots, and a heap array only when three or more categories are
 * nonzero.
 */
#include "app/model/session/DirNode.h"

#include "core/scan/FolderPlace.h"
#include "core/taxonomy/PathBytes.h"

#include <algorithm>

namespace bytemere {

DirNode::DirNode(const DirRecord& record)
    : text_(record.path.empty() ? record.name : record.path)
    , pathHash_(PathBytes::hash(text_))
    , id_(record.id)
    , parentID_(record.parentID.value_or(0))
    , flags_(record.flags)
    , hasParentID_(record.parentID.has_value())
    , hasWholePath_(!record.path.empty())
{
}

std::string_view DirNode::name() const noexcept
{
    if (!hasWholePath_) {
        return text_;
    }
    const std::string_view path = text_;
    const std::size_t slash = path.rfind('/');
    // With no slash, or a trailing one such as in "/", the whole text is returned; "/usr/lib"
    // gives "lib".
    return slash == std::string_view::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

void DirNode::setParent(DirNode* parent) noexcept
{
    parent_ = parent;
    if (hasWholePath_) {
        return;
    }
    // Example: parent "/usr" and name "lib" continue its hash with '/', 'l', 'i', 'b'; under "/"
    // the separator is skipped, so the slash is not doubled.
    std::uint64_t hash = parent->pathHash_;
    if (!parent->isSlash()) {
        hash = PathBytes::step(hash, '/');
    }
    for (const char byte : text_) {
        hash = PathBytes::step(hash, byte);
    }
    pathHash_ = hash;
}

std::string DirNode::path() const
{
    // Climbs to the first node holding a whole path or having no parent, then appends the names
    // back down from there.
    std::vector<const DirNode*> chain {this};
    while (!chain.back()->hasWholePath_ && chain.back()->parent_ != nullptr) {
        chain.push_back(chain.back()->parent_);
    }
    std::string path = chain.back()->text_;
    for (auto node = chain.rbegin() + 1; node != chain.rend(); ++node) {
        FolderPlace::appendChild(path, (*node)->text_);
    }
    return path;
}

bool DirNode::hasPath(std::string_view path) const noexcept
{
    // Strips this node's name, then one '/', from the end of `path` for each level. Example:
    // "/usr/lib" for lib under usr under "/" leaves "/usr", then "/", which must equal the root
    // exactly.
    std::string_view rest = path;
    const DirNode* node = this;
    while (!node->hasWholePath_ && node->parent_ != nullptr) {
        if (!rest.ends_with(node->text_)) {
            return false;
        }
        rest.remove_suffix(node->text_.size());
        node = node->parent_;
        if (node->isSlash()) {
            return rest == "/";
        }
        if (!rest.ends_with('/')) {
            return false;
        }
        rest.remove_suffix(1);
    }
    return rest == node->text_;
}

std::array<std::int64_t, fileCategoryCount> DirNode::bytesByCategory() const noexcept
{
    // When the heap array exists it holds every category, zeros included.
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
    // With at most two nonzero categories the heap array is freed and they fill the inline slots
    // in raw order; with more, an existing array is overwritten in place.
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
    // std::remove moves every pointer equal to `child` to the end, so duplicates are dropped too;
    // with no match, the child's parent is left untouched.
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
