/*
 * Reveals paths by calling ShowItems on the session bus's FileManager1 service, asynchronously
 * with a five-second timeout. When the bus is not connected or the call fails, it opens each
 * distinct parent folder through QDesktopServices instead, at most maximumFallbackFolders of them.
 * URIs are built from the paths' raw bytes.
 */
#include "app/platform/FileRevealer.h"

#include "core/platform/FileAccess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace bytemere {
namespace {

constexpr int showItemsTimeoutMs = 5000;

void openParents(const std::vector<std::string>& paths)
{
    for (const std::string& folder : parentFolders(paths, maximumFallbackFolders)) {
        QDesktopServices::openUrl(fileUrl(folder));
    }
}

} // namespace

QUrl fileUrl(const std::string& path)
{
    return QUrl::fromEncoded(
        QByteArrayLiteral("file://") + QByteArray::fromStdString(path).toPercentEncoding("/"), QUrl::StrictMode);
}

QString fileUri(const std::string& path)
{
    return fileUrl(path).toString(QUrl::FullyEncoded);
}

FileRevealer& desktopRevealer()
{
    static DesktopFileRevealer revealer;
    return revealer;
}

std::vector<std::string> parentFolders(const std::vector<std::string>& paths, std::size_t limit)
{
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
        if (folders.size() >= limit) {
            break;
        }
        const std::string trimmed = platform::withoutTrailingSlashes(path);
        const auto slash = trimmed.rfind('/');
        if (slash == std::string::npos) {
            continue;
        }
        // Example: "/home/x" gives "/home" and "/x" gives "/". A path with no slash is skipped,
        // and a repeated folder is kept once, where it first appeared.
        std::string folder = slash == 0 ? std::string("/") : trimmed.substr(0, slash);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

void DesktopFileRevealer::reveal(const std::vector<std::string>& paths)
{
    if (paths.empty()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openParents(paths);
        return;
    }
    QStringList uris;
    for (const std::string& path : paths) {
        uris.append(fileUri(path));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showItemsTimeoutMs));
    // The lambda holds its own copy of paths, so the fallback still works after reveal has
    // returned. The watcher deletes itself whether the call succeeded or failed.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, paths] {
        if (watcher->isError()) {
            openParents(paths);
        }
        watcher->deleteLater();
    });
}

} // namespace bytemere
