#include "app/windows/WindowManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <utility>

namespace bytemere {

WindowManager::WindowManager(QObject* parent)
    : QObject(parent)
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        if (auto* gui = qobject_cast<QGuiApplication*>(application)) {
            connect(
                gui, &QGuiApplication::commitDataRequest, this, &WindowManager::setTerminating, Qt::DirectConnection);
        }
        connect(application, &QCoreApplication::aboutToQuit, this, &WindowManager::setTerminating);
    }
}

void WindowManager::registerWindow(const QString& id, Factory factory)
{
    factories_.insert(id, std::move(factory));
}

bool WindowManager::isRegistered(const QString& id) const
{
    return factories_.contains(id);
}

QWidget* WindowManager::open(const QString& id)
{
    QWidget* existing = window(id);
    if (existing == nullptr) {
        const auto factory = factories_.constFind(id);
        if (factory == factories_.constEnd() || !*factory) {
            return nullptr;
        }
        existing = (*factory)();
        if (existing == nullptr) {
            return nullptr;
        }
        // A closed window of this identifier may still wait to be freed; the new one replaces it.
        existing->setAttribute(Qt::WA_DeleteOnClose);
        existing->setObjectName(id);
        windows_.insert(id, existing);
        connect(existing, &QObject::destroyed, this, [this, id] {
            if (windows_.value(id).isNull()) {
                windows_.remove(id);
            }
        });
        existing->show();
        emit windowOpened(id);
    } else if (existing->isMinimized()) {
        existing->showNormal();
    }
    existing->raise();
    existing->activateWindow();
    return existing;
}

void WindowManager::dismiss(const QString& id)
{
    if (QWidget* open = window(id)) {
        open->close();
    }
}

QWidget* WindowManager::window(const QString& id) const
{
    // Windows are hidden only by closing (a minimised window stays visible), so a hidden one is a
    // closed window waiting to be freed.
    const QPointer<QWidget> found = windows_.value(id);
    return !found.isNull() && found->isVisible() ? found.data() : nullptr;
}

QStringList WindowManager::openWindows() const
{
    QStringList ids;
    for (auto it = windows_.constBegin(); it != windows_.constEnd(); ++it) {
        if (window(it.key()) != nullptr) {
            ids.append(it.key());
        }
    }
    return ids;
}

void WindowManager::destroyAll()
{
    const QHash<QString, QPointer<QWidget>> windows = std::exchange(windows_, {});
    for (const QPointer<QWidget>& window : windows) {
        // Hidden while still whole: views that react to being hidden (clearing a report, a selection)
        // must not do it from the window's destructor, after the window's own parts are gone.
        if (!window.isNull()) {
            window->hide();
        }
        delete window.data();
    }
}

void WindowManager::setTerminating()
{
    isTerminating_ = true;
}

void WindowManager::quit()
{
    setTerminating();
    QCoreApplication::quit();
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        setTerminating();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bytemere
