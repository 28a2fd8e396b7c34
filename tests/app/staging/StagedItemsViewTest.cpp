// The Staged view and the staged summary, assembled offscreen over the busy developer's demonstration:
// the placeholder, the rows, the confirmation's texts and buttons, a confirmed removal and its report,
// the row buttons and the removal script on disk.
#include "app/model/app/AppModel.h"
#include "app/model/app/LaunchFixture.h"
#include "app/model/app/StagingModel.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/staging/ShellScriptExport.h"
#include "app/staging/StagedItemsView.h"
#include "app/staging/StagedRowDelegate.h"
#include "app/staging/StagedSummaryInspector.h"

#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/StillStyle.h"
#include "tests/support/TemporaryFolder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

namespace fs = std::filesystem;

const std::string dev = "/Users/dev";
const std::string caches = dev + "/Library/Caches";
const std::string modules = dev + "/src/webapp/node_modules";
const std::string movie = dev + "/Movies/Screen Recording 2026-03-21 at 10.14.02.mov";

class StagedItemsViewTest : public ::testing::Test {
protected:
    StagedItemsViewTest()
    {
        testing::widgetApplication();
        fs::create_directories(home_.folder() / "tmp");
        EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
            {"TMPDIR", home_.folder() / "tmp"}, {"BYTEMERE_FIXTURE", "busy-developer"}};
        app_ = AppModel::makeFromEnvironment(environment);
        runLaunchFixture(*app_);
        EXPECT_TRUE(testing::waitForSignal(&app_->session(), &ScanSessionModel::scanFinished));
        QCoreApplication::processEvents();
        app_->setSidebarSelection(SidebarItem::staged());
    }

    void stageThree()
    {
        const auto candidate = [](const std::string& path, bool isDirectory, SafetyClass safety) {
            return StagingModel::Candidate {path, QString::fromStdString(path.substr(path.rfind('/') + 1)), 1,
                isDirectory, std::nullopt, safety, false};
        };
        app_->staging().stage({candidate(caches, true, SafetyClass::regenerable),
            candidate(modules, true, SafetyClass::usuallySafe), candidate(movie, false, SafetyClass::userData)});
    }

    template <typename Widget>
    static Widget* child(const QWidget& parent, const QString& name)
    {
        return parent.findChild<Widget*>(name);
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
};

TEST_F(StagedItemsViewTest, ShowsThePlaceholderUntilSomethingIsStaged)
{
    StagedItemsView view(*app_);
    view.resize(700, 500);
    view.show();
    EXPECT_TRUE(view.showsPlaceholder());
    EXPECT_FALSE(view.moveToTrashButton()->isEnabled());
    EXPECT_FALSE(view.moreButton()->isEnabled());

    stageThree();
    EXPECT_FALSE(view.showsPlaceholder());
    EXPECT_EQ(view.list().model()->rowCount(), 3);
    EXPECT_TRUE(view.moveToTrashButton()->isEnabled());
    EXPECT_EQ(view.moveToTrashButton()->toolTip(), "Move everything staged to the Trash");
}

TEST_F(StagedItemsViewTest, TheRowButtonsOpenAndUnstage)
{
    stageThree();
    StagedItemsView view(*app_);
    view.resize(800, 500);
    view.show();
    const int row = view.model().rowOf(caches);
    const QRect rect = view.list().visualRect(view.list().model()->index(row, 0));
    const StagedRowLayout parts = StagedRowDelegate::layout(rect, view.model().presentation(row));
    QTest::mouseClick(view.list().viewport(), Qt::LeftButton, {}, parts.chevron.center());
    EXPECT_TRUE(view.model().expanded().contains(caches));
    QTest::mouseClick(view.list().viewport(), Qt::LeftButton, {}, parts.unstage.center());
    EXPECT_EQ(app_->staging().index().item(caches), nullptr);
    EXPECT_EQ(view.model().rowOf(caches), -1);
}

