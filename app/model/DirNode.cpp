/*
 * Builds a directory node from its stored record, and detaches children from it, clearing each
 * detached child's parent link.
 */
#include "app/model/DirNode.h"

#include <algorithm>

namespace bytemere {

// A node without a parent stores 0 as its parent id, with hasParentID_ false to tell it apart.
DirNode::DirNode(const DirRecord& record)
    : name_(record.name)
    , path_(record.path)
    , id_(record.id)
    , parentID_(record.parentID.value_or(0))
    , flags_(record.flags)
    , hasParentID_(record.parentID.has_value())
{
}

void DirNode::removeChild(DirNode* child)
{
    // std::remove gathers every copy of the pointer at the tail, so duplicates go together; a
    // pointer not held leaves the node untouched.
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
