// Small building blocks the peek panel's views share: captions, dividers, the content-unavailable view,
// the caption and headline fonts and the secondary text colour.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QFrame;
class QLabel;
class QPalette;
class QWidget;

namespace bytemere {

[[nodiscard]] QFont peekCaptionFont();
[[nodiscard]] QFont peekHeadlineFont();
[[nodiscard]] QFont peekCalloutFont();
[[nodiscard]] QColor peekSecondaryColor(const QPalette& palette);

// Caption font, secondary colour, padded 14 horizontally and 6 vertically; plain text.
[[nodiscard]] QLabel* peekCaptionLabel(const QString& text, QWidget* parent);
[[nodiscard]] QFrame* peekDivider(QWidget* parent);
// A symbol above a title, centred in the whole area.
[[nodiscard]] QWidget* peekUnavailableWidget(const QString& title, const QIcon& icon, QWidget* parent);

// A tooltip that shows `text` exactly as written: tooltips guess rich text from angle brackets.
[[nodiscard]] QString peekToolTip(const QString& text);

} // namespace bytemere
