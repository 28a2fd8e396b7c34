// The keys of chords under a screen reader: the accessibility bridge takes every key the window system sends
// a window, a shortcut acts when its key arrives, and the bridge hands the keys on later, in the order the
// reader answers them. A stand-in for the bridge holds the keys here and hands them on in such orders.
#include "app/platform/ReaderPacedApplication.h"

#include "tests/support/QtWidgets.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// The program's application object for every test of this program, as the program makes it.
class ReaderPacedEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "bytemere-platform-test";
            static char* argv[] = {name, nullptr};
            // Never destroyed: at exit Qt's own globals may already be gone.
            new ReaderPacedApplication(argc, argv);
        }
    }
};
[[maybe_unused]] const ::testing::Environment* const readerPacedEnvironment
    = ::testing::AddGlobalTestEnvironment(new ReaderPacedEnvironment);

// A key as the window system sends it, with the modifiers held before it (`QKeyEvent` reports a modifier
// key's own modifier flipped: Alt pressed says Alt held, Alt let go says none).
void fromWindowSystem(QWindow* window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers before)
{
    qt_handleKeyEvent(window, type, key, before);
}

// Calls `seen` with each key event `widget` receives.
class KeyWatch final : public QObject {
public:
    KeyWatch(QWidget& widget, std::function<void(const QKeyEvent&)> seen)
        : seen_(std::move(seen))
    {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            seen_(*static_cast<const QKeyEvent*>(event));
        }
        return false;
    }

private:
    std::function<void(const QKeyEvent&)> seen_;
};

// What the bridge does with a key: it takes each one the window system sends a window, tells the reader
// (kept here as what the reader heard) and hands a copy on once the reader has answered.
class BridgeStandIn final : public QObject {
public:
    BridgeStandIn() { QCoreApplication::instance()->installEventFilter(this); }
    ~BridgeStandIn() override { QCoreApplication::instance()->removeEventFilter(this); }
    BridgeStandIn(const BridgeStandIn&) = delete;
    BridgeStandIn& operator=(const BridgeStandIn&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !event->spontaneous()
            || !watched->isWindowType()) {
            return false;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        heard.push_back({key->type(), key->key(), key->modifiers()});
        target_ = watched;
        held_.push_back(std::make_unique<QKeyEvent>(
            key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count()));
        return true;
    }

