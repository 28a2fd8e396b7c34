#include "app/widgets/RowListNews.h"

#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/RowAccessibility.h"

#include <QListView>
#include <QPointer>

#include <utility>

namespace bytemere {

void tellRowAfterListFocus(QListView& list, std::function<bool()> quiet)
{
    QMetaObject::invokeMethod(
        &list,
        [list = QPointer<QListView>(&list), quiet = std::move(quiet)] {
            if (!list.isNull() && list->hasFocus() && list->currentIndex().isValid() && !(quiet && quiet())) {
                announceRow(*list, QAccessible::Focus, list->currentIndex().row());
            }
        },
        Qt::QueuedConnection);
}

void tellListFocusLost(QListView& list)
{
    forgetAccessibleFocus(list);
}

void tellCurrentRow(QListView& list, const QModelIndex& current, bool quiet, const std::function<void()>& follow)
{
    if (current.isValid() && list.hasFocus() && !quiet) {
        announceRow(list, QAccessible::Focus, current.row());
    } else if (!current.isValid()) {
        // No row under the cursor: the next row made current is news, even the one told last.
        forgetAccessibleFocus(list);
    }
    const AccessibilityMute mute;
    follow();
}

void tellSelection(QListView& list, const QItemSelection& selected, const QItemSelection& deselected, bool quiet)
{
    if (quiet) {
        return;
    }
    if (!selected.isEmpty() && !deselected.isEmpty() && list.hasFocus()) {
        forgetAccessibleSelection(list);
    } else if (!deselected.isEmpty()) {
        announceRow(list, QAccessible::SelectionRemove, deselected.first().top());
    } else if (!selected.isEmpty()) {
        announceRow(list, QAccessible::SelectionAdd, selected.first().top());
    }
}

} // namespace bytemere
