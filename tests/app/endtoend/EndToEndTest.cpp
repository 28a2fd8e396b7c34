// The whole application on a real X server, as a new user tries it: the application object of the real
// program opens its real windows on the xcb platform, and every step goes in as the platform's own
// key presses and clicks on those windows. Checks read what a user could see change: the models behind
// the windows, the state files, and the disk. A picture of the screen is saved at every step.
// Run by tests/scripts/end-to-end, which makes the home folder to scan and starts Xvfb.
#include "app/browse/InspectorView.h"
#include "app/browse/TreeListView.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/Settings.h"
#include "app/model/app/StagingModel.h"
#include "app/model/browse/InspectorExplanation.h"
#include "app/model/browse/TreeOutlineModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/SymbolIcon.h"
#include "app/staging/StagedItemsView.h"
#include "app/widgets/ApplicationIcon.h"
#include "app/widgets/PlaceholderView.h"
#include "app/widgets/WrappingText.h"
#include "app/windows/BytemereApp.h"
#include "app/windows/MainWindow.h"
#include "app/windows/SidebarView.h"
#include "app/windows/WelcomeWindow.h"
#include "core/explain/Explanation.h"

#include "tests/support/QtWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

namespace fs = std::filesystem;

constexpr int guardMilliseconds = 60000;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

nlohmann::json readJson(const std::string& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// The screen as the X server shows it, read back from the server.
QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Whether a picture shows something: more than a handful of colours.
bool showsSomething(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 16) {
                return true;
            }
        }
    }
    return false;
}

// The allocated bytes on disk of the folder `path` and everything under it, folders' own blocks
// included, each file counted once however many links it has.
std::int64_t allocatedBytes(const fs::path& path)
{
    std::int64_t total = 0;
    std::set<std::pair<dev_t, ino_t>> seen;
    const auto add = [&](const fs::path& at) {
        struct stat status { };
        if (::lstat(at.c_str(), &status) == 0 && seen.insert({status.st_dev, status.st_ino}).second) {
            total += static_cast<std::int64_t>(status.st_blocks) * 512;
        }
    };
    add(path);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
        add(entry.path());
    }
    return total;
}

