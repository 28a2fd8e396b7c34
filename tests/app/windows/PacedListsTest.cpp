// Every list a screen reader's user walks keeps pace with the keys, as heard on the accessibility bus by a
// listener registered as a reader registers (tests/scripts/accessibility-heard.py): a row moved to is one
// event, and a held key's rows are told at a pace, the last one when the key is let go. A reader reads
// every event before the user's next key: three events a row, held for seconds, leave it far behind.
#include "app/model/app/AppModel.h"
#include "app/model/app/ReviewMarksModel.h"
#include "app/model/app/SidebarItem.h"
#include "app/model/app/StagingModel.h"
#include "app/browse/CategoryListView.h"
#include "app/browse/TreeListView.h"
#include "app/recommendations/RecognizerSettingsView.h"
#include "app/recommendations/RecommendationsView.h"
#include "app/recommendations/ReviewedSettingsView.h"
#include "app/recommendations/SettingsView.h"
#include "app/staging/StagedItemsView.h"
#include "app/widgets/HeldKeyNews.h"
#include "app/windows/SidebarView.h"
#include "app/windows/UnreadableFoldersView.h"

#include "tests/app/windows/LaunchedApp.h"
#include "tests/support/HeardAccessibility.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListWidget>
#include <QProcess>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace bytemere {
namespace {

// The bus counts as quiet once it carried nothing for this long.
constexpr int quietMilliseconds = 400;
// Rows walked one key at a time.
constexpr int walked = 8;
// How long a key is held, and the window system's interval between its repeats.
constexpr int heldMilliseconds = 3000;
constexpr int repeatMilliseconds = 33;

// Every object event on the bus, in order, as a screen reader registered for them hears it.
class BusListener {
public:
    BusListener()
    {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (line == QStringLiteral("listening")) {
                    listening_ = true;
                } else if (!line.isEmpty()) {
                    heard_.push_back(line);
                    sinceLast_.start();
                }
            }
        });
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
            {qEnvironmentVariable("BYTEMERE_TEST_SCRIPTS") + QStringLiteral("/accessibility-heard.py")});
        sinceLast_.start();
    }
    ~BusListener()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    BusListener(const BusListener&) = delete;
    BusListener& operator=(const BusListener&) = delete;

    [[nodiscard]] bool waitListening() { return QTest::qWaitFor([this] { return listening_; }, 30000); }
    [[nodiscard]] int size() const { return static_cast<int>(heard_.size()); }
    // The events heard from `since` on.
    [[nodiscard]] QStringList since(int from) const
    {
        QStringList lines;
        for (int i = from; i < size(); ++i) {
            lines << heard_[static_cast<std::size_t>(i)];
        }
        return lines;
    }
    // The events heard from `from` on whose source is one of `objects` (paths on the bus).
    [[nodiscard]] QStringList sinceFrom(int from, const QSet<QString>& objects) const
    {
        QStringList lines;
        for (const QString& line : since(from)) {
            if (objects.contains(line.section(QLatin1Char(' '), -1))) {
                lines << line;
            }
        }
        return lines;
    }
    [[nodiscard]] int focusedSince(int from) const
    {
        return static_cast<int>(since(from).filter(QStringLiteral("object:state-changed:focused 1")).size());
    }
    // Waits until the bus has been quiet a while.
    [[nodiscard]] bool waitQuiet() const
    {
        return QTest::qWaitFor([this] { return sinceLast_.elapsed() > quietMilliseconds; }, 20000);
    }

private:
    QProcess process_;
    std::vector<QString> heard_;
    QElapsedTimer sinceLast_;
    bool listening_ = false;
};

// One list as its user reaches it: what holds the keyboard there, the key that walks its rows, and the key
// held after the walk (back over the rows walked, in a short list).
struct ShownList {
    QWidget* keyboard = nullptr;
    Qt::Key walk = Qt::Key_Down;
    Qt::Key hold = Qt::Key_Up;
};

class PacedListsTest : public testing::LaunchedApp {
protected:
    void SetUp() override
    {
        if (!testing::accessibilityActive()) {
            GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
        }
        app_ = launch();
        window_ = mainWindow(*app_);
        ASSERT_NE(window_, nullptr);
        activate(*window_);
    }

