// An indeterminate progress spinner: twelve spokes fading round, animated only while visible.
#pragma once

#include <QTimer>
#include <QWidget>

namespace bytemere {

class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    // `diameter` in device-independent pixels (16 for the small control size, 32 for the regular).
    explicit BusyIndicator(int diameter, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool isAnimating() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    int step_ = 0;
    QTimer timer_;
};

} // namespace bytemere
