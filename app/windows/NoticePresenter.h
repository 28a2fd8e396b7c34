// The one place that tells the user what the app has to say: the state files it could not read at launch,
// then the staging notice, which carries the staging refusals, the failed saves of the stores and of the
// script, and what a saved script leaves out. Whenever one is raised (at launch before any window is up,
// while only the welcome or settings window is open, while a sheet is up, after the view that asked has
// gone, while every window is minimized), it is shown in one alert over the window the user has, once there
// is one; "OK", or closing the alert, clears it. An alert whose window closes under it, unread, comes back
// over the window left.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace bytemere {

class AppModel;
class WindowManager;

class NoticePresenter final : public QObject {
    Q_OBJECT

public:
    // `app` and `windows` must outlive the presenter.
    NoticePresenter(AppModel& app, WindowManager& windows, QObject* parent = nullptr);

    // The alert on screen, or nullptr.
    [[nodiscard]] QMessageBox* alert() const { return alert_; }

    // Shows the notice present now (or changes the alert's text to it), or closes the alert when there is
    // none; waits for a window when none is open.
    void refresh();

protected:
    // A window the manager opened is shown, restored or activated: a notice waiting for one shows now.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Source { store, staging };
    struct Shown {
        Source source = Source::staging;
        QString key; // which notice: the staging notice's id
        QString title;
        QString message;

        bool operator==(const Shown&) const = default;
    };

    [[nodiscard]] std::optional<Shown> current() const;
    [[nodiscard]] QWidget* windowForAlert() const;
    // The alert closed: read when its window is still there, which it is unless it closed under it.
    void closed(QMessageBox* alert, Shown shown);
    void refreshSoon();

    AppModel& app_;
    WindowManager& windows_;
    QPointer<QMessageBox> alert_;
    std::optional<Shown> shown_;
};

} // namespace bytemere
