/*
 * Shows at most one warning alert for the app's current notice, with a store notice ahead of a
 * staging notice. refresh creates, updates or closes that alert to match current(). closed clears
 * the notice once the user dismissed the alert. When no window is usable, refresh waits, and the
 * event filter installed on each opened window, or the alert's destruction, retries through
 * refreshSoon.
 */
#include "app/windows/NoticePresenter.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/widgets/WarningAlert.h"
#include "app/windows/WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace bytemere {

NoticePresenter::NoticePresenter(AppModel& app, WindowManager& windows, QObject* parent)
    : QObject(parent)
    , app_(app)
    , windows_(windows)
{
    connect(&app_.staging(), &StagingModel::noticeChanged, this, &NoticePresenter::refresh);
    connect(&app_, &AppModel::storeNoticeChanged, this, &NoticePresenter::refresh);
    // A window just opened is raised and activated after the signal: the alert goes over it then.
    connect(&windows_, &WindowManager::windowOpened, this, [this](const QString& id) {
        if (QWidget* window = windows_.window(id)) {
            window->installEventFilter(this);
        }
        refreshSoon();
    });
}

bool NoticePresenter::eventFilter(QObject* watched, QEvent* event)
{
    // A notice raised while every window was minimized or hidden waits for one to come back.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::WindowStateChange:
        // Retries only when no alert is open and a notice is waiting.
        if (alert_.isNull() && current()) {
            refreshSoon();
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

std::optional<NoticePresenter::Shown> NoticePresenter::current() const
{
    if (const std::optional<AppModel::StoreNotice>& notice = app_.storeNotice()) {
        // A store notice has an empty key, because closed dismisses it by its source alone.
        return Shown {Source::store, {}, notice->title, notice->message};
    }
    if (const std::optional<StagingModel::Notice>& notice = app_.staging().notice()) {
        return Shown {Source::staging, notice->id.toString(), notice->title, notice->message};
    }
    return std::nullopt;
}

QWidget* NoticePresenter::windowForAlert() const
{
    const auto usable = [this](QWidget* window) {
        // The alert itself and hidden or minimized windows cannot host the alert.
        return window != nullptr && window != alert_ && window->isVisible() && !window->isMinimized();
    };
    // The window the user works in, a sheet over another included.
    if (QWidget* active = QApplication::activeWindow(); usable(active)) {
        return active;
    }
    if (QWidget* modal = QApplication::activeModalWidget(); usable(modal)) {
        return modal;
    }
    // When neither the active window nor a modal widget can host it, the alert falls back to the
    // main, welcome and settings windows, in that order.
    for (const QString& id : {WindowID::main, WindowID::welcome, WindowID::settings}) {
        if (QWidget* window = windows_.window(id); usable(window)) {
            return window;
        }
    }
    return nullptr;
}

void NoticePresenter::refresh()
{
    const std::optional<Shown> notice = current();
    if (!notice) {
        shown_.reset();
        if (QMessageBox* alert = alert_.data()) {
            // The state is cleared before close, so a finished signal from this close dismisses no
            // notice.
            alert_.clear();
            alert->close();
        }
        return;
    }
    if (!alert_.isNull()) {
        // The same notice already shown changes nothing; a different notice reuses the open alert.
        if (shown_ == notice) {
            return;
        }
        shown_ = notice;
        openWarningAlert(*alert_, notice->title, notice->message);
        return;
    }
    QWidget* window = windowForAlert();
    if (window == nullptr) {
        return; // told once a window opens
    }
    QMessageBox* alert = makeWarningAlert(window);
    alert->setObjectName(QStringLiteral("noticeAlert"));
    alert_ = alert;
    shown_ = notice;
    // A copy of what is shown at that moment is passed, so closed can check that it still matches
    // the model's notice.
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        if (shown_) {
            closed(alert, *shown_);
        }
    });
    // Freed with its window: what it said is still unread.
    connect(alert, &QObject::destroyed, this, &NoticePresenter::refreshSoon);
    openWarningAlert(*alert, notice->title, notice->message);
}

void NoticePresenter::closed(QMessageBox* alert, Shown shown)
{
    if (alert != alert_) {
        return;
    }
    const QWidget* window = alert->parentWidget();
    // An alert closed because its window is gone or hidden leaves the notice in place, to be shown
    // again.
    if (window == nullptr || !window->isVisible()) {
        return;
    }
    alert_.clear();
    shown_.reset();
    if (shown.source == Source::store) {
        app_.dismissStoreNotice();
    } else if (const auto& notice = app_.staging().notice(); notice && notice->id.toString() == shown.key) {
        app_.staging().clearNotice();
    }
    // A notice raised while this one was read is shown next.
    refresh();
}

void NoticePresenter::refreshSoon()
{
    // A zero-delay single shot runs refresh after the current pass of the event loop; extra calls
    // are harmless, since refresh returns early for a notice already shown.
    QTimer::singleShot(0, this, &NoticePresenter::refresh);
}

} // namespace bytemere
