/*
 * Keeps the rows of one category's list in step with the scan session and the staging model. When
 * the session's instances or root change, the rows are rebuilt from the session. When a staged
 * file changes, only each row's staged state is refreshed. The selection is held as a path, not a
 * row number, so it survives rebuilds. `select` hands a found instance to the app model as the
 * inspector's target. The header texts read the session's category totals on demand, and
 * `headerChanged` tells views to read them again.
 */
#include "app/model/browse/CategoryListModel.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/model/session/ScanSessionModel.h"

#include <algorithm>

namespace bytemere {

// The count goes through QString::number, so it has no grouping and no plural handling: a count of
// 1 gives "1 items · … total".
QString categoryListSubtitle(std::size_t count, std::int64_t totalBytes)
{
    return QStringLiteral("%1 items · %2 total").arg(QString::number(count), sizeText(totalBytes));
}

QString categoryListEmptyTitle(FileCategory category)
{
    const std::string_view name = displayName(category);
    return QStringLiteral("No %1 found").arg(plainText::fromBytes(name));
}

CategoryListModel::CategoryListModel(AppModel& app, FileCategory category, QObject* parent)
    : QAbstractListModel(parent)
    , app_(app)
    , category_(category)
{
    ScanSessionModel& session = app.session();
    // Changes to instances or root affect which rows exist, so they rebuild. Totals affect only
    // the subtitle. Staging affects only each row's staged state, so `restage` avoids a model
    // reset.
    connect(&session, &ScanSessionModel::instancesVersionChanged, this, &CategoryListModel::rebuild);
    connect(&session, &ScanSessionModel::rootChanged, this, &CategoryListModel::rebuild);
    connect(&session, &ScanSessionModel::categoryTotalsChanged, this, &CategoryListModel::headerChanged);
    connect(&app.staging(), &StagingModel::fileChanged, this, &CategoryListModel::restage);
    // Fills the rows at once, so the list is complete before any session signal arrives.
    rebuild();
}

QString CategoryListModel::title() const
{
    const std::string_view name = displayName(category_);
    return plainText::fromBytes(name);
}

QString CategoryListModel::subtitle() const
{
    // The session's totals are indexed by the category's raw value. The row count comes from the
    // rows as last rebuilt.
    return categoryListSubtitle(rows_.size(), app_.session().categoryTotals()[rawValue(category_)]);
}

int CategoryListModel::rowOf(const std::string& path) const
{
    // This is a linear search, and the first row whose instance path matches wins.
    const auto found = std::find_if(
        rows_.begin(), rows_.end(), [&](const CategoryListRow& row) { return row.instance.path == path; });
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

void CategoryListModel::selectTarget()
{
    const std::optional<InspectorTarget>& target = app_.target();
    // A target outside this category leaves the list with no selection rather than a stale one.
    selection_ = target && rowOf(target->path) >= 0 ? std::optional<std::string>(target->path) : std::nullopt;
}

bool CategoryListModel::select(const std::optional<std::string>& path)
{
    // The same path, including none for none, changes nothing and reports false, so a repeated
    // click does not re-target.
    if (path == selection_) {
        return false;
    }
    selection_ = path;
    // Clearing the selection leaves the inspector's target as it was.
    if (!path) {
        return false;
    }
    // Looked up afresh: the rows may have been rebuilt since the click.
    const std::vector<CategoryInstance> instances = app_.session().instancesInCategory(category_);
    const auto found = std::find_if(
        instances.begin(), instances.end(), [&](const CategoryInstance& instance) { return instance.path == *path; });
    // A path that is no longer in the session stays as the selection, but nothing is targeted and
    // the answer is false.
    if (found == instances.end()) {
        return false;
    }
    const std::optional<InspectorTarget>& target = app_.target();
    // This is read before `selectInstance` runs, so the comparison uses the target as it was
    // before the click.
    const bool otherTarget = !target || target->path != *path;
    app_.selectInstance(*found);
    return otherTarget;
}

CategoryListMenu CategoryListModel::menu(const std::vector<std::string>& paths) const
{
    CategoryListMenu menu;
    menu.preview = previewMenuItem(app_, paths);
    if (paths.size() == 1) {
        menu.showInTree = paths.front();
    }
    // The divider is based on the paths passed in, so it shows even when none of them is a listed
    // row.
    menu.hasDivider = !paths.empty();
    std::vector<CategoryInstance> clicked;
    // Clicked instances are collected in row order, not in the order of `paths`. Paths that are
    // not listed are skipped, and a path repeated in `paths` still yields one instance.
    for (const CategoryListRow& row : rows_) {
        if (std::find(paths.begin(), paths.end(), row.instance.path) != paths.end()) {
            clicked.push_back(row.instance);
        }
    }
    menu.staging = stagingMenuItems(app_.staging().index(), clicked);
    return menu;
}

int CategoryListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CategoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const CategoryListRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    // The name serves both display and accessibility. The path serves both tooltip and `pathRole`.
    case Qt::AccessibleTextRole: return QString::fromStdString(row.instance.name);
    case Qt::ToolTipRole:
    case pathRole: return QString::fromStdString(row.instance.path);
    default: return {};
    }
}

void CategoryListModel::rebuild()
{
    const StagingIndex& staging = app_.staging().index();
    std::vector<CategoryListRow> next;
    // The session's vector is a temporary kept alive by the loop, so each instance can be moved
    // into its row once its path and size have been read.
    for (CategoryInstance& instance : app_.session().instancesInCategory(category_)) {
        CategoryListRow row;
        row.stagedState = staging.state(instance.path);
        row.sizeText = sizeText(instance.bytes);
        row.safety = safetyBadgeStyle(instance.safety);
        row.instance = std::move(instance);
        next.push_back(std::move(row));
    }
    // Rows are compared in full. An identical result skips the reset, so views keep their scroll
    // position and current item.
    if (next != rows_) {
        beginResetModel();
        rows_ = std::move(next);
        endResetModel();
        emit rowsRebuilt();
    }
    // This is emitted even when the rows are unchanged, since the subtitle's total can change
    // without them.
    emit headerChanged();
}

void CategoryListModel::restage()
{
    const StagingIndex& staging = app_.staging().index();
    // Only rows whose state actually differs emit `dataChanged`, each for its own single index.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const StagedState state = staging.state(rows_[i].instance.path);
        if (state != rows_[i].stagedState) {
            rows_[i].stagedState = state;
            const QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed);
        }
    }
}

} // namespace bytemere
