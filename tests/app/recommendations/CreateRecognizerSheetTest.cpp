/*
 * Drives the sheet that creates a user recognizer, opened on an AppModel whose paths point into a
 * temporary home and whose disk is an in-memory tree. The tests check which controls a target
 * shows, Tab order and accessible names, focus events on the accessibility bus, the heading's
 * margin, when Save is enabled, and what refused, failed, edited and cancelled saves leave behind.
 * Saving is asynchronous: the sheet reports isSaving until the disk answers, and waitForTheAnswer
 * pumps events until then. StalledDisk holds each worker-thread look at a WorkGate until a test
 * opens it, so a test can act while a look is pending.
 */
#include "app/model/app/AppModel.h"
#include "app/recommendations/CreateRecognizerSheet.h"
#include "app/widgets/RowAccessibility.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/HeardAccessibility.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WorkGate.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Each test gets its own temporary home and AppModel; tests that need a stalled disk build a
// second model of their own.
class CreateRecognizerSheetTest : public ::testing::Test {
protected:
    CreateRecognizerSheetTest()
    {
        // The widget application must exist before any widget is made.
        testing::widgetApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
        const EnvironmentMap environment {
            {"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"}};
        // The in-memory disk holds a renders folder and a 5-byte clip.mov under the home, the two
        // targets the tests name.
        auto disk = std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder(home_.home(), 1)
                                                                   .directory(home_.home() + "/renders")
                                                                   .file(home_.home() + "/clip.mov", 5)
                                                                   .build());
        app_ = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment), disk, 1'700'000'000);
    }

    // Returns the first child of type Widget whose text is exactly text, in findChildren order, or
    // nullptr when none matches; Widget must have a text() method.
    template <typename Widget>
    Widget* child(QWidget& sheet, const QString& text)
    {
        for (Widget* widget : sheet.findChildren<Widget*>()) {
            if (widget->text() == text) {
                return widget;
            }
        }
        return nullptr;
    }

    // The disk's answer to "Save"; false when none came.
    static bool waitForTheAnswer(CreateRecognizerSheet* sheet)
    {
        // A guard rather than the raw pointer, because a sheet that saved may be deleted while
        // waiting; a vanished sheet counts as answered. qWaitFor keeps processing events and
        // returns false after 10 seconds.
        const QPointer<CreateRecognizerSheet> guard(sheet);
        return QTest::qWaitFor([&guard] { return guard.isNull() || !guard->isSaving(); }, 10000);
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
};

