// The inspector's answer to "Why is this here?" for the shown target: the quick answer of the target's
// recognizer, then, when more can be known, the full answer with facts read from disk. The explanation
// service blocks, so every call runs on a worker; answers come back to the main thread and are applied
// only when they belong to the latest run for the target still shown.
#pragma once

#include "app/model/app/InspectorTarget.h"
#include "app/model/common/WorkerPool.h"
#include "core/explain/DirShape.h"
#include "core/explain/ExplainRequest.h"
#include "core/explain/Explanation.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

class AppModel;
class DirNode;
class ExplainService;
class FoundationModelExplainProvider;

// The four blocking calls a run makes; each may be called on any worker thread.
struct ExplainCalls {
    std::function<Explanation(const ExplainRequest&)> quickExplanation;
    std::function<bool(const ExplainRequest&)> canExplain;
    std::function<Explanation(const ExplainRequest&)> explanation;
    std::function<std::optional<std::string>()> unavailableMessage;
};

// The calls of a service and its model provider (either may be null: a null service answers with the
// fallback and cannot explain more; a null provider reports no reason).
[[nodiscard]] ExplainCalls explainCallsFor(
    std::shared_ptr<const ExplainService> service, std::shared_ptr<const FoundationModelExplainProvider> modelProvider);

// The names of the folder's 12 largest child folders, largest first (equal sizes keep tree order);
// empty without a node.
[[nodiscard]] std::vector<std::string> largestChildNames(const DirNode* node);

// The folder's shape for the request: only for a folder target with its node; the three largest
// categories with bytes, largest first (ties in category order).
[[nodiscard]] std::optional<DirShape> folderShape(const InspectorTarget& target, const DirNode* node);

// The request for a target: its path with the home folder written as "~", the rest from the target and
// the folder tree in memory (nothing is read from disk).
[[nodiscard]] ExplainRequest makeExplainRequest(
    const InspectorTarget& target, const DirNode* node, const std::string& homePath);

class InspectorExplanation final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<bytemere::Explanation> explanation READ explanation NOTIFY explanationChanged)
    Q_PROPERTY(bool isEnriching READ isEnriching NOTIFY isEnrichingChanged)
    Q_PROPERTY(std::optional<std::string> modelUnavailableReason READ modelUnavailableReason NOTIFY
            modelUnavailableReasonChanged)

public:
    // `calls` is asked for the calls at the start of each run, so a service rebuilt after a recognizer
    // edit serves the next run. Runs go to `workers`, which must outlive this object.
    InspectorExplanation(WorkerPool& workers, std::function<ExplainCalls()> calls, QObject* parent = nullptr);
    // Does not wait: a run in flight stops before its next blocking call, and its answers are dropped.
    ~InspectorExplanation() override;
    Q_DISABLE_COPY_MOVE(InspectorExplanation)

    [[nodiscard]] const std::optional<Explanation>& explanation() const noexcept { return explanation_; }
    [[nodiscard]] bool isEnriching() const noexcept { return isEnriching_; }
    [[nodiscard]] const std::optional<std::string>& modelUnavailableReason() const noexcept
    {
        return modelUnavailableReason_;
    }
    // The path of the target the state belongs to; absent without a target.
    [[nodiscard]] const std::optional<std::string>& targetPath() const noexcept { return targetPath_; }

    // Starts a run for the target (absent clears the state at once). The previous answer stays shown
    // until the new quick answer arrives; earlier runs for other targets are dropped from now on. A run
    // for the same target (its sizes changed as the scan went on) keeps a full answer on screen rather
    // than going back to the quick one, unless the recognizer changed; a full answer of an earlier run
    // for it is still shown when it comes first, but never replaces a later run's. The same request as
    // the latest run's starts nothing.
    void explain(const std::optional<InspectorTarget>& target, const ExplainRequest& request);
    // Clears the state: no target.
    void clear();

    // Follows the app-wide model's target: a run for every change of it, with the request built from
    // the session's tree and the model's home folder, and the calls of the model's current service.
    static InspectorExplanation* attach(AppModel& app, QObject* parent);

signals:
    void explanationChanged();
    void isEnrichingChanged();
    void modelUnavailableReasonChanged();
    // A run finished applying its results (the full answer, or the quick one when no more can come).
    void runSettled();

private:
    struct QuickResult {
        Explanation quick;
        bool canExplain = false;
        std::optional<std::string> reason;
    };

    void applyQuick(std::uint64_t generation, const std::string& path, const QuickResult& result);
    void applyFull(std::uint64_t generation, const std::string& path, const std::optional<std::string>& ruleID,
        const Explanation& full, const std::optional<std::string>& reason);
    [[nodiscard]] bool isCurrent(std::uint64_t generation, const std::string& path) const;
    [[nodiscard]] bool isLatest(std::uint64_t generation) const;
    void setExplanation(std::optional<Explanation> value);
    void setEnriching(bool value);
    void setReason(std::optional<std::string> value);

    std::function<ExplainCalls()> calls_;
    std::optional<Explanation> explanation_;
    bool isEnriching_ = false;
    std::optional<std::string> modelUnavailableReason_;
    std::optional<std::string> targetPath_;
    std::optional<ExplainRequest> request_;
    struct FullResult {
        Explanation full;
        std::optional<std::string> reason;
    };

    // The first run for the present target, and the run whose answer is shown (0 for none).
    std::uint64_t targetSince_ = 0;
    std::uint64_t shownRun_ = 0;
    bool shownIsFull_ = false;
    // The recognizer of the request whose answer is shown.
    std::optional<std::string> shownRuleID_;
    // Bumped by every run and clear; a worker reads it before each blocking call.
    std::shared_ptr<std::atomic<std::uint64_t>> generation_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Never superseded: an earlier run's full answer for the same target may still be shown.
    BackgroundWork work_; // last, so results stop before the rest goes
};

} // namespace bytemere
