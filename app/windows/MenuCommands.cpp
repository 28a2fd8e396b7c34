/*
 * Builds the main window's five menu actions and the keyboard routing of item views, and gives
 * other code shared preview helpers. installMenuCommands makes the actions, recomputes their
 * enabled, checked and title state from model signals, and adds them both to the window, for
 * shortcuts, and to its menus. previewController finds or makes one QuickLookController as a
 * direct child of a window. toggleQuickLook, previewInstead and the menu handlers all go through
 * that controller, while previewFollowsSelection only refreshes one that already exists.
 * StagingKeys, an event filter on a single view, turns Delete and Backspace into staging and Space
 * into a preview.
 */
#include "app/windows/MenuCommands.h"

#include "app/browse/QuickLookController.h"
#include "app/model/app/AppCommands.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/Settings.h"
#include "app/model/app/StagingCommands.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/PlainText.h"
#include "app/model/desktop/AppEnvironment.h"
#include "app/model/desktop/DefaultApplication.h"
#include "app/model/desktop/SystemPreviewer.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/FileRevealer.h"
#include "app/staging/StagedItemsView.h"
#include "app/widgets/FocusRing.h"
#include "app/windows/CommandShortcuts.h"
#include "app/windows/MainWindow.h"
#include "app/windows/WindowManager.h"
#include "core/platform/PlatformTexts.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include <memory>

