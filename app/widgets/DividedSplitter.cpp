/*
 * Gives the splitter's gaps one-pixel handles that fill themselves with the palette's mid tone:
 * the constructor narrows the handles, and createHandle supplies the painting handle for each gap.
 */
#include "app/widgets/DividedSplitter.h"

#include <QPainter>

namespace bytemere {

namespace {

class DividerHandle final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Mid));
    }
};

} // namespace

DividedSplitter::DividedSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    // Each handle is then only the line DividerHandle fills.
    setHandleWidth(1);
}

QSplitterHandle* DividedSplitter::createHandle()
{
    return new DividerHandle(orientation(), this);
}

} // namespace bytemere
