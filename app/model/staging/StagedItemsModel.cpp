/*
 * Shows the staged entries as a flat Qt list of an outline. rebuild() reads the entries from the
 * app, flattens them with the expanded_ folder paths into rows_, and maps each row's path to its
 * index for rowOf(). Staging and session signals trigger either a rebuild or stateChanged.
 * Selection, expansion and unstaging all work by path, so they carry across rebuilds. Selecting
 * pushes the multi-selection and the inspector target into AppModel, and unstaging can move the
 * selection onto a neighbouring entry.
 */
#include "app/model/staging/StagedItemsModel.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SelectionSummary.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/StagingExport.h"
#include "core/platform/PlatformTexts.h"

#include <algorithm>

namespace bytemere {

namespace {

// The '/' check keeps "/a/bc" from counting as under "/a/b".
bool isAtOrUnder(std::string_view path, std::string_view folder)
{
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

QString previewTitle(std::size_t count)
{
    constexpr std::string_view word = platform::standIn("Quick Look");
    const QString name = plainText::fromBytes(word);
    // The item count appears only when there is more than one.
    return count == 1 ? name : name + QStringLiteral(" %1 Items").arg(count);
}

} // namespace

StagedItemsModel::StagedItemsModel(AppModel& app, QObject* parent)
    : QAbstractListModel(parent)
    , app_(app)
{
    StagingModel& staging = app_.staging();
    ScanSessionModel& session = app_.session();
    connect(&staging, &StagingModel::fileChanged, this, &StagedItemsModel::rebuild);
    connect(&staging, &StagingModel::failuresChanged, this, &StagedItemsModel::rebuild);
    connect(&staging, &StagingModel::progressChanged, this, &StagedItemsModel::stateChanged);
    connect(&staging, &StagingModel::lastReportChanged, this, &StagedItemsModel::stateChanged);
    connect(&session, &ScanSessionModel::versionChanged, this, &StagedItemsModel::rebuild);
    connect(&session, &ScanSessionModel::listingsArrived, this, &StagedItemsModel::rebuild);
    connect(&session, &ScanSessionModel::scanIdentityChanged, this, &StagedItemsModel::rebuild);
    connect(&session, &ScanSessionModel::isScanningChanged, this, &StagedItemsModel::stateChanged);
    connect(&app_, &AppModel::heuristicsChanged, this, &StagedItemsModel::rebuild);
    // Builds the rows once so the list is filled before any signal arrives.
    rebuild();
}

StagedItemsModel::~StagedItemsModel() = default;

int StagedItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant StagedItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const StagedOutlineItem& item = row(index.row());
    switch (role) {
    case Qt::DisplayRole: return presentation(index.row()).nameText;
    case Qt::ToolTipRole: return presentation(index.row()).toolTip;
    case Qt::UserRole: return item.depth;
    default: return {};
    }
}

int StagedItemsModel::rowOf(std::string_view path) const
{
    const auto found = rowIndex_.find(path);
    return found == rowIndex_.end() ? -1 : found->second;
}

StagedRowPresentation StagedItemsModel::presentation(int index) const
{
    const StagedOutlineItem& item = row(index);
    std::optional<StagingModel::Failure> failure;
    if (item.kind == StagedOutlineItem::Kind::staged) {
        const auto& failures = app_.staging().failures();
        // Failures are looked up only for staged rows, by the row's path.
        if (const auto found = failures.find(item.id()); found != failures.end()) {
            failure = found->second;
        }
    }
    return stagedRowPresentation(item, totalBytes_, expanded_.contains(item.id()), failure, app_.staging().home());
}

bool StagedItemsModel::isRemoving() const
{
    return app_.staging().isRemoving();
}

bool StagedItemsModel::isScanning() const
{
    return app_.session().isScanning();
}

void StagedItemsModel::rebuild()
{
    entries_ = stagedEntries(app_);
    totalBytes_ = bytemere::totalBytes(entries_);
    std::vector<StagedOutlineItem> next = flattenStagedRows(entries_, expanded_, &app_.session());
    // Same ids at the same depths in the same order: the rows are swapped in place and reported
    // with dataChanged, which spares views a reset; any other difference resets the model.
    const bool sameRows = std::ranges::equal(next, rows_,
        [](const StagedOutlineItem& a, const StagedOutlineItem& b) { return a.id() == b.id() && a.depth == b.depth; });
    const auto reindex = [this] {
        rowIndex_.clear();
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            rowIndex_.emplace(rows_[i].id(), static_cast<int>(i));
        }
    };
    if (sameRows) {
        rows_ = std::move(next);
        reindex();
        if (!rows_.empty()) {
            emit dataChanged(index(0), index(rowCount() - 1));
        }
    } else {
        beginResetModel();
        rows_ = std::move(next);
        reindex();
        endResetModel();
    }
    // Selected rows that left the list leave the selection.
    std::erase_if(selection_, [this](const std::string& path) { return rowOf(path) < 0; });
    emit rowsRebuilt();
    emit stateChanged();
}

