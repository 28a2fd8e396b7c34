/*
 * Keeps every QSettings value in a map loaded once by the constructor. Getters answer from the
 * map. Each change updates the map and hands a snapshot of all of it to latest_, which writes it
 * on the saves_ pool through a QSettings that open_ makes on that thread.
 */
#include "app/model/app/Settings.h"

#include <QtGlobal>

#include <stdexcept>
#include <utility>

namespace bytemere {

Settings::Settings(QObject* parent)
    : Settings(
        [] { return std::make_unique<QSettings>(QStringLiteral("Bytemere"), QStringLiteral("Bytemere")); }, parent)
{
}

Settings::Settings(const QString& iniFile, QObject* parent)
    : Settings([iniFile] { return std::make_unique<QSettings>(iniFile, QSettings::IniFormat); }, parent)
{
}

// Both public constructors come here, differing only in how the store is opened; the first read
// runs at once on the caller's thread, and a failed save is only logged.
Settings::Settings(Open open, QObject* parent)
    : QObject(parent)
    , open_(std::move(open))
    , latest_(saves_, this,
          [](const QString& reason) { qWarning("Bytemere: the settings were not saved: %s", qPrintable(reason)); })
{
    const std::unique_ptr<QSettings> store = open_();
    for (const QString& key : store->allKeys()) {
        values_.insert(key, store->value(key));
    }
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

QVariant Settings::value(const QString& key) const
{
    return values_.value(key);
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    // An unchanged value starts no write.
    if (values_.value(key) == value) {
        return;
    }
    values_.insert(key, value);
    save();
}

void Settings::waitForSaved()
{
    saves_.waitForDone();
}

bool Settings::read(const char* key, bool fallback) const
{
    // A value of another type (edited by hand) reads as the default rather than as a guess.
    const QVariant value = values_.value(QLatin1String(key));
    // Example: a stored string "yes" or an integer 1 matches neither branch and reads as
    // `fallback`.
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
    // Compared through read, so setting the default while nothing is stored
    // (setSidebarVisible(true) on an empty map) stores nothing and emits nothing.
    if (read(key, fallback) == value) {
        return false;
    }
    values_.insert(QLatin1String(key), value);
    save();
    return true;
}

void Settings::save()
{
    // The lambda captures a copy of the map, so the worker writes a snapshot that no later change
    // can alter; each write sets every key, so the newest snapshot holds all earlier changes.
    latest_.save([open = open_, values = values_] {
        const std::unique_ptr<QSettings> store = open();
        for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
            store->setValue(entry.key(), entry.value());
        }
        store->sync();
        if (store->status() != QSettings::NoError) {
            throw std::runtime_error("QSettings could not write " + store->fileName().toStdString());
        }
    });
}

} // namespace bytemere