// A staged folder's rows come and go with the opening spring, the chevron turning with them; with the
// desktop's animations off they change at once.
TEST_F(StagedItemsViewTest, FoldersOpenAndCloseInMotionUnlessAnimationsAreOff)
{
    stageThree();
    StagedItemsView view(*app_);
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    StagedList& list = view.list();
    const auto chevron = [&] {
        const int row = view.model().rowOf(caches);
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        return StagedRowDelegate::layout(rect, view.model().presentation(row)).chevron.center();
    };
    const int row = view.model().rowOf(caches);
    const int closedRows = list.model()->rowCount();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, chevron());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.model()->rowCount() > closedRows; }, 5000));
    // The folder's rows may come from a listing read after the click: a motion that began ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMovingRows(); }, 5000));
    EXPECT_EQ(list.chevronTurn(row, true), 1);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, chevron());
    EXPECT_EQ(list.model()->rowCount(), closedRows);
    ASSERT_TRUE(list.isMovingRows());
    QVariantAnimation* motion = list.rowMotion();
    motion->pause();
    motion->setCurrentTime(motion->duration() / 4);
    EXPECT_GT(list.chevronTurn(row, false), 0.05);
    EXPECT_LT(list.chevronTurn(row, false), 0.8);
    motion->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMovingRows(); }, 5000));
    EXPECT_EQ(list.chevronTurn(row, false), 0);

    testing::StillStyle still;
    list.setStyle(&still);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, chevron());
    EXPECT_TRUE(view.model().expanded().contains(caches));
    EXPECT_FALSE(list.isMovingRows());
    list.setStyle(nullptr);
}

TEST_F(StagedItemsViewTest, TheListStartsUnfocusedAndADoubleClickOpensNothing)
{
    stageThree();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* sidebar = new QLineEdit(&window);
    column->addWidget(sidebar);
    auto* view = new StagedItemsView(*app_, {}, &window);
    view->hide();
    column->addWidget(view, 1);
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    sidebar->setFocus(Qt::OtherFocusReason);
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), sidebar);

    StagedList& list = view->list();
    const int row = view->model().rowOf(caches);
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    const QPoint name = StagedRowDelegate::layout(rect, view->model().presentation(row)).name.center();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, name);
    EXPECT_FALSE(view->model().expanded().contains(caches));
    // Selecting a row is what gives the list the keyboard.
    EXPECT_TRUE(view->model().selection().contains(caches));
    EXPECT_EQ(window.focusWidget(), &list);
}

// Reached with Tab, the list selects its first row with the first Down, as every list does.
TEST_F(StagedItemsViewTest, TheFirstDownAfterTabSelectsTheFirstRow)
{
    stageThree();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    column->addWidget(before);
    auto* view = new StagedItemsView(*app_, {}, &window);
    column->addWidget(view, 1);
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
    StagedList& list = view->list();
    list.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(window.focusWidget(), &list);
    ASSERT_TRUE(view->model().selection().empty());
    QTest::keyClick(&list, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->model().selection().size(), 1U);
    EXPECT_EQ(view->model().rowOf(*view->model().selection().begin()), 0);
}

