/*
 * Builds a fixed column holding a 40-pixel symbol in the tertiary foreground, a title2 heading and
 * a wrapped secondary description, all centred. Stretches above and below keep the column in the
 * vertical middle of the pane.
 */
#include "app/widgets/ContentUnavailableView.h"

#include "app/platform/SymbolIcon.h"
#include "app/widgets/Typography.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bytemere {

namespace {
constexpr int symbolSide = 40;
} // namespace

ContentUnavailableView::ContentUnavailableView(
    const QString& symbol, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    auto* icon = new QLabel(this);
    // The symbol is painted once, at the palette and device pixel ratio the widget has when built.
    icon->setPixmap(
        symbolPixmap(symbol, symbolSide, typography::foreground(Emphasis::tertiary, palette()), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    QLabel* heading = typography::plainLabel(title, TextStyle::title2, Emphasis::primary, this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("unavailableTitle"));
    layout->addWidget(heading);
    QLabel* text = typography::plainLabel(description, TextStyle::body, Emphasis::secondary, this);
    text->setAlignment(Qt::AlignCenter);
    // Only the description wraps, so the title stays on one line.
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch();
}

} // namespace bytemere