TEST_F(CreateRecognizerSheetTest, AFileTargetShowsNoModePickerAndSavesAGlob)
{
    std::optional<HeuristicRule> completed;
    // A file target in the media category, whose callback records the saved rule; completed stays
    // empty until a save succeeds.
    CreateRecognizerSheet* sheet
        = openCreateRecognizerSheet(nullptr, *app_, RecognizerTarget {home_.home() + "/clip.mov", "clip.mov", false},
            std::nullopt, FileCategory::media, [&completed](const HeuristicRule& rule) { completed = rule; });
    ASSERT_NE(sheet, nullptr);
    // With a file target the mode choices stay hidden, and the location field shows the path with
    // ~ in place of the home.
    EXPECT_FALSE(child<QRadioButton>(*sheet, QStringLiteral("This exact location"))->isVisibleTo(sheet));
    EXPECT_NE(child<QLineEdit>(*sheet, QStringLiteral("~/clip.mov")), nullptr);
    EXPECT_NE(
        child<QLabel>(*sheet, QStringLiteral("Recognizes exactly this file. Takes effect on the next scan.")), nullptr);

    QPointer<CreateRecognizerSheet> guard(sheet);
    QPushButton* save = child<QPushButton>(*sheet, QStringLiteral("Save"));
    QTest::mouseClick(save, Qt::LeftButton);
    // Open, with "Save" busy, until the disk answers.
    EXPECT_TRUE(sheet->isSaving());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(completed);
    ASSERT_TRUE(waitForTheAnswer(sheet));
    ASSERT_TRUE(completed);
    // A file is saved as a glob of its absolute path, not the ~ form the field shows.
    EXPECT_EQ(completed->match.globs, std::vector<std::string> {home_.home() + "/clip.mov"});
    EXPECT_EQ(app_->userRecognizers().rules.size(), 1U);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    // Delivers pending deleteLater deletions, so the check below tells a destroyed sheet from one
    // merely hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// Tab goes through the sheet's controls, each named after its label (a combo box too, which a screen
// reader would otherwise read by its current entry), and through nothing without a name.
TEST_F(CreateRecognizerSheetTest, EveryStopOfTabIsAControlNamedAfterItsLabel)
{
    CreateRecognizerSheet* sheet = openCreateRecognizerSheet(nullptr, *app_);
    // Focus only moves within an active window, so the sheet is activated and waited for before
    // Tab is pressed.
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    QStringList names;
    // The walk starts wherever focus lands on opening and must come back to that widget.
    QWidget* first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    QWidget* focused = first;
    // Tabs until focus returns to the first widget or 40 stops have been read; the cap ends a
    // chain that never closes, and the check after the loop then fails.
    do {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(focused);
        ASSERT_NE(read, nullptr);
        const QString name = read->text(QAccessible::Name);
        // A nameless stop fails with its class and the names before it, which locates it in the
        // chain.
        EXPECT_FALSE(name.isEmpty()) << focused->metaObject()->className() << " after " << names.join(u'|').toStdString();
        names << name;
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
    } while (focused != first && names.size() < 40);
    EXPECT_EQ(focused, first) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Category"))) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Safety"))) << names.join(u'|').toStdString();
    EXPECT_EQ(names.front(), QStringLiteral("Name"));
    // Looked up by object name: the combo keeps the combo box role and gives its current entry,
    // Other here, as its Value, while its Name is the label.
    QAccessibleInterface* category
        = QAccessible::queryAccessibleInterface(sheet->findChild<QComboBox*>(QStringLiteral("category")));
    EXPECT_EQ(category->role(), QAccessible::ComboBox);
    EXPECT_EQ(category->text(QAccessible::Value), QStringLiteral("Other"));
    sheet->close();
}

// The heading keeps the sheet's margin, as the form below it does: none of its pixels comes nearer the
// sheet's left and top edges than that.
// Each text field reached by Tab is told focused before anything of its caret or selection, its first
// visit in a sheet just opened included, in each of several openings.
TEST_F(CreateRecognizerSheetTest, EachFieldReachedByTabIsToldFocusedFirstOnTheBus)
{
    // Skips rather than fails when no accessibility bus is running.
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs these";
    }
    installAccessibility();
    // Three openings, since the first visit to a field in a freshly opened sheet must be told
    // correctly every time, not just once.
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        const QPointer<CreateRecognizerSheet> sheet
            = openCreateRecognizerSheet(nullptr, *app_, std::nullopt, std::nullopt, FileCategory::other, {});
        ASSERT_FALSE(sheet.isNull());
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.data()));
        std::vector<QLineEdit*> fields;
        // Picks the two visible text fields whose accessible names are Location or begin with Info
        // URL; every other line edit is left out.
        for (QLineEdit* field : sheet->findChildren<QLineEdit*>()) {
            const QString name = QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name);
            if (field->isVisibleTo(sheet)
                && (name == QStringLiteral("Location") || name.startsWith(QStringLiteral("Info URL")))) {
                fields.push_back(field);
            }
        }
        ASSERT_EQ(fields.size(), 2U);
        // Kept for the rest of this opening; the static count and told below read the events it
        // hears for a field.
        const testing::HeardAccessibility heard;
        // Tabs until each chosen field has heard at least one Focus event, at most 20 presses, so
        // a field Tab never reaches ends the loop and fails below.
        for (int tab = 0; tab < 20
             && std::any_of(fields.begin(), fields.end(),
                 [](QLineEdit* field) { return testing::HeardAccessibility::count(field, QAccessible::Focus) == 0; });
             ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // What was held behind a focus-in is told once the event loop turns.
            QCoreApplication::processEvents();
        }
        for (QLineEdit* field : fields) {
            const std::vector<QAccessible::Event> told = testing::HeardAccessibility::told(field);
            ASSERT_FALSE(told.empty());
            // Focus must come before any caret or selection event the field reports.
            EXPECT_EQ(told.front(), QAccessible::Focus) << field->objectName().toStdString();
        }
        sheet->close();
        // Deletes the closed sheet before the next opening begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CreateRecognizerSheetTest, TheHeadingKeepsTheSheetsMargin)
{
    // Opened with no target; the heading is found by its text and measured on a grab of the whole
    // sheet.
    CreateRecognizerSheet* sheet = openCreateRecognizerSheet(nullptr, *app_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QLabel* heading = nullptr;
    for (QLabel* label : sheet->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("New Recognizer")) {
            heading = label;
        }
    }
    ASSERT_NE(heading, nullptr);
    const QImage picture = sheet->grab().toImage();
    const QRgb background = sheet->palette().color(QPalette::Window).rgb();
    // The heading's rectangle in sheet coordinates, the space the grab is in; any pixel there
    // unlike the window background counts as ink.
    const QRect area(heading->mapTo(sheet, QPoint(0, 0)), heading->size());
    std::optional<QPoint> topLeft;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (picture.pixel(x, y) != background) {
                // Keeps the least x and the least y separately, so topLeft is the corner of the
                // ink's bounding box rather than one pixel; value_or lets the first ink pixel seed
                // both.
                topLeft = QPoint(
                    std::min(x, topLeft.value_or(QPoint(x, y)).x()), std::min(y, topLeft.value_or(QPoint(x, y)).y()));
            }
        }
    }
    ASSERT_TRUE(topLeft.has_value()) << "the heading shows nothing";
    EXPECT_GE(topLeft->x(), 16);
    EXPECT_GE(topLeft->y(), 16);
    sheet->close();
}

