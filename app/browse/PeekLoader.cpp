#include "app/browse/PeekLoader.h"

#include <QPointer>

namespace bytemere {

PeekLoader::PeekLoader(Reader reader, int threadCount, QObject* parent)
    : QObject(parent)
    , reader_(std::move(reader))
    , pool_(QStringLiteral("bm-peek"), threadCount, WorkerPool::Teardown::leaveWorkInFlight)
{
}

void PeekLoader::load(const PeekItem& item, QObject* receiver, std::function<void(PeekFacts)> done)
{
    work_.run([reader = reader_, item] { return reader(item); },
        [receiver = QPointer<QObject>(receiver), done = std::move(done)](PeekFacts facts) {
            if (receiver) {
                done(std::move(facts));
            }
        });
}

} // namespace bytemere
