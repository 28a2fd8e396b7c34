#include "app/platform/SymbolIcon.h"

#include <QCache>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>

namespace bytemere {

namespace {

// A name starting with ":/" is a bundled SVG; anything else is an icon name of the theme. Symbolic
// (monochrome) theme icons are preferred: they look like the rest of the symbols and take a tint.
const QHash<QString, QString>& symbolTable()
{
    static const QHash<QString, QString> table {
        // Categories.
        {QStringLiteral("hammer"), QStringLiteral(":/symbols/hammer.svg")},
        {QStringLiteral("shippingbox"), QStringLiteral("package-x-generic-symbolic")},
        {QStringLiteral("cpu"), QStringLiteral(":/symbols/cpu.svg")},
        {QStringLiteral("wrench.and.screwdriver"), QStringLiteral("preferences-system-symbolic")},
        {QStringLiteral("arrow.triangle.branch"), QStringLiteral(":/symbols/arrow.triangle.branch.svg")},
        {QStringLiteral("brain"), QStringLiteral("applications-science-symbolic")},
        {QStringLiteral("macwindow"), QStringLiteral("focus-windows-symbolic")},
        {QStringLiteral("cube.box"), QStringLiteral("application-x-appliance-symbolic")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("document-open-recent-symbolic")},
        {QStringLiteral("doc.text"), QStringLiteral("x-office-document-symbolic")},
        {QStringLiteral("folder.badge.gearshape"), QStringLiteral("preferences-other-symbolic")},
        {QStringLiteral("app"), QStringLiteral("view-app-grid-symbolic")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic-symbolic")},
        {QStringLiteral("camera.viewfinder"), QStringLiteral("applets-screenshooter-symbolic")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic-symbolic")},
        {QStringLiteral("archivebox"), QStringLiteral(":/symbols/archivebox.svg")},
        {QStringLiteral("envelope"), QStringLiteral("mail-unread-symbolic")},
        {QStringLiteral("externaldrive.badge.timemachine"), QStringLiteral("drive-multidisk-symbolic")},
        {QStringLiteral("trash"), QStringLiteral("user-trash-symbolic")},
        {QStringLiteral("gearshape.2"), QStringLiteral("applications-system-symbolic")},
        {QStringLiteral("eye.slash"), QStringLiteral("view-conceal-symbolic")},
        {QStringLiteral("questionmark.folder"), QStringLiteral("help-faq-symbolic")},
        // Safety classes and staged risks.
        {QStringLiteral("lock.shield"), QStringLiteral("security-high-symbolic")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("shield.lefthalf.filled"), QStringLiteral("security-medium-symbolic")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("avatar-default-symbolic")},
        {QStringLiteral("questionmark.circle"), QStringLiteral(":/symbols/questionmark.circle.svg")},
        // Badges and marks.
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-default-symbolic")},
        {QStringLiteral("checkmark.circle"), QStringLiteral(":/symbols/checkmark.circle.svg")},
        {QStringLiteral("trash.circle.fill"), QStringLiteral("user-trash-full-symbolic")},
        {QStringLiteral("trash.circle"), QStringLiteral("user-trash-symbolic")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral(":/symbols/xmark.circle.fill.svg")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("lock.fill"), QStringLiteral("changes-prevent-symbolic")},
        {QStringLiteral("lock"), QStringLiteral("system-lock-screen-symbolic")},
        {QStringLiteral("hourglass"), QStringLiteral(":/symbols/hourglass.svg")},
        {QStringLiteral("icloud"), QStringLiteral("weather-overcast-symbolic")},
        // Explanation sources.
        {QStringLiteral("checkmark.seal"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("system-search-symbolic")},
        {QStringLiteral("sparkles"), QStringLiteral(":/symbols/sparkles.svg")},
        {QStringLiteral("questionmark"), QStringLiteral(":/symbols/questionmark.circle.svg")},
        // Items, places and commands.
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder")},
        {QStringLiteral("doc.fill"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy-symbolic")},
        {QStringLiteral("square.stack.fill"), QStringLiteral("view-paged-symbolic")},
        {QStringLiteral("house"), QStringLiteral("user-home-symbolic")},
        {QStringLiteral("internaldrive"), QStringLiteral("drive-harddisk-symbolic")},
        {QStringLiteral("externaldrive"), QStringLiteral("drive-removable-media-symbolic")},
        {QStringLiteral("checklist"), QStringLiteral("view-list-bullet-symbolic")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next-symbolic")},
        {QStringLiteral("arrow.up.left"), QStringLiteral("go-up-symbolic")},
        {QStringLiteral("sidebar.right"), QStringLiteral("sidebar-show-right-symbolic")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("view-more-horizontal-symbolic")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("system-file-manager-symbolic")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("send-to-symbolic")},
        {QStringLiteral("gearshape"), QStringLiteral("emblem-system-symbolic")},
        {QStringLiteral("text.magnifyingglass"), QStringLiteral("edit-find-symbolic")},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic")},
    };
    return table;
}

// What a tinted symbol's picture depends on.
struct SymbolKey {
    QString name;
    int size = 0;
    QRgb color = 0;
    qreal ratio = 1;
    QString theme;

    bool operator==(const SymbolKey&) const = default;
};

size_t qHash(const SymbolKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.name, key.size, key.color, key.ratio, key.theme);
}

// About 4 MiB of pictures: every symbol of every list at two ratios, many times over.
constexpr qsizetype symbolCacheKiB = 4096;

QCache<SymbolKey, QPixmap>& symbolCache()
{
    static QCache<SymbolKey, QPixmap> cache(symbolCacheKiB);
    return cache;
}

QPixmap renderSymbol(const QIcon& icon, int size, const QColor& color, qreal devicePixelRatio)
{
    const int side = qRound(size * devicePixelRatio);
    if (side <= 0) {
        return {};
    }
    // Asked for at the ratio, the icon answers with a picture of about `side` device pixels, or with a
    // smaller one when its theme has no larger size. Either way it is drawn in device pixels to fill the
    // square, centred: drawn at its own ratio into a picture of another, it covered a corner only.
    const QPixmap shape = icon.pixmap(QSize(size, size), devicePixelRatio);
    if (shape.isNull()) {
        return {};
    }
    QPixmap tinted(side, side);
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect target(QPoint(), shape.size().scaled(side, side, Qt::KeepAspectRatio));
    target.moveCenter(tinted.rect().center());
    painter.drawPixmap(target, shape, shape.rect());
    // Keep the symbol's coverage, replace its colours: a monochrome symbol in the caller's colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    painter.end();
    tinted.setDevicePixelRatio(devicePixelRatio);
    return tinted;
}

bool isUsableThemeName(const QString& name)
{
    // hicolor holds only application icons: a platform naming it has named no real theme.
    return !name.isEmpty() && name != QLatin1String("hicolor");
}

} // namespace

void installIconTheme()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList paths = QIcon::themeSearchPaths();
        QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        if (!dataFolders.contains(QLatin1String("/usr/share"))) {
            dataFolders.append(QStringLiteral("/usr/share")); // where Debian's icon themes live
        }
        for (const QString& folder : dataFolders) {
            const QString icons = QDir(folder).filePath(QStringLiteral("icons"));
            if (!paths.contains(icons)) {
                paths.append(icons);
            }
        }
        QIcon::setThemeSearchPaths(paths);
        if (!isUsableThemeName(QIcon::themeName())) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    });
}

QIcon symbolIcon(const QString& name)
{
    installIconTheme();
    const auto found = symbolTable().constFind(name);
    if (found == symbolTable().constEnd()) {
        return {};
    }
    // A bundled SVG is parsed when its icon is made: made once, the icon (shared, and keeping the
    // pictures it renders) serves every later call. Theme icons are cached by Qt's own icon loader.
    if (found->startsWith(QLatin1String(":/"))) {
        static QHash<QString, QIcon> bundled;
        auto icon = bundled.find(*found);
        if (icon == bundled.end()) {
            icon = bundled.insert(*found, QIcon(*found));
        }
        return *icon;
    }
    return QIcon::fromTheme(*found);
}

QPixmap symbolPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio)
{
    if (size <= 0) {
        return {};
    }
    installIconTheme();
    SymbolKey key {name, size, color.rgba(), devicePixelRatio, QIcon::themeName()};
    if (const QPixmap* cached = symbolCache().object(key)) {
        return *cached;
    }
    const QIcon icon = symbolIcon(name);
    if (icon.isNull()) {
        return {};
    }
    QPixmap tinted = renderSymbol(icon, size, color, devicePixelRatio);
    const auto cost = std::max<qsizetype>(1, qsizetype(tinted.width()) * tinted.height() * 4 / 1024);
    symbolCache().insert(std::move(key), new QPixmap(tinted), cost);
    return tinted;
}

QStringList symbolNames()
{
    return symbolTable().keys();
}

} // namespace bytemere