TEST_F(CreateRecognizerSheetTest, TypingDrivesSaveAndARefusedRuleKeepsTheSheetOpen)
{
    CreateRecognizerSheet* sheet = openCreateRecognizerSheet(nullptr, *app_);
    const QPointer<CreateRecognizerSheet> guard(sheet);
    QPushButton* save = child<QPushButton>(*sheet, QStringLiteral("Save"));
    // Save starts disabled and stays so with only a name typed; it enables once the location is
    // typed too.
    EXPECT_FALSE(save->isEnabled());
    // The failure label exists from opening but stays hidden until a save fails.
    auto* failure = sheet->findChild<QLabel*>(QStringLiteral("saveFailure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isVisibleTo(sheet));

    auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("name"));
    QTest::keyClicks(name, QStringLiteral("Renders"));
    EXPECT_FALSE(save->isEnabled());
    auto* location = sheet->findChild<QLineEdit*>(QStringLiteral("location"));
    ASSERT_TRUE(location->isVisibleTo(sheet));
    QTest::keyClicks(location, QStringLiteral("renders"));
    EXPECT_TRUE(save->isEnabled());

    // A relative location can never match: refused, nothing saved, the sheet stays with the text.
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitForTheAnswer(sheet));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(failure->isVisibleTo(sheet));
    // The label is a fixed first line followed by what refusedRuleText() gives, so the reason
    // shown is that text.
    EXPECT_EQ(failure->text(), QStringLiteral("Couldn't save the recognizer.\n") + refusedRuleText()) << "it says why";
    EXPECT_TRUE(app_->userRecognizers().rules.empty());
    // The typed name survives the refusal, so the user can correct the location without retyping.
    EXPECT_EQ(sheet->form().name, "Renders");

    location->clear();
    QTest::keyClicks(location, QStringLiteral("~/renders"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitForTheAnswer(sheet));
    ASSERT_EQ(app_->userRecognizers().rules.size(), 1U);
    // A folder location is saved as a path prefix in the ~ form as typed, unlike the absolute glob
    // a file target gets.
    EXPECT_EQ(app_->userRecognizers().rules.front().match.pathPrefixes, std::vector<std::string> {"~/renders"});
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(CreateRecognizerSheetTest, AFailedWriteKeepsTheSheetOpenAndAppliesNothing)
{
    // A file where the state folder should be: the write fails on the worker (also as root).
    std::filesystem::remove_all(home_.dataHome());
    home_.folder().write("home/.local/share", "a file where the data folder should be");
    bool completed = false;
    // A folder target, third field true, in the media category; completed records whether the
    // callback ran.
    CreateRecognizerSheet* sheet = openCreateRecognizerSheet(nullptr, *app_,
        RecognizerTarget {home_.home() + "/renders", "renders", true}, std::nullopt, FileCategory::media,
        [&completed](const HeuristicRule&) { completed = true; });
    QPushButton* save = child<QPushButton>(*sheet, QStringLiteral("Save"));
    auto* failure = sheet->findChild<QLabel*>(QStringLiteral("saveFailure"));
    ASSERT_NE(failure, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    // Save is asynchronous even when the write will fail: the sheet waits for the worker's answer.
    EXPECT_TRUE(sheet->isSaving());
    ASSERT_TRUE(waitForTheAnswer(sheet));

    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(failure->isVisibleTo(sheet));
    // Why, in the user's words: the data folder's place holds a file.
    EXPECT_TRUE(failure->text().startsWith(QStringLiteral("Couldn't save the recognizer.\nCouldn\u2019t save recognizers.json: \u201C")))
        << failure->text().toStdString();
    EXPECT_TRUE(failure->text().contains(QStringLiteral("/.local/share\u201D is a file, not a folder.")))
        << failure->text().toStdString();
    EXPECT_TRUE(save->isEnabled()); // trying again is possible
    // The form keeps the name the target proposed, ready for another try.
    EXPECT_EQ(sheet->form().name, "renders");
    EXPECT_FALSE(completed);
    EXPECT_TRUE(app_->userRecognizers().rules.empty());
    EXPECT_FALSE(app_->staging().notice()); // the sheet says it, no second message

    // Once the folder can be made, trying again saves and closes.
    std::filesystem::remove(home_.folder() / "home/.local/share");
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitForTheAnswer(sheet));
    EXPECT_TRUE(completed);
    // Exactly one rule after the retry: the failed attempt added nothing.
    EXPECT_EQ(app_->userRecognizers().rules.size(), 1U);
}

// A disk on a stalled mount: each look waits at the gate, and a look from the interface thread is noted.
class StalledDisk final : public FileSystem {
public:
    // Every override below calls look before delegating to the wrapped tree.
    StalledDisk(InMemoryFileSystem inner, testing::WorkGate::Pass pass)
        : inner_(std::move(inner))
        , pass_(std::move(pass))
    {
    }
    std::optional<DirIdentity> dirIdentity(const std::string& path) const override
    {
        look();
        return inner_.dirIdentity(path);
    }
    DirReadResult readDirectory(const std::string& path) const override
    {
        look();
        return inner_.readDirectory(path);
    }
    bool exists(const std::string& path) const override
    {
        look();
        return inner_.exists(path);
    }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        look();
        return inner_.readPrefix(path, count);
    }
    // Atomic and mutable because the const look methods may run on any thread; only the interface
    // thread sets it.
    mutable std::atomic<bool> onTheInterfaceThread = false;

private:
    // The interface thread is never held at the gate, only noted, so a look there shows as the
    // flag instead of blocking the test; any other thread waits on the pass until the test opens
    // the gate.
    void look() const
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            onTheInterfaceThread = true;
            return;
        }
        pass_.wait();
    }
    InMemoryFileSystem inner_;
    testing::WorkGate::Pass pass_;
};

