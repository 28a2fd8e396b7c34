/*
 * Draws a checkable button as a rounded track with a white knob. sizeHint picks the track size
 * from the Size given at construction. paintEvent centres that track in whatever rect the widget
 * gets and colours it by checked and enabled state. The knob sits at the right end when checked
 * and at the left when not.
 */
#include "app/recommendations/ToggleSwitch.h"

#include "app/widgets/FocusRing.h"

#include <QPainter>
#include <QPainterPath>

namespace bytemere {

ToggleSwitch::ToggleSwitch(Size size, QWidget* parent)
    : QAbstractButton(parent)
    , size_(size)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Fixed in both directions, so layouts hold the widget at its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return size_ == Size::mini ? QSize(26, 16) : QSize(38, 22);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF track = sizeHint();
    // For example, a regular track is 38 by 22; in a 50 by 30 widget it starts at (6, 4).
    const QRectF trackRect(
        (width() - track.width()) / 2.0, (height() - track.height()) / 2.0, track.width(), track.height());
    const qreal radius = trackRect.height() / 2.0;
    const QPalette& colors = palette();
    QColor fill = isChecked() ? colors.color(QPalette::Highlight) : colors.color(QPalette::Mid);
    if (!isEnabled()) {
        // A disabled switch keeps its on or off colour at 40% opacity.
        fill.setAlphaF(0.4);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(trackRect, radius, radius);

    const qreal inset = 2;
    // The knob's diameter is 22 − 4 = 18 for regular and 16 − 4 = 12 for mini, which leaves 2 px
    // of track around it.
    const qreal knob = trackRect.height() - 2 * inset;
    const qreal x = isChecked() ? trackRect.right() - inset - knob : trackRect.left() + inset;
    painter.setBrush(QColor(Qt::white));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, trackRect.top() + inset, knob, knob));

    if (hasFocus()) {
        // On the pill's own edge: the switch is no larger than the pill.
        paintFocusRing(painter, trackRect, colors, radius);
    }
}

} // namespace bytemere
