// The desktop's widget animations turned off: the style's animation duration is 0, as a desktop that
// turns animations off reports it. Set on a widget, it changes nothing else of the style.
#pragma once

#include <QProxyStyle>
#include <QStyleFactory>

namespace bytemere::testing {

class StillStyle final : public QProxyStyle {
public:
    StillStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returned) const override
    {
        return hint == SH_Widget_Animation_Duration ? 0 : QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace bytemere::testing
