// The application's style with the focus ring of FocusRing.h wherever the style draws its own focus
// frame (check boxes, tabs, rows of plain item views) and around every push and tool button, where the
// style only tints the button's one-pixel border: the style's frame is a faint translucent box, about
// 1.8:1 against a white background, the tinted border 2.2:1. The ring shows as FocusRing.h says: also on
// a window's first focus, where the style's frame waits for a Tab.
#pragma once

#include <QProxyStyle>

namespace bytemere {

class FocusRingStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Over the platform's default style.
    FocusRingStyle();

    // Notes how each control that takes the focus got it (noteFocusIn), which decides its ring.
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    // A tab's label draws its focus frame past the proxy, and a push button tints its border: each is drawn
    // without its focus, and the ring around it.
    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    // A tool button likewise.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace bytemere
