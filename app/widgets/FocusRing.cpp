#include "app/widgets/FocusRing.h"

#include "app/model/common/FocusRingColors.h"
#include "app/platform/PaletteColors.h"
#include "app/widgets/AccessibilityMute.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <algorithm>

namespace bytemere {

namespace {

// Kept on the control itself, so that a delegate painting its rows can ask the view.
constexpr const char* focusByPointerProperty = "bytemereFocusByPointer";

constexpr qreal outerWidth = 2;
constexpr qreal innerWidth = 1;
// Room kept around a control scrolled into view, for its ring and a little of what surrounds it.
constexpr int scrolledIntoViewMargin = 12;

RgbColor toRgb(const QColor& color)
{
    return {color.redF(), color.greenF(), color.blueF(), 1};
}

// A child over the whole control (children are drawn after their parent), letting every click through.
class FocusRingOverlay final : public QWidget {
public:
    explicit FocusRingOverlay(QWidget& control)
        : QWidget(&control)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = parentWidget();
        if (watched == control) {
            switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                if (event->type() == QEvent::FocusIn) {
                    noteFocusIn(*control, *static_cast<QFocusEvent*>(event));
                }
                setGeometry(control->rect());
                {
                    // A drawing: the control taking or leaving the keyboard is the news, not its ring.
                    const AccessibilityMute mute;
                    setVisible(showsFocus(*control));
                }
                raise();
                break;
            case QEvent::Resize: setGeometry(control->rect()); break;
            default: break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintFocusRing(painter, QRectF(rect()), palette(), 4);
    }
};

} // namespace

void showFocusRing(QWidget& control)
{
    new FocusRingOverlay(control);
}

void noteFocusIn(QWidget& control, const QFocusEvent& event)
{
    control.setProperty(focusByPointerProperty, event.reason() == Qt::MouseFocusReason);
}

void keepFocusInView(QScrollArea& area)
{
    QObject::connect(qApp, &QApplication::focusChanged, &area, [&area](QWidget*, QWidget* now) {
        QWidget* content = area.widget();
        if (now != nullptr && content != nullptr && content->isAncestorOf(now)) {
            // The control taking the keyboard says where the list is: its scroll bar's new value is no news.
            const AccessibilityMute mute;
            area.ensureWidgetVisible(now, scrolledIntoViewMargin, scrolledIntoViewMargin);
        }
    });
}

void orderTabStops(QWidget* before, QWidget& container, QWidget* after)
{
    QWidget* previous = before;
    for (QWidget* control : container.findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) == 0) {
            continue;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
    if (previous != nullptr && after != nullptr) {
        QWidget::setTabOrder(previous, after);
    }
}

bool showsFocus(const QWidget& control)
{
    return control.hasFocus() && !control.property(focusByPointerProperty).toBool();
}

void paintFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette, qreal radius)
{
    const FocusRingColors colors = focusRingColors(toRgb(palette.color(QPalette::Active, QPalette::Highlight)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Each line is stroked along the middle of its band, so that it covers whole pixels.
    const qreal outerMiddle = outerWidth / 2;
    painter.setPen(QPen(toQColor(colors.outer), outerWidth));
    painter.drawRoundedRect(rect.adjusted(outerMiddle, outerMiddle, -outerMiddle, -outerMiddle), radius, radius);
    const qreal innerMiddle = outerWidth + innerWidth / 2;
    const qreal innerRadius = std::max<qreal>(0, radius - outerWidth);
    painter.setPen(QPen(toQColor(colors.inner), innerWidth));
    painter.drawRoundedRect(
        rect.adjusted(innerMiddle, innerMiddle, -innerMiddle, -innerMiddle), innerRadius, innerRadius);
    painter.restore();
}

void paintRowFocusRing(QPainter& painter, const QStyleOptionViewItem& option)
{
    if (option.state.testFlag(QStyle::State_HasFocus) && option.widget != nullptr && showsFocus(*option.widget)) {
        paintFocusRing(painter, QRectF(option.rect), option.palette, 3);
    }
}

} // namespace bytemere
