#include "app/widgets/OutlineList.h"

#include <QKeyEvent>

namespace bytemere {

void OutlineList::deleteSelection()
{
    if (actions().stageSubject) {
        actions().stageSubject();
    }
}

void OutlineList::keyPressEvent(QKeyEvent* event)
{
    if (handleItemKey(event, [this] { deleteSelection(); })) {
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        moveSelection(event->key() == Qt::Key_Left ? OutlineMove::left : OutlineMove::right);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (openSelection()) {
            event->accept();
            return;
        }
        break;
    default: break;
    }
    QListView::keyPressEvent(event);
}

} // namespace bytemere