    // Hands on the keys held, in the order of `order` (indexes into what was held; all in order when empty),
    // and lets them arrive.
    void handOn(std::vector<std::size_t> order = {})
    {
        if (order.empty()) {
            for (std::size_t index = 0; index < held_.size(); ++index) {
                order.push_back(index);
            }
        }
        for (std::size_t index : order) {
            QCoreApplication::postEvent(target_, held_.at(index).release());
        }
        held_.clear();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    struct Heard {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    std::vector<Heard> heard;

private:
    QObject* target_ = nullptr;
    std::vector<std::unique_ptr<QKeyEvent>> held_;
};

// A window with a menu bar, a command on Alt+Up and a list that holds the keyboard.
struct ChordWindow {
    ChordWindow()
    {
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("New Scan"));
        up = new QAction(QStringLiteral("Up"), &window);
        up->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
        up->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(up, &QAction::triggered, &window, [this] { ++ups; });
        window.addAction(up);
        list = new QListWidget(&window);
        list->addItems({QStringLiteral("Library"), QStringLiteral("Movies"), QStringLiteral("src")});
        list->setCurrentRow(0);
        window.setCentralWidget(list);
        window.show();
        window.activateWindow();
        list->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QApplication& application = testing::widgetApplication();
    QMainWindow window;
    QAction* up = nullptr;
    QListWidget* list = nullptr;
    int ups = 0;
};

TEST(ReaderPacedApplicationTest, AnAltWhoseChordWasTakenNeverReachesTheMenuBar)
{
    ASSERT_NE(qobject_cast<ReaderPacedApplication*>(QCoreApplication::instance()), nullptr);
    struct Case {
        const char* what;
        Qt::Key key;
        // The order the bridge hands on the four keys held: Alt pressed, the key pressed (unless a shortcut
        // took it), the key let go, Alt let go.
        std::vector<std::size_t> order;
        int ups;
    };
    for (const Case& chord : std::vector<Case> {
             {"Alt+Up, the Up command's, handed on in order", Qt::Key_Up, {0, 1, 2}, 1},
             {"Alt+Up, its Up let go handed on last", Qt::Key_Up, {0, 2, 1}, 1},
             {"Alt+Down, no command's, handed on in order", Qt::Key_Down, {0, 1, 2, 3}, 0},
             {"Alt+Down, its Down handed on after Alt let go", Qt::Key_Down, {0, 3, 1, 2}, 0},
         }) {
        SCOPED_TRACE(chord.what);
        ChordWindow chords;
        QMenuBar& bar = *chords.window.menuBar();
        BridgeStandIn bridge;
        QWindow* window = chords.window.windowHandle();
        fromWindowSystem(window, QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        fromWindowSystem(window, QEvent::KeyPress, chord.key, Qt::AltModifier);
        fromWindowSystem(window, QEvent::KeyRelease, chord.key, Qt::AltModifier);
        fromWindowSystem(window, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        bridge.handOn(chord.order);
        EXPECT_EQ(chords.ups, chord.ups);
        EXPECT_EQ(bar.activeAction(), nullptr) << "the menu bar took the keyboard";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
        EXPECT_TRUE(chords.list->hasFocus());
    }
}

// Home and End in a text read line by line say its first and last line only when the reader takes the caret's
// move for Ctrl+Home or Ctrl+End; it judges that by the last key it heard, and it hears a Ctrl key as a key
// without Ctrl.
TEST(ReaderPacedApplicationTest, TheCtrlOfCtrlHomeInATextReadLineByLineIsLetGoUnheard)
{
    testing::widgetApplication();
    struct Case {
        const char* what;
        Qt::Key key;
        bool ctrlLetGoFirst; // as one chord sends it; a hand lets the key go first
    };
    for (const Case& chord :
        std::vector<Case> {{"Ctrl+Home by hand", Qt::Key_Home, false}, {"Ctrl+End by hand", Qt::Key_End, false},
            {"Ctrl+Home as one chord", Qt::Key_Home, true}, {"Ctrl+End as one chord", Qt::Key_End, true}}) {
        SCOPED_TRACE(chord.what);
        QWidget window;
        auto* text = new QWidget(&window);
        text->setFocusPolicy(Qt::StrongFocus);
        ReaderPacedApplication::takeHomeAndEndAsTextEnds(*text);
        int ctrlsLetGo = 0;
        KeyWatch watch(*text, [&ctrlsLetGo](const QKeyEvent& key) {
            ctrlsLetGo += key.type() == QEvent::KeyRelease && key.key() == Qt::Key_Control ? 1 : 0;
        });
        window.show();
        window.activateWindow();
        text->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        BridgeStandIn bridge;
        QWindow* handle = window.windowHandle();
        fromWindowSystem(handle, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        fromWindowSystem(handle, QEvent::KeyPress, chord.key, Qt::ControlModifier);
        if (chord.ctrlLetGoFirst) {
            fromWindowSystem(handle, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
            fromWindowSystem(handle, QEvent::KeyRelease, chord.key, Qt::NoModifier);
        } else {
            fromWindowSystem(handle, QEvent::KeyRelease, chord.key, Qt::ControlModifier);
            fromWindowSystem(handle, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        }
        bridge.handOn();
        for (const BridgeStandIn::Heard& heard : bridge.heard) {
            EXPECT_FALSE(heard.type == QEvent::KeyRelease && heard.key == Qt::Key_Control)
                << "the reader heard Ctrl let go";
            if (heard.key == chord.key) {
                EXPECT_TRUE(heard.modifiers & Qt::ControlModifier) << "the reader heard the key without Ctrl";
            }
        }
        EXPECT_EQ(ctrlsLetGo, 1) << "the window never had Ctrl let go";
    }
}

} // namespace
} // namespace bytemere
