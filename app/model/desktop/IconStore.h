// The icons of applications and of folders that carry one, for list rows and the details sheet, found
// without the interface thread ever touching the disk: the first request for a path starts a look-up on
// a worker and answers nothing; when the icon arrives the store emits iconChanged and rows redraw.
// Lives on the interface thread. Every path is looked up once in the life of the store: what it
// resolved, icon or none, is kept (a path costs its key; only the few that have one hold an icon).
#pragma once

#include "app/model/common/WorkerPool.h"
#include "app/model/desktop/IconLoading.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bytemere {

class IconStore final : public QObject {
    Q_OBJECT

public:
    // Which source stands for a path; runs on a worker and may outlive the store, so it holds what it
    // uses. Tests replace the disk with their own answer.
    using SourceFinder = std::function<std::optional<IconSource>(const std::string& path, bool isDirectory)>;

    explicit IconStore(std::shared_ptr<const IconLoading> loading, QObject* parent = nullptr);
    IconStore(std::shared_ptr<const IconLoading> loading, SourceFinder findSource, QObject* parent = nullptr);
    // Drops the look-ups not yet started and does not wait for those under way: a folder on a stalled
    // mount must not hold up quitting. They end on their own, holding only their own copies.
    ~IconStore() override = default;
    Q_DISABLE_COPY_MOVE(IconStore)

    // The icon found for `path`, or an invalid QVariant: none yet (a look-up starts on the first ask and
    // runs once) or none at all. Plain files other than desktop entries
    // never have one and start nothing. Interface thread only; never blocks.
    [[nodiscard]] QVariant icon(const std::string& path, bool isDirectory);

    // Paths remembered, found or not, look-ups under way included.
    [[nodiscard]] std::size_t rememberedCount() const { return static_cast<std::size_t>(entries_.size()); }

    // Blocks until the look-ups started so far have finished on their workers (their results still
    // arrive as queued calls). For tests.
    void waitForWorkers();

Q_SIGNALS:
    // An icon for `path` arrived. Emitted on every store, also when it equals the previous one.
    void iconChanged(const QByteArray& path);
    // A look-up for `path` finished, with or without an icon.
    void lookUpFinished(const QByteArray& path);

private:
    enum class State { pending, none, found };
    struct Entry {
        State state = State::pending;
        QVariant icon;
    };

    void startLookUp(const QByteArray& key, const std::string& path, bool isDirectory);
    void storeIcon(const QByteArray& key, const std::optional<IconSource>& source, const QVariant& read);

    std::shared_ptr<const IconLoading> loading_;
    SourceFinder findSource_;
    QHash<QByteArray, Entry> entries_;
    // Icons are a nicety: two workers of their own never hold up the scan's readers or other work.
    WorkerPool workers_ {QStringLiteral("Bytemere icons"), 2, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork lookUps_ {workers_, this}; // after the pool, so it goes first
};

} // namespace bytemere
