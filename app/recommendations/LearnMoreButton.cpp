/*
 * Makes the "Learn more" tool button: text beside an outward-arrow symbol, flat until hovered, in
 * callout type with a pointing cursor.
 */
#include "app/recommendations/LearnMoreButton.h"

#include "app/platform/SymbolIcon.h"
#include "app/widgets/Typography.h"

#include <QPalette>
#include <QToolButton>

namespace bytemere {

QToolButton* makeLearnMoreButton(QWidget* parent)
{
    auto* link = new QToolButton(parent);
    link->setObjectName(QStringLiteral("learnMore"));
    link->setText(QStringLiteral("Learn more"));
    link->setIcon(symbolIcon(QStringLiteral("arrow.up.right.square")));
    link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    link->setAutoRaise(true);
    link->setFont(typography::font(TextStyle::callout));
    link->setCursor(Qt::PointingHandCursor);
    // The text takes the palette's link colour, so the button reads as a link.
    QPalette palette = link->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    link->setPalette(palette);
    return link;
}

} // namespace bytemere
