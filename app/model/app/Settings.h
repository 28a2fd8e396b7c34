// The user's settings, in QSettings ("Bytemere", "Bytemere"): the three of the settings window and the
// values other parts keep there (the peek panel's frame). One object is shared by every window, so a
// change made in one (the main window's inspector button, the settings window) shows in all of them at
// once. The values are read once, when the object is made; every change is written on a worker of its
// own, newest first, since QSettings writes (and syncs to disk) on the thread that changed a value.
#pragma once

#include "app/model/common/LatestSave.h"
#include "app/model/common/WorkerPool.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace bytemere {

class Settings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool inspectorVisible READ inspectorVisible WRITE setInspectorVisible NOTIFY inspectorVisibleChanged)
    Q_PROPERTY(bool sidebarVisible READ sidebarVisible WRITE setSidebarVisible NOTIFY sidebarVisibleChanged)
    Q_PROPERTY(bool showExperimentalViews READ showExperimentalViews WRITE setShowExperimentalViews NOTIFY
            showExperimentalViewsChanged)

public:
    static constexpr const char* inspectorVisibleKey = "inspectorVisible";
    static constexpr const char* sidebarVisibleKey = "sidebarVisible";
    static constexpr const char* showExperimentalViewsKey = "showExperimentalViews";

    // The user's settings, in the desktop's configuration folder.
    explicit Settings(QObject* parent = nullptr);
    // Settings kept in one INI file, for tests and tools.
    explicit Settings(const QString& iniFile, QObject* parent = nullptr);

    [[nodiscard]] bool inspectorVisible() const; // default true
    [[nodiscard]] bool sidebarVisible() const; // default true
    [[nodiscard]] bool showExperimentalViews() const; // default false

    // Each setter stores the value and signals only when it differs from the current one.
    void setInspectorVisible(bool visible);
    void setSidebarVisible(bool visible);
    void setShowExperimentalViews(bool show);

    // A value kept by another part under its own key; an invalid QVariant when there is none.
    [[nodiscard]] QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);

    // Waits for every write started so far; for tests and tools.
    void waitForSaved();

signals:
    void inspectorVisibleChanged(bool visible);
    void sidebarVisibleChanged(bool visible);
    void showExperimentalViewsChanged(bool show);

private:
    using Open = std::function<std::unique_ptr<QSettings>()>;

    Settings(Open open, QObject* parent);
    [[nodiscard]] bool read(const char* key, bool fallback) const;
    // Whether the stored value changed.
    bool write(const char* key, bool fallback, bool value);
    // Writes every value as it is now.
    void save();

    const Open open_; // a handle on the file, made on whichever thread reads or writes it
    QVariantMap values_;
    WorkerPool saves_ {QStringLiteral("Bytemere settings")}; // its destruction waits for the last write
    LatestSave latest_; // after the pool, so no answer comes back while the pool waits
};

} // namespace bytemere