TEST_F(CreateRecognizerSheetTest, WhatTheLocationIsIsAskedOffTheInterfaceThread)
{
    // Closed until open is called, so every worker look waits here.
    testing::WorkGate stalledMount;
    auto disk = std::make_shared<StalledDisk>(
        VirtualFSBuilder(home_.home(), 1).file(home_.home() + "/clip.mov", 5).build(), stalledMount.pass());
    const EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}};
    AppModel app(AppPaths::fromEnvironment(environment), disk, 1'700'000'000);
    disk->onTheInterfaceThread = false; // the launch reads its rules' files before any window
    CreateRecognizerSheet* sheet = openCreateRecognizerSheet(nullptr, app);
    const QPointer<CreateRecognizerSheet> guard(sheet);
    QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral("Clip"));
    QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("location")), QStringLiteral("~/clip.mov"));

    // Nothing is claimed before the disk has answered, and the window goes on meanwhile.
    QLabel* footer = child<QLabel>(*sheet, QStringLiteral("Takes effect on the next scan."));
    ASSERT_NE(footer, nullptr);
    // Polls until at least one look has reached the gate, which shows that typing set off a look
    // on a worker; the zero timeout makes each poll return at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalledMount.waitUntilReached(1, std::chrono::seconds(0)); }, 10000));
    QCoreApplication::processEvents();
    // The footer keeps its plain text while the look is held, so nothing was said about the
    // location yet.
    EXPECT_EQ(footer->text(), QStringLiteral("Takes effect on the next scan."));

    // Save waits for the same answer, then saves a rule for exactly that file.
    QTest::mouseClick(child<QPushButton>(*sheet, QStringLiteral("Save")), Qt::LeftButton);
    EXPECT_TRUE(sheet->isSaving());
    stalledMount.open();
    ASSERT_TRUE(waitForTheAnswer(sheet));
    ASSERT_EQ(app.userRecognizers().rules.size(), 1U);
    EXPECT_EQ(app.userRecognizers().rules.front().match.globs, std::vector<std::string> {home_.home() + "/clip.mov"});
    // No look ran on the interface thread after the flag was cleared.
    EXPECT_FALSE(disk->onTheInterfaceThread);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    // Waits for the model's pending writes before it and the disk go out of scope.
    app.waitForSaves();
}

