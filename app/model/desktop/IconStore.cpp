/*
 * Caches one icon answer per path. icon() records a pending entry and hands the look-up to the
 * worker pool; the worker finds the source and reads it; storeIcon, called back with the result,
 * makes the drawable icon and replaces the entry with found or none before signalling.
 */
#include "app/model/desktop/IconStore.h"

#include <string_view>

namespace bytemere {

namespace {

bool mayCarryIcon(const std::string& path, bool isDirectory)
{
    constexpr std::string_view suffix = ".desktop";
    // The name must be longer than the suffix: a bare ".desktop" starts nothing.
    return isDirectory || (path.size() > suffix.size() && std::string_view(path).ends_with(suffix));
}

} // namespace

IconStore::IconStore(std::shared_ptr<const IconLoading> loading, QObject* parent)
    : IconStore(std::move(loading), &iconSource, parent)
{
}

IconStore::IconStore(std::shared_ptr<const IconLoading> loading, SourceFinder findSource, QObject* parent)
    : QObject(parent)
    , loading_(std::move(loading))
    , findSource_(std::move(findSource))
{
}

QVariant IconStore::icon(const std::string& path, bool isDirectory)
{
    if (!loading_ || !findSource_ || !mayCarryIcon(path, isDirectory)) {
        return {};
    }
    const QByteArray key = QByteArray::fromStdString(path);
    if (const auto found = entries_.constFind(key); found != entries_.constEnd()) {
        return found->state == State::found ? found->icon : QVariant();
    }
    // The pending entry goes in before the look-up starts, so further asks while it runs return
    // nothing and start no second look-up.
    entries_.insert(key, Entry {});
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
    // Without a source or a valid read, make is never called and the entry becomes none, answered
    // from then on without another look-up.
    if (source && read.isValid()) {
        made = loading_->make(*source, read);
    }
    const bool found = made.isValid();
    entries_.insert(key, Entry {found ? State::found : State::none, made});
    if (found) {
        Q_EMIT iconChanged(key);
    }
    Q_EMIT lookUpFinished(key);
}

} // namespace bytemere
