// The user's three settings, kept in QSettings ("Bytemere", "Bytemere"). One object is shared by every
// window, so a change made in one (the main window's inspector button, the settings window) shows in
// all of them at once.
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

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

    // The store itself, for what keeps a value of its own there (the peek panel's frame).
    [[nodiscard]] QSettings& store() const { return *store_; }

signals:
    void inspectorVisibleChanged(bool visible);
    void sidebarVisibleChanged(bool visible);
    void showExperimentalViewsChanged(bool show);

private:
    [[nodiscard]] bool read(const char* key, bool fallback) const;
    // Whether the stored value changed.
    bool write(const char* key, bool fallback, bool value);

    std::unique_ptr<QSettings> store_;
};

} // namespace bytemere
