/*
 * Builds the peek panel's caption labels and its content-unavailable page. peekUnavailableWidget
 * lays out an empty symbol label and an empty bold title between two equal stretches and names
 * both children. It then fills them through setPeekUnavailable, which finds them again by those
 * object names, so later calls can change the symbol and title without holding pointers to the
 * labels.
 */
#include "app/browse/PeekWidgets.h"

#include "app/platform/SymbolIcon.h"
#include "app/widgets/Typography.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bytemere {

namespace {

constexpr int unavailableSymbolSize = 40;

} // namespace

QLabel* peekCaptionLabel(const QString& text, QWidget* parent)
{
    QLabel* label = typography::plainLabel(text, TextStyle::caption, Emphasis::secondary, parent);
    label->setContentsMargins(14, 6, 14, 6);
    label->setWordWrap(true);
    return label;
}

QWidget* peekUnavailableWidget(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("peekUnavailableSymbol"));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel* heading = typography::plainLabel(QString(), TextStyle::title3, Emphasis::secondary, page);
    heading->setObjectName(QStringLiteral("peekUnavailableTitle"));
    QFont font = heading->font();
    font.setWeight(QFont::Bold);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addStretch(1);
    setPeekUnavailable(page, title, symbol);
    return page;
}

// `unavailable` must be a page built by peekUnavailableWidget, since both findChild lookups rely
// on the two object names set there.
void setPeekUnavailable(QWidget* unavailable, const QString& title, const QString& symbol)
{
    auto* icon = unavailable->findChild<QLabel*>(QStringLiteral("peekUnavailableSymbol"));
    // The symbol is drawn for the page's current palette and device pixel ratio, so each call
    // renders it afresh.
    icon->setPixmap(symbolPixmap(symbol, unavailableSymbolSize,
        typography::foreground(Emphasis::secondary, unavailable->palette()), unavailable->devicePixelRatioF()));
    unavailable->findChild<QLabel*>(QStringLiteral("peekUnavailableTitle"))->setText(title);
}

} // namespace bytemere