namespace bytemere {
namespace {

QString previewWord()
{
    constexpr std::string_view word = platform::standIn("Quick Look");
    return plainText::fromBytes(word);
}

class StagingKeys final : public QObject {
public:
    // The filter is parented to the view, so it is destroyed with the view.
    StagingKeys(QWidget* view, AppModel& app)
        : QObject(view)
        , view_(view)
        , app_(app)
    {
        // The path is seeded from the current target, so the first targetChanged is compared
        // against it, and a signal that leaves the path the same takes no focus.
        lastTargetPath_ = app.target() ? std::optional<std::string>(app.target()->path) : std::nullopt;
        connect(&app, &AppModel::targetChanged, this, [this] {
            const std::optional<std::string> path
                = app_.target() ? std::optional<std::string>(app_.target()->path) : std::nullopt;
            const bool changed = path != lastTargetPath_;
            lastTargetPath_ = path;
            // The focus is taken only when the path moved to an actual item, the view is shown and
            // does not already have the focus. For example, if the target goes from /a to /b while
            // a map is shown, its canvas is focused so that Space and Delete reach it.
            if (changed && path && view_->isVisible() && !view_->hasFocus()) {
                view_->setFocus(Qt::OtherFocusReason);
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events other than key presses, and events of other objects, pass through untouched.
        if (watched != view_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier except the keypad one lets the key through to the view, so Shift+Delete is
        // not taken, while keypad keys still count.
        if (key->modifiers() & ~Qt::KeypadModifier) {
            return false;
        }
        // Delete and Backspace are always consumed, whatever toggleStagingSubject does.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            toggleStagingSubject(app_);
            return true;
        }
        if (key->key() == Qt::Key_Space) {
            // Space is consumed only when a preview opened or closed; otherwise the view receives
            // it.
            return toggleQuickLook(previewController(*view_->window(), app_), app_);
        }
        return false;
    }

private:
    QWidget* view_;
    AppModel& app_;
    std::optional<std::string> lastTargetPath_;
};

// The window's own commands of the menu bar.
struct MenuCommandActions {
    QAction* newScan;
    QAction* preview;
    QAction* home;
    QAction* recommendations;
    QAction* stage;
};

MenuCommandActions makeMenuCommands(MainWindow& window, const MainWindowContext& context)
{
    AppModel& app = context.app;
    WindowManager& windows = context.windows;
    // The preview and staging handlers receive the guard by value and check it before they touch
    // the window.
    QPointer<MainWindow> guard(&window);
    // Value-initialized so every action pointer starts null.
    MenuCommandActions commands {};

    commands.newScan = new QAction(QStringLiteral("New Scan"), &window);
    commands.newScan->setObjectName(QStringLiteral("newScanCommand"));
    commands.newScan->setShortcut(commandShortcut(QStringLiteral("New Scan")));
    // The scan is closed first, then the welcome window is opened before the main window is
    // dismissed.
    QObject::connect(commands.newScan, &QAction::triggered, &window, [&app, &windows] {
        app.closeScan();
        windows.open(WindowID::welcome);
        windows.dismiss(WindowID::main);
    });

    commands.preview = new QAction(previewWord(), &window);
    commands.preview->setObjectName(QStringLiteral("previewCommand"));
    commands.preview->setShortcut(commandShortcut(QStringLiteral("Preview")));
    QObject::connect(commands.preview, &QAction::triggered, &window, [&app, guard] {
        if (guard) {
            toggleQuickLook(previewController(*guard, app), app);
        }
    });

    commands.home = new QAction(QStringLiteral("Home"), &window);
    commands.home->setObjectName(QStringLiteral("homeCommand"));
    commands.home->setCheckable(true);
    commands.home->setShortcut(commandShortcut(QStringLiteral("Home")));
    commands.recommendations = new QAction(QStringLiteral("Recommendations"), &window);
    commands.recommendations->setObjectName(QStringLiteral("recommendationsCommand"));
    commands.recommendations->setCheckable(true);
    commands.recommendations->setShortcut(commandShortcut(QStringLiteral("Recommendations")));
    // Home and Recommendations share one handler that differs only in the sidebar item captured by
    // value; each one selects its item and opens the main window.
    for (auto [action, item] : {std::pair {commands.home, SidebarItem::places()},
             std::pair {commands.recommendations, SidebarItem::recommendations()}}) {
        QObject::connect(action, &QAction::triggered, &window, [&app, &windows, item] {
            app.setSidebarSelection(item);
            windows.open(WindowID::main);
        });
    }

    commands.stage = new QAction(QStringLiteral("Stage for Deletion"), &window);
    commands.stage->setObjectName(QStringLiteral("stagingCommand"));
    commands.stage->setShortcut(commandShortcut(QStringLiteral("Stage for Deletion")));
    QObject::connect(commands.stage, &QAction::triggered, &window, [&app, guard] {
        // Over the staged items the command is their list's Delete: the keyboard goes on to the row after.
        if (auto* staged = guard ? qobject_cast<StagedItemsView*>(guard->detailView()) : nullptr) {
            staged->model().unstageSelection();
            return;
        }
        toggleStagingSubject(app);
    });
    return commands;
}

// Enabled, checked and titled as the models stand, whenever they change.
void keepMenuCommandsCurrent(const MenuCommandActions& commands, MainWindow& window, AppModel& app)
{
    ScanSessionModel& session = app.session();
    StagingModel& staging = app.staging();
    // The five action pointers are captured by value and the models by reference, so the lambda
    // can be copied into every connection below.
    const auto refresh = [&app, &session, commands] {
        // A scan that is still running counts as a scan before it has any root.
        const bool hasScan = session.hasRoot() || session.isScanning();
        // A scan that could not start leaves no root, and the user must still be able to leave it.
        commands.newScan->setEnabled(hasScan || session.failureMessage().has_value());
        commands.home->setEnabled(hasScan);
        commands.recommendations->setEnabled(session.hasRoot());
        commands.home->setChecked(hasScan && app.sidebarSelection() == SidebarItem::places());
        commands.recommendations->setChecked(hasScan && app.sidebarSelection() == SidebarItem::recommendations());
        // Preview is enabled only while the selection yields at least one preview item.
        commands.preview->setEnabled(!quickLookItems(app).empty());
        commands.stage->setText(stagingTitle(app));
        commands.stage->setEnabled(canToggleStagingSubject(app));
    };
    // Any signal that can change one of these states reruns the whole refresh. The window is the
    // context, so the connections end with the window.
    for (auto signal : {&AppModel::sidebarSelectionChanged, &AppModel::targetChanged, &AppModel::multiSelectionChanged,
             &AppModel::selectedRecommendationGroupChanged, &AppModel::reviewIndexChanged,
             &AppModel::heuristicsChanged}) {
        QObject::connect(&app, signal, &window, refresh);
    }
    for (auto signal : {&ScanSessionModel::rootChanged, &ScanSessionModel::isScanningChanged,
             &ScanSessionModel::instancesVersionChanged, &ScanSessionModel::versionChanged,
             &ScanSessionModel::failureMessageChanged}) {
        QObject::connect(&session, signal, &window, refresh);
    }
    QObject::connect(&staging, &StagingModel::fileChanged, &window, refresh);
    QObject::connect(&staging, &StagingModel::progressChanged, &window, refresh);
    // A checkable action flips its own check mark when chosen, but choosing a toggle always selects and
    // never clears: choosing the selected one changes no model property, so the mark is put back here.
    for (QAction* toggle : {commands.home, commands.recommendations}) {
        QObject::connect(toggle, &QAction::triggered, &window, refresh);
    }
    // Run once now, so the actions are right before any signal arrives.
    refresh();
}

} // namespace

QuickLookController& previewController(QWidget& window, AppModel& app)
{
    // Only direct children are searched, so a window has one controller at most, and a controller
    // on a child widget is not reused.
    if (auto* existing = window.findChild<QuickLookController*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    // Linux has no system previewer: the peek panel serves every item.
    static NoSystemPreviewer previewer;
    // The panel's frame is kept with the main window's settings.
    const auto* main = qobject_cast<const MainWindow*>(&window);
    Settings* settings = main != nullptr ? &main->context().settings : nullptr;
    // The window is the controller's parent, so the next call finds this same controller as a
    // direct child.
    return *new QuickLookController(app, previewer,
        MimeAssociationFolders::fromEnvironment(processEnvironment(), app.paths()),
        PeekActions::desktopDefaults(desktopRevealer()), &window, settings, nullptr, &window);
}

bool toggleQuickLook(QuickLookController& controller, AppModel& app, const std::optional<std::vector<PeekItem>>& items)
{
    // With no items given, the selection's items as they stand now are used.
    return controller.toggle(items ? *items : quickLookItems(app));
}

void previewInstead(QuickLookController& controller, AppModel& app, const std::vector<PeekItem>& items)
{
    // Closing both panels first makes the toggle that follows open the new items rather than close
    // the preview that was showing.
    controller.advanceGeneration();
    controller.closeSystemPanel();
    controller.closePeekPanel();
    toggleQuickLook(controller, app, items);
}

void addPreviewMenuItem(QMenu& menu, QWidget& window, AppModel& app, const std::vector<std::string>& paths)
{
    std::optional<PreviewMenuItem> item = previewMenuItem(app, paths);
    // Paths with no menu item leave the menu unchanged.
    if (!item) {
        return;
    }
    QPointer<QWidget> guard(&window);
    // The items are copied into the handler when the menu is built, so choosing the entry previews
    // the paths as they resolved then.
    QObject::connect(menu.addAction(item->title), &QAction::triggered, &window, [guard, &app, items = item->items] {
        if (guard) {
            previewInstead(previewController(*guard, app), app, items);
        }
    });
}

void installMenuCommands(MainWindow& window, const MainWindowContext& context)
{
    const MenuCommandActions commands = makeMenuCommands(window, context);
    keepMenuCommandsCurrent(commands, window, context.app);

    // Shortcuts work with the menu bar hidden or closed.
    for (QAction* action :
        {commands.newScan, commands.preview, commands.home, commands.recommendations, commands.stage}) {
        // A window-wide shortcut on an action added to the window fires anywhere in the window,
        // without the menu.
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
    }
    window.addCommands(MainWindow::Menu::file, {commands.newScan, nullptr, commands.preview});
    window.addCommands(MainWindow::Menu::view, {commands.home, commands.recommendations, nullptr});
    window.addCommands(MainWindow::Menu::edit, {nullptr, commands.stage});
}

void previewFollowsSelection(MainWindow& window, const MainWindowContext& context)
{
    AppModel& app = context.app;
    // `follow` is copied into two connections; the shared vector lets both copies compare against
    // one last-seen list, so a change reported by both signals refreshes only once.
    auto shown = std::make_shared<std::vector<PeekItem>>(quickLookItems(app));
    const auto follow = [&window, &app, shown] {
        std::vector<PeekItem> items = quickLookItems(app);
        // A selection change that leaves the preview items the same causes no refresh.
        if (items == *shown) {
            return;
        }
        *shown = items;
        // Without a controller no panel was ever opened, so there is nothing to follow.
        if (auto* controller = window.findChild<QuickLookController*>(QString(), Qt::FindDirectChildrenOnly)) {
            controller->refresh(items);
        }
    };
    QObject::connect(&app, &AppModel::targetChanged, &window, follow);
    QObject::connect(&app, &AppModel::multiSelectionChanged, &window, follow);
}

void stagesOnDelete(QWidget* view, AppModel& app)
{
    // Strong focus lets the view take the keyboard by tab or click, which the filter needs in
    // order to see keys.
    view->setFocusPolicy(Qt::StrongFocus);
    view->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A map draws nothing of its own to say it holds the keyboard.
    showFocusRing(*view);
    // The filter is owned by the view it watches.
    view->installEventFilter(new StagingKeys(view, app));
}

} // namespace bytemere
