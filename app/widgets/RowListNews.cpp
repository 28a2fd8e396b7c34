#include "app/widgets/RowListNews.h"

#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/RowAccessibility.h"

#include <QGuiApplication>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <chrono>

#include <utility>

namespace bytemere {

namespace {

using Quiet = std::function<bool()>;

const QString waitingForWindowName = QStringLiteral("rowNewsWaitingForItsWindow");

// How long a row waits for a window to take the focus back: a window manager hands it back at once, and
// without one the row is told all the same.
constexpr std::chrono::milliseconds windowFocusWait {1500};

enum class Unfocused { wait, tell };

void tellCurrentRowFocused(QListView& list, const Quiet& quiet, Unfocused unfocused = Unfocused::wait)
{
    if (!list.hasFocus() || !list.currentIndex().isValid() || (quiet && quiet())) {
        return;
    }
    // A row told focused while no window of the application has the system's focus (a menu has just closed
    // and the window manager has yet to hand the keyboard back to the window under it) is lost: a reader
    // takes the window's activation that follows for the newer news and says the window alone.
    if (unfocused == Unfocused::wait && QGuiApplication::focusWindow() == nullptr) {
        if (list.findChild<QObject*>(waitingForWindowName, Qt::FindDirectChildrenOnly) != nullptr) {
            return;
        }
        auto* waiting = new QObject(&list);
        waiting->setObjectName(waitingForWindowName);
        const auto tell = [waiting, list = &list, quiet] {
            if (waiting->objectName().isEmpty()) {
                return;
            }
            waiting->setObjectName({});
            waiting->deleteLater();
            // After the window's own activation, which the accessibility bridge tells as it takes the focus.
            QMetaObject::invokeMethod(
                list,
                [list = QPointer<QListView>(list), quiet] {
                    if (!list.isNull()) {
                        tellCurrentRowFocused(*list, quiet, Unfocused::tell);
                    }
                },
                Qt::QueuedConnection);
        };
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, waiting, [tell](QWindow* focused) {
            if (focused != nullptr) {
                tell();
            }
        });
        QTimer::singleShot(windowFocusWait, waiting, tell);
        return;
    }
    announceRow(list, QAccessible::Focus, list.currentIndex().row());
}

} // namespace

void tellRowAfterListFocus(QListView& list, std::function<bool()> quiet)
{
    QMetaObject::invokeMethod(
        &list,
        [list = QPointer<QListView>(&list), quiet = std::move(quiet)] {
            if (!list.isNull()) {
                tellCurrentRowFocused(*list, quiet);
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
        tellCurrentRowFocused(list, {});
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