    static void activate(QWidget& window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static void settleTurns()
    {
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    template <typename List>
    List* inDetail(const SidebarItem& item)
    {
        app_->app().setSidebarSelection(item);
        settleTurns();
        activate(*window_);
        return window_->detailView() != nullptr ? window_->detailView()->findChild<List*>() : nullptr;
    }

    // The settings' tab named `name`, shown in a window of its own; its first control in the order of Tab.
    QWidget* settingsTab(const QString& name)
    {
        settings_.reset(makeSettingsWindow(app_->app(), app_->settings()));
        auto* view = qobject_cast<SettingsView*>(settings_.get());
        if (view == nullptr) {
            return nullptr;
        }
        for (int tab = 0; tab < view->tabs()->count(); ++tab) {
            if (view->tabs()->tabText(tab) == name) {
                view->tabs()->setCurrentIndex(tab);
            }
        }
        activate(*settings_);
        settleTurns();
        QWidget* page = view->tabs()->currentWidget();
        std::vector<QAbstractButton*> controls;
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && (button->focusPolicy() & Qt::TabFocus) != 0) {
                controls.push_back(button);
            }
        }
        const auto first = std::min_element(controls.begin(), controls.end(), [](QWidget* one, QWidget* other) {
            return one->mapToGlobal(QPoint()).y() < other->mapToGlobal(QPoint()).y();
        });
        return first != controls.end() ? *first : nullptr;
    }

    // Gives `list` the keyboard and waits until the bus has told it, and gone quiet.
    static bool giveKeyboard(QWidget& keyboard, BusListener& bus)
    {
        // The program's bridge starts sending a while after the listener registers: the keyboard goes
        // back and forth until its news is heard.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int before = bus.size();
            keyboard.window()->setFocus();
            keyboard.clearFocus();
            keyboard.setFocus(Qt::TabFocusReason);
            if (QTest::qWaitFor([&] { return bus.focusedSince(before) > 0; }, 1500)) {
                return bus.waitQuiet();
            }
        }
        return false;
    }

    std::unique_ptr<BytemereApp> app_;
    MainWindow* window_ = nullptr;
    std::unique_ptr<QWidget> settings_;
    std::unique_ptr<UnreadableFoldersView> unreadable_;
};

// The objects on the bus that are the list `scope`'s: itself, what it holds (its scroll bar, its controls)
// and its rows. A row moved in the sidebar also changes the view beside it: that view's news is its own.
QSet<QString> busObjects(QWidget& scope)
{
    QSet<QString> objects;
    const auto add = [&objects](QAccessibleInterface* object) {
        if (object != nullptr) {
            objects.insert(QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(object)));
        }
    };
    QList<QWidget*> widgets = scope.findChildren<QWidget*>();
    widgets.prepend(&scope);
    for (QWidget* widget : widgets) {
        add(QAccessible::queryAccessibleInterface(widget));
    }
    if (auto* rows = qobject_cast<QAbstractItemView*>(&scope)) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows);
        for (int row = 0; row < list->childCount(); ++row) {
            add(list->child(row));
        }
    }
    return objects;
}

// What a key sends as the window system tells it: a press, or a repeat (let go and pressed again).
void sendKey(Qt::Key key, QEvent::Type type, bool repeat)
{
    if (QWidget* focused = QApplication::focusWidget()) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(focused, &event);
    }
}

