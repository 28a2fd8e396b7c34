// The Recommendations pane: a bar that adds up what the groups would free, above a list of the
// recommendation groups that open to their instances; "No recommendations" when there is none. The
// "Show reviewed" switch sits at the bar's trailing edge and stays in the empty state. Keys: left and
// right close and open groups (left from an instance selects its group), Space previews, Delete stages
// or unstages; a double click or Return opens or closes a group.
#pragma once

#include "app/widgets/ItemListPane.h"
#include "app/widgets/OutlineList.h"

#include <QListView>

class QToolButton;
class QLabel;

namespace bytemere {

class AppModel;
class IconStore;
class RecommendationRowDelegate;
class RecommendationsModel;

// The list itself over the model; keeps its single selection in step with the model's.
class RecommendationList final : public OutlineList {
    Q_OBJECT

public:
    RecommendationList(
        RecommendationsModel& model, IconStore& icons, ItemListActions& actions, QWidget* parent = nullptr);

    void showModelSelection() override;

protected:
    void moveSelection(OutlineMove step) override;
    // The list's primary action, as a double click.
    bool openSelection() override;
    [[nodiscard]] int rowDepth(int row) const override;
    void selectRows(const QModelIndexList& rows) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    RecommendationsModel& model_;
    RecommendationRowDelegate* delegate_;
};

class RecommendationsView final : public ItemListPane {
    Q_OBJECT

public:
    // `app` must outlive the view.
    explicit RecommendationsView(AppModel& app, ItemListActions actions = {}, QWidget* parent = nullptr);
    ~RecommendationsView() override;

    [[nodiscard]] RecommendationsModel& model() const noexcept { return *model_; }
    [[nodiscard]] RecommendationList& list() const noexcept { return *list_; }
    [[nodiscard]] QToolButton& showReviewedSwitch() const noexcept { return *showReviewed_; }
    [[nodiscard]] bool showsEmptyState() const;
    [[nodiscard]] QString summaryText() const;

protected:
    void disappeared() override;

private:
    void refresh();

    RecommendationsModel* model_;
    RecommendationList* list_;
    QWidget* bar_;
    QWidget* barTitles_;
    QLabel* barSymbol_;
    QLabel* summary_;
    QToolButton* showReviewed_;
};

} // namespace bytemere
