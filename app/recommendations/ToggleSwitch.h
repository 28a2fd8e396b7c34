// A small on/off switch: a checkable button drawn as a pill with a knob, in the accent colour when on.
#pragma once

#include <QAbstractButton>

namespace bytemere {

class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Size { regular, mini };

    explicit ToggleSwitch(Size size = Size::regular, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Size size_;
};

} // namespace bytemere