void StagedItemsModel::toggleRow(const std::string& path)
{
    const int index = rowOf(path);
    if (index >= 0 && row(index).isExpandable) {
        toggleExpanded(path);
    }
}

void StagedItemsModel::toggleExpanded(const std::string& path)
{
    // erase returns 0 when the path was not expanded, and then it is inserted instead.
    if (!expanded_.erase(path)) {
        expanded_.insert(path);
    }
    rebuild();
}

void StagedItemsModel::expand(const std::string& path)
{
    if (expanded_.insert(path).second) {
        rebuild();
    }
}

void StagedItemsModel::collapse(const std::string& path)
{
    if (expanded_.erase(path) > 0) {
        rebuild();
    }
}

void StagedItemsModel::setSelection(PathSet selection)
{
    // An unchanged selection emits nothing and leaves AppModel alone.
    if (selection == selection_) {
        return;
    }
    const PathSet old = std::move(selection_);
    selection_ = std::move(selection);
    emit selectionChanged();

    std::vector<CategoryInstance> selectedEntries;
    bool allEntries = true;
    for (const std::string& path : selection_) {
        const int index = rowOf(path);
        if (index < 0 || row(index).kind != StagedOutlineItem::Kind::staged) {
            allEntries = false;
        }
    }
    // AppModel gets a multi-selection only when more than one row is selected and every one is a
    // staged entry; otherwise the empty vector clears it.
    if (selection_.size() > 1 && allEntries) {
        for (const StagedEntry& entry : entries_) {
            if (selection_.contains(entry.path)) {
                selectedEntries.push_back(entry.categoryInstance());
            }
        }
    }
    app_.setMultiSelection(selectedEntries);

    if (selection_.empty()) {
        app_.setTarget(std::nullopt);
        return;
    }
    // Only a path that newlyChosenPath picks from the old and new selections moves the inspector;
    // without one, the inspector keeps its target.
    const std::optional<std::string> chosen = newlyChosenPath(old, selection_);
    if (!chosen) {
        return;
    }
    const int index = rowOf(*chosen);
    if (index < 0) {
        return;
    }
    showInInspector(row(index));
    emit focusRequested();
}

void StagedItemsModel::showInInspector(const StagedOutlineItem& item)
{
    // Staged rows reach their node through their entry, other rows carry it directly; without a
    // node the inspector falls back to the category instance or the file.
    const DirNode* node = item.kind == StagedOutlineItem::Kind::staged ? item.entry->node : item.node;
    if (node != nullptr) {
        app_.setTarget(app_.targetForNode(*node));
    } else if (item.kind == StagedOutlineItem::Kind::staged) {
        app_.selectInstance(item.entry->categoryInstance());
    } else if (item.file) {
        app_.selectInstance(*item.file);
    }
}

