// The detail view of one category: a header with the category's symbol, name, number of items and the
// scan's total for it, then every place of the scan accounted to it, largest first (icon, name with its
// staged badge, path, safety and size), or "No Logs found" when there is none. Selecting a row shows it
// in the inspector; Delete and Backspace stage or unstage, Space previews; the context menu previews,
// shows the item in the tree and stages. Rows come from CategoryListModel.
#pragma once

#include "app/browse/TreeListView.h"
#include "app/model/browse/CategoryListModel.h"
#include "app/widgets/ItemList.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QMenu;
class QStackedLayout;

namespace bytemere {

class AppModel;

class CategoryList final : public ItemList {
    Q_OBJECT

public:
    CategoryList(CategoryListModel& model, AppModel& app, ItemListActions& actions, QWidget* parent = nullptr);

    // Selects the model's selection without running the selection handler.
    void showModelSelection() override;
    // The context menu for the clicked paths, as it would pop up; the caller owns it.
    [[nodiscard]] QMenu* makeMenu(const std::vector<std::string>& paths, QWidget* parent);

protected:
    void selectRows(const QModelIndexList& rows) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CategoryListModel& model_;
    AppModel& app_;
};

class CategoryListView final : public QWidget {
    Q_OBJECT

public:
    // `app` must outlive the view. `actions` preview and stage as the window does.
    CategoryListView(AppModel& app, FileCategory category, ItemListActions actions, QWidget* parent = nullptr);
    ~CategoryListView() override;

    [[nodiscard]] CategoryListModel& model() const noexcept { return *model_; }
    [[nodiscard]] CategoryList& list() const noexcept { return *list_; }
    [[nodiscard]] bool showsEmptyState() const;
    [[nodiscard]] QString subtitle() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshHeader();
    void showContentOrEmptyState();

    ItemListActions actions_;
    CategoryListModel* model_;
    CategoryList* list_;
    QWidget* emptyState_;
    QStackedLayout* stack_;
    QLabel* subtitle_;
    bool shown_ = false;
};

} // namespace bytemere
