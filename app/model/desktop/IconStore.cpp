#include "app/model/desktop/IconStore.h"

#include <algorithm>
#include <string_view>

namespace bytemere {

namespace {

bool mayCarryIcon(const std::string& path, bool isDirectory)
{
    constexpr std::string_view suffix = ".desktop";
    return isDirectory || (path.size() > suffix.size() && std::string_view(path).ends_with(suffix));
}

} // namespace

IconStore::IconStore(std::shared_ptr<const IconLoading> loading, QObject* parent)
    : IconStore(std::move(loading), &iconSource, defaultCapacity, parent)
{
}

IconStore::IconStore(
    std::shared_ptr<const IconLoading> loading, SourceFinder findSource, std::size_t capacity, QObject* parent)
    : QObject(parent)
    , loading_(std::move(loading))
    , findSource_(std::move(findSource))
    , entries_(static_cast<qsizetype>(std::max<std::size_t>(capacity, 1)))
{
}

QVariant IconStore::icon(const std::string& path, bool isDirectory)
{
    if (!loading_ || !findSource_ || !mayCarryIcon(path, isDirectory)) {
        return {};
    }
    const QByteArray key = QByteArray::fromStdString(path);
    if (const Entry* entry = entries_.object(key)) {
        return entry->state == State::found ? entry->icon : QVariant();
    }
    entries_.insert(key, new Entry {});
    startLookUp(key, path, isDirectory);
    return {};
}

void IconStore::waitForWorkers()
{
    workers_.waitForDone();
}

void IconStore::startLookUp(const QByteArray& key, const std::string& path, bool isDirectory)
{
    struct Found {
        std::optional<IconSource> source;
        QVariant read;
    };
    lookUps_.run(
        [loading = loading_, findSource = findSource_, path, isDirectory] {
            Found found;
            try {
                found.source = findSource(path, isDirectory);
                if (found.source) {
                    found.read = loading->read(*found.source);
                }
            } catch (...) {
                // Out of memory or a broken finder: this item keeps its symbol; nothing may leave the worker.
                found = Found {};
            }
            return found;
        },
        [this, key](const Found& found) { storeIcon(key, found.source, found.read); });
}

void IconStore::storeIcon(const QByteArray& key, const std::optional<IconSource>& source, const QVariant& read)
{
    QVariant made;
    if (source && read.isValid()) {
        made = loading_->make(*source, read);
    }
    const bool found = made.isValid();
    const Entry result {found ? State::found : State::none, made};
    // Updated in place: QCache makes room before it replaces, which would evict a neighbour needlessly.
    if (Entry* entry = entries_.object(key)) {
        *entry = result;
    } else {
        entries_.insert(key, new Entry(result)); // forgotten meanwhile: remember the fresh answer
    }
    if (found) {
        Q_EMIT iconChanged(key);
    }
    Q_EMIT lookUpFinished(key);
}

} // namespace bytemere
