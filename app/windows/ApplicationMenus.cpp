/*
 * Builds a window's menu bar one menu at a time and lets the window put its own commands ahead of
 * the application's. menu creates a menu on first request and keeps it in menus_ with a separator
 * as its anchor; addCommands inserts before that anchor, so the application's own items stay after
 * it. The constructor adds the fixed items through menu, so File, Edit and Help exist from the
 * start and View appears only if asked for.
 */
#include "app/windows/ApplicationMenus.h"

#include "app/windows/CommandShortcuts.h"
#include "app/windows/WindowManager.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <QWidget>

namespace bytemere {
namespace {

// The product's web page, opened by "Check for Updates…".
constexpr const char* productPage = "https://bytemere.app/";

// Titles carry & for the Alt mnemonic; the final return covers a value outside the enum.
QString title(ApplicationMenus::Menu which)
{
    switch (which) {
    case ApplicationMenus::Menu::file: return QStringLiteral("&File");
    case ApplicationMenus::Menu::edit: return QStringLiteral("&Edit");
    case ApplicationMenus::Menu::view: return QStringLiteral("&View");
    case ApplicationMenus::Menu::help: return QStringLiteral("&Help");
    }
    return {};
}

} // namespace

ApplicationMenus::ApplicationMenus(QMenuBar& bar, QWidget& window, WindowManager& windows)
    : QObject(&window)
    , bar_(bar)
{
    auto* close = menu(Menu::file)->addAction(QStringLiteral("Close Window"));
    close->setShortcut(commandShortcut(QStringLiteral("Close Window")));
    connect(close, &QAction::triggered, &window, &QWidget::close);
    quit_ = menu(Menu::file)->addAction(QStringLiteral("Quit Bytemere"));
    quit_->setShortcut(commandShortcut(QStringLiteral("Quit Bytemere")));
    quit_->setMenuRole(QAction::QuitRole);
    connect(quit_, &QAction::triggered, &windows, &WindowManager::quit);

    settings_ = menu(Menu::edit)->addAction(QStringLiteral("Settings…"));
    settings_->setShortcut(commandShortcut(QStringLiteral("Settings…")));
    settings_->setMenuRole(QAction::PreferencesRole);
    connect(settings_, &QAction::triggered, &windows, [&windows] { windows.open(WindowID::settings); });

    updates_ = menu(Menu::help)->addAction(QStringLiteral("Check for Updates…"));
    connect(updates_, &QAction::triggered, this, [] { QDesktopServices::openUrl(QUrl(QLatin1String(productPage))); });
}

QMenu* ApplicationMenus::menu(Menu which)
{
    if (const auto found = menus_.find(which); found != menus_.end()) {
        return found->second.menu;
    }
    auto* created = new QMenu(title(which), &bar_);
    // In the bar's order: before the first menu that comes after it.
    const auto next = menus_.upper_bound(which);
    bar_.insertMenu(next != menus_.end() ? next->second.menu->menuAction() : nullptr, created);
    // The separator is the anchor: later commands go above it, and the application's items added
    // after it stay below.
    menus_[which] = Entry {created, created->addSeparator()};
    return created;
}

void ApplicationMenus::addCommands(Menu which, const QList<QAction*>& actions)
{
    QMenu* target = menu(which);
    QAction* anchor = menus_.at(which).anchor;
    for (QAction* action : actions) {
        if (action == nullptr) {
            target->insertSeparator(anchor);
        } else {
            target->insertAction(anchor, action);
        }
    }
}

} // namespace bytemere