// A screen reader hears a staged row's name, size, level, risk and earlier size, and finds in it its
// chevron and its unstage button, which it can press, also as the row's own actions; the summary's
// composition bar, which the group rows say in words, is left out.
TEST_F(StagedItemsViewTest, RowsTellAScreenReaderTheirRiskAndButtons)
{
    stageThree();
    StagedItemsView view(*app_);
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view.list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::Tree);
    ASSERT_EQ(list->childCount(), 3);
    // A row holds no objects, which a screen reader would read in its place: its buttons are its actions.
    for (int i = 0; i < list->childCount(); ++i) {
        EXPECT_EQ(list->child(i)->childCount(), 0);
    }
    // Staged at 1 byte, the caches now measure markedly more: the earlier size shows.
    QAccessibleInterface* cachesRow = list->child(view.model().rowOf(caches));
    EXPECT_EQ(cachesRow->role(), QAccessible::TreeItem);
    // Each staged row is told as it shows, its folder first.
    EXPECT_TRUE(cachesRow->text(QAccessible::Name).startsWith(QStringLiteral("~/Library/Caches, ")))
        << cachesRow->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(list->child(view.model().rowOf(modules))
                    ->text(QAccessible::Name)
                    .startsWith(QStringLiteral("~/src/webapp/node_modules, ")));
    EXPECT_EQ(cachesRow->text(QAccessible::Description), QStringLiteral("Level 1, Can be regenerated, was 1 byte"));
    EXPECT_TRUE(cachesRow->state().expandable);
    EXPECT_TRUE(cachesRow->state().collapsed);
    EXPECT_EQ(cachesRow->actionInterface()->actionNames(),
        (QStringList {QStringLiteral("Expand"), QStringLiteral("Unstage Caches")}));
    QAccessibleInterface* movieRow = list->child(view.model().rowOf(movie));
    EXPECT_TRUE(movieRow->text(QAccessible::Description).contains(QStringLiteral("Looks like your files")));
    EXPECT_EQ(movieRow->actionInterface()->actionNames(),
        QStringList {QStringLiteral("Unstage Screen Recording 2026-03-21 at 10.14.02.mov")});

    cachesRow->actionInterface()->doAction(QStringLiteral("Expand"));
    EXPECT_TRUE(view.model().expanded().contains(caches));
    EXPECT_EQ(
        list->child(view.model().rowOf(caches))->actionInterface()->actionNames().value(0), QStringLiteral("Collapse"));
    EXPECT_TRUE(list->child(view.model().rowOf(caches))->state().expanded);
    list->child(view.model().rowOf(caches))->actionInterface()->doAction(QStringLiteral("Collapse"));
    EXPECT_FALSE(view.model().expanded().contains(caches));
    list->child(view.model().rowOf(movie))
        ->actionInterface()
        ->doAction(QStringLiteral("Unstage Screen Recording 2026-03-21 at 10.14.02.mov"));
    EXPECT_EQ(app_->staging().index().item(movie), nullptr);

    StagedSummaryInspector summary(*app_);
    summary.resize(320, 700);
    summary.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    int bars = 0;
    for (QWidget* widget : summary.body()->findChildren<QWidget*>()) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible != nullptr && accessible->state().invisible && widget->isVisible()) {
            ++bars;
            EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
            EXPECT_EQ(widget->height(), 8);
        }
    }
    EXPECT_EQ(bars, 1) << "the composition bar alone is hidden";
}

TEST_F(StagedItemsViewTest, ConfirmationDefaultsToCancelAndCancellingKeepsEverything)
{
    stageThree();
    StagedItemsView view(*app_);
    view.show();
    view.model().requestRemoval(std::nullopt, RemovalMethod::deletePermanently);
    QMessageBox* box = view.confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), app_->staging().pendingRemoval()->title);
    EXPECT_TRUE(box->text().startsWith("Delete 3 items ("));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    auto* confirm = box->findChild<QPushButton*>(QStringLiteral("confirmRemoval"));
    auto* cancel = box->findChild<QPushButton*>(QStringLiteral("cancelRemoval"));
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(confirm->text(), "Delete Permanently");
    EXPECT_EQ(box->buttonRole(confirm), QMessageBox::DestructiveRole);
    EXPECT_EQ(box->defaultButton(), cancel);

    cancel->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(app_->staging().pendingRemoval());
    EXPECT_FALSE(app_->staging().isRemoving());
    EXPECT_EQ(app_->staging().file().items.size(), 3U);
}