// The original path a .trashinfo file records.
std::string trashedFrom(const fs::path& info)
{
    std::ifstream in(info);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("Path=")) {
            return QUrl::fromPercentEncoding(QByteArray::fromStdString(line.substr(5))).toStdString();
        }
    }
    return {};
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication& application = testing::widgetApplication();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run by tests/scripts/end-to-end";
        application.setApplicationName(QStringLiteral("Bytemere"));
        application.setOrganizationName(QStringLiteral("Bytemere"));
        QApplication::setDesktopFileName(QStringLiteral("org.bytemere.Bytemere"));
        installIconTheme();
        QApplication::setWindowIcon(applicationIcon());
        home_ = environment("HOME");
        dataHome_ = environment("XDG_DATA_HOME");
        pictures_ = environment("BYTEMERE_SCREENSHOT_DIR");
        ASSERT_FALSE(home_.empty());
        ASSERT_FALSE(dataHome_.empty());
        ASSERT_FALSE(pictures_.empty());
        fs::create_directories(pictures_);
    }

    // Waits (running the event loop) until `condition` holds. After the guard, a failure that says what
    // it waited for and what the screen showed then, so that a rare failure can be read from the log.
    ::testing::AssertionResult waitUntil(const std::string& what, const std::function<bool()>& condition)
    {
        if (QTest::qWaitFor(condition, guardMilliseconds)) {
            return ::testing::AssertionSuccess();
        }
        return ranOut(what);
    }

    // The failure of a wait for `what` that ran out.
    ::testing::AssertionResult ranOut(const std::string& what)
    {
        return ::testing::AssertionFailure()
            << "waited " << guardMilliseconds / 1000 << " s for " << what << "; " << screenNow(what);
    }

    // The application's windows with their titles and states, the modal or popup window, where the
    // keyboard is, the scan, and a picture of the screen saved beside the others.
    std::string screenNow(const std::string& what)
    {
        const auto describe = [](const QWidget* widget) {
            std::ostringstream line;
            line << widget->metaObject()->className();
            if (!widget->objectName().isEmpty()) {
                line << ' ' << widget->objectName().toStdString();
            }
            line << " \"" << widget->windowTitle().toStdString() << '"';
            return line.str();
        };
        std::ostringstream out;
        out << "the screen then:";
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            // Menus and tips never shown are no news; a window hidden or closed is.
            if (!widget->isVisible() && widget->windowTitle().isEmpty()) {
                continue;
            }
            out << "\n  " << describe(widget);
            if (!widget->isVisible()) {
                out << ", hidden";
                continue;
            }
            const QRect frame = widget->frameGeometry();
            out << ", shown at " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x' << frame.height()
                << (widget->windowHandle() != nullptr && widget->windowHandle()->isExposed() ? ", exposed"
                                                                                             : ", not exposed")
                << (widget->isActiveWindow() ? ", active" : "") << (widget->isModal() ? ", modal" : "");
        }
        if (const QWidget* popup = QApplication::activePopupWidget()) {
            out << "\n  popup: " << describe(popup);
        }
        if (const QWidget* modal = QApplication::activeModalWidget()) {
            out << "\n  modal: " << describe(modal);
        }
        if (const QWidget* focus = QApplication::focusWidget()) {
            out << "\n  keyboard: " << focus->metaObject()->className() << ' ' << focus->objectName().toStdString()
                << " in " << describe(focus->window());
        }
        if (bytemere_) {
            out << "\n  open: " << bytemere_->windows().openWindows().join(QStringLiteral(", ")).toStdString();
            const ScanSessionModel& session = app().session();
            out << "\n  scan: " << (session.root() != nullptr ? session.root()->path() : std::string("none"))
                << (session.isScanning() ? ", running" : "");
        }
        QString name = QString::fromStdString(what).toLower();
        name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        const QString path = QStringLiteral("%1/%2-ran-out-%3.png")
                                 .arg(QString::fromStdString(pictures_))
                                 .arg(++pictures_taken_, 2, 10, QLatin1Char('0'))
                                 .arg(name.left(40));
        out << "\n  picture: " << path.toStdString() << (grabScreen().save(path) ? "" : " (could not be saved)");
        return out.str();
    }

    // Saves the screen as <number>-<step>.png, numbered in the order taken, once two grabs in a row are
    // the same (the window has been drawn).
    void picture(const QString& name)
    {
        const QString step = QStringLiteral("%1-%2").arg(++pictures_taken_, 2, 10, QLatin1Char('0')).arg(name);
        QImage previous;
        QImage current;
        for (int attempt = 0; attempt < 40; ++attempt) {
            QTest::qWait(150);
            current = grabScreen();
            if (current == previous) {
                break;
            }
            previous = current;
        }
        EXPECT_TRUE(showsSomething(current))
            << "blank screen at " << step.toStdString() << "; " << screenNow(step.toStdString());
        const QString path = QString::fromStdString(pictures_) + QLatin1Char('/') + step + QStringLiteral(".png");
        EXPECT_TRUE(current.save(path)) << path.toStdString();
    }

    // The platform's key press on the window holding `widget`: it goes where that window's focus is.
    static void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(widget->window()->windowHandle(), key, modifiers);
    }

    // The platform's mouse click at `point` of `widget`, delivered through its window.
    static void click(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* window = widget->window();
        const QPoint inWindow = widget->mapTo(window, point);
        QTest::mouseMove(window->windowHandle(), inWindow);
        QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, inWindow);
    }
    static void click(QWidget* widget) { click(widget, widget->rect().center()); }

    // Brings a window to the front and gives it the keyboard, as clicking on it would.
    ::testing::AssertionResult activate(QWidget* window)
    {
        window->raise();
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window, guardMilliseconds)) {
            return ::testing::AssertionSuccess();
        }
        return ranOut("the window \"" + window->windowTitle().toStdString() + "\" to become active");
    }

    // Waits until the window is on screen, drawn by the X server.
    ::testing::AssertionResult exposed(QWidget* window)
    {
        if (QTest::qWaitForWindowExposed(window, guardMilliseconds)) {
            return ::testing::AssertionSuccess();
        }
        return ranOut("the window \"" + window->windowTitle().toStdString() + "\" to be exposed");
    }

    // Runs `trigger`, which opens a popup or a modal dialog of type T; once it is on screen and has the
    // keyboard, `handle` works in it. Menus and dialogs run an event loop of their own, so the trigger may
    // return only after the handler closed them. A user types only into the window that has the keyboard:
    // a file dialog typed into before it does keeps a row chosen for each folder the typed path passed
    // through, and its Return then answers several folders.
    template <typename T>
    ::testing::AssertionResult whileOpen(const std::function<void()>& trigger, const std::function<void(T&)>& handle)
    {
        bool handled = false;
        bool activating = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* open = QApplication::activePopupWidget();
            if (!open) {
                open = QApplication::activeModalWidget();
            }
            auto* wanted = qobject_cast<T*>(open);
            if (!wanted || !wanted->isVisible() || !wanted->windowHandle() || !wanted->windowHandle()->isExposed()) {
                return;
            }
            if (!wanted->isActiveWindow()) {
                // With no window manager on this X server, nothing else hands a new window the keyboard.
                if (!activating) {
                    activating = true;
                    wanted->activateWindow();
                }
                return;
            }
            poll.stop();
            handled = true;
            handle(*wanted);
        });
        poll.start();
        trigger();
        const std::string what = std::string("a ") + T::staticMetaObject.className() + " on screen";
        if (::testing::AssertionResult opened = waitUntil(what, [&] { return handled; }); !opened) {
            return opened;
        }
        // A check that failed in the handler left the popup or dialog as it was: the steps after it
        // would only wait in vain.
        if (HasFatalFailure()) {
            return ::testing::AssertionFailure()
                << "what was done in " << what << " stopped at a failure (above); " << screenNow(what);
        }
        return ::testing::AssertionSuccess();
    }

    [[nodiscard]] MainWindow* mainWindow() const
    {
        return qobject_cast<MainWindow*>(bytemere_->windows().window(WindowID::main));
    }

    [[nodiscard]] AppModel& app() const { return bytemere_->app(); }

    // Clicks the mode picker's segment of `mode`; true once its view is on screen.
    ::testing::AssertionResult showMode(MainMode mode)
    {
        const std::string_view name = title(mode);
        auto* segment = mainWindow()->modePicker()->findChild<QToolButton*>(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        if (segment == nullptr || !segment->isVisible()) {
            return ::testing::AssertionFailure() << "no segment \"" << name << "\" on screen";
        }
        click(segment);
        return waitUntil(std::string("the ") + std::string(name) + " view on screen", [&] {
            QWidget* view = mainWindow()->detailView();
            return app().mainMode() == mode && view != nullptr && view->isVisible()
                && qobject_cast<PlaceholderView*>(view) == nullptr && view->findChild<PlaceholderView*>() == nullptr;
        });
    }

    // The widget of type T on screen in `window`.
    template <typename T>
    static T* visible(QWidget* window)
    {
        for (T* widget : window->findChildren<T*>()) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    // The outline on screen (a view left behind may linger until its deferred deletion).
    [[nodiscard]] TreeListView* treeView() const
    {
        for (TreeListView* view : mainWindow()->findChildren<TreeListView*>()) {
            if (view->isVisible()) {
                return view;
            }
        }
        return nullptr;
    }

    // The outline's row showing `path`; -1 when none does.
    [[nodiscard]] int rowOf(const std::string& path) const
    {
        const TreeOutlineModel& model = treeView()->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            const TreeRowItem& item = model.item(row);
            if ((item.kind == TreeRowItem::Kind::folder && item.node && item.node->path() == path)
                || (item.kind == TreeRowItem::Kind::file && item.file && item.file->path == path)) {
                return row;
            }
        }
        return -1;
    }

    // Where the user clicks on the row of `path`: the middle of its name.
    [[nodiscard]] QPoint rowPoint(const std::string& path) const
    {
        TreeList& list = treeView()->list();
        const QModelIndex index = treeView()->model().index(rowOf(path));
        list.scrollTo(index);
        const QRect rect = list.visualRect(index);
        return QPoint(rect.left() + rect.width() / 3, rect.center().y());
    }

    // Clicks the row of `path` in the outline; true once it is the inspector's target.
    ::testing::AssertionResult selectRow(const std::string& path)
    {
        if (rowOf(path) < 0) {
            return ::testing::AssertionFailure() << "no row of " << path << " in the outline";
        }
        click(treeView()->list().viewport(), rowPoint(path));
        return waitUntil("the row of " + path + " to be the inspector's target",
            [&] { return app().target() && app().target()->path == path; });
    }

    // Selects the folder row of `path` and opens it with the right arrow.
    ::testing::AssertionResult openRow(const std::string& path)
    {
        if (::testing::AssertionResult selected = selectRow(path); !selected) {
            return selected;
        }
        press(&treeView()->list(), Qt::Key_Right);
        const DirNode* node = app().session().nodeForPath(path);
        if (node == nullptr) {
            return ::testing::AssertionFailure() << "no folder " << path << " in the scan";
        }
        return waitUntil(
            "the row of " + path + " to open", [&] { return treeView()->model().expanded().contains(node->id()); });
    }

    std::string home_;
    std::string dataHome_;
    std::string pictures_;
    int pictures_taken_ = 0;
    std::unique_ptr<BytemereApp> bytemere_;
};

