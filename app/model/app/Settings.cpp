#include "app/model/app/Settings.h"

namespace bytemere {

Settings::Settings(QObject* parent)
    : QObject(parent)
    , store_(std::make_unique<QSettings>(QStringLiteral("Bytemere"), QStringLiteral("Bytemere")))
{
}

Settings::Settings(const QString& iniFile, QObject* parent)
    : QObject(parent)
    , store_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

bool Settings::inspectorVisible() const
{
    return read(inspectorVisibleKey, true);
}
bool Settings::sidebarVisible() const
{
    return read(sidebarVisibleKey, true);
}
bool Settings::showExperimentalViews() const
{
    return read(showExperimentalViewsKey, false);
}

void Settings::setInspectorVisible(bool visible)
{
    if (write(inspectorVisibleKey, true, visible)) {
        emit inspectorVisibleChanged(visible);
    }
}

void Settings::setSidebarVisible(bool visible)
{
    if (write(sidebarVisibleKey, true, visible)) {
        emit sidebarVisibleChanged(visible);
    }
}

void Settings::setShowExperimentalViews(bool show)
{
    if (write(showExperimentalViewsKey, false, show)) {
        emit showExperimentalViewsChanged(show);
    }
}

bool Settings::read(const char* key, bool fallback) const
{
    // A value of another type (edited by hand) reads as the default rather than as a guess.
    const QVariant value = store_->value(QLatin1String(key));
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true")) {
            return true;
        }
        if (text == QLatin1String("false")) {
            return false;
        }
    }
    return fallback;
}

bool Settings::write(const char* key, bool fallback, bool value)
{
    if (read(key, fallback) == value) {
        return false;
    }
    store_->setValue(QLatin1String(key), value);
    return true;
}

} // namespace bytemere
