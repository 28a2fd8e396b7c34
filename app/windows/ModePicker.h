// The toolbar's picker of the main window's modes: one text segment per mode over an exclusive action
// group, of which only the offered modes show.
#pragma once

#include "app/model/app/MainMode.h"

#include <QWidget>

#include <vector>

class QActionGroup;

namespace bytemere {

class ModePicker final : public QWidget {
    Q_OBJECT

public:
    explicit ModePicker(QWidget* parent = nullptr);

    // Shows the segments of `offered` only, with `current` checked.
    void showModes(const std::vector<MainMode>& offered, MainMode current);
    // The titles of the segments shown, in order.
    [[nodiscard]] QStringList titles() const;
    // The segment of the current mode; nullptr when none shows.
    [[nodiscard]] QWidget* checkedSegment() const;

signals:
    void modeChosen(MainMode mode);

private:
    QActionGroup* group_;
};

} // namespace bytemere