TEST_F(EndToEnd, ANewUserScansTheirHomeFolderLooksAroundAndMovesTwoItemsToTheTrash)
{
    // A normal launch: the welcome window.
    bytemere_ = std::make_unique<BytemereApp>(processEnvironment());
    bytemere_->start();
    auto* welcome = qobject_cast<WelcomeWindow*>(bytemere_->windows().window(WindowID::welcome));
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(exposed(welcome));
    ASSERT_TRUE(activate(welcome));
    picture(QStringLiteral("welcome"));

    // "Choose Folder…" opens the folder dialog; the user types the folder and presses Return.
    ASSERT_TRUE(whileOpen<QFileDialog>([&] { click(welcome->chooseButton()); },
        [&](QFileDialog& dialog) {
            auto* field = qobject_cast<QLineEdit*>(dialog.focusWidget());
            ASSERT_NE(field, nullptr) << "the dialog's name field has the keyboard";
            QTest::keyClicks(field, QString::fromStdString(home_));
            picture(QStringLiteral("choose-folder"));
            ASSERT_EQ(dialog.selectedFiles(), QStringList {QString::fromStdString(home_)})
                << "the dialog answers the folder typed";
            press(field, Qt::Key_Return);
        }));

    // The main window replaces the welcome window and the scan runs to its end.
    ASSERT_TRUE(
        waitUntil("the main window to show", [&] { return mainWindow() != nullptr && mainWindow()->isVisible(); }));
    MainWindow* window = mainWindow();
    ASSERT_TRUE(exposed(window));
    ASSERT_TRUE(waitUntil(
        "the welcome window to close", [&] { return bytemere_->windows().window(WindowID::welcome) == nullptr; }));
    ScanSessionModel& session = app().session();
    ASSERT_TRUE(waitUntil(
        "the scan of the home folder to end", [&] { return session.root() != nullptr && !session.isScanning(); }));
    EXPECT_EQ(session.root()->path(), home_);
    ASSERT_TRUE(activate(window));

    // The Tree view of the home folder, largest first.
    ASSERT_EQ(app().mainMode(), MainMode::tree);
    ASSERT_TRUE(waitUntil("the outline on screen", [&] { return treeView() != nullptr && treeView()->isVisible(); }));
    const std::string projects = home_ + "/projects";
    ASSERT_TRUE(waitUntil("the projects folder as the outline's first row", [&] { return rowOf(projects) == 0; }));
    picture(QStringLiteral("tree"));

    // The Treemap; then, with "Show experimental views" switched on in the settings window, the Voronoi
    // map and the Icicle chart; then back to the Tree.
    ASSERT_TRUE(showMode(MainMode::blocks));
    // The pointer over the middle of the map: the hover card of the box under it.
    QWidget* map = mainWindow()->detailView();
    QTest::mouseMove(window->windowHandle(), map->mapTo(window, map->rect().center()));
    picture(QStringLiteral("treemap"));
    press(window, Qt::Key_Comma, Qt::ControlModifier);
    QWidget* settingsWindow = nullptr;
    ASSERT_TRUE(waitUntil("the settings window on screen", [&] {
        settingsWindow = bytemere_->windows().window(WindowID::settings);
        return settingsWindow != nullptr && settingsWindow->windowHandle() != nullptr
            && settingsWindow->windowHandle()->isExposed();
    }));
    ASSERT_TRUE(activate(settingsWindow));
    QAbstractButton* experimental = nullptr;
    for (QAbstractButton* button : settingsWindow->findChildren<QAbstractButton*>()) {
        if (button->isVisible()
            && (button->accessibleName() == QStringLiteral("Show experimental views")
                || button->text() == QStringLiteral("Show experimental views"))) {
            experimental = button;
        }
    }
    ASSERT_NE(experimental, nullptr);
    click(experimental);
    ASSERT_TRUE(waitUntil(
        "\"Show experimental views\" switched on", [&] { return bytemere_->settings().showExperimentalViews(); }));
    picture(QStringLiteral("settings-experimental-views"));
    press(settingsWindow, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil(
        "the settings window to close", [&] { return bytemere_->windows().window(WindowID::settings) == nullptr; }));
    ASSERT_TRUE(activate(window));
    ASSERT_TRUE(showMode(MainMode::map));
    picture(QStringLiteral("voronoi"));
    ASSERT_TRUE(showMode(MainMode::icicle));
    picture(QStringLiteral("icicle"));
    ASSERT_TRUE(showMode(MainMode::tree));
    ASSERT_TRUE(waitUntil("the outline on screen", [&] { return treeView() != nullptr && treeView()->isVisible(); }));

    // Right after the picker's click the outline has the keyboard.
    ASSERT_TRUE(waitUntil("the outline to have the keyboard", [&] { return treeView()->list().hasFocus(); }));

    // The largest project's dependency folder: selected, its explanation in the inspector.
    ASSERT_TRUE(openRow(projects));
    const std::string largestProject = home_ + "/projects/p10";
    ASSERT_TRUE(openRow(largestProject));
    const std::string dependencies = largestProject + "/node_modules";
    // A name typed quickly selects its row by all its letters (by its last one alone, "s", it would be
    // the project's src).
    for (const char letter : std::string("node_modules")) {
        QTest::keyClick(window->windowHandle(), letter);
    }
    ASSERT_TRUE(waitUntil("the typed name to select " + dependencies,
        [&] { return app().target() && app().target()->path == dependencies; }));
    picture(QStringLiteral("typed-to-select"));
    ASSERT_TRUE(selectRow(dependencies));
    // Its answer in the inspector's "Why is this here?" box, from the recognizer of dependency folders.
    // The previous target's answer stays on screen until this one's arrives, so wait for an answer
    // of this target that names the recognizer rather than the first answer shown.
    WrappingText* whatItIs = nullptr;
    WrappingText* whyItExists = nullptr;
    std::string lastShown;
    ASSERT_TRUE(waitUntil("the inspector's answer for " + dependencies,
        [&] {
            const InspectorView* inspector = visible<InspectorView>(window);
            if (inspector == nullptr || !inspector->explanation().explanation()
                || inspector->explanation().targetPath() != dependencies) {
                return false;
            }
            const Explanation& answer = *inspector->explanation().explanation();
            lastShown = answer.whatItIs;
            if (answer.whatItIs != "Node.js dependencies") {
                return false;
            }
            const QList<WrappingText*> texts = inspector->findChildren<WrappingText*>();
            whatItIs = whyItExists = nullptr;
            for (WrappingText* text : texts) {
                if (text->isVisible() && text->text() == QString::fromStdString(answer.whatItIs)) {
                    whatItIs = text;
                } else if (text->isVisible() && text->text() == QString::fromStdString(answer.whyItExists)) {
                    whyItExists = text;
                }
            }
            return whatItIs != nullptr && whyItExists != nullptr;
        }))
        << "the inspector showed: " << lastShown;
    EXPECT_EQ(whatItIs->text(), QStringLiteral("Node.js dependencies"));
    EXPECT_TRUE(whyItExists->text().contains(QStringLiteral("npm install"))) << whyItExists->text().toStdString();
    picture(QStringLiteral("large-item"));

    // Another project marked as reviewed from its row's menu: the mark is written to reviewed.json.
    const std::string reviewed = home_ + "/projects/p3";
    ASSERT_TRUE(selectRow(reviewed));
    ASSERT_TRUE(whileOpen<QMenu>([&] { click(treeView()->list().viewport(), rowPoint(reviewed), Qt::RightButton); },
        [&](QMenu& menu) {
            QAction* mark = nullptr;
            for (QAction* action : menu.actions()) {
                if (action->text() == QStringLiteral("Mark as Reviewed")) {
                    mark = action;
                }
            }
            ASSERT_NE(mark, nullptr);
            menu.setActiveAction(mark);
            picture(QStringLiteral("mark-reviewed"));
            click(&menu, menu.actionGeometry(mark).center());
        }));
    const DirNode* reviewedNode = session.nodeForPath(reviewed);
    ASSERT_NE(reviewedNode, nullptr);
    ASSERT_TRUE(waitUntil(
        "the mark of " + reviewed, [&] { return app().isNodeReviewed(*reviewedNode) != ReviewState::notReviewed; }));
    app().waitForSaves();
    const nlohmann::json marks = readJson(app().stateFolder() + "/reviewed.json");
    ASSERT_TRUE(marks.contains("marks")) << marks.dump();
    bool written = false;
    for (const nlohmann::json& mark : marks["marks"]) {
        written = written || mark.value("path", "") == "~/projects/p3";
    }
    EXPECT_TRUE(written) << marks.dump();
    picture(QStringLiteral("reviewed"));

    // Two items staged with the Delete key: the dependency folder and another project's build output.
    const std::int64_t totalBefore = session.root()->totalBytes();
    ASSERT_TRUE(selectRow(dependencies));
    press(&treeView()->list(), Qt::Key_Delete);
    const std::string buildOutput = home_ + "/projects/p1/target";
    ASSERT_TRUE(openRow(home_ + "/projects/p1"));
    ASSERT_TRUE(selectRow(buildOutput));
    std::int64_t stagedBytes = 0;
    for (const std::string& path : {dependencies, buildOutput}) {
        const DirNode* node = session.nodeForPath(path);
        ASSERT_NE(node, nullptr) << path;
        stagedBytes += node->totalBytes();
    }
    press(&treeView()->list(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil("two items staged", [&] { return app().staging().file().items.size() == 2; }));
    app().waitForSaves();
    const nlohmann::json staged = readJson(app().stateFolder() + "/staged.json");
    ASSERT_TRUE(staged.contains("items")) << staged.dump();
    ASSERT_EQ(staged["items"].size(), 2U) << staged.dump();
    EXPECT_EQ(staged["items"][0].value("path", ""), "~/projects/p1/target");
    EXPECT_EQ(staged["items"][1].value("path", ""), "~/projects/p10/node_modules");
    picture(QStringLiteral("staged-two"));

    // The sidebar's "Staged" row opens the staged items.
    auto* sidebar = window->findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    QListWidgetItem* stagedRow = sidebar->rowItem(SidebarItem::staged());
    ASSERT_NE(stagedRow, nullptr);
    click(sidebar->viewport(), sidebar->visualItemRect(stagedRow).center());
    ASSERT_TRUE(waitUntil(
        "the sidebar's Staged row selected", [&] { return app().sidebarSelection() == SidebarItem::staged(); }));
    StagedItemsView* stagedView = nullptr;
    ASSERT_TRUE(waitUntil("the staged items on screen", [&] {
        stagedView = window->findChild<StagedItemsView*>();
        return stagedView != nullptr && stagedView->isVisible() && !stagedView->showsPlaceholder();
    }));
    picture(QStringLiteral("staged"));

    // Tab reaches the inspector's removal buttons, and shows where it is.
    for (int press = 0; press < 40 && QApplication::focusWidget()->objectName() != QStringLiteral("moveAllToTrash");
         ++press) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("moveAllToTrash"));
    picture(QStringLiteral("tab-to-move-all-to-trash"));
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("deleteAllPermanently"));

    // "Move to Trash", confirmed: both items leave the disk for the Trash, and the tree.
    QToolButton* moveToTrash = stagedView->moveToTrashButton();
    ASSERT_TRUE(waitUntil("\"Move to Trash\" enabled", [&] { return moveToTrash->isEnabled(); }));
    ASSERT_TRUE(whileOpen<QMessageBox>([&] { click(moveToTrash); },
        [&](QMessageBox& confirmation) {
            QAbstractButton* confirm = nullptr;
            for (QAbstractButton* button : confirmation.buttons()) {
                if (button->text() == QStringLiteral("Move to Trash")) {
                    confirm = button;
                }
            }
            ASSERT_NE(confirm, nullptr);
            picture(QStringLiteral("confirm-move-to-trash"));
            click(confirm);
        }));
    ASSERT_TRUE(waitUntil("the move to the Trash to end",
        [&] { return app().staging().lastReport().has_value() && !app().staging().progress().has_value(); }));
    EXPECT_TRUE(app().staging().file().items.empty());
    picture(QStringLiteral("moved-to-trash"));

    const fs::path trash = fs::path(dataHome_) / "Trash";
    std::int64_t trashedBytes = 0;
    for (const std::string& path : {dependencies, buildOutput}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
        EXPECT_EQ(session.nodeForPath(path), nullptr) << path;
        const std::string name = fs::path(path).filename();
        const fs::path trashed = trash / "files" / name;
        ASSERT_TRUE(fs::is_directory(trashed)) << trashed;
        EXPECT_EQ(trashedFrom(trash / "info" / (name + ".trashinfo")), path);
        trashedBytes += allocatedBytes(trashed);
    }
    EXPECT_EQ(session.root()->totalBytes(), totalBefore - stagedBytes);
    // On disk the items hold at least what the tree counted for them: a file linked from elsewhere in the
    // tree is counted once, at its other path.
    EXPECT_GE(trashedBytes, stagedBytes);

    bytemere_->shutdown();
    bytemere_.reset();
}

} // namespace
} // namespace bytemere
