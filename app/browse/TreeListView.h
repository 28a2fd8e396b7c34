// The Tree mode of the main window: the scope folder as an indented outline over TreeOutlineModel, or
// "Nothing to show" when there is no scope or it is empty ("Couldn't be read" when the scan could not
// open it). Keys: the arrows open, close and move, Return
// zooms in (as a double click does), Space and Delete go to the shared list actions.
#pragma once

#include "app/model/browse/TreeRows.h"
#include "app/widgets/ItemListPane.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/UniformOutlineList.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QStackedLayout;

namespace bytemere {

class AppModel;
class TreeOutlineModel;
class TreeRowDelegate;

// The list itself: rows of one height that carry a depth. It turns the outline's input into calls on the
// model and keeps its single selection in step with the model's, by row id.
class TreeList final : public UniformOutlineList {
    Q_OBJECT

public:
    TreeList(TreeOutlineModel& model, ItemListActions& actions, QWidget* parent = nullptr);

    [[nodiscard]] TreeRowDelegate& rowDelegate() const noexcept { return *delegate_; }
    // The model's selection shown in the list (nothing selected when its row isn't shown).
    void showModelSelection() override;
    // Rows being scanned get a turning busy marker; a timer runs only while there is one.
    [[nodiscard]] bool isAnimatingScan() const { return spinner_.isActive(); }

    // Type to select, as a list does it (letters typed in quick succession add up, one letter typed again
    // goes on to the next row it starts), but over every row of the outline and its names alone: a list
    // would make each row's presentation, at a million rows far longer than a frame.
    void keyboardSearch(const QString& search) override;

    // What a screen reader finds in `row` besides its name: the chevron's button, the scanning or
    // pending mark, the badges.
    [[nodiscard]] AccessibleRow accessibleRow(int row) const;

protected:
    void moveSelection(OutlineMove step) override;
    // Zooms into the selected folder, as a double click does; opens or closes the small files.
    bool openSelection() override;
    [[nodiscard]] int rowDepth(int row) const override;
    void selectRows(const QModelIndexList& rows) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The row whose chevron is at `point`; -1 when none.
    [[nodiscard]] int chevronRowAt(const QPoint& point) const;
    // Opens or closes the row `row` (a folder or the small files), in motion; zooms into a folder for
    // `open`, which opens only the small files.
    void toggle(int row);
    void open(const TreeRowID& id);
    void findScanningRows();
    void advanceSpinner();

    TreeOutlineModel& model_;
    TreeRowDelegate* delegate_;
    QTimer spinner_;
    QString typed_;
    QElapsedTimer lastTyped_;
    std::vector<int> scanningRows_;
    double spinnerAngle_ = 0;
};

class TreeListView final : public ItemListPane {
    Q_OBJECT

public:
    // `app` must outlive the view.
    explicit TreeListView(AppModel& app, ItemListActions actions = {}, QWidget* parent = nullptr);
    ~TreeListView() override;

    [[nodiscard]] TreeOutlineModel& model() const noexcept { return *model_; }
    [[nodiscard]] TreeList& list() const noexcept { return *list_; }
    [[nodiscard]] bool showsEmptyState() const;

protected:
    void appeared() override;
    void disappeared() override;

private:
    void showContentOrEmptyState();

    TreeOutlineModel* model_;
    TreeList* list_;
    QWidget* emptyState_;
    QWidget* unreadableState_;
    QStackedLayout* stack_;
};

} // namespace bytemere
