/*
 * Draws a rounded panel holding a progress bar and a text line under it, placed centred over its
 * parent. Each showProgress call sets both, resizes the panel to fit, centres it and lifts it
 * above its siblings; the parent calls place() again when it is resized.
 */
#include "app/widgets/ProgressOverlay.h"

#include "app/widgets/Typography.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace bytemere {

namespace {

constexpr int margin = 20;
constexpr int spacing = 10;
constexpr int barWidth = 220;
// The bar's steps: fine enough that a long run moves it smoothly.
constexpr int barSteps = 1000;
constexpr qreal cornerRadius = 12;
// The window colour at this alpha lets the parent show faintly through.
constexpr float fillOpacity = 0.96F;

} // namespace

ProgressOverlay::ProgressOverlay(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    bar_ = new QProgressBar(this);
    bar_->setFixedWidth(barWidth);
    bar_->setTextVisible(false);
    bar_->setRange(0, barSteps);
    layout->addWidget(bar_, 0, Qt::AlignHCenter);
    text_ = typography::plainLabel({}, TextStyle::callout, Emphasis::secondary, this);
    text_->setAlignment(Qt::AlignCenter);
    layout->addWidget(text_, 0, Qt::AlignHCenter);
}

void ProgressOverlay::showProgress(double fraction, const QString& text)
{
    // Truncates: a fraction of 0.2505 gives 250 of the 1000 steps.
    bar_->setValue(static_cast<int>(fraction * barSteps));
    text_->setText(text);
    place();
    raise();
}

void ProgressOverlay::place()
{
    // Resized first, so the size hint reflects the new text before centring.
    adjustSize();
    const QSize size = sizeHint();
    const QWidget* parent = parentWidget();
    // A 260 by 90 panel over an 800 by 600 parent stands at (270, 255).
    setGeometry(QRect(QPoint((parent->width() - size.width()) / 2, (parent->height() - size.height()) / 2), size));
}

void ProgressOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(fillOpacity);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(fill);
    // Inset by half a pixel so the 1-pixel pen falls inside the widget and its edge isn't clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

} // namespace bytemere
