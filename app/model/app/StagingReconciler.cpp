/*
 * Runs the presence probe over a batch of paths on the probes worker and hands only the vanished
 * ones back on the context's thread.
 */
#include "app/model/app/StagingReconciler.h"

#include <utility>

namespace bytemere {

StagingReconciler::StagingReconciler(WorkerPool& probes, QObject* context, PresenceProbe presence)
    : presence_(std::move(presence))
    , work_(probes, context)
{
}

void StagingReconciler::findVanished(
    std::vector<std::string> paths, std::function<void(std::vector<std::string>)> answer)
{
    // No job is queued for an empty batch.
    if (paths.empty()) {
        return;
    }
    // The probe and the paths are moved into the job, so the worker never touches the reconciler.
    work_.run([presence = presence_, paths = std::move(paths)] { return vanishedAmong(paths, presence); },
        [answer = std::move(answer)](std::vector<std::string> vanished) {
            // An empty result is dropped, so `answer` is called only when there is something to
            // drop.
            if (!vanished.empty()) {
                answer(std::move(vanished));
            }
        });
}

} // namespace bytemere
