/*
 * Sizes and paints the two kinds of recommendation-pane rows. A header has a chevron, a category
 * symbol, an elided title, a safety capsule and a right-aligned count, optionally followed by the
 * explanation wrapped to two caption lines. An instance row has an icon, a name with badges, a
 * path and a size column. Row data comes through the `Rows` callbacks, and wrapped explanations
 * are cached by text and width, so sizeHint and paint use the same lines and agree on height.
 * Tooltips repeat a header's full text or an instance's path.
 */
#include "app/recommendations/RecommendationRowDelegate.h"

#include "app/model/browse/TreeRowPresentation.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/platform/InstanceIcon.h"
#include "app/platform/PaletteColors.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/BadgeViews.h"
#include "app/widgets/SafetyBadge.h"
#include "app/widgets/Typography.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace bytemere {

namespace {

// Vertical spacing of a header row in pixels: above the header line, below the explanation, and
// between the two.
constexpr int headerTop = 6;
constexpr int headerBottom = 2;
constexpr int headerSpacing = 2;
constexpr int instancePadding = 2;
constexpr int rowPadding = 3; // around every row, inside the list's row
constexpr int symbolSide = 16;
constexpr int badgeSide = 13;

// The header line is as tall as the largest of the body text, the chevron and the category symbol,
// so none of them is clipped.
int headerLineHeight()
{
    return std::max({typography::lineHeight(TextStyle::body), RecommendationRowDelegate::chevronHeight, symbolSide});
}

// The larger of the icon and the name-plus-path block (body line, 1 px gap, caption2 line), plus
// 10 px of padding; e.g. lines of 17 and 13 make a 31 px block, or 41 px in all when the icon is
// no taller.
int instanceHeight()
{
    return 2 * rowPadding + 2 * instancePadding
        + std::max(instanceIconSize,
            typography::lineHeight(TextStyle::body) + 1 + typography::lineHeight(TextStyle::caption2));
}

// Splits `text` into at most two lines of `width`, the second cut at its end when more follows.
QStringList wrapped(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    // Empty text or a non-positive width gives no lines, which sizeHint treats as a header without
    // an explanation.
    if (text.isEmpty() || width <= 0) {
        return lines;
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // On the last allowed line, everything left from this line's start is whitespace-collapsed
        // and elided to the width. With maxLines 2 this happens on the second line.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines.push_back(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

RecommendationRowDelegate::RecommendationRowDelegate(
    Rows rows, IconStore& icons, QAbstractItemView& view, int instanceIndent, QObject* parent)
    : ItemRowDelegate(parent)
    , rows_(std::move(rows))
    , icons_(icons)
    , view_(&view)
    , instanceIndent_(instanceIndent)
{
}

// Built from the same constants paintHeader uses, so hit tests match the drawn chevron: a 12×16
// box 8 px from the row's left, e.g. 9 px below its top when the header line is 16 px.
QRect RecommendationRowDelegate::chevronRect(const QRect& rect)
{
    const int top = rect.top() + rowPadding + headerTop + (headerLineHeight() - chevronHeight) / 2;
    return {rect.left() + horizontalMargin, top, chevronWidth, chevronHeight};
}

int RecommendationRowDelegate::explanationWidth() const
{
    // Without a live view a width of 400 is used, giving the explanation 400 − 16 − 18 = 366 px.
    const int width = view_ != nullptr ? view_->viewport()->width() : 400;
    return width - 2 * horizontalMargin - explanationIndent;
}

const QStringList& RecommendationRowDelegate::explanationLines(const QString& explanation) const
{
    // Wrapping lays the text out: once per text, width and font, not for every row on every relayout.
    constexpr qsizetype wrappedCapacity = 1024;
    const QFont font = typography::font(TextStyle::caption);
    // Widths measured in an old font no longer hold, so a font change drops every entry; reaching
    // 1024 entries also clears the cache, bounding its growth across resizes.
    if (font != wrapFont_ || wrapped_.size() >= wrappedCapacity) {
        wrapped_.clear();
        wrapFont_ = font;
    }
    const int width = explanationWidth();
    // Width is part of the key, so a resized view wraps the text again instead of reusing lines
    // laid out for another width.
    std::pair<QString, int> key {explanation, width};
    if (const auto found = wrapped_.constFind(key); found != wrapped_.constEnd()) {
        return *found;
    }
    return *wrapped_.insert(std::move(key), wrapped(explanation, font, width, 2));
}

bool RecommendationRowDelegate::isHeader(const QModelIndex& index) const
{
    // Without an isHeader callback every row is an instance row.
    return rows_.isHeader && isHeader_.get(index, rows_.isHeader);
}

const RecommendationHeader& RecommendationRowDelegate::header(const QModelIndex& index) const
{
    return headers_.get(index, rows_.header);
}

const RecommendationRow& RecommendationRowDelegate::instance(const QModelIndex& index) const
{
    return instances_.get(index, rows_.instance);
}

QSize RecommendationRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = view_ != nullptr ? view_->viewport()->width() : 400;
    if (!index.isValid()) {
        return {width, instanceHeight()};
    }
    if (isHeader(index)) {
        const auto lines = static_cast<int>(explanationLines(header(index).explanation).size());
        // For example, a 17 px header line and two 15 px caption lines give 6 + 6 + 17 + (2 + 30)
        // + 2 = 63. With no lines the spacing is dropped as well, giving 31.
        const int explanation = lines > 0 ? headerSpacing + lines * typography::lineHeight(TextStyle::caption) : 0;
        return {width, 2 * rowPadding + headerTop + headerLineHeight() + explanation + headerBottom};
    }
    return {width, instanceHeight()};
}

void RecommendationRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid()) {
        return;
    }
    paintRowBackground(painter, option, index);

