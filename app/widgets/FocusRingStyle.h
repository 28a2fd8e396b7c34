// The application's style with the focus ring of FocusRing.h wherever the style draws its own focus
// frame (tool buttons, check boxes, tabs, rows of plain item views): the style's frame is a faint
// translucent box, about 1.8:1 against a white background.
#pragma once

#include <QProxyStyle>

namespace bytemere {

class FocusRingStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Over the platform's default style.
    FocusRingStyle();

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    // A tab's label draws its focus frame past the proxy: it is drawn without it, and the ring around it.
    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
};

} // namespace bytemere