void StagedItemsModel::moveSelection(Move move)
{
    // Keyboard moves act only when exactly one row is selected.
    if (selection_.size() != 1) {
        return;
    }
    const std::string path = *selection_.begin();
    const int index = rowOf(path);
    if (index < 0) {
        return;
    }
    const StagedOutlineItem& item = row(index);
    if (move == Move::right) {
        if (item.isExpandable) {
            expand(path);
        }
        return;
    }
    // Left first collapses an expanded row; otherwise it selects the parent row, which is the
    // nearest row above at one less depth; e.g. a depth-2 row at index 7 selects the first depth-1
    // row found scanning up from index 6.
    if (expanded_.contains(path)) {
        collapse(path);
        return;
    }
    if (item.depth < 1 || index == 0) {
        return;
    }
    for (int above = index - 1; above >= 0; --above) {
        if (row(above).depth == item.depth - 1) {
            setSelection(PathSet {row(above).id()});
            return;
        }
    }
}

void StagedItemsModel::unstageSelection()
{
    if (isRemoving()) {
        return;
    }
    // The entry at a selected path, else the one at the nearest folder above it.
    std::set<std::string_view> entryPaths;
    for (const StagedEntry& entry : entries_) {
        entryPaths.insert(entry.path);
    }
    PathSet owners;
    for (const std::string& selected : selection_) {
        std::string_view candidate = selected;
        // Cuts at the last '/' until an entry matches; "/a/b/c" tries "/a/b/c", "/a/b", then "/a",
        // and never "/".
        while (!candidate.empty()) {
            if (entryPaths.contains(candidate)) {
                owners.emplace(candidate);
                break;
            }
            const auto slash = candidate.rfind('/');
            candidate = slash == std::string_view::npos || slash == 0 ? std::string_view() : candidate.substr(0, slash);
        }
    }
    if (!owners.empty()) {
        unstage(std::vector<std::string>(owners.begin(), owners.end()), true);
    }
}

std::optional<std::string> StagedItemsModel::neighbourOf(const PathSet& leaving) const
{
    // The neighbour is the entry after the last leaving one in sorted order, else the nearest
    // earlier one that stays; e.g. sorted [A, B, C] with C leaving gives B.
    const std::vector<StagedEntry> sorted = sortEntries(entries_);
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (leaving.contains(sorted[i].path)) {
            last = i;
        }
    }
    if (!last) {
        return std::nullopt;
    }
    if (*last + 1 < sorted.size()) {
        return sorted[*last + 1].path;
    }
    // Counts i down from *last - 1 to 0.
    for (std::size_t i = *last; i-- > 0;) {
        if (!leaving.contains(sorted[i].path)) {
            return sorted[i].path;
        }
    }
    return std::nullopt;
}

void StagedItemsModel::unstagePaths(const std::vector<std::string>& paths, const std::optional<std::string>& current)
{
    // Moves on only when the current row is at or under a path being unstaged.
    const bool currentLeaves = current
        && std::ranges::any_of(paths, [&](const std::string& path) { return isAtOrUnder(*current, path); });
    unstage(paths, currentLeaves);
}

void StagedItemsModel::unstage(const std::vector<std::string>& paths, bool moveOn)
{
    if (isRemoving() || paths.empty()) {
        return;
    }
    const auto leaves = [&paths](const std::string& row) {
        return std::ranges::any_of(paths, [&](const std::string& path) { return isAtOrUnder(row, path); });
    };
    // Chosen before the staging changes, while entries_ still lists the leaving entries.
    const std::optional<std::string> next = moveOn ? neighbourOf(PathSet(paths.begin(), paths.end())) : std::nullopt;
    // Expansions at or under the leaving paths are forgotten.
    std::erase_if(expanded_, leaves);
    if (!moveOn) {
        PathSet kept = selection_;
        std::erase_if(kept, leaves);
        // Without moving on, only the leaving paths drop out of the selection.
        setSelection(std::move(kept));
    }
    app_.staging().unstage(paths);
    if (moveOn) {
        // The row taking the keyboard is the one the next Delete, Shift+F10 or menu acts on: it is selected.
        if (next) {
            emit currentRowMoved(*next);
        }
        setSelection(next ? PathSet {*next} : PathSet {});
    }
}

