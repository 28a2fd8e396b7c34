/*
 * A flat list model of the scope folder's tree outline: folder rows, file rows and aggregate rows
 * of smaller files, each with its depth. treeRows::flattenRows builds the rows from the open
 * folders, the open aggregates, the scan position and the session's listings. Session and app
 * signals call rebuild, which either resets the model or announces only the rows that changed. The
 * view is given rows in batches of rowsPerFetch as it fetches more. The selection sets the app's
 * target and follows it back, and the open state is copied into the app's outline memory so that a
 * new outline of the same scan reopens it.
 */
#include "app/model/browse/TreeOutlineModel.h"

#include "app/model/app/AppCommands.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/SetAndNotify.h"
#include "app/model/common/TypedPrefix.h"
#include "app/model/session/FolderCategory.h"
#include "app/model/session/ScanSessionModel.h"

#include <algorithm>
#include <utility>

namespace bytemere {

namespace {

std::string parentPath(const std::string& path)
{
    // An empty result for a path with no slash; "/a" gives "/", and "/a/b" gives "/a".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether two outlines have the same rows in the same runs, with the same marks; reads no node, since
// the pointers of `before` may already be dangling.
bool sameRunsOfRows(const TreeRows& before, const TreeRows& after)
{
    // With both ranges given, outlines with different numbers of runs compare unequal without any
    // run being read past the end.
    return std::equal(before.runs.begin(), before.runs.end(), after.runs.begin(), after.runs.end(),
        [](const TreeRowRun& a, const TreeRowRun& b) {
            // Files from another listing may show other sizes under the same paths.
            return a.start == b.start && a.length == b.length && a.first.kind == b.first.kind
                && a.first.folderID == b.first.folderID && a.first.file == b.first.file
                && a.first.isScanningHere == b.first.isScanningHere && a.first.count == b.first.count
                && a.first.bytes == b.first.bytes;
        });
}

} // namespace

TreeOutlineModel::TreeOutlineModel(AppModel& app, QObject* parent)
    : QAbstractListModel(parent)
    , app_(app)
    , source_(app.session())
{
    ScanSessionModel* session = &app_.session();
    // Every change of the tree or of the scan's position rebuilds the rows. A reset announces the root's
    // departure before it frees the nodes, so the rows never outlive the nodes they point at.
    connect(session, &ScanSessionModel::versionChanged, this, [this] { rebuild(); });
    // These two pass Change::rows, which lets announceDifference skip rowContentsChanged when the
    // runs came out the same.
    connect(session, &ScanSessionModel::scanPositionChanged, this, [this] { rebuild(false, Change::rows); });
    connect(session, &ScanSessionModel::rootChanged, this, [this] { rebuild(); });
    connect(session, &ScanSessionModel::nodesByIDChanged, this, [this] { rebuild(false, Change::rows); });
    connect(session, &ScanSessionModel::isScanningChanged, this, [this] { rebuild(); });
    connect(session, &ScanSessionModel::listingsArrived, this, &TreeOutlineModel::listingsArrived);
    connect(session, &ScanSessionModel::scanIdentityChanged, this, &TreeOutlineModel::scanIdentityChanged);
    // A new scope replaces every row with a reset.
    connect(&app_, &AppModel::scopeNodeIDChanged, this, [this] { rebuild(true); });
    // Review marks and staging change only how rows look: the presentation cache is invalidated,
    // and no row moves.
    connect(&app_, &AppModel::reviewIndexChanged, this, &TreeOutlineModel::contentsChanged);
    connect(&app_.staging(), &StagingModel::fileChanged, this, &TreeOutlineModel::contentsChanged);
    connect(&app_, &AppModel::targetChanged, this, &TreeOutlineModel::targetChanged);
    connect(&app_, &AppModel::treeRevealChanged, this, [this] {
        if (app_.treeReveal()) {
            revealPath(*app_.treeReveal());
        }
    });
    // Starting from the current target keeps targetChanged from taking it for a new one.
    if (app_.target()) {
        lastTargetPath_ = app_.target()->path;
    }
    // An outline replaced by another view and shown again opens what it had open.
    if (const TreeOutlineMemory& memory = app_.treeOutlineMemory(); memory.scanIdentity == session->scanIdentity()) {
        expanded_.insert(memory.expanded.begin(), memory.expanded.end());
        expandedSmaller_.insert(memory.expandedSmaller.begin(), memory.expandedSmaller.end());
    }
    rebuild(true);
}

TreeOutlineModel::~TreeOutlineModel() = default;

// --- The list

int TreeOutlineModel::rowCount(const QModelIndex& parent) const
{
    // Only the first shown_ of the built rows exist for the view; no row has children, as the list
    // is flat.
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

bool TreeOutlineModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && shown_ < rows_.size();
}

void TreeOutlineModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid()) {
        // Each fetch adds up to rowsPerFetch rows; showRows clamps the count to the rows built.
        showRows(shown_ + rowsPerFetch);
    }
}

