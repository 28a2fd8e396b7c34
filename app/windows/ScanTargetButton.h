// One row of the welcome window: a symbol, the target's name and detail, and a chevron, on a rounded
// background that darkens under the pointer. The whole row is the button: a click, Space or Return.
#pragma once

#include "app/model/windows/ScanTarget.h"

#include <QAbstractButton>

class QLabel;

namespace bytemere {

class ElidingLabel;

class ScanTargetButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ScanTargetButton(ScanTarget target, QWidget* parent = nullptr);

    [[nodiscard]] const ScanTarget& target() const { return target_; }
    [[nodiscard]] bool isHovered() const { return isHovered_; }
    [[nodiscard]] QLabel* nameLabel() const { return name_; }
    [[nodiscard]] ElidingLabel* detailLabel() const { return detail_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ScanTarget target_;
    bool isHovered_ = false;
    QLabel* name_;
    ElidingLabel* detail_;
};

} // namespace bytemere
