// The centred symbol, title and description a pane shows when it has nothing to list.
#pragma once

#include <QWidget>

namespace bytemere {

class ContentUnavailableView final : public QWidget {
    Q_OBJECT

public:
    ContentUnavailableView(
        const QString& symbol, const QString& title, const QString& description, QWidget* parent = nullptr);
};

} // namespace bytemere
