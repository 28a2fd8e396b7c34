/*
 * Builds fonts and text colours for named text styles. Each style scales the base font's point
 * size by a fixed ratio and sets a weight, and the monospaced, line-height and preloading helpers
 * all derive from that one font function. Emphasis fades the palette's window-text colour by a
 * fixed alpha. The label helpers set the style's font and write the faded colour into all three
 * colour groups of the widget's palette.
 */
#include "app/widgets/Typography.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

namespace bytemere::typography {
namespace {

struct StyleMetrics {
    // With a 10-point base, caption comes out at about 7.7 points.
    double scale; // relative to body
    QFont::Weight weight;
};

// The desktop's text styles at a 13-point body: 26, 22, 17, 15, 13 bold, 13, 12, 11, 10, 10, 10.
StyleMetrics metrics(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle: return {26.0 / 13.0, QFont::Normal};
    case TextStyle::title: return {22.0 / 13.0, QFont::Normal};
    case TextStyle::title2: return {17.0 / 13.0, QFont::Normal};
    case TextStyle::title3: return {15.0 / 13.0, QFont::Normal};
    // Headline has the body size and only adds bold.
    case TextStyle::headline: return {1.0, QFont::Bold};
    case TextStyle::body: return {1.0, QFont::Normal};
    case TextStyle::callout: return {12.0 / 13.0, QFont::Normal};
    case TextStyle::subheadline: return {11.0 / 13.0, QFont::Normal};
    case TextStyle::footnote: return {10.0 / 13.0, QFont::Normal};
    case TextStyle::caption: return {10.0 / 13.0, QFont::Normal};
    case TextStyle::caption2: return {9.5 / 13.0, QFont::Normal};
    }
    // Reached only for a value outside the enum.
    return {1.0, QFont::Normal};
}

double alpha(Emphasis emphasis)
{
    switch (emphasis) {
    case Emphasis::primary: return 1.0;
    // Example: secondary on black window text gives black at 55 percent opacity.
    case Emphasis::secondary: return 0.55;
    case Emphasis::tertiary: return 0.35;
    case Emphasis::quaternary: return 0.12;
    case Emphasis::quinary: return 0.05;
    }
    return 1.0;
}

} // namespace

QFont font(TextStyle style)
{
    return font(style, QApplication::font());
}

QFont font(TextStyle style, const QFont& base)
{
    const StyleMetrics m = metrics(style);
    QFont result = base;
    // A font sized in pixels reports a point size of -1, and 10 points is then taken as the body
    // size.
    const double size = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    // Example: a 13-point base gives largeTitle 26 points and title 22 points.
    result.setPointSizeF(size * m.scale);
    result.setWeight(m.weight);
    return result;
}

int lineHeight(TextStyle style)
{
    return QFontMetrics(font(style)).height();
}

QFont monospaced(TextStyle style)
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only the size comes from the style; the weight stays the fixed font's own.
    fixed.setPointSizeF(font(style).pointSizeF());
    return fixed;
}

void loadFonts()
{
    // Eleven styles with three fonts each make 33 measurements.
    for (TextStyle style : {TextStyle::largeTitle, TextStyle::title, TextStyle::title2, TextStyle::title3,
             TextStyle::headline, TextStyle::body, TextStyle::callout, TextStyle::subheadline, TextStyle::footnote,
             TextStyle::caption, TextStyle::caption2}) {
        QFont bold = font(style);
        bold.setBold(true);
        for (const QFont& styled : {font(style), bold, monospaced(style)}) {
            // Shaping a character loads the font's engine.
            (void)QFontMetrics(styled).horizontalAdvance(QLatin1Char('0'));
        }
    }
}

QColor foreground(Emphasis emphasis, const QPalette& palette)
{
    // Only the active group is read, so the result is the same whatever state the widget is in.
    QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(static_cast<float>(alpha(emphasis)));
    return color;
}

QColor orange()
{
    return QColor::fromRgb(255, 149, 0);
}

void setForeground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    const auto shown = [&](QPalette::ColorGroup group) {
        return palette.color(group, QPalette::WindowText) == color && palette.color(group, QPalette::Text) == color
            && palette.color(group, QPalette::ButtonText) == color;
    };
    // When all three groups already show the colour, setPalette is skipped, so a repeated call
    // changes nothing.
    if (shown(QPalette::Active) && shown(QPalette::Inactive) && shown(QPalette::Disabled)) {
        return;
    }
    // Every group and all three text roles are set, so the colour holds when the window is
    // inactive or the widget disabled, whichever role the widget draws with.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    widget->setPalette(palette);
}

void apply(QLabel* label, TextStyle style, Emphasis emphasis)
{
    label->setFont(font(style));
    // Primary leaves the palette untouched, keeping the theme's own text colour.
    if (emphasis != Emphasis::primary) {
        setForeground(label, foreground(emphasis, label->palette()));
    }
}

QLabel* plainLabel(const QString& text, TextStyle style, Emphasis emphasis, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // PlainText stops QLabel from reading the text as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    apply(label, style, emphasis);
    return label;
}

} // namespace bytemere::typography