void TreeOutlineModel::showRows(std::size_t count)
{
    count = std::min(count, rows_.size());
    // Never hides rows: a count at or below shown_ does nothing.
    if (count <= shown_) {
        return;
    }
    beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(count - 1));
    shown_ = count;
    endInsertRows();
    emit rowsRebuilt();
}

QVariant TreeOutlineModel::data(const QModelIndex& index, int role) const
{
    // Rows that are built but not yet shown answer nothing.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: return presentation(index.row()).name;
    // The depth, which the view uses for indentation and which moveSelection uses to find a
    // parent.
    case Qt::UserRole: return item(index.row()).depth;
    default: return {};
    }
}

int TreeOutlineModel::rowOf(const TreeRowID& id) const
{
    const std::optional<std::size_t> found = find(id);
    // A row that is built but not yet fetched counts as not found, -1, the same as a missing one.
    return found && *found < shown_ ? static_cast<int>(*found) : -1;
}

std::optional<std::size_t> TreeOutlineModel::find(const TreeRowID& id) const
{
    // A file's size lets it be found among a huge folder's files by halving.
    std::optional<std::int64_t> fileBytes;
    if (id.kind == TreeRowID::Kind::file) {
        // A path the session doesn't know leaves the size unset, and rows_.find goes without that
        // hint.
        if (const std::optional<CategoryInstance> file = app_.session().fileInstanceForPath(id.path)) {
            fileBytes = file->bytes;
        }
    }
    return rows_.find(id, fileBytes);
}

TreeRowPresentation TreeOutlineModel::presentation(int row) const
{
    // Rows outside the shown range skip the cache, which is keyed by model index.
    if (row < 0 || row >= rowCount()) {
        return computePresentation(row);
    }
    // A cached presentation is reused only while rowsVersion_ is unchanged; every rebuild and
    // every contents change increments it.
    return presentations_.get(index(row), rowsVersion_, [this](int at) { return computePresentation(at); });
}

void TreeOutlineModel::contentsChanged()
{
    ++rowsVersion_;
    emit rowContentsChanged();
}

std::optional<std::size_t> TreeOutlineModel::findTyped(const QString& typed, std::size_t from) const
{
    const TypedPrefix prefix(typed);
    const std::size_t total = rows_.size();
    if (prefix.isEmpty() || total == 0) {
        return std::nullopt;
    }
    // Searches every built row, not only the shown ones, so a match may still need showRow before
    // the view can select it.
    from = std::min(from, total);
    const auto nameStarts = [&](const TreeRowItem& row) {
        switch (row.kind) {
        case TreeRowItem::Kind::folder:
            // A folder with an empty name, such as the root, is matched by its path.
            return prefix.starts(row.node->name().empty() ? row.node->path() : row.node->name());
        case TreeRowItem::Kind::file: return prefix.starts(row.file->name);
        case TreeRowItem::Kind::smallerFiles: break;
        }
        // An aggregate row is matched by the title it shows for its count.
        return prefix.starts(treeRowPresentation::smallerFilesTitle(row.count));
    };
    // A folder of a million files is one run: its names are read straight from its listing.
    const auto search = [&](std::size_t begin, std::size_t end) -> std::optional<std::size_t> {
        for (const TreeRowRun& run : rows_.runs) {
            // The part of the run inside the searched range; when the two don't overlap, first is
            // not below last and the inner loop runs no times.
            const std::size_t first = std::max(begin, run.start);
            const std::size_t last = std::min(end, run.start + run.length);
            // Runs are in row order, so the first run starting at or past the end finishes the
            // search.
            if (run.start >= end) {
                break;
            }
            for (std::size_t row = first; row < last; ++row) {
                if (nameStarts(run.row(row - run.start))) {
                    return row;
                }
            }
        }
        return std::nullopt;
    };
    // From `from` to the end, then wrapping to the rows before it: with 10 rows and `from` 7, rows
    // 7 to 9 are tried, then 0 to 6.
    if (const std::optional<std::size_t> found = search(from, total)) {
        return found;
    }
    return search(0, from);
}

