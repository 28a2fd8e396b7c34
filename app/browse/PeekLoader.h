// Loads the facts of items to preview on a small thread pool of its own, so a read stalled on a dead
// network mount can never starve other work, and hands each result back on the interface thread.
#pragma once

#include "app/model/app/PeekItem.h"
#include "app/model/browse/PeekFacts.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QThreadPool;

namespace bytemere {

class PeekLoader final : public QObject {
    Q_OBJECT

public:
    // Reads the facts of one item; runs on a pool thread, so it touches nothing but the disk.
    using Reader = std::function<PeekFacts(const PeekItem&)>;

    static constexpr int defaultThreadCount = 2;

    explicit PeekLoader(Reader reader, int threadCount = defaultThreadCount, QObject* parent = nullptr);
    // Pending loads are dropped. A load still reading is not waited for (quitting must never hang on a
    // stalled mount): its threads are left to end with the process, and its result goes nowhere.
    ~PeekLoader() override;
    Q_DISABLE_COPY_MOVE(PeekLoader)

    // Reads `item` off the interface thread, then calls `done` on this object's thread unless
    // `receiver` has been destroyed by then. Returns at once. The caller drops a result it no longer
    // wants (an item no longer shown).
    void load(const PeekItem& item, QObject* receiver, std::function<void(PeekFacts)> done);

private:
    struct Mailbox;

    Reader reader_;
    std::shared_ptr<Mailbox> mailbox_;
    std::unique_ptr<QThreadPool> pool_;
};

} // namespace bytemere
