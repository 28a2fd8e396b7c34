// A plain panel naming the view that will stand in its place.
#pragma once

#include <QWidget>

class QLabel;

namespace bytemere {

class PlaceholderView : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderView(const QString& title, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;

private:
    QLabel* title_;
};

} // namespace bytemere
