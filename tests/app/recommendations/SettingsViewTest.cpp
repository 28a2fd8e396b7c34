#include "app/model/app/AppModel.h"
#include "app/model/app/Settings.h"
#include "app/recommendations/CreateRecognizerSheet.h"
#include "app/recommendations/RecognizerDetailView.h"
#include "app/recommendations/ReviewedSettingsView.h"
#include "app/recommendations/SettingsView.h"
#include "app/recommendations/ToggleSwitch.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/AppWork.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class SettingsViewTest : public ::testing::Test {
protected:
    SettingsViewTest()
        : settings_(QString::fromStdString(home_.folder() / "settings.ini"))
    {
        testing::widgetApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
        const EnvironmentMap environment {
            {"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"}};
        auto disk = std::make_shared<const InMemoryFileSystem>(
            VirtualFSBuilder(home_.home(), 1).directory(home_.home()).build());
        app_ = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment), disk, 1'700'000'000);
    }

    // Runs the queued model calls of the buttons and frees the rows they replaced.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget* row(QWidget& view, const std::string& id) { return view.findChild<QWidget*>(QString::fromStdString(id)); }

    bool showsLabel(QWidget& view, const QString& text)
    {
        for (QLabel* label : view.findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisibleTo(&view)) {
                return true;
            }
        }
        return false;
    }

    testing::TemporaryHome home_;
    Settings settings_;
    std::unique_ptr<AppModel> app_;
};

TEST_F(SettingsViewTest, ThreeTabsInAFixedFrameAndTheExperimentalSwitch)
{
    const std::unique_ptr<QWidget> window(makeSettingsWindow(*app_, settings_));
    auto* view = qobject_cast<SettingsView*>(window.get());
    ASSERT_NE(view, nullptr);
    QTabWidget* tabs = view->tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Recognizers");
    EXPECT_EQ(tabs->tabText(2), "Reviewed");
    EXPECT_EQ(window->windowTitle(), "Settings");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        window->adjustSize();
        EXPECT_EQ(window->size(), QSize(620, 480)) << tab;
    }

    auto* experimental = window->findChild<ToggleSwitch*>(QStringLiteral("showExperimentalViews"));
    ASSERT_NE(experimental, nullptr);
    EXPECT_FALSE(experimental->isChecked());
    experimental->click();
    EXPECT_TRUE(settings_.showExperimentalViews());
    settings_.setShowExperimentalViews(false);
    EXPECT_FALSE(experimental->isChecked());
}

TEST_F(SettingsViewTest, RecognizerRowsSwitchDeleteAndOpenTheirDetail)
{
    std::vector<std::string> opened;
    RecognizerSettingsView view(*app_, [&opened](QWidget*, const HeuristicRule& rule) { opened.push_back(rule.id); });
    EXPECT_FALSE(showsLabel(view, QStringLiteral("Your Recognizers")));
    EXPECT_TRUE(showsLabel(view, QStringLiteral("Built-in")));

    const std::string builtIn = app_->builtInRules().front().id;
    QWidget* builtInRow = row(view, builtIn);
    ASSERT_NE(builtInRow, nullptr);
    EXPECT_EQ(builtInRow->graphicsEffect(), nullptr);
    builtInRow->findChild<ToggleSwitch*>(QStringLiteral("switch"))->click();
    settle();
    EXPECT_EQ(app_->userRecognizers().disabled, std::vector<std::string> {builtIn});
    builtInRow = row(view, builtIn);
    ASSERT_NE(builtInRow->graphicsEffect(), nullptr);
    auto* toggle = builtInRow->findChild<ToggleSwitch*>(QStringLiteral("switch"));
    EXPECT_FALSE(toggle->isChecked());
    toggle->click();
    settle();
    EXPECT_TRUE(app_->userRecognizers().disabled.empty());
    EXPECT_EQ(row(view, builtIn)->graphicsEffect(), nullptr);

    builtInRow = row(view, builtIn);
    QTest::mouseClick(builtInRow->findChild<QAbstractButton*>(QStringLiteral("content")), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string> {builtIn});

    HeuristicRule mine;
    mine.id = "user.mine";
    mine.title = "Mine";
    mine.explanation = "Mine.";
    mine.match.pathPrefixes = std::vector<std::string> {"~/mine"};
    app_->saveUserRecognizers(UserRecognizersFile {1, {}, {mine}});
    settle();
    EXPECT_TRUE(showsLabel(view, QStringLiteral("Your Recognizers")));
    QWidget* userRow = row(view, "user.mine");
    ASSERT_NE(userRow, nullptr);
    EXPECT_EQ(userRow->findChild<ToggleSwitch*>(), nullptr);
    userRow->findChild<QToolButton*>(QStringLiteral("delete"))->click();
    settle();
    EXPECT_TRUE(app_->userRecognizers().rules.empty());
    EXPECT_FALSE(showsLabel(view, QStringLiteral("Your Recognizers")));
    EXPECT_EQ(row(view, "user.mine"), nullptr);
}

TEST_F(SettingsViewTest, AFailedSwitchTurnsBackAndTellsTheUser)
{
    RecognizerSettingsView view(*app_);
    std::filesystem::remove_all(home_.dataHome());
    home_.folder().write("home/.local/share", "a file where the data folder should be");
    const std::string builtIn = app_->builtInRules().front().id;
    auto* toggle = row(view, builtIn)->findChild<ToggleSwitch*>(QStringLiteral("switch"));
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    testing::settle(*app_);
    settle();
    // recognizers.json still has it on: so does the switch.
    EXPECT_TRUE(app_->userRecognizers().disabled.empty());
    toggle = row(view, builtIn)->findChild<ToggleSwitch*>(QStringLiteral("switch"));
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_TRUE(app_->staging().notice());
    EXPECT_EQ(app_->staging().notice()->title, QStringLiteral("Couldn\u2019t save your recognizers"));
}

TEST_F(SettingsViewTest, AddRecognizerOpensAnEmptySheet)
{
    RecognizerSettingsView view(*app_);
    view.findChild<QPushButton*>(QStringLiteral("addRecognizer"))->click();
    auto* sheet = view.findChild<CreateRecognizerSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->form(), CreateRecognizerForm {});
    sheet->close();
}

TEST_F(SettingsViewTest, ARowOpensTheRecognizersDetailSheet)
{
    RecognizerSettingsView view(*app_);
    const HeuristicRule& rule = app_->builtInRules().front();
    QTest::mouseClick(row(view, rule.id)->findChild<QAbstractButton*>(QStringLiteral("content")), Qt::LeftButton);
    auto* sheet = view.findChild<RecognizerDetailSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->view().content().rule().id, rule.id);
    sheet->close();
}

TEST_F(SettingsViewTest, ReviewedTabListsMarksAndRemovesThem)
{
    ReviewedSettingsView view(*app_);
    auto* empty = view.findChild<QWidget*>(QStringLiteral("emptyState"));
    view.show();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(showsLabel(view, QStringLiteral("Nothing reviewed yet")));

    app_->saveReviewMarks(ReviewMarksFile {1, {{"~/photos", 1'700'000'000, 5'000'000, 0, "later"}}});
    settle();
    EXPECT_FALSE(empty->isVisible());
    QWidget* mark = view.findChild<QWidget*>(QStringLiteral("~/photos"));
    ASSERT_NE(mark, nullptr);
    mark->findChild<QToolButton*>(QStringLiteral("remove"))->click();
    settle();
    EXPECT_TRUE(app_->reviewMarks().marks.empty());
    EXPECT_TRUE(empty->isVisible());
}

} // namespace
} // namespace bytemere