// The location edited while a save waits for the disk: the wait ends, nothing is saved for either text
// until Save is pressed again, and then for the new one.
TEST_F(CreateRecognizerSheetTest, EditingTheLocationWhileASaveWaitsDropsThatSave)
{
    testing::WorkGate stalledMount;
    auto disk = std::make_shared<StalledDisk>(VirtualFSBuilder(home_.home(), 1)
                                                  .file(home_.home() + "/clip.mov", 5)
                                                  .file(home_.home() + "/clip.mp4", 5)
                                                  .build(),
        stalledMount.pass());
    const EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}};
    AppModel app(AppPaths::fromEnvironment(environment), disk, 1'700'000'000);
    CreateRecognizerSheet* sheet = openCreateRecognizerSheet(nullptr, app);
    auto* location = sheet->findChild<QLineEdit*>(QStringLiteral("location"));
    auto* save = child<QPushButton>(*sheet, QStringLiteral("Save"));
    QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral("Clip"));
    // The first Save starts waiting on the look for clip.mov, held at the closed gate.
    QTest::keyClicks(location, QStringLiteral("~/clip.mov"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(sheet->isSaving());

    // Selecting all makes the typed text replace the location, the edit that must drop the pending
    // save.
    location->selectAll();
    QTest::keyClicks(location, QStringLiteral("~/clip.mp4"));
    // The edit ends the wait at once, before the disk answers, and Save is enabled again.
    EXPECT_FALSE(sheet->isSaving());
    EXPECT_TRUE(save->isEnabled());
    // The footer speaks once the disk has answered for the new text.
    QLabel* footer = child<QLabel>(*sheet, QStringLiteral("Takes effect on the next scan."));
    ASSERT_NE(footer, nullptr);
    stalledMount.open();
    // Uses qWaitFor's default timeout; a changed footer shows that the look for the new text has
    // come back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return footer->text() != QStringLiteral("Takes effect on the next scan."); }));
    EXPECT_FALSE(sheet->isSaving());
    // Pending writes are flushed first, so the empty list means nothing was saved for either text.
    app.waitForSaves();
    EXPECT_TRUE(app.userRecognizers().rules.empty());

    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitForTheAnswer(sheet));
    ASSERT_EQ(app.userRecognizers().rules.size(), 1U);
    EXPECT_EQ(app.userRecognizers().rules.front().match.globs, std::vector<std::string> {home_.home() + "/clip.mp4"});
    app.waitForSaves();
}

