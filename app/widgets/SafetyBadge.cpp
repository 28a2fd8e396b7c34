/*
 * Draws rounded, tinted capsules holding a text and an optional symbol. Capsule keeps a
 * CapsuleStyle, reports its size from it and paints through the static paint, which delegates can
 * also call with their own rectangle. SafetyBadge keeps its safety class and rebuilds its style
 * whenever the class changes. The capsuleStyles functions turn a safety class, a category or a
 * phrase into a CapsuleStyle, darkening pale text colours on light windows.
 */
#include "app/widgets/SafetyBadge.h"

#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/platform/PaletteColors.h"
#include "app/platform/SymbolIcon.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace bytemere {

namespace {

// Gap in pixels between the symbol and the text, counted both in sizeFor and in paint so the
// measured width matches the drawing.
constexpr int symbolSpacing = 4;

int symbolSide(const QFont& font)
{
    // The symbol is square and two pixels shorter than a text line, so it fits inside the line: a
    // 14-pixel line gives a 12-pixel symbol.
    return QFontMetrics(font).height() - 2;
}

} // namespace

// --- Capsule

Capsule::Capsule(QWidget* parent)
    : QWidget(parent)
{
    // Fixed in both directions: the capsule keeps the size of its text and does not stretch with
    // the layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Capsule::setCapsuleStyle(CapsuleStyle style)
{
    style_ = std::move(style);
    // The accessible name follows the capsule's text.
    setAccessibleName(style_.text);
    // sizeHint is computed from the style, so the layout must ask for it again.
    updateGeometry();
    update();
}

QSize Capsule::sizeFor(const CapsuleStyle& style)
{
    const QFontMetrics metrics(style.font);
    // Example: text 40 wide, inset 8, a 14-pixel font and a symbol give 40 + 16 + 12 + 4 = 72 wide
    // and 14 + 6 = 20 high.
    int width = metrics.horizontalAdvance(style.text) + 2 * style.horizontalInset;
    if (!style.symbol.isEmpty()) {
        width += symbolSide(style.font) + symbolSpacing;
    }
    return {width, metrics.height() + 2 * style.verticalInset};
}

QSize Capsule::sizeHint() const
{
    return sizeFor(style_);
}

void Capsule::paint(QPainter& painter, const QRect& rect, const CapsuleStyle& style, qreal devicePixelRatio)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A radius of half the height rounds each end into a half circle.
    const qreal radius = rect.height() / 2.0;
    capsule.addRoundedRect(QRectF(rect), radius, radius);
    painter.fillPath(capsule, style.fillColor);
    int x = rect.left() + style.horizontalInset;
    if (!style.symbol.isEmpty()) {
        const int side = symbolSide(style.font);
        const QPixmap symbol = symbolPixmap(style.symbol, side, style.textColor, devicePixelRatio);
        // The symbol sits at the left inset, centred vertically on the rectangle.
        painter.drawPixmap(QRect(x, rect.center().y() - side / 2, side, side), symbol);
        x += side + symbolSpacing;
    }
    painter.setFont(style.font);
    painter.setPen(style.textColor);
    // The text runs from after the symbol to the rectangle's right edge, centred vertically.
    painter.drawText(
        QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, style.text);
    painter.restore();
}

void Capsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize size = sizeFor(style_);
    // Drawn at its own measured size, left-aligned and centred vertically, however large the
    // widget is.
    paint(painter, QRect(QPoint(0, (height() - size.height()) / 2), size), style_, devicePixelRatioF());
}

// --- SafetyBadge

SafetyBadge::SafetyBadge(SafetyClass safety, QWidget* parent)
    : Capsule(parent)
    , safety_(safety)
{
    setObjectName(QStringLiteral("safetyBadge"));
    setCapsuleStyle(capsuleStyles::safetyBadge(safety));
}

void SafetyBadge::setSafety(SafetyClass safety)
{
    safety_ = safety;
    setCapsuleStyle(capsuleStyles::safetyBadge(safety));
}

namespace capsuleStyles {

namespace {

QFont boldCaption()
{
    QFont font = typography::font(TextStyle::caption);
    font.setBold(true);
    return font;
}

// Light tints (yellow, light greens) are too faint as text on their own pale fill against a light
// window: there the text takes a darker shade of the same hue.
QColor readableText(const QColor& tint)
{
    // A window lightness above 0.5 counts as a light theme.
    const bool lightWindow = QGuiApplication::palette().color(QPalette::Window).lightnessF() > 0.5F;
    // Luminance with the Rec. 709 channel weights.
    const double luminance = 0.2126 * tint.redF() + 0.7152 * tint.greenF() + 0.0722 * tint.blueF();
    // Only tints above 0.45 on a light window are darkened, and brighter ones more: luminance 0.6
    // gives darker(175), the value divided by 1.75; luminance 0.45 gives darker(137).
    return lightWindow && luminance > 0.45 ? tint.darker(100 + static_cast<int>((luminance - 0.3) * 250)) : tint;
}

} // namespace

CapsuleStyle safetyBadge(SafetyClass safety)
{
    const SafetyBadgeStyle badge = safetyBadgeStyle(safety);
    // The insets 8 and 3 equal the struct's defaults.
    return {badge.label, badge.symbol, boldCaption(), readableText(toQColor(badge.color)), toQColor(badge.color, 0.2),
        8, 3};
}

CapsuleStyle category(FileCategory category)
{
    const std::string_view name = displayName(category);
    const QColor color = toQColor(categoryColor(category));
    QColor fill = color;
    // The fill is the category colour at 20 percent opacity; the text takes its readable shade.
    fill.setAlphaF(0.2F);
    return {plainText::fromBytes(name), categorySymbol(category), boldCaption(), readableText(color), fill, 8, 3};
}

CapsuleStyle safetyPhrase(
    const QString& phrase, NamedColor color, TextStyle style, int horizontalInset, const QColor& textColor)
{
    // A vertical inset of 1 instead of 3 makes phrase capsules flatter; the caller's text colour
    // is used unchanged, without readableText.
    return {phrase, {}, typography::font(style), textColor, toQColor(color, 0.18), horizontalInset, 1};
}

} // namespace capsuleStyles
} // namespace bytemere