TEST_F(StagedItemsViewTest, AConfirmedRemovalShowsProgressThenTheReport)
{
    stageThree();
    QWidget window;
    StagedItemsView view(*app_, {}, &window);
    StagedSummaryInspector summary(*app_, &window);
    window.show();
    EXPECT_EQ(child<QLabel>(*summary.body(), QStringLiteral("stagedCount"))->text(), "3 items");

    view.model().requestRemoval(std::vector<std::string> {modules, movie}, RemovalMethod::moveToTrash);
    ASSERT_NE(view.confirmation(), nullptr);
    EXPECT_EQ(view.confirmation()->findChild<QPushButton*>(QStringLiteral("confirmRemoval"))->text(), "Move to Trash");
    view.confirmation()->findChild<QPushButton*>(QStringLiteral("confirmRemoval"))->click();
    EXPECT_TRUE(app_->staging().isRemoving());
    EXPECT_TRUE(view.progressOverlay()->isVisible());
    EXPECT_FALSE(view.moveToTrashButton()->isEnabled());
    ASSERT_TRUE(testing::waitForSignal(&app_->staging(), &StagingModel::removalFinished));
    QCoreApplication::processEvents();

    EXPECT_FALSE(view.progressOverlay()->isVisible());
    EXPECT_EQ(view.list().model()->rowCount(), 1);
    EXPECT_EQ(child<QLabel>(*summary.body(), QStringLiteral("stagedCount"))->text(), "1 item");
    const QLabel* success = child<QLabel>(*summary.body(), QStringLiteral("reportSuccess"));
    ASSERT_NE(success, nullptr);
    EXPECT_TRUE(success->text().startsWith("Moved 2 items ("));
    EXPECT_NE(child<QLabel>(*summary.body(), QStringLiteral("reportTrashNote")), nullptr);
    // The report stands above the actions that would make the next one.
    summary.body()->layout()->activate();
    const auto* moveAll = child<QPushButton>(*summary.body(), QStringLiteral("moveAllToTrash"));
    ASSERT_NE(moveAll, nullptr);
    EXPECT_LT(success->mapTo(&window, QPoint()).y(), moveAll->mapTo(&window, QPoint()).y());

    // Leaving the screen puts the report away.
    view.hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(app_->staging().lastReport());
    EXPECT_EQ(child<QLabel>(*summary.body(), QStringLiteral("reportSuccess")), nullptr);
}

TEST_F(StagedItemsViewTest, TheSummaryWaitsForTheScan)
{
    stageThree();
    StagedSummaryInspector summary(*app_);
    summary.show();
    EXPECT_TRUE(child<QPushButton>(*summary.body(), QStringLiteral("moveAllToTrash"))->isEnabled());
    app_->rescan();
    ASSERT_TRUE(app_->session().isScanning());
    QCoreApplication::processEvents();
    EXPECT_FALSE(child<QPushButton>(*summary.body(), QStringLiteral("moveAllToTrash"))->isEnabled());
    EXPECT_NE(child<QLabel>(*summary.body(), QStringLiteral("removalWaits")), nullptr);
    // The small scan may have finished while the events above were handled.
    if (app_->session().isScanning()) {
        ASSERT_TRUE(testing::waitForSignal(&app_->session(), &ScanSessionModel::scanFinished));
    }
}

// The summary reads top to bottom: the header, the total with its groups, the last report, then the actions.
TEST_F(StagedItemsViewTest, TheSummaryActionsComeAfterTheGroupsAndTheReport)
{
    StagedSummaryInspector summary(*app_);
    summary.resize(320, 900);
    summary.show();
    const auto top = [&](const QWidget* widget) { return widget->mapTo(&summary, QPoint()).y(); };
    const auto settled = [&] {
        // The summary is rebuilt on the next turn; its new body is shown and laid out on the turns after.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
        summary.layout()->activate();
        summary.body()->layout()->activate();
    };
    stageThree();
    // One item removed leaves a report above the two still staged.
    app_->staging().remove({movie}, RemovalMethod::moveToTrash);
    ASSERT_TRUE(testing::waitForSignal(&app_->staging(), &StagingModel::removalFinished));
    settled();
    const auto* moveAll = child<QPushButton>(*summary.body(), QStringLiteral("moveAllToTrash"));
    const auto* permanently = child<QPushButton>(*summary.body(), QStringLiteral("deleteAllPermanently"));
    const auto* total = child<QLabel>(*summary.body(), QStringLiteral("stagedTotal"));
    const auto* report = child<QLabel>(*summary.body(), QStringLiteral("reportSuccess"));
    ASSERT_NE(moveAll, nullptr);
    ASSERT_NE(permanently, nullptr);
    ASSERT_NE(total, nullptr);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->text().startsWith(QStringLiteral("Moved 1 item"))) << report->text().toStdString();
    // The groups of the two items still staged come before the report.
    int groups = 0;
    for (const QLabel* label : summary.body()->findChildren<QLabel*>()) {
        if (label->isVisible()
            && (label->text() == QStringLiteral("Can be regenerated") || label->text() == QStringLiteral("Usually safe"))) {
            ++groups;
            EXPECT_LT(top(label), top(report)) << label->text().toStdString();
        }
    }
    EXPECT_EQ(groups, 2);
    EXPECT_LT(top(total), top(report));
    EXPECT_LE(top(report) + report->height(), top(moveAll));
    for (const QLabel* label : summary.body()->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            EXPECT_LE(top(label) + label->height(), top(moveAll)) << label->text().toStdString();
        }
    }
    EXPECT_LT(top(moveAll) + moveAll->height(), top(permanently));
}

