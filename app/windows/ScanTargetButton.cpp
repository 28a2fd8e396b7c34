/*
 * Draws one welcome-window row as a single button whose child labels (symbol, name, detail,
 * chevron) are only painted content. The constructor fills them from the ScanTarget and sets the
 * accessible name, description and tooltip; paintEvent fills the rounded background according to
 * the hover flag kept by enterEvent and leaveEvent and to the pressed state, and adds a focus ring
 * while the row has focus.
 */
#include "app/windows/ScanTargetButton.h"

#include "app/model/common/PlainText.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/ElidingLabel.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace bytemere {

ScanTargetButton::ScanTargetButton(ScanTarget target, QWidget* parent)
    : QAbstractButton(parent)
    , target_(std::move(target))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(plainText::fromBytes(target_.name));
    setPlainToolTip(*this, plainText::fromBytes(target_.path));
    // A screen reader hears what the row shows under its name (a volume's free space), not its path.
    setAccessibleDescription(plainText::fromBytes(target_.detail));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    auto* symbol = new QLabel(this);
    // The symbol is drawn as tall as a title3 line, and its column is fixed at 26 pixels so the
    // names of all rows start at the same x whatever the symbol's shape.
    const int symbolSide = QFontMetrics(typography::font(TextStyle::title3)).height();
    symbol->setPixmap(symbolPixmap(plainText::fromBytes(target_.systemImage), symbolSide,
        palette().color(QPalette::Highlight), devicePixelRatioF()));
    symbol->setFixedWidth(26);
    symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(symbol);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    name_ = typography::plainLabel(plainText::fromBytes(target_.name), TextStyle::body, Emphasis::primary, this);
    QFont medium = name_->font();
    medium.setWeight(QFont::Medium);
    name_->setFont(medium);
    detail_ = new ElidingLabel(this);
    typography::apply(detail_, TextStyle::caption, Emphasis::secondary);
    detail_->setFullText(plainText::fromBytes(target_.detail));
    texts->addWidget(name_);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    row->addSpacing(12);

    auto* chevron = new QLabel(this);
    const int chevronSide = QFontMetrics(typography::font(TextStyle::caption)).height();
    chevron->setPixmap(symbolPixmap(QStringLiteral("chevron.right"), chevronSide,
        typography::foreground(Emphasis::tertiary, palette()), devicePixelRatioF()));
    row->addWidget(chevron);

    // The labels pass every mouse event straight to the button, so the whole row, labels included,
    // is one press area.
    for (QWidget* child : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(name_), static_cast<QWidget*>(detail_),
             static_cast<QWidget*>(chevron)}) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QSize ScanTargetButton::sizeHint() const
{
    return {layout()->sizeHint().width(), layout()->sizeHint().height()};
}

QSize ScanTargetButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void ScanTargetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(
        shape, typography::foreground(isHovered_ || isDown() ? Emphasis::quaternary : Emphasis::quinary, palette()));
    if (hasFocus()) {
        paintFocusRing(painter, QRectF(rect()), palette(), 8);
    }
}

void ScanTargetButton::enterEvent(QEnterEvent* event)
{
    isHovered_ = true;
    // Hovering changes only the fill, so a repaint is enough; nothing in the layout moves.
    update();
    QAbstractButton::enterEvent(event);
}

void ScanTargetButton::leaveEvent(QEvent* event)
{
    isHovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace bytemere
