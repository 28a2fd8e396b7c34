#include "app/browse/PeekLoader.h"

#include <QThreadPool>

#include <mutex>

namespace bytemere {

// Where pool threads post results: the loader while it lives, nothing after. The lock makes the
// loader's destruction and a thread's posting exclude each other.
struct PeekLoader::Mailbox {
    std::mutex mutex;
    QObject* target = nullptr;
};

PeekLoader::PeekLoader(Reader reader, int threadCount, QObject* parent)
    : QObject(parent)
    , reader_(std::move(reader))
    , mailbox_(std::make_shared<Mailbox>())
    , pool_(std::make_unique<QThreadPool>())
{
    mailbox_->target = this;
    pool_->setMaxThreadCount(threadCount);
    pool_->setObjectName(QStringLiteral("bm-peek"));
}

PeekLoader::~PeekLoader()
{
    {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->target = nullptr;
    }
    pool_->clear();
    if (!pool_->waitForDone(0)) {
        // A read is still blocked in the kernel; it holds only its own copies and the mailbox.
        static_cast<void>(pool_.release());
    }
}

void PeekLoader::load(const PeekItem& item, QObject* receiver, std::function<void(PeekFacts)> done)
{
    QPointer<QObject> guard(receiver);
    pool_->start(
        [reader = reader_, mailbox = mailbox_, item, guard = std::move(guard), done = std::move(done)]() mutable {
            PeekFacts facts = reader(item);
            std::lock_guard lock(mailbox->mutex);
            if (mailbox->target == nullptr) {
                return;
            }
            QMetaObject::invokeMethod(
                mailbox->target,
                [guard = std::move(guard), done = std::move(done), facts = std::move(facts)]() mutable {
                    if (guard) {
                        done(std::move(facts));
                    }
                },
                Qt::QueuedConnection);
        });
}

} // namespace bytemere
