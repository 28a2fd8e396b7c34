// The one app-wide model: owns the services of the launch (AppAssembly), the scan session and the models
// of the main window's navigation, the recognizers, the review marks and the staging list, and carries
// what one part's change means for the others. Lives on the main thread.
#pragma once

#include "app/model/app/AppAssembly.h"
#include "app/model/app/NavigationModel.h"
#include "app/model/app/RecognizersModel.h"
#include "app/model/app/Recommendation.h"
#include "app/model/app/ReviewMarksModel.h"
#include "app/model/app/ScriptSaves.h"
#include "app/model/app/StagingCommands.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/WorkerPool.h"
#include "app/model/desktop/AppEnvironment.h"
#include "app/model/desktop/IconLoading.h"
#include "app/model/desktop/IconStore.h"
#include "app/model/desktop/WorkspaceBundleResolver.h"
#include "core/decisions/ReviewIndex.h"
#include "core/decisions/ReviewMarksFile.h"
#include "core/decisions/ReviewState.h"
#include "core/explain/ExplainService.h"
#include "core/explain/ExplanationCache.h"
#include "core/explain/FoundationModelExplainProvider.h"
#include "core/scan/FileSystem.h"
#include "core/scan/ScanFixture.h"
#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/UserRecognizersFile.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

class DirNode;
class ScanSessionModel;

class AppModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bytemere::HeuristicsDatabase heuristics READ heuristics NOTIFY heuristicsChanged)
    Q_PROPERTY(
        std::shared_ptr<const bytemere::ExplainService> explainService READ explainService NOTIFY explainServiceChanged)
    Q_PROPERTY(bytemere::UserRecognizersFile userRecognizers READ userRecognizers NOTIFY userRecognizersChanged)
    Q_PROPERTY(bytemere::ReviewMarksFile reviewMarks READ reviewMarks NOTIFY reviewMarksChanged)
    Q_PROPERTY(bytemere::ReviewIndex reviewIndex READ reviewIndex NOTIFY reviewIndexChanged)
    Q_PROPERTY(std::optional<bytemere::AppModel::StoreNotice> storeNotice READ storeNotice NOTIFY storeNoticeChanged)

