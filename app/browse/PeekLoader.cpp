/*
 * Runs item reads and presence checks as tasks on its own WorkerPool through BackgroundWork. Each
 * task and its reply callback are queued together. The reply checks a QPointer to the receiver and
 * calls the caller's callback only while that receiver is still alive.
 */
#include "app/browse/PeekLoader.h"

#include "app/model/desktop/PathPresence.h"

#include <QPointer>

namespace bytemere {

bool PeekLoader::isOnDisk(const std::string& path)
{
    // Only the present state counts as on disk; every other PathPresence value reads as absent.
    return diskPresence(path) == PathPresence::present;
}

PeekLoader::PeekLoader(Reader reader, int threadCount, QObject* parent, Presence presence)
    : QObject(parent)
    , reader_(std::move(reader))
    , presence_(std::move(presence))
    , pool_(QStringLiteral("bm-peek"), threadCount, WorkerPool::Teardown::leaveWorkInFlight)
{
}

void PeekLoader::load(const PeekItem& item, QObject* receiver, std::function<void(PeekFacts)> done)
{
    // The reader and the item are captured by value, so the pool task holds no reference to the
    // loader.
    work_.run([reader = reader_, item] { return reader(item); },
        [receiver = QPointer<QObject>(receiver), done = std::move(done)](PeekFacts facts) {
            // The QPointer goes null once the receiver is destroyed, so done is then skipped.
            if (receiver) {
                done(std::move(facts));
            }
        });
}

void PeekLoader::findPresent(
    std::vector<std::string> paths, QObject* receiver, std::function<void(std::vector<bool>)> done)
{
    work_.run(
        [presence = presence_, paths = std::move(paths)] {
            std::vector<bool> present;
            // The answers keep the order of paths, one bool per path.
            present.reserve(paths.size());
            for (const std::string& path : paths) {
                present.push_back(presence(path));
            }
            return present;
        },
        [receiver = QPointer<QObject>(receiver), done = std::move(done)](std::vector<bool> present) {
            if (receiver) {
                done(std::move(present));
            }
        });
}

} // namespace bytemere