TreeRowPresentation TreeOutlineModel::computePresentation(int row) const
{
    const TreeRowItem shown = item(row);
    const std::int64_t scope = scopeBytes();
    switch (shown.kind) {
    case TreeRowItem::Kind::folder: {
        const DirNode& node = *shown.node;
        return treeRowPresentation::folder(node, shown.depth, scope, app_.isNodeReviewed(node),
            app_.staging().index().state(node.path()), expanded_.contains(node.id()), shown.isScanningHere);
    }
    case TreeRowItem::Kind::file:
        return treeRowPresentation::file(
            *shown.file, shown.depth, scope, app_.staging().index().state(shown.file->path));
    case TreeRowItem::Kind::smallerFiles: break;
    }
    // An aggregate row takes the colour of its folder's dominant category, and the last argument
    // is true only when it stands for at least one file.
    return treeRowPresentation::smallerFiles(shown.depth, shown.count, shown.bytes, scope,
        categoryColor(dominantCategory(*shown.node)), expandedSmaller_.contains(shown.folderID), shown.count >= 1);
}

void TreeOutlineModel::setActive(bool active)
{
    if (active_ == active) {
        return;
    }
    active_ = active;
    // Coming back rebuilds, with a reset, only if some change arrived while the model was resting.
    if (active_) {
        if (stale_) {
            rebuild(true);
        }
        return;
    }
    // Resting, the model holds no rows: they would point into a tree that goes on changing.
    stale_ = true;
    if (!rows_.empty()) {
        beginResetModel();
        rows_ = {};
        shown_ = 0;
        endResetModel();
        emit rowsRebuilt();
    }
}

std::int64_t TreeOutlineModel::scopeBytes() const
{
    // Without a scope the share of every row is taken against 0 bytes.
    const DirNode* scope = app_.scopeNode();
    return scope != nullptr ? scope->totalBytes() : 0;
}

const DirNode* TreeOutlineModel::nodeForID(std::uint32_t id) const
{
    return app_.session().nodeForID(id);
}

std::optional<std::string> TreeOutlineModel::rowPath(const TreeRowID& id) const
{
    return treeRows::rowPath(id, [this](std::uint32_t folderID) { return nodeForID(folderID); });
}

void TreeOutlineModel::rebuild(bool reset, Change change)
{
    // While resting, a rebuild only marks the rows stale; the rebuild itself waits for
    // setActive(true).
    if (!active_) {
        stale_ = true;
        // The rows point into the tree: drop them now, while the nodes still exist.
        if (!rows_.empty()) {
            beginResetModel();
            rows_ = {};
            shown_ = 0;
            endResetModel();
        }
        return;
    }
    // After a rest the old rows are gone, so there is nothing to compare the new ones against, and
    // the model resets.
    const bool wasReset = reset || stale_;
    stale_ = false;
    ++rowsVersion_;
    // Copies the open state to the app's memory before every rebuild, so it is current whenever
    // this model goes away.
    remember();

    TreeRows fresh;
    const DirNode* scope = app_.scopeNode();
    const bool empty = scope == nullptr || !treeRows::hasContent(*scope);
    if (!empty) {
        fresh = treeRows::flattenRows(*scope, expanded_, expandedSmaller_, app_.session().scanPosition(), source_);
    }

    if (wasReset) {
        beginResetModel();
        rows_ = std::move(fresh);
        shown_ = std::min(rows_.size(), rowsPerFetch);
        endResetModel();
    } else {
        announceDifference(std::move(fresh), change);
    }
    // Unreadable only when the scope shows nothing and is flagged inaccessible; either flag
    // changing emits emptyStateChanged once.
    const bool unreadable = empty && scope != nullptr && scope->flags().contains(NodeFlags::inaccessible);
    if (showsEmptyState_ != empty || scopeIsUnreadable_ != unreadable) {
        showsEmptyState_ = empty;
        scopeIsUnreadable_ = unreadable;
        emit emptyStateChanged();
    }
    emit rowsRebuilt();
}

