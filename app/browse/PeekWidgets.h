// Small building blocks the peek panel's views share: captions, dividers and the content-unavailable view.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace bytemere {

// Caption font, secondary colour, padded 14 horizontally and 6 vertically; plain text.
[[nodiscard]] QLabel* peekCaptionLabel(const QString& text, QWidget* parent);
[[nodiscard]] QFrame* peekDivider(QWidget* parent);
// A symbol above a title, centred in the whole area; setPeekUnavailable changes both.
[[nodiscard]] QWidget* peekUnavailableWidget(const QString& title, const QString& symbol, QWidget* parent);
void setPeekUnavailable(QWidget* unavailable, const QString& title, const QString& symbol);

// A tooltip that shows `text` exactly as written: tooltips guess rich text from angle brackets.
[[nodiscard]] QString peekToolTip(const QString& text);

} // namespace bytemere
