/*
 * Builds the app-wide model from an AppAssembly and ties its parts together. The constructor
 * creates the recognizers, review marks, staging and script-save models over one scan session and
 * the shared save and probe workers. It collects the state files found unreadable into a one-time
 * store notice and forwards the parts' signals as this model's own. Scan requests wait while a
 * removal runs, and the deferred one starts when the removal ends. Recommendations are cached per
 * scan, instance version, review generation and recognizer generation. Paths that were removed or
 * vanished are dropped from the navigation and the review marks.
 */
#include "app/model/app/AppModel.h"

#include "app/model/app/StagingModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/HomePath.h"
#include "core/decisions/StagingStore.h"
#include "core/platform/FileProblem.h"

#include <QUuid>

#include <algorithm>
#include <cerrno>

namespace bytemere {

namespace {

// Wraps a name in curly double quotes, as the notice titles and messages show file names.
QString quoted(const QString& text)
{
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

// Gives no notice when every store read cleanly. Otherwise it chooses between three texts: a file
// standing where the state folder should be, one unreadable file, or several.
std::optional<AppModel::StoreNotice> storeNoticeFor(
    const std::vector<std::string>& files, const std::string& folder, const std::string& home)
{
    if (files.empty()) {
        return std::nullopt;
    }
    QStringList names;
    for (const std::string& file : files) {
        // Keeps only the last path component. With no '/', rfind gives npos, and npos + 1 wraps to
        // 0, so the whole string is used.
        names.append(quoted(QString::fromStdString(file.substr(file.rfind('/') + 1))));
    }
    AppModel::StoreNotice notice;
    notice.files = files;
    // A file where the folder should be: nothing stays in the folder and nothing can be set aside
    // there, so say what is wrong and what to do instead.
    if (const std::string file = platform::fileInPlaceOfFolder(folder); !file.empty()) {
        notice.title = QStringLiteral("Bytemere can\u2019t keep its files");
        notice.message
            = QString::fromStdString(platform::fileProblemText(ENOTDIR, abbreviateHome(file, home)))
            + QStringLiteral(" Until then Bytemere starts without your recognizers, review marks and staged items, "
                             "and can\u2019t save them.");
        return notice;
    }
    const QString where = QString::fromStdString(abbreviateHome(folder, home));
    // With files {"…/reviewed.json"}, the title reads “Bytemere couldn’t read “reviewed.json””.
    // With two files it reads “couldn’t read 2 of its files”, and the message lists both quoted
    // names, joined by ", ".
    if (files.size() == 1) {
        notice.title = QStringLiteral("Bytemere couldn\u2019t read %1").arg(names.front());
        notice.message = QStringLiteral("Bytemere started without it. The file stays in %1: when Bytemere next "
                                        "saves, it is kept beside the new one with \u201C.unreadable\u201D added to "
                                        "its name.")
                             .arg(where);
    } else {
        notice.title = QStringLiteral("Bytemere couldn\u2019t read %1 of its files").arg(files.size());
        notice.message = QStringLiteral("Bytemere started without %1. The files stay in %2: when Bytemere next "
                                        "saves, each is kept beside the new one with \u201C.unreadable\u201D added "
                                        "to its name.")
                             .arg(names.join(QStringLiteral(", ")), where);
    }
    return notice;
}

} // namespace

// All four keys must match the session and the models for the cached lists to be reused. Any
// mismatch replaces the whole cache, so both lists are rebuilt lazily.
struct AppModel::RecommendationsCache {
    quint64 scanIdentity = 0;
    qint64 instancesVersion = -1;
    std::uint64_t reviewGeneration = 0;
    std::uint64_t heuristicsGeneration = 0;
    // Without review marks the two are one list, made once.
    std::shared_ptr<const std::vector<Recommendation>> withReviewed;
    std::shared_ptr<const std::vector<Recommendation>> withoutReviewed;
};

// Lets AppAssembly choose the launch's services from the environment, then uses the assembly
// constructor.
std::unique_ptr<AppModel> AppModel::makeFromEnvironment(
    const EnvironmentMap& environment, std::shared_ptr<const IconLoading> iconLoading)
{
    return std::make_unique<AppModel>(AppAssembly::fromEnvironment(environment), std::move(iconLoading));
}

// Builds the assembly from explicit paths, file system, reference time and optional demonstration,
// then delegates.
AppModel::AppModel(AppPaths paths, std::shared_ptr<const FileSystem> fileSystem, std::int64_t referenceNowSec,
    std::optional<Demonstration> demonstration, std::shared_ptr<const IconLoading> iconLoading, QObject* parent)
    : AppModel(AppAssembly::make(std::move(paths), std::move(fileSystem), referenceNowSec, std::move(demonstration)),
        std::move(iconLoading), parent)
{
}

AppModel::AppModel(AppAssembly assembly, std::shared_ptr<const IconLoading> iconLoading, QObject* parent)
    : QObject(parent)
    , paths_(assembly.paths)
    , fileSystem_(assembly.fileSystem)
    , referenceNowSec_(assembly.referenceNowSec)
    , clock_(assembly.clock)
    , stateFolder_(assembly.stateFolder)
    , ruleHomePath_(assembly.ruleHomePath)
    , launchFixture_(std::move(assembly.launchFixture))
    , launchView_(std::move(assembly.launchView))
    , launchScope_(std::move(assembly.launchScope))
    , launchStage_(std::move(assembly.launchStage))
    , explanationCache_(assembly.explanationCache)
    , bundleResolver_(assembly.bundleResolver)
    , modelProvider_(assembly.modelProvider)
    , icons_(std::make_unique<IconStore>(std::move(iconLoading)))
    , recommendationsCache_(std::make_unique<RecommendationsCache>())
    , session_(std::make_unique<ScanSessionModel>(assembly.heuristics, fileSystem_, referenceNowSec_))
{
    // A demonstration launch has a fixture. It skips the store notice below, so it never reports
    // unreadable state files.
    const bool isDemonstration = launchFixture_.has_value();
    recognizers_ = std::make_unique<RecognizersModel>(
        RecognizersModel::Services {UserRecognizerStore(stateFolder_ + "/recognizers.json"),
            std::move(assembly.builtInRules), ruleHomePath_, fileSystem_, assembly.explainServiceFactory()},
        std::move(assembly.userRecognizers), std::move(assembly.heuristics), *session_, saves_);
    // The review marks get assembly.presence as an lvalue, and the staging model then moves it.
    // Swapping these two constructions would hand the review marks a moved-from value.
    reviewMarks_ = std::make_unique<ReviewMarksModel>(ReviewMarkStore(stateFolder_ + "/reviewed.json"), ruleHomePath_,
        clock_, assembly.presence, *session_, saves_, probes_);
    staging_ = std::make_unique<StagingModel>(
        StagingModel::Services {StagingStore(stateFolder_ + "/staged.json"), std::move(assembly.remover), ruleHomePath_,
            std::move(assembly.trash), std::move(assembly.userFolders), clock_, std::move(assembly.presence)},
        saves_, probes_, session_.get());
    // Both callbacks reach staging_ through this at call time. This is why the destructor frees
    // scripts_ before staging_.
    scripts_ = std::make_unique<ScriptSaves>([this] { return staging_->scriptJob(); },
        [this](const StagingModel::Notice& notice) { staging_->setNotice(notice); });

    // Each state file is read once, by its store; one found unusable is set aside by the store's first save.
    if (!isDemonstration) {
        std::vector<std::string> unusable;
        // The recognizers' flag comes from the assembly, and the other two come from the stores
        // the models just opened. The notice lists them in this order: recognizers, reviewed,
        // staged.
        for (const auto& [name, found] : {std::pair {"/recognizers.json", assembly.recognizersUnusable},
                 std::pair {"/reviewed.json", reviewMarks_->foundUnusableFile()},
                 std::pair {"/staged.json", staging_->storeFoundUnusableFile()}}) {
            if (found) {
                unusable.push_back(stateFolder_ + name);
            }
        }
        storeNotice_ = storeNoticeFor(unusable, stateFolder_, paths_.home);
    }

    // The app-wide signals of the parts, for the views that watch the app model.
    connect(recognizers_.get(), &RecognizersModel::heuristicsChanged, this, &AppModel::heuristicsChanged);
    connect(recognizers_.get(), &RecognizersModel::explainServiceChanged, this, &AppModel::explainServiceChanged);
    connect(recognizers_.get(), &RecognizersModel::userRecognizersChanged, this, &AppModel::userRecognizersChanged);
    connect(reviewMarks_.get(), &ReviewMarksModel::marksChanged, this, &AppModel::reviewMarksChanged);
    connect(reviewMarks_.get(), &ReviewMarksModel::indexChanged, this, &AppModel::reviewIndexChanged);
    // A store that could not be written shows again what it last wrote; the user is told as for the staged
    // list.
    const auto tellSaveFailed = [this](const QString& title, const QString& undone) {
        // Each failure becomes a staging notice with a fresh UUID. Its message is the fixed “back
        // as they were” sentence, a space, and the reason the save signal carries.
        return [this, title, undone](const QString& reason) {
            staging_->setNotice(StagingModel::Notice {QUuid::createUuid(), title, undone + QStringLiteral(" ") + reason});
        };
    };
    connect(reviewMarks_.get(), &ReviewMarksModel::saveFailed, this,
        tellSaveFailed(QStringLiteral("Couldn\u2019t save the review marks"),
            QStringLiteral("The review marks are back as they were last saved.")));
    connect(recognizers_.get(), &RecognizersModel::saveFailed, this,
        tellSaveFailed(QStringLiteral("Couldn\u2019t save your recognizers"),
            QStringLiteral("Your recognizers are back as they were last saved.")));
    // Connections end with this model, so neither model ever calls into a model that is gone.
    connect(session_.get(), &ScanSessionModel::scanFinished, this, &AppModel::handleScanFinished);
    connect(staging_.get(), &StagingModel::pathsRemoved, this, &AppModel::handleRemovedPaths);
    connect(staging_.get(), &StagingModel::pathsVanished, this, &AppModel::handleVanishedPaths);
    // When a removal ends, a scan asked for during it starts now, so it sees the disk as the
    // removal left it.
    connect(staging_.get(), &StagingModel::removalFinished, this, &AppModel::runDeferredScan);
    // The navigation follows the session itself (it comes after the models above, as its connections do).
    navigation_ = std::make_unique<NavigationModel>(*session_);
    // Each navigation signal is relayed by the AppModel signal of the same name, so views watch
    // only this model.
    for (auto [from, to] : {std::pair {&NavigationModel::sidebarSelectionChanged, &AppModel::sidebarSelectionChanged},
             std::pair {&NavigationModel::mainModeChanged, &AppModel::mainModeChanged},
             std::pair {&NavigationModel::scopeNodeIDChanged, &AppModel::scopeNodeIDChanged},
             std::pair {&NavigationModel::targetChanged, &AppModel::targetChanged},
             std::pair {&NavigationModel::multiSelectionChanged, &AppModel::multiSelectionChanged},
             std::pair {
                 &NavigationModel::selectedRecommendationGroupChanged, &AppModel::selectedRecommendationGroupChanged},
             std::pair {&NavigationModel::treeRevealChanged, &AppModel::treeRevealChanged}}) {
        connect(navigation_.get(), from, this, to);
    }
}

// The models that refer to the session are freed first, starting with scripts_, whose callbacks
// use staging_. Only then is the session shut down. The remaining members, including the workers,
// are destroyed afterwards in reverse declaration order.
AppModel::~AppModel()
{
    scripts_.reset();
    staging_.reset();
    reviewMarks_.reset();
    recognizers_.reset();
    session_->shutdown();
}

std::int64_t AppModel::nowSec() const
{
    // Comes from the assembly; the header says it gives the reference time in a demonstration.
    return clock_();
}

// --- Observed state

void AppModel::dismissStoreNotice()
{
    // The signal is sent only when a notice was present, so repeated dismissals stay silent.
    if (storeNotice_) {
        storeNotice_.reset();
        emit storeNoticeChanged();
    }
}

// --- Scans

void AppModel::startScan(const std::string& path)
{
    // During a removal only the latest request is kept. Requests for A and then B leave B to run
    // alone. Asking for the same path again sends no signal.
    if (staging_->isRemoving()) {
        if (deferredScan_ != path) {
            deferredScan_ = path;
            emit deferredScanChanged();
        }
        return;
    }
    beginScan(path);
}

void AppModel::beginScan(const std::string& path)
{
    // The navigation is reset before the scan starts, so no target or scope refers to the old
    // tree.
    navigation_->reset();
    session_->scan(path);
}

void AppModel::closeScan()
{
    // Drops a waiting scan, so closing is not undone when a removal ends.
    if (deferredScan_) {
        deferredScan_.reset();
        emit deferredScanChanged();
    }
    session_->cancel();
    session_->reset();
    navigation_->reset();
}

void AppModel::rescan()
{
    // A copy: the scan frees the node whose path this is. A scan that could not start has no root,
    // only the folder it was asked for.
    const DirNode* root = session_->root();
    // With no root and no requested path, nothing is rescanned. Going through startScan lets a
    // rescan wait for a running removal.
    const std::optional<std::string> path
        = root != nullptr ? std::optional<std::string>(root->path()) : session_->requestedPath();
    if (path) {
        startScan(*path);
    }
}

void AppModel::runDeferredScan()
{
    if (!deferredScan_) {
        return;
    }
    // The path is taken and the slot cleared before startScan. If a removal is still running,
    // startScan stores the path again and signals the change.
    const std::string path = std::move(*deferredScan_);
    deferredScan_.reset();
    emit deferredScanChanged();
    startScan(path);
}

// --- Review marks

ReviewState AppModel::isNodeReviewed(const DirNode& node) const
{
    return reviewMarks_->isNodeReviewed(node);
}

ReviewState AppModel::isTargetReviewed(const InspectorTarget& target) const
{
    // An item still in the tree is judged as a node; otherwise the target's path is looked up.
    if (const DirNode* node = targetNode(target)) {
        return reviewMarks_->isNodeReviewed(*node);
    }
    return reviewMarks_->isPathReviewed(target.path);
}

void AppModel::markTargetReviewed(const InspectorTarget& target)
{
    if (const DirNode* node = targetNode(target)) {
        reviewMarks_->markNode(*node);
        return;
    }
    // A target outside the tree is marked by its path, with the bytes and modified time the target
    // carries.
    reviewMarks_->markPath(target.path, target.bytes, target.modifiedSec);
}

// --- Recommendations

const std::vector<Recommendation>& AppModel::recommendations(bool includeReviewed)
{
    RecommendationsCache& cache = *recommendationsCache_;
    const quint64 scanIdentity = session_->scanIdentity();
    const qint64 instancesVersion = session_->instancesVersion();
    // The scan identity, instance version, review generation and recognizer generation are all
    // compared on every call. A rescan, newly classified instances, a review mark or a saved
    // recognizer all invalidate both lists.
    if (cache.scanIdentity != scanIdentity || cache.instancesVersion != instancesVersion
        || cache.reviewGeneration != reviewMarks_->generation()
        || cache.heuristicsGeneration != recognizers_->generation()) {
        cache = RecommendationsCache {scanIdentity, instancesVersion, reviewMarks_->generation(),
            recognizers_->generation(), nullptr, nullptr};
    }
    // The slot is a reference into the cache, so the assignment below fills the cache itself.
    std::shared_ptr<const std::vector<Recommendation>>& slot
        = includeReviewed ? cache.withReviewed : cache.withoutReviewed;
    if (!slot) {
        // The rules that classified the scan on screen: a recognizer saved since takes effect with the
        // next scan, so its instances and rule texts must not be mixed into this one's.
        slot = std::make_shared<const std::vector<Recommendation>>(makeRecommendations(
            session_->heuristics(), [this](const std::string& ruleID) { return session_->instancesForRule(ruleID); },
            reviewMarks_->index(), includeReviewed));
        // With no review marks, both variants are the same list. Calling with true and then false
        // builds it only once.
        if (reviewMarks_->index().isEmpty()) {
            cache.withReviewed = slot;
            cache.withoutReviewed = slot;
        }
    }
    return *slot;
}

// --- Callbacks

void AppModel::handleScanFinished()
{
    // The review marks are pruned before the staging list is reconciled against the finished scan.
    reviewMarks_->prune();
    staging_->reconcile();
}

void AppModel::handleRemovedPaths(const std::vector<std::string>& paths)
{
    forgetPaths(paths);
}

// Items something else deleted or moved away: the disk has said twice that they are gone (an item that
// could not be looked at is never among them), so they leave as removed ones do, review marks included.
void AppModel::handleVanishedPaths(const std::vector<std::string>& paths)
{
    forgetPaths(paths);
}

// An empty list changes nothing. Otherwise a path counts as removed when isAtOrInside holds for it
// against any of the given paths. The navigation and the review marks each drop whatever matches.
void AppModel::forgetPaths(const std::vector<std::string>& paths)
{
    if (paths.empty()) {
        return;
    }
    const auto isRemoved = [&paths](std::string_view path) {
        return std::any_of(
            paths.begin(), paths.end(), [path](const std::string& removed) { return isAtOrInside(path, removed); });
    };
    navigation_->forget(isRemoved);
    reviewMarks_->forget(isRemoved);
}

} // namespace bytemere