    // The save/restore pair keeps the antialiasing hint and the opacity that paintInstance sets
    // from carrying over into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (isHeader(index)) {
        const RecommendationHeader& shown = header(index);
        paintHeader(*painter, option, shown, chevronTurn(option, index, shown.isExpanded));
    } else {
        paintInstance(*painter, option, instance(index));
    }
    painter->restore();
}

void RecommendationRowDelegate::paintHeader(
    QPainter& painter, const QStyleOptionViewItem& option, const RecommendationHeader& header, double turn) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect rect = option.rect.adjusted(horizontalMargin, rowPadding, -horizontalMargin, -rowPadding);
    const int lineTop = rect.top() + headerTop;
    const int line = headerLineHeight();
    const int centreY = lineTop + line / 2;

    // Chevron, a quarter turn when open.
    const QRect chevron = chevronRect(option.rect);
    QFont chevronFont = typography::font(TextStyle::caption);
    const int chevronSide = std::min(chevronWidth, QFontMetrics(chevronFont).height());
    const QPixmap chevronSymbol
        = symbolPixmap(QStringLiteral("chevron.right"), chevronSide, withOpacity(text, 0.55), ratio);
    painter.save();
    // Rotating about the chevron's centre keeps it in place while it turns; a `turn` of 1 is 90°.
    painter.translate(QRectF(chevron).center());
    painter.rotate(90 * turn);
    painter.drawPixmap(QPointF(-chevronSide / 2.0, -chevronSide / 2.0), chevronSymbol);
    painter.restore();

    // The category symbol sits 8 + 12 + 6 = 26 px from the row's left, the same column the
    // explanation lines start in (8 margin + 18 indent).
    int x = chevron.right() + 1 + 6;
    const QPixmap category
        = symbolPixmap(categorySymbol(header.category), symbolSide, toQColor(categoryColor(header.category)), ratio);
    painter.drawPixmap(QRect(x, centreY - symbolSide / 2, symbolSide, symbolSide), category);
    x += symbolSide + 6;

    // Trailing: the count and size; then the capsule after the title, which gives way first.
    const QFont countFont = typography::font(TextStyle::callout);
    const QFontMetrics countMetrics(countFont);
    const int countWidth = countMetrics.horizontalAdvance(header.countText);
    const QRect countRect(rect.right() - countWidth, lineTop, countWidth, line);
    painter.setFont(countFont);
    painter.setPen(withOpacity(text, 0.55));
    painter.drawText(countRect, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, header.countText);

    const CapsuleStyle capsule
        = capsuleStyles::safetyPhrase(header.safetyPhrase, header.safetyColor, TextStyle::caption2, 5, text);
    const QSize capsuleSize = Capsule::sizeFor(capsule);
    const QFont titleFont = typography::font(TextStyle::body);
    const QFontMetrics titleMetrics(titleFont);
    // The title gets what is left after 12 px before the count, the capsule's width and 6 px after
    // the title, clamped at zero. The title is elided first, so the capsule and the count keep
    // their full size.
    const int titleRoom = std::max(0, countRect.left() - 12 - capsuleSize.width() - 6 - x);
    const QString title = titleMetrics.elidedText(header.title, Qt::ElideRight, titleRoom);
    const int titleWidth = titleMetrics.horizontalAdvance(title);
    painter.setFont(titleFont);
    painter.setPen(text);
    painter.drawText(
        QRect(x, lineTop, titleWidth + 1, line), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title);
    x += titleWidth + 6;
    // The capsule follows the elided title's actual width, not a fixed column.
    Capsule::paint(painter, QRect(QPoint(x, centreY - capsuleSize.height() / 2), capsuleSize), capsule, ratio);

    const QStringList& lines = explanationLines(header.explanation);
    painter.setFont(typography::font(TextStyle::caption));
    painter.setPen(withOpacity(text, selected ? 0.8 : 0.55));
    int y = lineTop + line + headerSpacing;
    const int explanationLine = typography::lineHeight(TextStyle::caption);
    for (const QString& shown : lines) {
        painter.drawText(QRect(rect.left() + explanationIndent, y, explanationWidth(), explanationLine),
            Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
        y += explanationLine;
    }
}