// Chooses `path` in the view's save dialog, as the user does; the disk is looked at and written on a
// worker, whose answer comes back before this returns.
void saveScriptTo(StagedItemsView& view, AppModel& app, const std::string& path)
{
    view.saveShellScript(); // returns at once: the dialog is open, not waited for
    QFileDialog* dialog = view.saveScriptDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    dialog->selectFile(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept(); // the dialog's own check, then its answer
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(testing::waitForSignal(&app.scriptSaves(), &ScriptSaves::answered));
}

TEST_F(StagedItemsViewTest, TheScriptIsWrittenFromThePathBytesWithItsRunBit)
{
    // On a volume the demonstration's disk does not hold: not there, but not found gone either.
    const std::string odd = "/Volumes/Backup/caf\xE9 \xFF";
    app_->staging().stage(
        {StagingModel::Candidate {odd, QStringLiteral("odd"), 1, false, std::nullopt, SafetyClass::unknown, false}});
    StagedItemsView view(*app_);
    view.show();
    const std::string path = home_.folder() / "script.sh";
    saveScriptTo(view, *app_, path);
    EXPECT_FALSE(app_->staging().notice());
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("rm -rf -- '" + odd + "'"), std::string::npos);
    struct stat status { };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_NE(status.st_mode & S_IXUSR, 0U);

    // A folder that is not there: the user is told, and no file appears.
    saveScriptTo(view, *app_, home_.folder() / "missing/x.sh");
    ASSERT_TRUE(app_->staging().notice());
    EXPECT_EQ(app_->staging().notice()->title, QStringLiteral("Couldn\u2019t save the script"));
    EXPECT_TRUE(app_->staging().notice()->message.startsWith(
        QString::fromStdString(home_.folder() / "missing/x.sh") + QStringLiteral(": ")));
    EXPECT_FALSE(fs::exists(home_.folder() / "missing/x.sh"));
}

TEST_F(StagedItemsViewTest, SavingTheScriptAsksInDialogsThatDoNotWait)
{
    stageThree();
    auto view = std::make_unique<StagedItemsView>(*app_);
    view->show();

    const std::string script = home_.folder() / "staged.sh";
    saveScriptTo(*view, *app_, script);
    EXPECT_EQ(view->saveScriptDialog(), nullptr);
    ASSERT_TRUE(fs::exists(script));
    EXPECT_EQ(view->saveScriptQuestion(), nullptr);
    EXPECT_FALSE(app_->staging().notice());

    // An existing file is replaced only once the user says so.
    std::ofstream(script, std::ios::trunc) << "mine";
    saveScriptTo(*view, *app_, script);
    QMessageBox* question = view->saveScriptQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    question->button(QMessageBox::Cancel)->click();
    EXPECT_EQ(fs::file_size(script), 4U);
    saveScriptTo(*view, *app_, script);
    ASSERT_NE(view->saveScriptQuestion(), nullptr);
    child<QPushButton>(*view->saveScriptQuestion(), QStringLiteral("replaceScript"))->click();
    ASSERT_TRUE(testing::waitForSignal(&app_->scriptSaves(), &ScriptSaves::answered));
    EXPECT_GT(fs::file_size(script), 4U);
    EXPECT_FALSE(app_->staging().notice());

    // The view may go while a dialog is open; the dialog goes with it.
    view->saveShellScript();
    QPointer<QFileDialog> open = view->saveScriptDialog();
    ASSERT_FALSE(open.isNull());
    view.reset();
    EXPECT_TRUE(open.isNull());
}

