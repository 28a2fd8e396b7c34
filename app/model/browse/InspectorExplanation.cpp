/*
 * Builds explanation requests from a target and its tree node, then runs them in two stages on a
 * worker pool: a quick answer, then a full one when the service can explain more. `explain` and
 * `clear` bump a generation counter that is shared with workers through a shared pointer. Workers
 * check it before blocking calls, and main-thread continuations compare it, along with the target
 * path, before applying results. Shown-answer bookkeeping decides whether a quick answer may
 * replace a full one and whether a late full answer may still show. `attach` ties a run to each
 * change of the app model's target.
 */
#include "app/model/browse/InspectorExplanation.h"

#include "app/model/app/AppModel.h"
#include "app/model/common/SetAndNotify.h"
#include "app/model/session/DirNode.h"
#include "core/decisions/HomePath.h"
#include "core/explain/ExplainService.h"
#include "core/explain/FoundationModelExplainProvider.h"

#include <algorithm>

namespace bytemere {
namespace {

// Caps on the sample names and category shares a request carries.
constexpr std::size_t sampleChildLimit = 12;
constexpr std::size_t categoryShareLimit = 3;

// Copies the child pointers, so sorting never reorders the node's own children. Stability keeps
// tree order for equal sizes.
std::vector<const DirNode*> childrenLargestFirst(const DirNode& node)
{
    std::vector<const DirNode*> children(node.children().begin(), node.children().end());
    std::stable_sort(children.begin(), children.end(),
        [](const DirNode* a, const DirNode* b) { return a->totalBytes() > b->totalBytes(); });
    return children;
}

} // namespace

ExplainCalls explainCallsFor(
    std::shared_ptr<const ExplainService> service, std::shared_ptr<const FoundationModelExplainProvider> modelProvider)
{
    ExplainCalls calls;
    // Each call captures the shared pointer, so the service stays alive while a worker is using
    // it, even if the model replaces it.
    calls.quickExplanation = [service](const ExplainRequest& request) {
        return service ? service->quickExplanation(request) : ExplainService::fallbackExplanation(request);
    };
    calls.canExplain = [service](const ExplainRequest& request) { return service && service->canExplain(request); };
    calls.explanation = [service](const ExplainRequest& request) {
        return service ? service->explanation(request) : ExplainService::fallbackExplanation(request);
    };
    // With no provider there is no reason, so the fallback answer shows without an explanation of
    // why.
    calls.unavailableMessage = [modelProvider]() -> std::optional<std::string> {
        return modelProvider ? modelProvider->unavailableMessage() : std::nullopt;
    };
    return calls;
}

std::vector<std::string> largestChildNames(const DirNode* node)
{
    std::vector<std::string> names;
    if (node == nullptr) {
        return names;
    }
    for (const DirNode* child : childrenLargestFirst(*node)) {
        // For example, a folder with 20 children yields the names of its 12 largest.
        if (names.size() == sampleChildLimit) {
            break;
        }
        names.emplace_back(child->name());
    }
    return names;
}

std::optional<DirShape> folderShape(const InspectorTarget& target, const DirNode* node)
{
    if (!target.isDirectory || node == nullptr) {
        return std::nullopt;
    }
    DirShape shape;
    shape.fileCount = node->totalCount();
    shape.childDirectoryCount = static_cast<std::int64_t>(node->children().size());
    const std::vector<const DirNode*> children = childrenLargestFirst(*node);
    if (!children.empty()) {
        shape.largestChildName = children.front()->name();
        shape.largestChildBytes = children.front()->totalBytes();
    }
    shape.newestModifiedSec = node->newestMtimeSec();
    const auto& bytes = node->bytesByCategory();
    // The index is the category's raw value. Raws with no category, or with zero bytes, are
    // skipped.
    for (std::size_t raw = 0; raw < bytes.size(); ++raw) {
        const std::optional<FileCategory> category = fileCategoryFromRaw(static_cast<std::int64_t>(raw));
        if (bytes[raw] > 0 && category) {
            shape.categories.push_back(CategoryShare {*category, bytes[raw]});
        }
    }
    std::stable_sort(shape.categories.begin(), shape.categories.end(),
        [](const CategoryShare& a, const CategoryShare& b) { return a.bytes > b.bytes; });
    // For example, five categories with bytes keep the three largest.
    if (shape.categories.size() > categoryShareLimit) {
        shape.categories.resize(categoryShareLimit);
    }
    return shape;
}

ExplainRequest makeExplainRequest(const InspectorTarget& target, const DirNode* node, const std::string& homePath)
{
    ExplainRequest request;
    // The abbreviated path is for the model's text. `absolutePath` keeps the full one for reading
    // from disk.
    request.path = homePath.empty() ? target.path : abbreviateHome(target.path, homePath);
    request.absolutePath = target.path;
    request.isDirectory = target.isDirectory;
    request.allocatedBytes = target.bytes;
    request.modified = static_cast<double>(target.modifiedSec);
    request.ruleID = target.ruleID;
    request.sampleChildNames = largestChildNames(node);
    request.shape = folderShape(target, node);
    request.isMeasured = target.isMeasured;
    request.isUnreadable = target.isUnreadable;
    return request;
}

InspectorExplanation::InspectorExplanation(WorkerPool& workers, std::function<ExplainCalls()> calls, QObject* parent)
    : QObject(parent)
    , calls_(std::move(calls))
    , work_(workers, this)
{
}

InspectorExplanation::~InspectorExplanation()
{
    // A worker still running sees a newer generation and skips its remaining guarded calls.
    ++*generation_;
}

void InspectorExplanation::clear()
{
    // Bumping the generation and resetting the path makes pending quick and full results fail
    // their checks, so nothing from before the clear is shown.
    ++*generation_;
    targetPath_.reset();
    request_.reset();
    shownRun_ = 0;
    shownIsFull_ = false;
    shownRuleID_.reset();
    setExplanation(std::nullopt);
    setEnriching(false);
    setReason(std::nullopt);
}

void InspectorExplanation::explain(const std::optional<InspectorTarget>& target, const ExplainRequest& request)
{
    if (!target) {
        clear();
        return;
    }
    // An identical request for the same target starts nothing and keeps the current answer and
    // state.
    if (targetPath_ == target->path && request_ == request) {
        return;
    }
    const std::uint64_t generation = ++*generation_;
    // For a new target, `targetSince_` becomes this run, so full answers from an earlier visit are
    // refused. Any full answer then on screen no longer counts, so the new quick answer replaces
    // it.
    if (targetPath_ != target->path) {
        targetSince_ = generation;
        shownIsFull_ = false;
    }
    targetPath_ = target->path;
    request_ = request;
    const std::string path = target->path;
    // The calls are fetched on the main thread when the run starts. Without a factory, the
    // null-service calls give the fallback answer and cannot explain more.
    const ExplainCalls calls = calls_ ? calls_() : explainCallsFor(nullptr, nullptr);
    // Workers hold the counter by shared pointer, so it outlives this object.
    const std::shared_ptr<std::atomic<std::uint64_t>> counter = generation_;
    // The quick answer first; the full one, which may take seconds, only for a run still the latest.
    work_.run(
        [counter, generation, request, calls] {
            QuickResult quick;
            if (counter->load() != generation) {
                return quick; // superseded before it began: applying it changes nothing
            }
            quick.quick = calls.quickExplanation(request);
            quick.canExplain = calls.canExplain(request);
            // A reason is sought only when no full answer will come and the quick answer is itself
            // the fallback.
            if (!quick.canExplain && quick.quick.source == ExplanationSource::fallback && calls.unavailableMessage) {
                quick.reason = calls.unavailableMessage();
            }
            return quick;
        },
        [this, counter, generation, path, request, calls](QuickResult quick) {
            applyQuick(generation, path, quick);
            // The full stage starts only when the service can explain more and no newer run has
            // begun since.
            if (!quick.canExplain || !isLatest(generation)) {
                return;
            }
            work_.run(
                [counter, generation, request, calls] {
                    FullResult result;
                    result.full = calls.explanation(request);
                    // The reason's call is skipped for a run that is no longer the latest. The
                    // full explanation itself is still computed.
                    if (result.full.source == ExplanationSource::fallback && counter->load() == generation
                        && calls.unavailableMessage) {
                        result.reason = calls.unavailableMessage();
                    }
                    return result;
                },
                [this, generation, path, ruleID = request.ruleID](
                    const FullResult& result) { applyFull(generation, path, ruleID, result.full, result.reason); });
        });
}

bool InspectorExplanation::isLatest(std::uint64_t generation) const
{
    return generation == generation_->load();
}

bool InspectorExplanation::isCurrent(std::uint64_t generation, const std::string& path) const
{
    return isLatest(generation) && targetPath_ == path;
}

void InspectorExplanation::applyQuick(std::uint64_t generation, const std::string& path, const QuickResult& result)
{
    if (!isCurrent(generation, path)) {
        return;
    }
    // A full answer for this target stays until this run's full one replaces it, unless the
    // recognizer changed or no full answer will come.
    const bool keepFull = shownIsFull_ && result.canExplain && request_ && shownRuleID_ == request_->ruleID;
    if (!keepFull) {
        shownRuleID_ = request_ ? request_->ruleID : std::nullopt;
        setExplanation(result.quick);
        setReason(result.reason);
        shownRun_ = generation;
        shownIsFull_ = false;
    }
    // Enriching stays true while a full answer is still expected. Otherwise the quick answer
    // settles the run.
    setEnriching(result.canExplain);
    if (!result.canExplain) {
        emit runSettled();
    }
}

void InspectorExplanation::applyFull(std::uint64_t generation, const std::string& path,
    const std::optional<std::string>& ruleID, const Explanation& full, const std::optional<std::string>& reason)
{
    // An earlier run for the same target may still show its answer, never over a later run's.
    if (targetPath_ != path || generation < targetSince_ || generation < shownRun_) {
        return;
    }
    // Only the latest run ends enriching and reports settled. An earlier run's full answer shows
    // while the latest run's is still pending.
    const bool latest = isLatest(generation);
    if (latest) {
        setEnriching(false);
    }
    shownRun_ = generation;
    shownIsFull_ = true;
    shownRuleID_ = ruleID;
    setExplanation(full);
    // A reason is shown only beside a fallback answer. A real full answer clears any earlier
    // reason.
    setReason(full.source == ExplanationSource::fallback ? reason : std::nullopt);
    if (latest) {
        emit runSettled();
    }
}

void InspectorExplanation::setExplanation(std::optional<Explanation> value)
{
    setAndNotify(this, explanation_, std::move(value), &InspectorExplanation::explanationChanged);
}

void InspectorExplanation::setEnriching(bool value)
{
    setAndNotify(this, isEnriching_, value, &InspectorExplanation::isEnrichingChanged);
}

void InspectorExplanation::setReason(std::optional<std::string> value)
{
    setAndNotify(this, modelUnavailableReason_, std::move(value), &InspectorExplanation::modelUnavailableReasonChanged);
}

InspectorExplanation* InspectorExplanation::attach(AppModel& app, QObject* parent)
{
    // The lambdas capture the model by pointer, so the app model must outlive the returned object.
    AppModel* model = &app;
    auto* flow = new InspectorExplanation(
        model->explanationWorkers(),
        [model] { return explainCallsFor(model->explainService(), model->modelProvider()); }, parent);
    auto run = [model, flow] {
        const std::optional<InspectorTarget>& target = model->target();
        if (!target) {
            flow->clear();
            return;
        }
        flow->explain(target, makeExplainRequest(*target, model->targetNode(*target), model->ruleHomePath()));
    };
    // `flow` is the connection's context, so the connection ends when it is destroyed.
    QObject::connect(model, &AppModel::targetChanged, flow, run);
    // Starts a run for the target present at attach time, not only for later changes.
    run();
    return flow;
}

} // namespace bytemere
