// The strip under every map: the two outline styles of the boxes ("Removable", "Required (bedrock)")
// and a one-line hint that the map passes in.
#pragma once

#include <QRectF>
#include <QWidget>

class QPainter;

namespace bytemere {

class ElidingLabel;

// What a legend swatch stands for.
enum class LegendSwatch { removable, required };

// Paints one swatch into `rect` as the maps paint such boxes: an orange outline for removable items,
// a grey fill hatched like required boxes for required ones.
void paintLegendSwatch(QPainter& painter, const QRectF& rect, LegendSwatch swatch);

class MapLegendFooter final : public QWidget {
    Q_OBJECT

public:
    static constexpr int swatchWidth = 16;
    static constexpr int swatchHeight = 12;

    explicit MapLegendFooter(const QString& hint, QWidget* parent = nullptr);

    [[nodiscard]] QString hint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ElidingLabel* hint_ = nullptr;
};

} // namespace bytemere
