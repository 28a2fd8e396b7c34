// Small building blocks the peek panel's views share: captions and the content-unavailable view.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace bytemere {

// Caption font, secondary colour, padded 14 horizontally and 6 vertically; plain text.
[[nodiscard]] QLabel* peekCaptionLabel(const QString& text, QWidget* parent);
// A symbol above a title, centred in the whole area; setPeekUnavailable changes both.
[[nodiscard]] QWidget* peekUnavailableWidget(const QString& title, const QString& symbol, QWidget* parent);
void setPeekUnavailable(QWidget* unavailable, const QString& title, const QString& symbol);

} // namespace bytemere
