#include "app/widgets/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QWidget>

namespace bytemere {

namespace {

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
                setGeometry(control->rect());
                setVisible(control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange));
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
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Active, QPalette::Highlight));
        pen.setWidthF(2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
};

} // namespace

void showFocusRing(QWidget& control)
{
    new FocusRingOverlay(control);
}

} // namespace bytemere
