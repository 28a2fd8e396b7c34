// Loads the facts of items to preview, and looks whether items are still on the disk, on a small pool of
// reads of its own, so a read stalled on a dead network mount can never starve other work, and hands
// each result back on the interface thread.
#pragma once

#include "app/model/app/PeekItem.h"
#include "app/model/browse/PeekFacts.h"
#include "app/model/common/WorkerPool.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace bytemere {

class PeekLoader final : public QObject {
    Q_OBJECT

public:
    // Reads the facts of one item; runs on a pool thread, so it touches nothing but the disk and what
    // it holds itself (a load may outlive the loader).
    using Reader = std::function<PeekFacts(const PeekItem&)>;

    // Whether something is at a path; runs on a pool thread, like a Reader.
    using Presence = std::function<bool(const std::string& path)>;

    static constexpr int defaultThreadCount = 2;

    // The real disk: something is there when a look at the path itself (not following a link) works.
    [[nodiscard]] static bool isOnDisk(const std::string& path);

    explicit PeekLoader(
        Reader reader, int threadCount = defaultThreadCount, QObject* parent = nullptr, Presence presence = isOnDisk);
    // Pending loads are dropped. A load still reading is not waited for (closing the panel or quitting
    // must never hang on a stalled mount): it ends on its own, and its result goes nowhere.
    ~PeekLoader() override = default;
    Q_DISABLE_COPY_MOVE(PeekLoader)

    // Reads `item` off the interface thread, then calls `done` on this object's thread unless
    // `receiver` or the loader has been destroyed by then. Returns at once. The caller drops a result
    // it no longer wants (an item no longer shown).
    void load(const PeekItem& item, QObject* receiver, std::function<void(PeekFacts)> done);
    // Looks for each of `paths` off the interface thread, then calls `done` with the answers in order,
    // as load() does.
    void findPresent(std::vector<std::string> paths, QObject* receiver, std::function<void(std::vector<bool>)> done);

private:
    Reader reader_;
    Presence presence_;
    WorkerPool pool_;
    BackgroundWork work_ {pool_, this}; // after the pool, so it goes first
};

} // namespace bytemere