TEST_F(PacedListsTest, EveryListTellsOneEventARowWalkedAndAHeldKeysRowsAtAPaceOnTheBus)
{
    const std::string home = app_->app().session().root()->path();
    const std::vector<std::string> paths {home + "/src/webapp/node_modules", home + "/src/webapp/.git",
        home + "/Library/Caches/com.google.Chrome", home + "/Library/Caches/org.mozilla.firefox",
        home + "/Library/Caches/com.spotify.client", home + "/Library/Caches/com.apple.dt.Xcode",
        home + "/Library/Caches/com.figma.Desktop", home + "/Library/Caches/Homebrew", home + "/.nvm/versions/node",
        home + "/.cache/huggingface", home + "/Movies", home + "/old-projects/todo-app",
        home + "/old-projects/rust-cli", home + "/old-projects/homepage", home + "/Downloads/Xcode_16.2.dmg"};

    const struct {
        const char* name;
        std::function<ShownList()> show;
    } lists[] = {
        {"the outline",
            [&] {
                return ShownList {inDetail<TreeList>(SidebarItem::places())};
            }},
        {"Staged",
            [&] {
                std::vector<StagingModel::Candidate> staged;
                for (const std::string& path : paths) {
                    staged.push_back({path, QString::fromStdString(path.substr(path.rfind('/') + 1)), 1, true,
                        std::nullopt, SafetyClass::regenerable, false});
                }
                app_->app().staging().stage(staged);
                return ShownList {inDetail<StagedList>(SidebarItem::staged())};
            }},
        {"the recommendations",
            [&] {
                return ShownList {inDetail<RecommendationList>(SidebarItem::recommendations())};
            }},
        {"a category",
            [&] {
                return ShownList {inDetail<CategoryList>(SidebarItem::forCategory(FileCategory::appCaches))};
            }},
        {"the sidebar",
            [&] {
                activate(*window_);
                return ShownList {window_->findChild<SidebarView*>(QStringLiteral("sidebar"))};
            }},
        {"the settings' recognizers", [&] { return ShownList {settingsTab(QStringLiteral("Recognizers")), Qt::Key_Tab, Qt::Key_Tab}; }},
        {"the settings' reviewed items",
            [&] {
                for (const std::string& path : paths) {
                    app_->app().reviewMarksModel().markPath(path, 1, 1'700'000'000);
                }
                return ShownList {settingsTab(QStringLiteral("Reviewed")), Qt::Key_Tab, Qt::Key_Tab};
            }},
        {"the unreadable folders",
            [&] {
                unreadable_ = std::make_unique<UnreadableFoldersView>(home);
                std::vector<std::string> folders;
                for (int folder = 1; folder <= 150; ++folder) {
                    folders.push_back(home + "/locked-" + std::to_string(folder));
                }
                unreadable_->setFolders(folders, 150);
                activate(*unreadable_);
                return ShownList {unreadable_->list(), Qt::Key_Down, Qt::Key_Down};
            }},
    };

    BusListener bus;
    ASSERT_TRUE(bus.waitListening());
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        const ShownList shown = list.show();
        ASSERT_NE(shown.keyboard, nullptr);
        ASSERT_TRUE(giveKeyboard(*shown.keyboard, bus));

        // Moves: the list's current row changing, or the keyboard going from one control to the next.
        int moves = 0;
        const QMetaObject::Connection focus
            = QObject::connect(qApp, &QApplication::focusChanged, [&moves] { ++moves; });
        QMetaObject::Connection current;
        if (auto* view = qobject_cast<QAbstractItemView*>(shown.keyboard)) {
            current = QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, [&moves] { ++moves; });
        }

        // The list itself and what it holds: a list of controls is the scroll area they stand in.
        QWidget* scope = shown.keyboard;
        while (qobject_cast<QAbstractItemView*>(scope) == nullptr && qobject_cast<QScrollArea*>(scope) == nullptr
            && scope->parentWidget() != nullptr) {
            scope = scope->parentWidget();
        }

        // Walked one key at a time, each row heard before the next key, to the list's end at most.
        int start = bus.size();
        for (int key = 0; key < walked; ++key) {
            const int before = bus.size();
            const int movesBefore = moves;
            // The key reaches the list once the bridge has offered it to the reader.
            QTest::keyClick(QApplication::focusWidget(), shown.walk);
            if (!QTest::qWaitFor([&] { return moves > movesBefore; }, 3000)) {
                break; // the list's last row
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return bus.focusedSince(before) > 0; }, 10000)) << "key " << key;
        }
        ASSERT_TRUE(bus.waitQuiet());
        const QStringList walk = bus.sinceFrom(start, busObjects(*scope));
        std::cout << "[          ] " << list.name << ": " << walk.size() << " events of the list for " << moves
                  << " rows walked one key at a time (" << bus.since(start).size() << " in all)\n";
        EXPECT_GE(moves, 4);
        EXPECT_LE(walk.size(), moves + 1) << walk.join(QStringLiteral("\n")).toStdString();

        // Held: the rows are told at most one each pacing interval, the last when the key is let go.
        moves = 0;
        start = bus.size();
        QElapsedTimer held;
        held.start();
        sendKey(shown.hold, QEvent::KeyPress, false);
        while (held.elapsed() < heldMilliseconds) {
            QTest::qWait(repeatMilliseconds);
            sendKey(shown.hold, QEvent::KeyRelease, true);
            sendKey(shown.hold, QEvent::KeyPress, true);
        }
        sendKey(shown.hold, QEvent::KeyRelease, false);
        const qint64 elapsed = held.elapsed();
        ASSERT_TRUE(QTest::qWaitFor([] { return HeldKeyNews::holding() == nullptr; }));
        ASSERT_TRUE(bus.waitQuiet());
        const QStringList hold = bus.sinceFrom(start, busObjects(*scope));
        const int turns = static_cast<int>(elapsed / HeldKeyNews::interval.count()) + 1;
        std::cout << "[          ] " << list.name << ": " << hold.size() << " events of the list for " << moves
                  << " rows in " << elapsed << " ms held (" << bus.since(start).size() << " in all)\n";
        EXPECT_GE(bus.focusedSince(start), 1);
        EXPECT_LE(hold.size(), std::min(moves, turns) + 2) << hold.join(QStringLiteral("\n")).toStdString();
        QObject::disconnect(focus);
        QObject::disconnect(current);
    }
}

} // namespace
} // namespace bytemere