// Save, then Cancel before the disk has answered, and the write fails: the sheet is gone, so the user
// is told by the app's notice instead, once.
TEST_F(CreateRecognizerSheetTest, AWriteThatFailsAfterCancelIsStillTold)
{
    // The same file at the data folder's place as above, so the write on the worker fails.
    std::filesystem::remove_all(home_.dataHome());
    home_.folder().write("home/.local/share", "a file where the data folder should be");
    bool completed = false;
    CreateRecognizerSheet* sheet
        = openCreateRecognizerSheet(nullptr, *app_, RecognizerTarget {home_.home() + "/renders", "renders", true},
            std::nullopt, FileCategory::media, [&completed](const HeuristicRule&) { completed = true; });
    const QPointer<CreateRecognizerSheet> guard(sheet);
    QTest::mouseClick(child<QPushButton>(*sheet, QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(sheet->isSaving());
    // Cancel while the save still waits; the sheet closes while the write goes on.
    QTest::mouseClick(child<QPushButton>(*sheet, QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());

    // The failure reaches the app's staging notice, within 10 seconds, because the sheet is no
    // longer there to show it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->staging().notice().has_value(); }, 10000));
    EXPECT_EQ(app_->staging().notice()->title, QStringLiteral("Couldn\u2019t save your recognizers"));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(app_->userRecognizers().rules.empty());
}

// The location lies on a stalled mount: after a second the sheet says what it waits for, and Cancel
// closes it at once, the look still stalled; nothing is saved.
TEST_F(CreateRecognizerSheetTest, ASaveWaitingForAStalledDiskSaysSoAndCancelStillCloses)
{
    testing::WorkGate stalledMount;
    auto disk = std::make_shared<StalledDisk>(
        VirtualFSBuilder(home_.home(), 1).file(home_.home() + "/clip.mov", 5).build(), stalledMount.pass());
    const EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}};
    AppModel app(AppPaths::fromEnvironment(environment), disk, 1'700'000'000);
    CreateRecognizerSheet* sheet = openCreateRecognizerSheet(nullptr, app);
    const QPointer<CreateRecognizerSheet> guard(sheet);
    QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral("Clip"));
    QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("location")), QStringLiteral("~/clip.mov"));
    // The waiting label stays hidden until a save has waited long enough.
    auto* waiting = sheet->findChild<QLabel*>(QStringLiteral("saveWaiting"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(waiting->isVisibleTo(sheet));

    QTest::mouseClick(child<QPushButton>(*sheet, QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(sheet->isSaving());
    const QString text = QStringLiteral("Waiting for \u201C~/clip.mov\u201D to answer");
    // The text names the location in curly quotes; qWaitFor allows up to 10 seconds for it to
    // appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->waitingText() == text; }, 10000));
    EXPECT_TRUE(waiting->isVisibleTo(sheet));
    EXPECT_EQ(waiting->text(), text);
    EXPECT_TRUE(sheet->isSaving());

    QPushButton* cancel = child<QPushButton>(*sheet, QStringLiteral("Cancel"));
    // Cancel stays enabled while Save is busy, so the user can leave a stalled save.
    ASSERT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    // The gate opens only after the sheet is closed, so the look was still held when Cancel
    // worked.
    stalledMount.open();
    app.waitForSaves();
    // Delivers any answer queued for the closed sheet before checking that nothing was saved.
    QCoreApplication::processEvents();
    EXPECT_TRUE(app.userRecognizers().rules.empty());
}

TEST_F(CreateRecognizerSheetTest, FolderNameModeWarnsWithoutAConfirmingFile)
{
    CreateRecognizerSheet* sheet
        = openCreateRecognizerSheet(nullptr, *app_, RecognizerTarget {home_.home() + "/renders", "renders", true});
    // Picking the folder-name mode switches the form and shows just the folder's name in the
    // location field.
    QTest::mouseClick(child<QRadioButton>(*sheet, QStringLiteral("Any folder with this name")), Qt::LeftButton);
    EXPECT_EQ(sheet->form().mode, RecognizerMode::folderName);
    EXPECT_NE(child<QLineEdit>(*sheet, QStringLiteral("renders")), nullptr);
    QLabel* footer = nullptr;
    // The footer is found by the start of its warning; the rest of its text is not pinned.
    for (QLabel* label : sheet->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Without a confirming file"))) {
            footer = label;
        }
    }
    ASSERT_NE(footer, nullptr);
    // The warning is marked by its text colour as well as by its words.
    EXPECT_EQ(footer->palette().color(QPalette::WindowText), QColor::fromRgb(255, 149, 0));
    sheet->close();
}

} // namespace
} // namespace bytemere