public:
    using Demonstration = AppAssembly::Demonstration;

    // The state files that could not be read at start-up: the application started without them, and
    // each is set aside by the first save rather than overwritten.
    struct StoreNotice {
        QString title;
        QString message;
        std::vector<std::string> files; // absolute paths

        bool operator==(const StoreNotice&) const = default;
    };

    // The launch AppAssembly::fromEnvironment chooses. `iconLoading` is the desktop's (app/platform); without it the
    // icon store finds no icons. The caller owns the model (it has no QObject parent).
    [[nodiscard]] static std::unique_ptr<AppModel> makeFromEnvironment(
        const EnvironmentMap& environment, std::shared_ptr<const IconLoading> iconLoading = nullptr);

    // The launch AppAssembly::make chooses (see there for a demonstration's).
    AppModel(AppPaths paths, std::shared_ptr<const FileSystem> fileSystem, std::int64_t referenceNowSec,
        std::optional<Demonstration> demonstration = std::nullopt,
        std::shared_ptr<const IconLoading> iconLoading = nullptr, QObject* parent = nullptr);
    // Builds the models over the services of `assembly`, loading the state files before anything saves
    // them.
    explicit AppModel(
        AppAssembly assembly, std::shared_ptr<const IconLoading> iconLoading = nullptr, QObject* parent = nullptr);
    ~AppModel() override;
    Q_DISABLE_COPY_MOVE(AppModel)

    // --- Fixed at construction

    [[nodiscard]] IconStore& icons() const noexcept { return *icons_; }
    [[nodiscard]] ScanSessionModel& session() const noexcept { return *session_; }
    [[nodiscard]] StagingModel& staging() const noexcept { return *staging_; }
    [[nodiscard]] ReviewMarksModel& reviewMarksModel() const noexcept { return *reviewMarks_; }
    [[nodiscard]] RecognizersModel& recognizers() const noexcept { return *recognizers_; }
    // Where "Save as Shell Script…" writes; what a save comes to is told as the staging notice.
    [[nodiscard]] ScriptSaves& scriptSaves() const noexcept { return *scripts_; }
    [[nodiscard]] const std::shared_ptr<const FileSystem>& fileSystem() const noexcept { return fileSystem_; }
    [[nodiscard]] const std::shared_ptr<WorkspaceBundleResolver>& bundleResolver() const noexcept
    {
        return bundleResolver_;
    }
    [[nodiscard]] const std::shared_ptr<ExplanationCache>& explanationCache() const noexcept
    {
        return explanationCache_;
    }
    [[nodiscard]] const std::shared_ptr<const FoundationModelExplainProvider>& modelProvider() const noexcept
    {
        return modelProvider_;
    }
    // The built-in rules as loaded at launch, "~" expanded, in file order.
    [[nodiscard]] const std::vector<HeuristicRule>& builtInRules() const noexcept
    {
        return recognizers_->builtInRules();
    }
    // The home folder of "~" in rules, review marks and staged items (the demonstration's in one).
    [[nodiscard]] const std::string& ruleHomePath() const noexcept { return ruleHomePath_; }
    [[nodiscard]] const AppPaths& paths() const noexcept { return paths_; }
    // Where recognizers.json, reviewed.json and staged.json live.
    [[nodiscard]] const std::string& stateFolder() const noexcept { return stateFolder_; }
    [[nodiscard]] std::int64_t referenceNowSec() const noexcept { return referenceNowSec_; }
    // Present only in a demonstration launch; never changes. "Present" is what demonstration mode means.
    [[nodiscard]] const std::optional<ScanFixture>& launchFixture() const noexcept { return launchFixture_; }
    [[nodiscard]] const std::optional<std::string>& launchView() const noexcept { return launchView_; }
    [[nodiscard]] const std::optional<std::string>& launchScope() const noexcept { return launchScope_; }
    [[nodiscard]] const std::optional<std::string>& launchStage() const noexcept { return launchStage_; }

    // The current time in whole seconds since 1970; the reference time in a demonstration.
    [[nodiscard]] std::int64_t nowSec() const;

    // --- Observed state

    [[nodiscard]] const HeuristicsDatabase& heuristics() const noexcept { return recognizers_->heuristics(); }
    [[nodiscard]] const std::shared_ptr<const ExplainService>& explainService() const noexcept
    {
        return recognizers_->explainService();
    }
    [[nodiscard]] const UserRecognizersFile& userRecognizers() const noexcept
    {
        return recognizers_->userRecognizers();
    }
    [[nodiscard]] const ReviewMarksFile& reviewMarks() const noexcept { return reviewMarks_->marks(); }
    [[nodiscard]] const ReviewIndex& reviewIndex() const noexcept { return reviewMarks_->index(); }
    [[nodiscard]] const std::optional<StoreNotice>& storeNotice() const noexcept { return storeNotice_; }
    // The notice has been shown: it is never shown again in this run.
    void dismissStoreNotice();
    // Waits for the stores' writes and the presence checks started so far (they run on workers); for
    // checks of the files. Their answers arrive with the next events.
    void waitForSaves()
    {
        probes_.waitForDone();
        saves_.waitForDone();
    }
    // The ordered worker that writes the stores, one write after another.
    [[nodiscard]] WorkerPool& saveWorker() { return saves_; }
    // The worker the inspector's explanations run on. It lives as long as the model, so a view's
    // explanation that goes away never waits for it, and neither does quitting: an explanation reads
    // facts from the disk and holds its service, and its one write (a model answer kept in the cache)
    // replaces the cache file whole, so leaving it unfinished loses at most that answer.
    [[nodiscard]] WorkerPool& explanationWorkers() { return explanations_; }
    // The worker of short looks at the disk (whether a path is there, what it is): a view asks there,
    // never on the interface thread, so a stalled mount cannot freeze a window.
    [[nodiscard]] WorkerPool& presenceChecks() { return probes_; }

    // --- Selection and navigation: the navigation model's, which these forward to so that the views keep
    // one model to read and watch. Its signals are this model's signals of the same names.

    [[nodiscard]] NavigationModel& navigation() const noexcept { return *navigation_; }
    [[nodiscard]] const std::optional<SidebarItem>& sidebarSelection() const noexcept
    {
        return navigation_->sidebarSelection();
    }
    void setSidebarSelection(const std::optional<SidebarItem>& value) { navigation_->setSidebarSelection(value); }
    [[nodiscard]] MainMode mainMode() const noexcept { return navigation_->mainMode(); }
    void setMainMode(MainMode value) { navigation_->setMainMode(value); }
    [[nodiscard]] const std::optional<std::uint32_t>& scopeNodeID() const noexcept
    {
        return navigation_->scopeNodeID();
    }
    void setScopeNodeID(const std::optional<std::uint32_t>& value) { navigation_->setScopeNodeID(value); }
    [[nodiscard]] const std::optional<InspectorTarget>& target() const noexcept { return navigation_->target(); }
    void setTarget(const std::optional<InspectorTarget>& value) { navigation_->setTarget(value); }
    void updateTarget(const std::function<void(InspectorTarget&)>& change) { navigation_->updateTarget(change); }
    [[nodiscard]] const std::vector<CategoryInstance>& multiSelection() const noexcept
    {
        return navigation_->multiSelection();
    }
    void setMultiSelection(const std::vector<CategoryInstance>& value) { navigation_->setMultiSelection(value); }
    [[nodiscard]] const std::optional<std::string>& selectedRecommendationGroup() const noexcept
    {
        return navigation_->selectedRecommendationGroup();
    }
    void setSelectedRecommendationGroup(const std::optional<std::string>& value)
    {
        navigation_->setSelectedRecommendationGroup(value);
    }
    [[nodiscard]] const std::optional<TreeReveal>& treeReveal() const noexcept { return navigation_->treeReveal(); }
    void setTreeReveal(const std::optional<TreeReveal>& value) { navigation_->setTreeReveal(value); }
    [[nodiscard]] TreeOutlineMemory& treeOutlineMemory() noexcept { return navigation_->treeOutlineMemory(); }
    [[nodiscard]] DirNode* scopeNode() const { return navigation_->scopeNode(); }
    [[nodiscard]] DirNode* targetNode(const InspectorTarget& target) const { return navigation_->targetNode(target); }
    [[nodiscard]] static InspectorTarget targetForNode(const DirNode& node)
    {
        return NavigationModel::targetForNode(node);
    }
    void revealInTree(const std::string& path) { navigation_->revealInTree(path); }
    void selectInstance(const CategoryInstance& instance) { navigation_->selectInstance(instance); }
    void scopeInto(const DirNode& node) { navigation_->scopeInto(node); }
    void scopeUp() { navigation_->scopeUp(); }

    // --- Scans

    // Starts a scan of `path` the way the welcome window does: scope, target and sidebar reset first.
    // While a removal runs, the scan waits for its end (see deferredScan).
    void startScan(const std::string& path);
    // Cancels and resets the scan, then resets scope, target and sidebar.
    void closeScan();
    // Scans the current root again, or the folder of a scan that could not start; nothing when no scan
    // was asked for. Waits for a running removal.
    void rescan();

    // --- Staging and removal: StagingCommands' calls, for the views that hold only this model.

    void toggleStaging(const std::vector<CategoryInstance>& instances) { bytemere::toggleStaging(*this, instances); }
    void stageTarget(const InspectorTarget& target) { bytemere::stageTarget(*this, target); }
    void stageInstances(const std::vector<CategoryInstance>& instances) { bytemere::stageInstances(*this, instances); }
    void stageNodes(const std::vector<const DirNode*>& nodes) { bytemere::stageNodes(*this, nodes); }
    void requestRemoval(const std::optional<std::vector<std::string>>& paths, RemovalMethod method)
    {
        bytemere::requestRemoval(*this, paths, method);
    }
    bool confirmRemoval(const StagingModel::PendingRemoval& pending)
    {
        return bytemere::confirmRemoval(*this, pending);
    }
    // A scan asked for while a removal runs starts when the run ends, so that it sees the disk as the run
    // left it; the path it will scan, meanwhile.
    [[nodiscard]] const std::optional<std::string>& deferredScan() const noexcept { return deferredScan_; }

    // --- Review marks

    [[nodiscard]] ReviewState isTargetReviewed(const InspectorTarget& target) const;
    [[nodiscard]] ReviewState isNodeReviewed(const DirNode& node) const;
    void markTargetReviewed(const InspectorTarget& target);
    // The review marks' own calls (see ReviewMarksModel).
    void markNodeReviewed(const DirNode& node) { reviewMarks_->markNode(node); }
    void markInstanceReviewed(const CategoryInstance& instance) { reviewMarks_->markInstance(instance); }
    void markInstancesReviewed(const std::vector<CategoryInstance>& instances)
    {
        reviewMarks_->markInstances(instances);
    }
    void removeReviewMarks(const std::vector<std::string>& storedPaths) { reviewMarks_->removeMarks(storedPaths); }
    void pruneReviewMarks() { reviewMarks_->prune(); }

    void saveReviewMarks(const ReviewMarksFile& file) { reviewMarks_->save(file); }

    // --- Recommendations

    // The recommendations of the current scan (see makeRecommendations), by the recognizer database that
    // classified it (a saved change takes effect with the next scan). Kept until the scan's
    // instances, the review marks or the recognizer database change; the reference holds until the next
    // call.
    [[nodiscard]] const std::vector<Recommendation>& recommendations(bool includeReviewed);

    // --- The user's recognizers

    // The recognizers' own calls (see RecognizersModel).
    [[nodiscard]] std::vector<std::string> allRuleIDs() const { return recognizers_->allRuleIDs(); }
    void deleteUserRecognizer(const std::string& ruleID) { recognizers_->deleteUserRecognizer(ruleID); }
    void setRecognizerDisabled(const std::string& ruleID, bool enabled)
    {
        recognizers_->setRecognizerDisabled(ruleID, enabled);
    }
    // `answer`, when given, learns whether the file reached the disk (see RecognizersModel::save).
    void saveUserRecognizers(const UserRecognizersFile& file, RecognizersModel::Answer answer = {})
    {
        recognizers_->save(file, std::move(answer));
    }
    // Why the last write of the recognizers failed, in the user's words.
    [[nodiscard]] const QString& lastRecognizerSaveFailure() const noexcept
    {
        return recognizers_->lastSaveFailure();
    }

    // --- Callbacks of the session and the staging model

    // After a scan: prunes the review marks, then reconciles the staging list.
    void handleScanFinished();
    // After a removal: drops the removed paths (and what was inside them) from the target, the multiple
    // selection and the review marks, and a scope whose folder left the tree.
    void handleRemovedPaths(const std::vector<std::string>& paths);

