#include "core/scan/FolderPlace.h"

#include <utility>
#include <vector>

namespace bytemere {

namespace {

std::size_t lastComponentOffset(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == path.size()) {
        return 0;
    }
    return slash + 1;
}

} // namespace

FolderPlace::FolderPlace(std::string path)
    : text_(std::move(path))
    , pathSize_(text_.size())
    , nameOffset_(lastComponentOffset(text_))
{
}

FolderPlace::FolderPlace(std::shared_ptr<const FolderPlace> parent, std::string name)
    : parent_(std::move(parent))
    , text_(std::move(name))
    , pathSize_(parent_->pathSize_ + (parent_->isSlash() ? 0 : 1) + text_.size())
{
}

FolderPlace::~FolderPlace()
{
    // Releasing the parent here could free a whole chain of ancestors by recursion, as deep as the
    // tree: take over each ancestor that only this place held and release it in a loop instead.
    std::shared_ptr<const FolderPlace> next = std::move(parent_);
    while (next && next.use_count() == 1) {
        std::shared_ptr<const FolderPlace> above = std::move(next->parent_);
        next = std::move(above);
    }
}

void FolderPlace::appendChild(std::string& out, std::string_view name)
{
    if (out != "/") {
        out += '/';
    }
    out += name;
}

std::string FolderPlace::path() const
{
    std::vector<const FolderPlace*> chain;
    for (const FolderPlace* place = this; place != nullptr; place = place->parent_.get()) {
        chain.push_back(place);
    }
    std::string path;
    path.reserve(pathSize_);
    path = chain.back()->text_;
    for (auto place = chain.rbegin() + 1; place != chain.rend(); ++place) {
        appendChild(path, (*place)->text_);
    }
    return path;
}

} // namespace bytemere
