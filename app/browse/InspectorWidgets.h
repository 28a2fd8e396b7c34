// The small widgets the inspector, the multiple-selection inspector and the details sheet build from:
// bold values, symbols beside text, full-width and link buttons, rounded boxes.
#pragma once

#include "app/widgets/Typography.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <string_view>

class QFrame;
class QLabel;
class QPalette;
class QPushButton;
class QWidget;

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
// A flat button drawn as a link, in the callout font.
[[nodiscard]] QPushButton* linkButton(const QString& value, QWidget* parent);
// A frame drawn as a rounded rectangle of radius 8 filled with `fill`; its children lie on top.
[[nodiscard]] QFrame* roundedBox(const QColor& fill, QWidget* parent);
// The quaternary fill at half opacity, behind the explanation and review boxes.
[[nodiscard]] QColor quaternaryFill(const QPalette& palette);

} // namespace bytemere::inspector
