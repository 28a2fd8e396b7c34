/*
 * Measures, lays out and paints each row of the staged list from the model's per-row presentation,
 * and picks the tooltip for the part under the pointer. layout() places the parts from the row
 * rectangle: from the left after the depth's indent, from the right starting with the unstage
 * button, with the path line taking what lies between them. A failure adds a wrapped message under
 * the first line and, when asked for, a reveal link. rowHeight() uses the same failureRoom and
 * failureTextHeight as layout(), so the height sizeHint reports matches what paint and helpEvent
 * lay out. Each of these re-reads the presentation for the index's row and ignores rows at or past
 * rowCount.
 */
#include "app/staging/StagedRowDelegate.h"

#include "app/model/common/PlainText.h"
#include "app/model/staging/StagedItemsModel.h"
#include "app/platform/PaletteColors.h"
#include "app/widgets/Typography.h"
#include "core/platform/PlatformTexts.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QRectF>
#include <QToolTip>

#include <algorithm>

namespace bytemere {

namespace {

constexpr int spacing = 8;
constexpr int disclosureSpacing = 4;
constexpr int markSymbolSide = 14;
constexpr int kindSymbolSide = 14;
constexpr double dotSide = 8;
// The sum of markWidth, spacing, kindWidth and spacing, so contentLeft plus this lands on the
// name's left edge in layout().
constexpr int failureIndent = 15 + 8 + 20 + 8;
constexpr int failureSymbolSide = 12;

QFont captionFont()
{
    return typography::font(TextStyle::caption);
}

QString revealText()
{
    constexpr std::string_view text = platform::texts::revealInFileManager;
    return plainText::fromBytes(text);
}

// The x just past the chevron, where layout() puts the mark. A negative depth counts as zero.
int contentLeft(const QRect& rect, const StagedRowPresentation& row)
{
    return rect.left() + StagedRowDelegate::horizontalMargin
        + std::max(0, row.depth) * StagedRowDelegate::indentPerLevel + StagedRowDelegate::disclosureSide
        + disclosureSpacing;
}

// The failure message's room: under the name, to the row's right margin.
QRect failureRoom(const QRect& rect, const StagedRowPresentation& row)
{
    // The message starts a symbol's width plus 4 to the right of the name column; paintFailure
    // draws the warning symbol in that gap. Example with rect left 0, width 600 and depth 1:
    // contentLeft 46, left 46+51+16 = 113, right 589, width 476. The width never drops below 40,
    // and the height stays 0 for the caller to fill in.
    const int left = contentLeft(rect, row) + failureIndent + failureSymbolSide + 4;
    const int right = rect.right() - StagedRowDelegate::horizontalMargin;
    return QRect(left, rect.top() + StagedRowDelegate::lineHeight, std::max(40, right - left), 0);
}

int failureTextHeight(const QString& message, int width)
{
    const QFontMetrics metrics(captionFont());
    // The 10000-high box only gives word wrap a width to break at; the height returned is that of
    // the wrapped lines.
    return metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, message).height();
}

// Parent path in the secondary tone, then the name, as one line.
void drawPathLine(QPainter& painter, const QRect& rect, const QFontMetricsF& metrics, const StagedRowPresentation& row,
    const QColor& text)
{
    const auto [parent, name] = StagedRowDelegate::shownPath(metrics, row.parentText, row.nameText, rect.width());
    painter.setPen(withOpacity(text, 0.55));
    painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, parent);
    QRectF nameRect(rect);
    nameRect.setLeft(nameRect.left() + metrics.horizontalAdvance(parent));
    painter.setPen(text);
    painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
}

} // namespace

// Example with room 200, parent 180 wide and name 60 wide: 240 is over 200, so parentRoom =
// min(180, max(140, 50)) = 140. The parent is cut to fit 140 and the name gets what the cut parent
// leaves. With a 190-wide name, parentRoom = min(180, max(10, 50)) = 50, so the parent keeps a
// quarter and the name is cut instead.
std::pair<QString, QString> StagedRowDelegate::shownPath(
    const QFontMetricsF& metrics, const QString& parent, const QString& name, qreal room)
{
    // Measured in fractions of a pixel: a name measured a fraction narrower than it draws would be cut
    // for nothing.
    if (metrics.horizontalAdvance(parent + name) <= room) {
        return {parent, name};
    }
    const qreal parentRoom
        = std::min(metrics.horizontalAdvance(parent), std::max(room - metrics.horizontalAdvance(name), room / 4));
    QString shownParent = metrics.elidedText(parent, Qt::ElideMiddle, parentRoom);
    QString shownName = metrics.elidedText(name, Qt::ElideMiddle, room - metrics.horizontalAdvance(shownParent));
    return {std::move(shownParent), std::move(shownName)};
}

