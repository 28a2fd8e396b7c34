/*
 * Stacks the treemap canvas above the legend footer, with no margins or spacing between them. The
 * canvas takes all the stretch, so the footer keeps its own height.
 */
#include "app/maps/BlockTreemapView.h"

#include "app/maps/BlockTreemapCanvas.h"
#include "app/maps/MapLegendFooter.h"

#include <QVBoxLayout>

namespace bytemere {

BlockTreemapView::BlockTreemapView(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , canvas_(new BlockTreemapCanvas(app, this))
    , legend_(new MapLegendFooter(QStringLiteral("Boxes nest by folder \u00B7 double-click to zoom in"), this))
{
    setObjectName(QStringLiteral("Treemap"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(canvas_, 1);
    layout->addWidget(legend_);
}

} // namespace bytemere
