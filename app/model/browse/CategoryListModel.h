// The list of one category's places in the current scan: one row per instance (nested folders left
// out), largest first, each with its staging state and safety; the header's texts, the empty state's
// title, the single selection by path and the context menu as plain values. Rebuilt when the scan's
// instances change; the selected path stays selected across rebuilds. Main thread only.
#pragma once

#include "app/model/app/AppCommands.h"
#include "app/model/app/StagingMenuItems.h"
#include "app/model/common/SafetyPresentation.h"
#include "core/decisions/StagingIndex.h"
#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/FileCategory.h"

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

class AppModel;

struct CategoryListRow {
    CategoryInstance instance;
    StagedState stagedState = StagedState::notStaged;
    QString sizeText;
    SafetyBadgeStyle safety;

    bool operator==(const CategoryListRow&) const = default;
};

// The context menu for the clicked paths: the preview item, "Show in Tree" for a single path, a divider
// whenever a path was clicked, then the staging items of the clicked rows.
struct CategoryListMenu {
    std::optional<PreviewMenuItem> preview;
    std::optional<std::string> showInTree;
    bool hasDivider = false;
    StagingMenuItems staging;

    bool operator==(const CategoryListMenu&) const = default;
};

// "3 items · 1.2 GB total": the number of rows, written without grouping, and the scan's total for the
// category. "items" stays plural for every count.
[[nodiscard]] QString categoryListSubtitle(std::size_t count, std::int64_t totalBytes);

// "No Logs found".
[[nodiscard]] QString categoryListEmptyTitle(FileCategory category);

class CategoryListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { pathRole = Qt::UserRole + 1 };

    // `app` must outlive the model.
    CategoryListModel(AppModel& app, FileCategory category, QObject* parent = nullptr);

    [[nodiscard]] FileCategory category() const noexcept { return category_; }
    [[nodiscard]] const std::vector<CategoryListRow>& rows() const noexcept { return rows_; }
    [[nodiscard]] bool showsEmptyState() const noexcept { return rows_.empty(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString emptyTitle() const { return categoryListEmptyTitle(category_); }
    // The row of a path; -1 when it is not listed.
    [[nodiscard]] int rowOf(const std::string& path) const;

    [[nodiscard]] const std::optional<std::string>& selection() const noexcept { return selection_; }
    // The list came on screen: the inspector's target becomes the selection when it is listed; the
    // inspector is not touched.
    void selectTarget();
    // The user selected a row (absent: none). A listed path becomes the inspector's target; the answer
    // is whether the list should take the keyboard, which it should unless the target already was
    // that item.
    bool select(const std::optional<std::string>& path);

    [[nodiscard]] CategoryListMenu menu(const std::vector<std::string>& paths) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

signals:
    // The rows were rebuilt (new instances) or restyled (staging changes).
    void rowsRebuilt();
    void headerChanged();

private:
    void rebuild();
    void restage();

    AppModel& app_;
    FileCategory category_;
    std::vector<CategoryListRow> rows_;
    std::optional<std::string> selection_;
};

} // namespace bytemere