void TreeOutlineModel::announceDifference(TreeRows fresh, Change change)
{
    // Only a rows-kind change with identical runs skips rowContentsChanged at the end; every other
    // announcement emits it.
    const bool sameRows = change == Change::rows && sameRunsOfRows(rows_, fresh);
    // The old rows' node pointers may already be dangling: only their ids are compared, and every row
    // left in place in between is taken from the new list.
    const CommonRows common = treeRows::commonRows(rows_, fresh);
    const std::size_t at = common.prefix;
    // For example: 100 old rows and 105 new ones, with 40 shared at the front and 55 at the back,
    // give 5 removed and 10 inserted at row 40.
    const std::size_t removed = rows_.size() - at - common.suffix;
    const std::size_t inserted = fresh.size() - at - common.suffix;
    // Of the rows the list shows, those that go and those that come. Rows that come in great number
    // are shown as the list is scrolled to them, as are the rows after them.
    std::size_t shownRemoved = 0;
    std::size_t shownInserted = 0;
    std::size_t shownAfter = shown_;
    // A change that starts at or below the last shown row touches no shown row: shown_ stays, and
    // only the hidden rows change.
    if (at < shown_) {
        // Announced exactly when the removed rows lie among the shown ones and the inserted ones
        // fit in one batch: with 200 shown and the example above, 205 are shown afterwards.
        if (removed <= shown_ - at && inserted <= rowsPerFetch) {
            shownRemoved = removed;
            shownInserted = inserted;
            shownAfter = shown_ - removed + inserted;
        } else {
            // Otherwise every shown row from `at` on goes, and at most one batch of the new rows
            // from `at` on comes back, leaving at plus that batch shown.
            shownRemoved = shown_ - at;
            shownInserted = std::min(fresh.size() - at, rowsPerFetch);
            shownAfter = at + shownInserted;
        }
    }
    // Keeps the old files alive while the view lets go of them; until the rows between are in place the
    // model shows no row, as the old ones may point at nodes already gone.
    const TreeRows previous = std::move(rows_);
    const std::size_t shownBefore = std::exchange(shown_, 0);
    if (shownRemoved > 0) {
        beginRemoveRows({}, static_cast<int>(at), static_cast<int>(at + shownRemoved - 1));
        // During the removal the list is the new rows minus the inserted ones, so the rows before
        // and after the change are already the new list's, at the indices the view expects.
        rows_ = fresh.without(at, inserted);
        shown_ = shownBefore - shownRemoved;
        endRemoveRows();
    } else if (shownInserted > 0) {
        // With nothing removed, the same intermediate list stands in before the insertion is
        // announced.
        rows_ = fresh.without(at, inserted);
        shown_ = shownBefore;
    }
    if (shownInserted > 0) {
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(at + shownInserted - 1));
        rows_ = std::move(fresh);
        shown_ = shownAfter;
        endInsertRows();
    } else {
        rows_ = std::move(fresh);
        shown_ = shownAfter;
    }
    // Tops the list back up to at least one batch, for example after a removal left fewer rows
    // shown.
    showRows(rowsPerFetch);
    if (!sameRows) {
        emit rowContentsChanged();
    }
}

void TreeOutlineModel::showRow(const TreeRowID& id)
{
    // With rows below it, so that it can stand in the middle of the list.
    if (const std::optional<std::size_t> found = find(id); found && *found >= shown_) {
        showRows(*found + rowsPerFetch);
    }
}

void TreeOutlineModel::scanIdentityChanged()
{
    // Folder ids restart with every scan: state kept under the old ids would open or select other folders.
    expanded_.clear();
    expandedSmaller_.clear();
    pendingReveal_.reset();
    const bool hadSelection = selection_.has_value();
    selection_.reset();
    rebuild(true);
    // Only a selection that existed is announced as gone.
    if (hadSelection) {
        emit selectionChanged();
    }
}

