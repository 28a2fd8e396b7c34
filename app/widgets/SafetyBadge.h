// The small coloured capsules of the recommendation panes and the recognizer detail: a text with an
// optional symbol on a rounded capsule of a tinted colour. SafetyBadge names a safety class; the
// category capsule and the safety phrase capsules use the same drawing.
#pragma once

#include "app/model/common/HsbColor.h"
#include "app/model/common/SafetyPresentation.h"
#include "app/widgets/Typography.h"
#include "core/taxonomy/FileCategory.h"

#include <QColor>
#include <QFont>
#include <QWidget>

namespace bytemere {

// How a capsule is drawn: its text and symbol, font, colours and insets.
struct CapsuleStyle {
    QString text;
    QString symbol; // none when empty
    QFont font;
    QColor textColor;
    QColor fillColor;
    int horizontalInset = 8;
    int verticalInset = 3;
};

class Capsule : public QWidget {
    Q_OBJECT

public:
    explicit Capsule(QWidget* parent = nullptr);

    void setCapsuleStyle(CapsuleStyle style);
    [[nodiscard]] const CapsuleStyle& capsuleStyle() const noexcept { return style_; }
    [[nodiscard]] QString text() const { return style_.text; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    // The size of a capsule of `style` and the drawing itself, for delegates that paint one in a row.
    [[nodiscard]] static QSize sizeFor(const CapsuleStyle& style);
    static void paint(QPainter& painter, const QRect& rect, const CapsuleStyle& style, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CapsuleStyle style_;
};

// The badge of a safety class: its label and symbol in its colour, caption bold, on the colour at 0.2.
class SafetyBadge final : public Capsule {
    Q_OBJECT

public:
    explicit SafetyBadge(SafetyClass safety, QWidget* parent = nullptr);

    void setSafety(SafetyClass safety);
    [[nodiscard]] SafetyClass safety() const noexcept { return safety_; }

private:
    SafetyClass safety_;
};

namespace capsuleStyles {

// SafetyBadge's drawing.
[[nodiscard]] CapsuleStyle safetyBadge(SafetyClass safety);
// The same drawing with a category's name, symbol and colour.
[[nodiscard]] CapsuleStyle category(FileCategory category);
// A safety phrase ("Can be regenerated") on the safety colour at 0.18, in `style`'s font.
[[nodiscard]] CapsuleStyle safetyPhrase(
    const QString& phrase, NamedColor color, TextStyle style, int horizontalInset, const QColor& textColor);

} // namespace capsuleStyles
} // namespace bytemere
