// A request to the tree outline to show and select one path. Every request has a new id, so asking
// twice for one path is still a change.
#pragma once

#include <QUuid>

#include <string>

namespace bytemere {

struct TreeReveal {
    QUuid id;
    std::string path; // absolute

    bool operator==(const TreeReveal&) const = default;
};

} // namespace bytemere