void RecommendationRowDelegate::paintInstance(
    QPainter& painter, const QStyleOptionViewItem& option, const RecommendationRow& row) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // Inset by the margin plus instanceIndent on the left and by 5 px at the top and bottom.
    const QRect rect = option.rect.adjusted(horizontalMargin + instanceIndent_, rowPadding + instancePadding,
        -horizontalMargin, -(rowPadding + instancePadding));
    // This opacity applies to everything drawn below, until paint restores the painter.
    painter.setOpacity(row.opacity());

    const QIcon icon = instanceIcon(icons_, row.instance);
    const int iconTop = rect.center().y() - instanceIconSize / 2;
    icon.paint(&painter, QRect(rect.left(), iconTop, instanceIconSize, instanceIconSize));
    const int left = rect.left() + instanceIconSize + 8;

    const QFont sizeFont = typography::font(TextStyle::callout);
    // The size sits in a fixed 72 px right-aligned column so sizes line up across rows; the name
    // and path end 8 px before it.
    const QRect sizeRect(rect.right() - sizeWidth, rect.top(), sizeWidth, rect.height());
    painter.setFont(sizeFont);
    painter.setPen(withOpacity(text, 0.55));
    painter.drawText(sizeRect, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, row.sizeText);

    const int right = sizeRect.left() - 8;
    const QFont nameFont = typography::font(TextStyle::body);
    const QFontMetrics nameMetrics(nameFont);
    const int nameLine = nameMetrics.height();
    const int pathLine = typography::lineHeight(TextStyle::caption2);
    // The name line, a 1 px gap and the path line are centred as one block on the row's middle.
    const int top = rect.center().y() - (nameLine + 1 + pathLine) / 2;

    std::vector<BadgeGlyph> badges;
    for (const std::optional<BadgeGlyph>& badge : {reviewBadge(row.reviewState), stagedBadge(row.stagedState)}) {
        if (badge) {
            badges.push_back(*badge);
        }
    }
    // Each present badge takes 19 px from the name's room before eliding, so a long name shortens
    // in the middle instead of pushing the badges into the size column.
    const int badgesWidth = static_cast<int>(badges.size()) * (badgeSide + 6);
    const QString name = plainText::shownName(row.instance.name);
    const QString shownName = nameMetrics.elidedText(name, Qt::ElideMiddle, std::max(0, right - left - badgesWidth));
    const int nameWidth = nameMetrics.horizontalAdvance(shownName);
    painter.setFont(nameFont);
    painter.setPen(text);
    painter.drawText(
        QRect(left, top, nameWidth + 1, nameLine), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownName);
    int x = left + nameWidth + 6;
    for (const BadgeGlyph& badge : badges) {
        painter.drawPixmap(QRect(x, top + (nameLine - badgeSide) / 2, badgeSide, badgeSide),
            symbolPixmap(badge.symbol, badgeSide, badgeColor(badge), ratio));
        x += badgeSide + 6;
    }

    const QFont pathFont = typography::font(TextStyle::caption2);
    painter.setFont(pathFont);
    // Faint on a plain row, yet readable on the highlight.
    painter.setPen(withOpacity(text, selected ? 0.75 : 0.35));
    painter.drawText(QRect(left, top + nameLine + 1, right - left, pathLine),
        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        QFontMetrics(pathFont).elidedText(row.pathText, Qt::ElideMiddle, right - left));
}

bool RecommendationRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Without an event, a view or a valid index, the base class decides.
    if (event == nullptr || view == nullptr || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QString tip;
    if (isHeader(index)) {
        const RecommendationHeader& shown = header(index);
        tip = shown.title + QStringLiteral("\n") + shown.explanation;
    } else {
        tip = instance(index).pathText;
    }
    QToolTip::showText(event->globalPos(), plainText::toolTip(tip), view);
    // Returning true marks the help event handled after the tooltip has been shown.
    return true;
}

} // namespace bytemere
