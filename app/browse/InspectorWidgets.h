// The small widgets the inspector, the multiple-selection inspector and the details sheet build from:
// bold values, symbols beside text, full-width and link buttons, rounded boxes, and the slots the
// inspector replaces one part of a panel through.
#pragma once

#include "app/widgets/Typography.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string_view>

class QFrame;
class QLabel;
class QPalette;
class QPushButton;

namespace bytemere::inspector {

// Names are data: bytes shown as text, never markup.
[[nodiscard]] QString text(std::string_view bytes);
// An abbreviated date without time, from whole seconds since 1970.
[[nodiscard]] QString dateText(std::int64_t seconds);

[[nodiscard]] QLabel* boldLabel(const QString& value, TextStyle style, QWidget* parent);
// A symbol as tall as a line of `style`.
[[nodiscard]] QLabel* symbolLabel(const QString& symbol, TextStyle style, const QColor& color, QWidget* parent);
// A symbol and a text in one row, the way a label with an icon reads.
[[nodiscard]] QWidget* iconText(
    const QString& symbol, const QString& value, TextStyle style, Emphasis emphasis, QWidget* parent);
// A large button whose label spans the full width.
[[nodiscard]] QPushButton* wideButton(const QString& value, const QString& symbol, QWidget* parent);
// A flat button drawn as a link, in the callout font. Its text lies linkInset points inside it, clear of
// the focus ring drawn along its edge.
[[nodiscard]] QPushButton* linkButton(const QString& value, QWidget* parent);
inline constexpr int linkInset = 5;
// A frame drawn as a rounded rectangle of radius 8 filled with `fill`; its children lie on top.
[[nodiscard]] QFrame* roundedBox(const QColor& fill, QWidget* parent);
// The quaternary fill at half opacity, behind the explanation and review boxes.
[[nodiscard]] QColor quaternaryFill(const QPalette& palette);

// A place in a panel holding one widget that is built again when what it shows changes. It takes no
// room of its own (no margins, the content's size policy) and hides while it holds nothing.
class Slot final : public QWidget {
    Q_OBJECT

public:
    explicit Slot(QWidget* parent);

    [[nodiscard]] QWidget* content() const noexcept { return content_; }
    // Puts what `build` makes (given the slot as parent; null for nothing) in place of the content.
    // Keyboard focus inside the old content goes to the new content's widget of the same name, else
    // to its first that takes focus by tab.
    void replace(const std::function<QWidget*(QWidget* parent)>& build);

private:
    QWidget* content_ = nullptr;
};

} // namespace bytemere::inspector