void TreeOutlineModel::remember()
{
    TreeOutlineMemory& memory = app_.treeOutlineMemory();
    const quint64 scan = app_.session().scanIdentity();
    // Memory of another scan is dropped whole, scroll offset and scrolled scope included.
    if (memory.scanIdentity != scan) {
        memory = TreeOutlineMemory {};
        memory.scanIdentity = scan;
    }
    memory.expanded.clear();
    memory.expanded.insert(expanded_.begin(), expanded_.end());
    memory.expandedSmaller.clear();
    memory.expandedSmaller.insert(expandedSmaller_.begin(), expandedSmaller_.end());
}

std::optional<int> TreeOutlineModel::rememberedScrollOffset() const
{
    const TreeOutlineMemory& memory = app_.treeOutlineMemory();
    // The offset applies only in the same scan and the same scope it was taken in.
    if (memory.scanIdentity != app_.session().scanIdentity() || memory.scrolledScope != app_.scopeNodeID()) {
        return std::nullopt;
    }
    return memory.scrollOffset;
}

void TreeOutlineModel::rememberScrollOffset(int offset)
{
    TreeOutlineMemory& memory = app_.treeOutlineMemory();
    // remember runs first: for a new scan it resets the memory, which would otherwise wipe the
    // scope and offset set just below.
    remember();
    memory.scrolledScope = app_.scopeNodeID();
    memory.scrollOffset = offset;
}

// --- Opening and closing

void TreeOutlineModel::toggleFolder(std::uint32_t folderID)
{
    const DirNode* node = nodeForID(folderID);
    // A folder that can't expand never enters expanded_.
    if (node == nullptr || !treeRows::isExpandable(*node)) {
        return;
    }
    // erase returns 0 for a closed folder, so the same call opens or closes it.
    if (!expanded_.erase(folderID)) {
        expanded_.insert(folderID);
    }
    rebuild();
}

void TreeOutlineModel::toggleSmaller(std::uint32_t folderID)
{
    // Takes any id without checking it; openRow checks that the folder exists before calling here.
    if (!expandedSmaller_.erase(folderID)) {
        expandedSmaller_.insert(folderID);
    }
    rebuild();
}

void TreeOutlineModel::toggleRow(const TreeRowID& id)
{
    if (id.kind == TreeRowID::Kind::node) {
        toggleFolder(id.folderID);
    } else if (id.kind == TreeRowID::Kind::smaller) {
        toggleSmaller(id.folderID);
    }
}

// --- Selection

void TreeOutlineModel::setSelection(const std::optional<TreeRowID>& selection)
{
    // A new selection is first fetched into the shown rows, so the view can find and select it.
    if (selection && selection != selection_) {
        showRow(*selection);
    }
    // The target is updated only when setAndNotify reports a change, so reselecting the same row
    // does nothing.
    if (setAndNotify(this, selection_, selection, &TreeOutlineModel::selectionChanged)) {
        selectionDidChange();
    }
}

void TreeOutlineModel::selectionDidChange()
{
    if (!selection_) {
        return;
    }
    const TreeRowID selected = *selection_;
    const std::optional<std::string> targetPath
        = app_.target() ? std::optional<std::string>(app_.target()->path) : std::nullopt;
    // Compared before the target is replaced: focus is requested only when the selected row names
    // another path than the old target.
    const bool samePath = targetPath == rowPath(selected);
    switch (selected.kind) {
    case TreeRowID::Kind::node: {
        const DirNode* node = nodeForID(selected.folderID);
        if (node == nullptr) {
            return;
        }
        app_.setTarget(app_.targetForNode(*node));
        break;
    }
    case TreeRowID::Kind::file: {
        const std::optional<CategoryInstance> instance = app_.session().fileInstanceForPath(selected.path);
        // A file the session can't find leaves the target as it was, and no focus is requested.
        if (!instance) {
            return;
        }
        app_.selectInstance(*instance);
        break;
    }
    // Selecting an aggregate clears the target; followTarget recognises this and keeps that
    // selection.
    case TreeRowID::Kind::smaller: app_.setTarget(std::nullopt); break;
    }
    if (!samePath) {
        emit focusRequested();
    }
}

