// The text styles and foreground emphases every view uses, so sizes and greys stay consistent. Sizes
// follow the application's base font: `body` is that font, the other styles keep the desktop
// proportions (large title 2 times body, caption about 0.77 times).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPalette;
class QWidget;

namespace bytemere {

enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};

// How strongly text stands out against the background: secondary for supporting text, tertiary for
// hints, quaternary and quinary for fills behind rows.
enum class Emphasis { primary, secondary, tertiary, quaternary, quinary };

namespace typography {

// The font of a style, built on `base` (the application font when left out).
[[nodiscard]] QFont font(TextStyle style);
[[nodiscard]] QFont font(TextStyle style, const QFont& base);
// The same size in the fixed-pitch system font.
[[nodiscard]] QFont monospaced(TextStyle style);
// The height of one line of the style's font.
[[nodiscard]] int lineHeight(TextStyle style);

// Loads the font of every style, proportional (also bold) and fixed pitch. Loading one goes through
// fontconfig and takes about half a millisecond; a window does this ahead or once it is idle, so that the
// first panel showing a style does not wait for it.
void loadFonts();

// The text colour of `palette` faded to the emphasis, so it works on light and dark themes.
[[nodiscard]] QColor foreground(Emphasis emphasis, const QPalette& palette);

// The standard orange of warnings (sRGB 255, 149, 0).
[[nodiscard]] QColor orange();

// Gives a label a style and an emphasis (its palette's text colours are set).
void apply(QLabel* label, TextStyle style, Emphasis emphasis = Emphasis::primary);
void setForeground(QWidget* widget, const QColor& color);

// A label that shows `text` as written (file names are data, never markup).
[[nodiscard]] QLabel* plainLabel(
    const QString& text, TextStyle style, Emphasis emphasis = Emphasis::primary, QWidget* parent = nullptr);

} // namespace typography
} // namespace bytemere
