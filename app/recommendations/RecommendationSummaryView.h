// The pane of one recommendation: a header naming the rule, what cleaning it up would free and its
// share of the scan, the explanation and the link; below it every instance, reviewed ones dimmed. The
// header scrolls with the rows, as the list's first row does.
// Several rows can be selected (they fill the inspector's multiple selection); Space previews, Delete
// stages or unstages; the context menu previews, shows in the tree, stages and marks reviewed. "Nothing
// to recommend" when the rule has nothing left in this scan.
#pragma once

#include "app/model/recommendations/RecommendationSummaryModel.h"
#include "app/widgets/UniformOutlineList.h"

#include <QListView>
#include <QWidget>

#include <string>

class QHBoxLayout;
class QLabel;
class QStackedLayout;
class QToolButton;

namespace bytemere {

class AppModel;
class IconStore;
class Capsule;
class HeaderedListScroller;
class RecommendationRowDelegate;

// The recommendation's instances: rows of one height, laid out only where they show, so that every row
// shows at any count. A flat outline: no row opens or closes.
class RecommendationSummaryList final : public UniformOutlineList {
    Q_OBJECT

public:
    RecommendationSummaryList(
        RecommendationSummaryModel& model, IconStore& icons, ItemListActions& actions, QWidget* parent = nullptr);

    void showModelSelection() override;

protected:
    void moveSelection(OutlineMove) override { }
    [[nodiscard]] int rowDepth(int) const override { return 0; }
    void selectRows(const QModelIndexList& rows) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    [[nodiscard]] RecommendationSummaryModel::PathSet selectedPaths() const;

    RecommendationSummaryModel& model_;
};

class RecommendationSummaryView final : public QWidget {
    Q_OBJECT

public:
    // `app` must outlive the view.
    RecommendationSummaryView(
        AppModel& app, std::string ruleID, ItemListActions actions = {}, QWidget* parent = nullptr);
    ~RecommendationSummaryView() override;

    [[nodiscard]] RecommendationSummaryModel& model() const noexcept { return *model_; }
    [[nodiscard]] RecommendationSummaryList& list() const noexcept { return *list_; }
    [[nodiscard]] bool showsEmptyState() const;
    // Shows another recommendation in this pane; its selection starts empty.
    void showRecommendation(std::string ruleID);

signals:
    // "Learn more" was clicked (always an http or https address); opened in the browser unless the
    // owner disconnects it.
    void learnMoreRequested(const QUrl& address);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The title with its capsules, the sizes and the sentence, the explanation and the link.
    [[nodiscard]] QWidget* buildHeader(QWidget* parent);
    void refresh();

    ItemListActions actions_;
    RecommendationSummaryModel* model_;
    RecommendationSummaryList* list_;
    HeaderedListScroller* content_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* emptyState_;
    QStackedLayout* stack_;
    QWidget* tile_ = nullptr;
    std::optional<FileCategory> tileCategory_;
    QHBoxLayout* titleRow_ = nullptr;
    QLabel* title_ = nullptr;
    Capsule* safety_ = nullptr;
    QLabel* category_ = nullptr;
    QLabel* size_ = nullptr;
    QLabel* sentence_ = nullptr;
    QLabel* reviewedNote_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLabel* details_ = nullptr;
    QToolButton* learnMore_ = nullptr;
    QString learnMoreAddress_;
};

} // namespace bytemere