signals:
    void heuristicsChanged();
    void explainServiceChanged();
    void userRecognizersChanged();
    void reviewMarksChanged();
    void reviewIndexChanged();
    void storeNoticeChanged();
    // Sent as the navigation model sends them.
    void sidebarSelectionChanged();
    void mainModeChanged();
    void scopeNodeIDChanged();
    void targetChanged();
    void multiSelectionChanged();
    void selectedRecommendationGroupChanged();
    void treeRevealChanged();
    void deferredScanChanged();

private:
    struct RecommendationsCache;

    void handleVanishedPaths(const std::vector<std::string>& paths);
    void forgetPaths(const std::vector<std::string>& paths);
    void beginScan(const std::string& path);
    void runDeferredScan();

    // The ordered worker that writes the stores; destroyed last, so quitting waits for the last save.
    WorkerPool saves_ {QStringLiteral("Bytemere saves")};
    WorkerPool explanations_ {QStringLiteral("Bytemere explain"), 1, WorkerPool::Teardown::leaveWorkInFlight};
    // Where items are looked for on the disk, apart from the saves, which a stalled mount must not hold up.
    WorkerPool probes_ {QStringLiteral("Bytemere presence"), 1, WorkerPool::Teardown::leaveWorkInFlight};
    const AppPaths paths_;
    const std::shared_ptr<const FileSystem> fileSystem_;
    const std::int64_t referenceNowSec_;
    const std::function<std::int64_t()> clock_;
    const std::string stateFolder_;
    const std::string ruleHomePath_;
    const std::optional<ScanFixture> launchFixture_;
    const std::optional<std::string> launchView_;
    const std::optional<std::string> launchScope_;
    const std::optional<std::string> launchStage_;
    const std::shared_ptr<ExplanationCache> explanationCache_;
    const std::shared_ptr<WorkspaceBundleResolver> bundleResolver_;
    const std::shared_ptr<const FoundationModelExplainProvider> modelProvider_;
    std::unique_ptr<IconStore> icons_;
    std::optional<StoreNotice> storeNotice_;
    std::optional<std::string> deferredScan_;

    std::unique_ptr<RecommendationsCache> recommendationsCache_;

    // Declared in this order so that the models that refer to the session go first.
    std::unique_ptr<ScanSessionModel> session_;
    std::unique_ptr<NavigationModel> navigation_;
    std::unique_ptr<RecognizersModel> recognizers_;
    std::unique_ptr<ReviewMarksModel> reviewMarks_;
    std::unique_ptr<StagingModel> staging_;
    std::unique_ptr<ScriptSaves> scripts_;
};

} // namespace bytemere