void StagedItemsModel::unstageAll()
{
    if (isRemoving()) {
        return;
    }
    // The selection is cleared before the entries go.
    setSelection({});
    app_.staging().unstageAll();
}

StagedRowMenu StagedItemsModel::rowMenu(const PathSet& paths) const
{
    StagedRowMenu menu;
    if (paths.empty()) {
        return menu;
    }
    // Only selected paths that are staged entries can be unstaged or removed, in entries_ order.
    for (const StagedEntry& entry : entries_) {
        if (paths.contains(entry.path)) {
            menu.unstagePaths.push_back(entry.path);
        }
    }
    if (!menu.unstagePaths.empty()) {
        menu.unstageTitle = menu.unstagePaths.size() == 1
            ? QStringLiteral("Unstage")
            : QStringLiteral("Unstage %1 Items").arg(menu.unstagePaths.size());
        menu.canUnstage = !isRemoving();
        menu.removalPaths = menu.unstagePaths;
        // Removal is also blocked while a scan runs, whereas unstaging is blocked only during a
        // removal.
        menu.canRemove = !isRemoving() && !isScanning();
    }
    // Child rows first by the outline's order, so the menu's paths read as the list does.
    for (const StagedOutlineItem& item : rows_) {
        if (paths.contains(item.id())) {
            menu.revealPaths.push_back(item.id());
        }
    }
    // Selected paths with no row are appended after the rows' paths.
    for (const std::string& path : paths) {
        if (rowOf(path) < 0) {
            menu.revealPaths.push_back(path);
        }
    }
    menu.quickLookTitle = previewTitle(menu.revealPaths.size());
    return menu;
}

StagedToolbarState StagedItemsModel::toolbarState() const
{
    StagedToolbarState state;
    const bool hasEntries = !entries_.empty();
    const bool busy = isScanning() || isRemoving();
    state.moveToTrashEnabled = hasEntries && !busy;
    state.moveToTrashHelp = isScanning() ? QStringLiteral("Wait for the scan to finish")
                                         : QStringLiteral("Move everything staged to the Trash");
    state.moreEnabled = hasEntries;
    state.deletePermanentlyEnabled = hasEntries && !busy;
    state.unstageAllEnabled = hasEntries && !isRemoving();
    return state;
}

void StagedItemsModel::requestRemoval(const std::optional<std::vector<std::string>>& paths, RemovalMethod method)
{
    app_.requestRemoval(paths, method);
}

QString StagedItemsModel::copyPathsText() const
{
    std::vector<std::string> paths = app_.staging().sortedStagedPaths();
    for (std::string& path : paths) {
        // Only paths holding a line break are shell-quoted, so each path still fills exactly one
        // line of the list.
        if (path.find('\n') != std::string::npos || path.find('\r') != std::string::npos) {
            path = StagingExport::shellQuote(path);
        }
    }
    const std::string text = StagingExport::pathList(paths);
    return plainText::fromBytes(text);
}

std::vector<std::string> StagedItemsModel::allPaths() const
{
    std::vector<std::string> paths;
    paths.reserve(entries_.size());
    for (const StagedEntry& entry : entries_) {
        paths.push_back(entry.path);
    }
    return paths;
}

void StagedItemsModel::appeared()
{
    // Opening the view clears the inspector target and the multi-selection, and drops staged items
    // whose files are gone.
    app_.setTarget(std::nullopt);
    app_.setMultiSelection({});
    app_.staging().pruneVanished();
}

void StagedItemsModel::disappeared()
{
    app_.setMultiSelection({});
    app_.staging().clearLastReport();
}

void StagedItemsModel::applicationActivated()
{
    // Checks again for vanished items when the application becomes active.
    app_.staging().pruneVanished();
}

} // namespace bytemere
