// The card every map floats next to the pointer: the name, size, category and safety of the cell under
// it, and where its folder lies. A painter over plain values, so any map canvas draws it in its own
// paint event; where and when it is shown is the map's choice (hoverCardPosition places it).
#pragma once

#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/SafetyClass.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QPalette;

namespace bytemere {

struct HoverCardContent {
    std::string name;
    std::int64_t bytes = 0;
    FileCategory category = FileCategory::other;
    // Absent for cells that gather several small items: the second row then shows the size alone.
    std::optional<SafetyClass> safety;
    // Absolute path of the cell's folder; absent for cells without one.
    std::optional<std::string> path;
    // A folder the scan could not open: the card says so instead of a size.
    bool isUnreadable = false;

    bool operator==(const HoverCardContent&) const = default;
};

class HoverCard {
public:
    static constexpr double maxWidth = 320;
    static constexpr double horizontalPadding = 10;
    static constexpr double verticalPadding = 7;
    // How far the shadow reaches beyond the card (its radius plus its downward offset).
    static constexpr double shadowReach = 9;
    // Room kept between the card and the canvas's right and bottom edges.
    static constexpr double edgeMargin = 8;

    // `home` is written as "~" at the start of the path; the fonts follow the application font.
    HoverCard(HoverCardContent content, std::string_view home);

    [[nodiscard]] const HoverCardContent& content() const noexcept { return content_; }
    // The card's natural size: its content plus the padding, at most maxWidth wide.
    [[nodiscard]] QSizeF size() const noexcept { return size_; }
    // What painting at `topLeft` touches, the shadow included: the area a canvas repaints when the
    // card moves or goes.
    [[nodiscard]] QRectF paintedRect(QPointF topLeft) const;

    // The texts as shown (before eliding to the card's width).
    [[nodiscard]] QString sizeText() const;
    [[nodiscard]] QString categoryText() const;
    [[nodiscard]] const std::vector<QString>& pathLines() const noexcept { return pathLines_; }

    void paint(QPainter& painter, QPointF topLeft, const QPalette& palette) const;

private:
    // Where the rows go across the card, and the pixel ratio their symbols are drawn at.
    struct Row {
        double left = 0;
        double width = 0;
        qreal ratio = 1;
    };

    // The shadow, the opaque rounded plate and its edge.
    static void paintPlate(QPainter& painter, const QRectF& card, const QPalette& palette);
    // Each row from its top `y`; returns where the next one starts.
    double paintNameRow(QPainter& painter, const Row& row, double y, const QPalette& palette) const;
    double paintDetailRow(QPainter& painter, const Row& row, double y, const QPalette& palette) const;
    void paintPathLines(QPainter& painter, const Row& row, double y, const QPalette& palette) const;

    HoverCardContent content_;
    std::vector<QString> pathLines_;
    QFont nameFont_;
    QFont captionFont_;
    QFont caption2Font_;
    QFont bodyFont_;
    double nameRowHeight_ = 0;
    double detailRowHeight_ = 0;
    double pathLineHeight_ = 0;
    double iconSize_ = 0;
    double safetyIconSize_ = 0;
    QSizeF size_;
};

// The card's top left corner for a pointer at `pointer` over a canvas of `canvas`: 14 points right of
// and below the pointer, moved left and up as far as needed to keep the whole card (by its real
// size) and a margin inside the canvas, but never left of or above the canvas.
[[nodiscard]] QPointF hoverCardPosition(QPointF pointer, QSizeF canvas, QSizeF card);

} // namespace bytemere