void TreeOutlineModel::targetChanged()
{
    const std::optional<std::string> path
        = app_.target() ? std::optional<std::string>(app_.target()->path) : std::nullopt;
    // Only a change of path moves the selection; a refreshed target under the same path leaves the
    // selection where it is.
    if (path == lastTargetPath_) {
        return;
    }
    lastTargetPath_ = path;
    followTarget();
}

void TreeOutlineModel::followTarget()
{
    const std::optional<TreeRowID> row = treeRows::targetRowID(app_.target());
    // With no row for the target and an aggregate selected, the aggregate stays selected instead
    // of being cleared.
    if (!row && selection_ && selection_->kind == TreeRowID::Kind::smaller) {
        return; // selecting an aggregate row is what cleared the target
    }
    setSelection(row);
}

// --- Actions

void TreeOutlineModel::moveSelection(Move move)
{
    if (!selection_) {
        return;
    }
    const TreeRowID selected = *selection_;
    // insert(...).second is true only for a folder or aggregate that wasn't open, so moving right
    // on an open row doesn't rebuild.
    if (move == Move::right) {
        if (selected.kind == TreeRowID::Kind::node) {
            const DirNode* node = nodeForID(selected.folderID);
            if (node != nullptr && treeRows::isExpandable(*node) && expanded_.insert(selected.folderID).second) {
                rebuild();
            }
        } else if (selected.kind == TreeRowID::Kind::smaller && expandedSmaller_.insert(selected.folderID).second) {
            rebuild();
        }
        return;
    }
    if (move != Move::left) {
        return;
    }
    // Left closes an open folder or aggregate; otherwise it moves up to the row's parent.
    if (selected.kind == TreeRowID::Kind::node && expanded_.erase(selected.folderID)) {
        rebuild();
        return;
    }
    if (selected.kind == TreeRowID::Kind::smaller && expandedSmaller_.erase(selected.folderID)) {
        rebuild();
        return;
    }
    const int at = rowOf(selected);
    // Row 0, and a row not shown (-1), have no row above them to go to.
    if (at <= 0) {
        return;
    }
    const std::int32_t depth = item(at).depth;
    if (depth <= 0) {
        return;
    }
    // The nearest row above that is one level shallower is taken as the parent.
    for (int above = at - 1; above >= 0; --above) {
        if (item(above).depth == depth - 1) {
            setSelection(item(above).id());
            return;
        }
    }
}

void TreeOutlineModel::openRow(const TreeRowID& id)
{
    switch (id.kind) {
    case TreeRowID::Kind::node:
        if (const DirNode* node = nodeForID(id.folderID)) {
            // Opening a folder scopes the app into it, which rebuilds the outline with a reset
            // through scopeNodeIDChanged.
            app_.scopeInto(*node);
        }
        break;
    case TreeRowID::Kind::smaller:
        if (nodeForID(id.folderID) != nullptr) {
            toggleSmaller(id.folderID);
        }
        break;
    case TreeRowID::Kind::file: break;
    }
}

TreeRowMenu TreeOutlineModel::rowMenu(const TreeRowID& id) const
{
    TreeRowMenu menu;
    menu.row = id;
    const std::optional<std::string> path = rowPath(id);
    if (!path) {
        return menu;
    }
    menu.path = *path;
    menu.quickLookPaths = {*path};
    // Every row with a path offers a preview of that one path.
    menu.entries.push_back({TreeMenuAction::quickLook, previewMenuTitle(1)});
    switch (app_.staging().index().state(*path)) {
    case StagedState::notStaged:
        menu.entries.push_back({TreeMenuAction::stage, QStringLiteral("Stage for Deletion")});
        break;
    case StagedState::staged: menu.entries.push_back({TreeMenuAction::unstage, QStringLiteral("Unstage")}); break;
    // An item covered by a staged ancestor offers neither stage nor unstage.
    case StagedState::coveredByAncestor: break;
    }
    // A mark is removable from any row that has one, but only folder rows offer to add one.
    if (app_.reviewIndex().mark(*path) != nullptr) {
        menu.entries.push_back({TreeMenuAction::removeReviewedMark, QStringLiteral("Remove Reviewed Mark")});
    } else if (id.kind == TreeRowID::Kind::node) {
        menu.entries.push_back({TreeMenuAction::markReviewed, QStringLiteral("Mark as Reviewed")});
    }
    return menu;
}

