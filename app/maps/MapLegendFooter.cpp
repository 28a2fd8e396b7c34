#include "app/maps/MapLegendFooter.h"

#include "app/platform/PaletteColors.h"
#include "app/widgets/ElidingLabel.h"
#include "app/widgets/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace bytemere {
namespace {

constexpr double swatchRadius = 2;

class SwatchView final : public QWidget {
public:
    SwatchView(LegendSwatch swatch, QWidget* parent)
        : QWidget(parent)
        , swatch_(swatch)
    {
        setFixedSize(MapLegendFooter::swatchWidth, MapLegendFooter::swatchHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintLegendSwatch(painter, QRectF(rect()), swatch_);
    }

private:
    LegendSwatch swatch_;
};

QHBoxLayout* legendEntry(LegendSwatch swatch, const QString& text, QWidget* parent)
{
    auto* entry = new QHBoxLayout;
    entry->setSpacing(5);
    entry->addWidget(new SwatchView(swatch, parent), 0, Qt::AlignVCenter);
    entry->addWidget(
        typography::plainLabel(text, TextStyle::caption2, Emphasis::secondary, parent), 0, Qt::AlignVCenter);
    return entry;
}

} // namespace

void paintLegendSwatch(QPainter& painter, const QRectF& rect, LegendSwatch swatch)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (swatch) {
    case LegendSwatch::removable: {
        // Inset by half the line width, so that the outline stays inside the swatch.
        const QRectF box = rect.adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(typography::orange(), 1.5));
        painter.drawRoundedRect(box, swatchRadius, swatchRadius);
        break;
    }
    case LegendSwatch::required: {
        QPainterPath box;
        box.addRoundedRect(rect, swatchRadius, swatchRadius);
        QColor grey = QColor::fromRgb(142, 142, 147);
        grey.setAlphaF(0.35F);
        painter.fillPath(box, grey);
        // The hatch of required boxes; a little stronger than on a box, since the swatch is small and pale.
        painter.setClipPath(box, Qt::IntersectClip);
        QColor hatch(255, 255, 255);
        hatch.setAlphaF(0.7F);
        painter.setPen(QPen(hatch, 1));
        painter.drawPath(hatchPainterPath(rect));
        break;
    }
    }
    painter.restore();
}

MapLegendFooter::MapLegendFooter(const QString& hint, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(14);
    layout->addLayout(legendEntry(LegendSwatch::removable, QStringLiteral("Removable"), this));
    layout->addLayout(legendEntry(LegendSwatch::required, QStringLiteral("Required (bedrock)"), this));
    // On a narrow or scaled window the hint gives way, ending in "…" rather than cut mid-letter.
    hint_ = new ElidingLabel(this, Qt::ElideRight);
    typography::apply(hint_, TextStyle::caption2, Emphasis::tertiary);
    hint_->setFullText(hint);
    layout->addWidget(hint_, 1, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString MapLegendFooter::hint() const
{
    return hint_->fullText();
}

void MapLegendFooter::paintEvent(QPaintEvent*)
{
    // The bar material: the window colour a shade off, with a hairline along the top.
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    painter.fillRect(rect(), window.lightness() > 128 ? window.darker(104) : window.lighter(115));
    painter.setPen(typography::foreground(Emphasis::quaternary, palette()));
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

} // namespace bytemere
