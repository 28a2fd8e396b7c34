/*
 * Keeps only the newest pending write in a shared slot and queues one worker job per save.
 * Whichever job runs first takes and performs that write, and a failure's message returns to the
 * context's thread through failed_.
 */
#include "app/model/common/LatestSave.h"

#include <exception>
#include <optional>
#include <utility>

namespace bytemere {

LatestSave::LatestSave(WorkerPool& pool, QObject* context, std::function<void(const QString&)> failed)
    : slot_(std::make_shared<Slot>())
    , failed_(std::move(failed))
    , work_(pool, context)
{
}

void LatestSave::save(std::function<void()> write)
{
    {
        const std::lock_guard lock(slot_->mutex);
        slot_->newest = std::move(write);
    }
    // One job per save; the first to run takes the newest write, the ones after find nothing left.
    work_.runToEnd(
        [slot = slot_]() -> std::optional<QString> {
            std::function<void()> write;
            {
                const std::lock_guard lock(slot->mutex);
                write = std::exchange(slot->newest, nullptr);
            }
            if (!write) {
                return std::nullopt;
            }
            try {
                write();
            } catch (const std::exception& error) {
                // The exception's message becomes the error that the completion callback passes to
                // failed_.
                return QString::fromUtf8(error.what());
            }
            return std::nullopt;
        },
        [this](std::optional<QString> error) {
            if (error) {
                failed_(*error);
            }
        });
}

} // namespace bytemere