// Green, gray and yellow are fixed colours and orange comes from typography. Secondary, and any
// tint the switch does not return for, falls through to the palette's secondary foreground.
QColor riskColor(RiskTint tint, const QPalette& palette)
{
    switch (tint) {
    case RiskTint::green: return QColor(52, 199, 89);
    case RiskTint::orange: return typography::orange();
    case RiskTint::gray: return QColor(142, 142, 147);
    case RiskTint::yellow: return QColor(230, 180, 0); // the desktop yellow, deepened to read on white
    case RiskTint::secondary: break;
    }
    return typography::foreground(Emphasis::secondary, palette);
}

StagedRowDelegate::StagedRowDelegate(const StagedItemsModel& model, QObject* parent)
    : ItemRowDelegate(parent)
    , model_(model)
{
}

// Example for a 600-wide row at depth 0 without an earlier size: chevron at 10, mark at 30, kind
// at 53 and name from 81. From the right, unstage spans 574–590, size 494–566 and bar 396–486,
// which leaves the name 388 − 81 = 307 wide.
StagedRowLayout StagedRowDelegate::layout(const QRect& rect, const StagedRowPresentation& row)
{
    StagedRowLayout parts;
    const QRect line(rect.left(), rect.top(), rect.width(), lineHeight);
    const int middle = line.top() + line.height() / 2;
    int x = rect.left() + horizontalMargin + std::max(0, row.depth) * indentPerLevel;
    parts.chevron = QRect(x, middle - disclosureSide / 2, disclosureSide, disclosureSide);
    x += disclosureSide + disclosureSpacing;
    parts.mark = QRect(x, line.top(), markWidth, line.height());
    x += markWidth + spacing;
    parts.kind = QRect(x, line.top(), kindWidth, line.height());
    x += kindWidth + spacing;

    // QRect::right() is left + width − 1, so the +1 turns it back into an exclusive edge.
    int right = line.right() - horizontalMargin + 1;
    parts.unstage = QRect(right - unstageSide, middle - unstageSide / 2, unstageSide, unstageSide);
    right -= unstageSide + spacing;
    parts.size = QRect(right - sizeWidth, line.top(), sizeWidth, line.height());
    right -= sizeWidth + spacing;
    parts.bar = QRect(right - barWidth, line.top(), barWidth, line.height());
    right -= barWidth + spacing;
    if (row.earlierSize) {
        const int width = QFontMetrics(captionFont()).horizontalAdvance(*row.earlierSize);
        parts.earlier = QRect(right - width, line.top(), width, line.height());
        right -= width + spacing;
    }
    // The flexible space keeps at least 8 points; the name gives way first.
    parts.name = QRect(x, line.top(), std::max(0, right - x), line.height());
    // The unstage column is always counted, so the size and bar columns line up on rows with and
    // without the button. It is only emptied afterwards, so helpEvent's hit test finds no button
    // on such a row.
    if (!row.hasUnstageButton) {
        parts.unstage = QRect();
    }
    if (row.failure) {
        const QRect room = failureRoom(rect, row);
        const int height = failureTextHeight(row.failure->message, room.width());
        parts.failure = QRect(room.left(), room.top(), room.width(), height);
        if (row.failure->needsFinder) {
            const QFontMetrics metrics(captionFont());
            // The link starts on the warning symbol's left edge, 3 below the wrapped message. Its
            // width is the text's advance plus 2.
            parts.reveal = QRect(room.left() - failureSymbolSide - 4, parts.failure.bottom() + 3,
                metrics.horizontalAdvance(revealText()) + 2, metrics.height());
        }
    }
    return parts;
}

// This has to match layout() and paintFailure: the line, the wrapped message, 4, then the link's
// height plus 3 when there is a link, then 4 more at the bottom. Only the width matters to
// failureRoom here, so the rectangle sits at the origin.
int StagedRowDelegate::rowHeight(const StagedRowPresentation& row, int width)
{
    if (!row.failure) {
        return lineHeight;
    }
    const QRect room = failureRoom(QRect(0, 0, width, lineHeight), row);
    int height = lineHeight + failureTextHeight(row.failure->message, room.width()) + 4;
    if (row.failure->needsFinder) {
        height += QFontMetrics(captionFont()).height() + 3;
    }
    return height + 4;
}

QSize StagedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        width = view->viewport()->width();
    }
    // A view that has no width yet gets 600 to measure the wrap against.
    width = width > 0 ? width : 600;
    // An index the model no longer has gets a plain one-line height instead of a presentation
    // lookup.
    if (!index.isValid() || index.row() >= model_.rowCount()) {
        return QSize(width, lineHeight);
    }
    return QSize(width, rowHeight(model_.presentation(index.row()), width));
}

void StagedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= model_.rowCount()) {
        return;
    }
    const RowPaint paint = beginRow(painter, option, index);
    const bool selected = paint.selected;
    const QColor& text = paint.text;
    const qreal ratio = paint.ratio;
    const StagedRowPresentation row = model_.presentation(index.row());
    const StagedRowLayout parts = layout(option.rect, row);

    // Antialiasing, fonts and pens set below are undone by the restore at the end, so they do not
    // carry over to the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (row.hasChevron) {
        paintChevron(*painter, parts.chevron, chevronTurn(option, index, row.isExpanded), paint);
    }

    // A risk row shows its symbol in the risk tint, or in the selection's text colour when
    // selected. Any other mark is drawn as a filled dot in the row's dot colour.
    if (row.mark == StagedMark::risk) {
        const QColor tint = selected ? text : riskColor(row.riskTint, option.palette);
        painter->drawPixmap(centred(parts.mark, markSymbolSide), symbol(row.riskSymbol, markSymbolSide, tint, ratio));
    } else {
        const QPointF centre = QRectF(parts.mark).center();
        painter->setPen(Qt::NoPen);
        painter->setBrush(toQColor(row.dotColor));
        painter->drawEllipse(QRectF(centre.x() - dotSide / 2, centre.y() - dotSide / 2, dotSide, dotSide));
    }
    painter->drawPixmap(
        centred(parts.kind, kindSymbolSide), symbol(row.kindSymbol, kindSymbolSide, withOpacity(text, 0.55), ratio));

    painter->setFont(option.font);
    drawPathLine(*painter, parts.name, QFontMetricsF(option.font), row, text);

    if (row.earlierSize) {
        painter->setFont(captionFont());
        painter->setPen(withOpacity(text, 0.35));
        painter->drawText(parts.earlier, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, *row.earlierSize);
    }

    paintSizeBar(*painter, parts.bar, row.barFraction, row.barHasFill, toQColor(row.barColor), paint);

    painter->setFont(typography::font(TextStyle::callout));
    painter->setPen(withOpacity(text, 0.55));
    painter->drawText(parts.size, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, row.sizeText);

    if (row.hasUnstageButton) {
        // The unstage button fades further while the model is removing, as a sign that it is
        // disabled.
        const bool enabled = !model_.isRemoving();
        painter->drawPixmap(parts.unstage,
            symbol(QStringLiteral("xmark.circle.fill"), unstageSide, withOpacity(text, enabled ? 0.35 : 0.15), ratio));
    }

    if (row.failure) {
        // Passing the selection's text colour replaces orange for the message and the link colour
        // for the reveal link.
        paintFailure(*painter, parts, row.failure->message, option.palette,
            selected ? std::optional(text) : std::nullopt, ratio);
    }
    painter->restore();
}

void StagedRowDelegate::paintFailure(QPainter& painter, const StagedRowLayout& parts, const QString& message,
    const QPalette& palette, const std::optional<QColor>& selectedText, qreal ratio) const
{
    const QColor orange = typography::orange();
    const QRect icon(
        parts.failure.left() - failureSymbolSide - 4, parts.failure.top() + 1, failureSymbolSide, failureSymbolSide);
    painter.drawPixmap(icon, symbol(QStringLiteral("exclamationmark.triangle.fill"), failureSymbolSide, orange, ratio));
    painter.setFont(captionFont());
    painter.setPen(selectedText.value_or(orange));
    painter.drawText(parts.failure, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, message);
    if (!parts.reveal.isNull()) {
        QFont link = captionFont();
        link.setUnderline(true);
        painter.setFont(link);
        painter.setPen(selectedText.value_or(palette.color(QPalette::Link)));
        painter.drawText(parts.reveal, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, revealText());
    }
}

// Non-tooltip events and stale rows go to the base class. Otherwise the pointer is tested against
// the same layout paint uses, in this order: the risk mark, the earlier size, then the unstage
// button, falling back to the row's own tooltip. Passing option.rect hides the tip once the
// pointer leaves the row, and returning true keeps the base class from showing its own.
bool StagedRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event == nullptr || event->type() != QEvent::ToolTip || !index.isValid() || index.row() >= model_.rowCount()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const StagedRowPresentation row = model_.presentation(index.row());
    const StagedRowLayout parts = layout(option.rect, row);
    QString tip = row.toolTip;
    if (row.mark == StagedMark::risk && parts.mark.contains(event->pos())) {
        tip = row.riskTitle;
    } else if (!parts.earlier.isNull() && parts.earlier.contains(event->pos())) {
        tip = QStringLiteral("Size when you staged it");
    } else if (!parts.unstage.isNull() && parts.unstage.contains(event->pos())) {
        tip = QStringLiteral("Unstage");
    }
    QToolTip::showText(event->globalPos(), plainText::toolTip(tip), view, option.rect);
    return true;
}

} // namespace bytemere