TEST(StagedItemsViewFailures, AFailedItemStaysStagedWithItsMessageAndTheReportSaysSo)
{
    testing::widgetApplication();
    testing::TemporaryHome home;
    fs::create_directories(home.folder() / "tmp");
    fs::create_directories(home.home() + "/work/build");
    std::ofstream(home.home() + "/work/build/out.o") << std::string(40000, 'x');
    const EnvironmentMap environment {
        {"HOME", home.home()}, {"XDG_DATA_HOME", home.dataHome()}, {"TMPDIR", home.folder() / "tmp"}};
    const std::unique_ptr<AppModel> app = AppModel::makeFromEnvironment(environment);
    app->startScan(home.home());
    ASSERT_TRUE(testing::waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
    // The folder that held it is gone too, as on an unmounted volume: that is a failure, not a vanished item.
    const std::string gone = home.home() + "/work/unmounted/item.log";
    app->stageNodes({app->session().nodeForPath(home.home() + "/work/build")});
    app->staging().stage({StagingModel::Candidate {
        gone, QStringLiteral("item.log"), 2048, false, std::nullopt, SafetyClass::disposable, false}});
    app->setSidebarSelection(SidebarItem::staged());

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new StagedItemsView(*app, {}, &window);
    layout->addWidget(view, 1);
    auto* inspector = new StagedSummaryInspector(*app, &window);
    inspector->setFixedWidth(320);
    layout->addWidget(inspector, 0, Qt::AlignTop);
    window.resize(1000, 420);
    window.show();

    view->model().requestRemoval(std::nullopt, RemovalMethod::moveToTrash);
    ASSERT_NE(view->confirmation(), nullptr);
    view->confirmation()->findChild<QPushButton*>(QStringLiteral("confirmRemoval"))->click();
    ASSERT_TRUE(testing::waitForSignal(&app->staging(), &StagingModel::removalFinished));
    QCoreApplication::processEvents();

    ASSERT_EQ(view->model().entries().size(), 1U);
    const int row = view->model().rowOf(gone);
    ASSERT_GE(row, 0);
    const StagedRowPresentation shown = view->model().presentation(row);
    ASSERT_TRUE(shown.failure.has_value());
    EXPECT_FALSE(shown.failure->message.isEmpty());
    // A screen reader hears the failure with its row.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&view->list())
                    ->child(row)
                    ->text(QAccessible::Description)
                    .endsWith(shown.failure->message));
    EXPECT_GT(view->list().visualRect(view->list().model()->index(row, 0)).height(), StagedRowDelegate::lineHeight);
    const auto* failure = inspector->body()->findChild<QLabel*>(QStringLiteral("reportFailure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), QStringLiteral("1 item couldn\u2019t be removed and is still staged."));

    // A picture for people to look at (saved when BYTEMERE_SCREENSHOT_DIR names a folder).
    QCoreApplication::processEvents();
    const QImage picture = window.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (const QByteArray folder = qgetenv("BYTEMERE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        picture.save(QString::fromLocal8Bit(folder) + QStringLiteral("/staged-failure-offscreen.png"));
    }
}

// A narrow column cuts the parent path first, down to a quarter of the room: a name that fits in the
// other three quarters shows whole, however its width falls between two pixels (it did not at 200%).
TEST(StagedRowPath, TheNameShowsWholeWhereverItFitsBesideAShortLead)
{
    testing::widgetApplication();
    const QFontMetricsF metrics(QApplication::font());
    const QString parent = QStringLiteral("~/Library/Application Support/Steam/");
    for (const QString& name : {QStringLiteral("steamapps"), QStringLiteral("node_modules"), QStringLiteral("W")}) {
        for (qreal room = 20; room <= 400; room += 0.5) {
            const auto [shownParent, shownName] = StagedRowDelegate::shownPath(metrics, parent, name, room);
            if (metrics.horizontalAdvance(name) <= room * 3 / 4) {
                ASSERT_EQ(shownName, name)
                    << "room " << room << ", shown as " << shownParent.toStdString() << '|' << shownName.toStdString();
            }
            ASSERT_LE(metrics.horizontalAdvance(shownParent + shownName), room + 1) << "room " << room;
            if (metrics.horizontalAdvance(parent + name) <= room) {
                ASSERT_EQ(shownParent + shownName, parent + name);
            }
        }
    }
}

} // namespace
} // namespace bytemere