void TreeOutlineModel::perform(const TreeRowMenu& menu, TreeMenuAction action)
{
    const TreeRowID& id = menu.row;
    switch (action) {
    case TreeMenuAction::quickLook:
        if (!menu.quickLookPaths.empty()) {
            emit quickLookRequested(menu.quickLookPaths);
        }
        break;
    case TreeMenuAction::stage:
        if (id.kind == TreeRowID::Kind::node) {
            if (const DirNode* node = nodeForID(id.folderID)) {
                // Looks the folder up by id again when the action runs, so a folder gone since the
                // menu opened is skipped.
                app_.stageNodes({node});
            }
        } else if (id.kind == TreeRowID::Kind::file) {
            if (const std::optional<CategoryInstance> instance = app_.session().fileInstanceForPath(id.path)) {
                app_.stageInstances({*instance});
            }
        }
        break;
    case TreeMenuAction::unstage: app_.staging().unstage({menu.path}); break;
    case TreeMenuAction::markReviewed:
        if (id.kind == TreeRowID::Kind::node) {
            if (const DirNode* node = nodeForID(id.folderID)) {
                app_.markNodeReviewed(*node);
            }
        }
        break;
    case TreeMenuAction::removeReviewedMark:
        // The mark is looked up again when the action runs; if it is gone by then, nothing is
        // removed.
        if (const ReviewMark* mark = app_.reviewIndex().mark(menu.path)) {
            app_.removeReviewMarks({mark->path});
        }
        break;
    }
}

void TreeOutlineModel::appeared()
{
    const std::optional<TreeRowID> target = treeRows::targetRowID(app_.target());
    if (target) {
        // A target beyond the first batch is fetched in before it is selected.
        showRow(*target); // the rows were just made again, the list shown the first ones
    }
    setSelection(target);
    if (app_.treeReveal()) {
        revealPath(*app_.treeReveal());
    }
}

void TreeOutlineModel::revealPath(TreeReveal request)
{
    // Cleared before acting: the treeRevealChanged this emits finds no request and does nothing.
    app_.setTreeReveal(std::nullopt);
    if (request.path.empty()) {
        return;
    }
    ScanSessionModel& session = app_.session();
    const DirNode* start = nullptr;
    TreeRowID shown;
    // A path the session knows as a folder is revealed as that folder's row; any other path is
    // taken as a file in its parent folder.
    if (const DirNode* node = session.nodeForPath(request.path)) {
        shown = TreeRowID::node(node->id());
        start = node->parent();
    } else {
        shown = TreeRowID::file(request.path);
        if (const DirNode* holding = session.nodeForPath(parentPath(request.path))) {
            // The file may be one of the folder's small files.
            expandedSmaller_.insert(holding->id());
            start = holding;
        }
    }
    const DirNode* scope = app_.scopeNode();
    for (const DirNode* folder = start; folder != nullptr; folder = folder->parent()) {
        // Opening stops at the scope, whose contents are already listed; a path outside the scope
        // opens every ancestor up to the root.
        if (scope != nullptr && folder->id() == scope->id()) {
            break;
        }
        expanded_.insert(folder->id());
    }
    rebuild();
    showRow(shown);
    setSelection(shown);
    emit focusRequested();
    // A file not in the rows, such as one whose folder's listing hasn't arrived, is kept pending,
    // and listingsArrived finishes the reveal.
    if (find(shown) || shown.kind != TreeRowID::Kind::file) {
        pendingReveal_.reset();
        emit scrollRequested(shown);
    } else {
        pendingReveal_ = shown;
    }
}

void TreeOutlineModel::listingsArrived()
{
    rebuild();
    // A pending file still missing after these listings stays pending for the next arrival.
    if (!pendingReveal_ || !find(*pendingReveal_)) {
        return;
    }
    const TreeRowID shown = *std::exchange(pendingReveal_, std::nullopt);
    // The reveal is finished only if the file is still selected; the pending request is dropped
    // either way.
    if (selection_ == shown) {
        showRow(shown);
        selectionDidChange(); // the file is known now: it becomes the inspector's target
        emit scrollRequested(shown);
    }
}

} // namespace bytemere
