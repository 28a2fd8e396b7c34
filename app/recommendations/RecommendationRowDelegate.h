// Draws the rows of the recommendation panes: a group header (chevron, category symbol, title, safety
// capsule, count and size, and the explanation on up to two lines below) and an instance row (icon,
// name with its reviewed and staged badges, the path cut in the middle, and the size), faded when
// reviewed. The rows come from the pane's model through the functions it is given.
#pragma once

#include "app/model/recommendations/RecommendationsModel.h"
#include "app/widgets/ItemRowDelegate.h"
#include "app/model/common/RowPresentationCache.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>

class QAbstractItemView;

namespace bytemere {

class IconStore;

class RecommendationRowDelegate final : public ItemRowDelegate {
    Q_OBJECT

public:
    struct Rows {
        std::function<bool(int row)> isHeader;
        std::function<RecommendationHeader(int row)> header;
        std::function<RecommendationRow(int row)> instance;
    };

    static constexpr int horizontalMargin = 8;
    static constexpr int chevronWidth = 12;
    static constexpr int chevronHeight = 16;
    static constexpr int explanationIndent = 18;
    static constexpr int sizeWidth = 72;

    // `instanceIndent`: how far instance rows stand in from the leading edge.
    RecommendationRowDelegate(
        Rows rows, IconStore& icons, QAbstractItemView& view, int instanceIndent, QObject* parent = nullptr);

    // The chevron's hit rectangle of a header row drawn in `rect`.
    [[nodiscard]] static QRect chevronRect(const QRect& rect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    // The header with its chevron turned by `turn` quarters.
    void paintHeader(
        QPainter& painter, const QStyleOptionViewItem& option, const RecommendationHeader& header, double turn) const;
    void paintInstance(QPainter& painter, const QStyleOptionViewItem& option, const RecommendationRow& row) const;
    // The explanation on at most two lines of the view's current width, as drawn.
    [[nodiscard]] const QStringList& explanationLines(const QString& explanation) const;
    [[nodiscard]] int explanationWidth() const;
    // What the row shows, computed once per version of the pane's rows.
    [[nodiscard]] bool isHeader(const QModelIndex& index) const;
    [[nodiscard]] const RecommendationHeader& header(const QModelIndex& index) const;
    [[nodiscard]] const RecommendationRow& instance(const QModelIndex& index) const;

    Rows rows_;
    mutable RowPresentationCache<bool> isHeader_;
    mutable RowPresentationCache<RecommendationHeader> headers_;
    mutable RowPresentationCache<RecommendationRow> instances_;
    // Wrapped explanations by text and width, in wrapFont_ (a new font forgets them all).
    mutable QHash<std::pair<QString, int>, QStringList> wrapped_;
    mutable QFont wrapFont_;
    IconStore& icons_;
    QPointer<QAbstractItemView> view_;
    int instanceIndent_;
};

} // namespace bytemere
