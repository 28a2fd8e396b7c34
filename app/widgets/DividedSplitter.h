// A splitter whose handles are one-pixel dividers drawn in the palette's mid tone, as between the
// main window's columns.
#pragma once

#include <QSplitter>

namespace bytemere {

class DividedSplitter final : public QSplitter {
    Q_OBJECT

public:
    explicit DividedSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace bytemere
