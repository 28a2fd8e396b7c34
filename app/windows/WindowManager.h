// Keeps at most one window per identifier ("welcome", "main", "settings"): opening an identifier
// whose window exists brings that window forward; otherwise its factory builds a new one, which is
// freed when it closes. Also the one place that knows the application is quitting.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace bytemere {

namespace WindowID {
inline const QString welcome = QStringLiteral("welcome");
inline const QString main = QStringLiteral("main");
inline const QString settings = QStringLiteral("settings");
} // namespace WindowID

class WindowManager : public QObject {
    Q_OBJECT

public:
    using Factory = std::function<QWidget*()>;

    explicit WindowManager(QObject* parent = nullptr);

    // The factory of an identifier; a later call replaces an earlier one.
    void registerWindow(const QString& id, Factory factory);
    [[nodiscard]] bool isRegistered(const QString& id) const;

    // Shows the window of `id`, building it first when none is open; answers it (nullptr for an
    // identifier without a factory).
    QWidget* open(const QString& id);
    // Closes the window of `id` when one is open.
    void dismiss(const QString& id);
    // The open window of `id`, or nullptr.
    [[nodiscard]] QWidget* window(const QString& id) const;
    // Identifiers of the windows that are open now, in no particular order.
    [[nodiscard]] QStringList openWindows() const;

    // Frees every window at once, open or closed, without closing it (the application is ending).
    void destroyAll();

    // True from the moment the application is asked to quit; never cleared. Windows that react to
    // being closed read it so that quitting does not reset or reopen anything.
    [[nodiscard]] bool isTerminating() const { return isTerminating_; }
    void setTerminating();
    // Marks the application as terminating, then asks it to quit.
    void quit();

    // Catches every request to quit (the quit action, the last window closing, the session ending)
    // before the windows close.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void windowOpened(const QString& id);

private:
    QHash<QString, Factory> factories_;
    QHash<QString, QPointer<QWidget>> windows_;
    bool isTerminating_ = false;
};

} // namespace bytemere
