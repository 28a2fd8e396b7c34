/*
 * Animates a spinner by advancing a step every 80 ms and repainting twelve spokes whose opacity
 * fades with how far each lags behind the current step. The timer starts on show and stops on
 * hide, so a hidden spinner costs no ticks.
 */
#include "app/widgets/BusyIndicator.h"

#include <QPainter>

namespace bytemere {
namespace {
constexpr int spokes = 12;
}

BusyIndicator::BusyIndicator(int diameter, QWidget* parent)
    : QWidget(parent)
    , diameter_(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
}

QSize BusyIndicator::sizeHint() const
{
    return {diameter_, diameter_};
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor color = palette().color(QPalette::WindowText);
    QPen pen;
    // The stroke is a tenth of the side, but never thinner than 1.5.
    pen.setWidthF(std::max(1.5, side / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // Age counts spokes behind the step, wrapped into 0..11. At step 2, spoke 2 has age 0 and
        // full alpha, while spoke 3 has age 11 and alpha 1 - 0.77 = 0.23.
        const int age = (step_ - i + spokes) % spokes;
        color.setAlphaF(static_cast<float>(1.0 - age * 0.07));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / spokes);
        painter.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        painter.restore();
    }
}

} // namespace bytemere
