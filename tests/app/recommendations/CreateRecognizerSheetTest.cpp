#include "app/model/app/AppModel.h"
#include "app/recommendations/CreateRecognizerSheet.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class CreateRecognizerSheetTest : public ::testing::Test {
protected:
    CreateRecognizerSheetTest()
    {
        testing::widgetApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
        const EnvironmentMap environment {
            {"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"}};
        auto disk = std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder(home_.home(), 1)
                                                                   .directory(home_.home() + "/renders")
                                                                   .file(home_.home() + "/clip.mov", 5)
                                                                   .build());
        app_ = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment), disk, 1'700'000'000);
    }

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
        const QPointer<CreateRecognizerSheet> guard(sheet);
        return QTest::qWaitFor([&guard] { return guard.isNull() || !guard->isSaving(); }, 10000);
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
};

TEST_F(CreateRecognizerSheetTest, AFileTargetShowsNoModePickerAndSavesAGlob)
{
    std::optional<HeuristicRule> completed;
    CreateRecognizerSheet* sheet
        = openCreateRecognizerSheet(nullptr, *app_, RecognizerTarget {home_.home() + "/clip.mov", "clip.mov", false},
            std::nullopt, FileCategory::media, [&completed](const HeuristicRule& rule) { completed = rule; });
    ASSERT_NE(sheet, nullptr);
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
    EXPECT_EQ(completed->match.globs, std::vector<std::string> {home_.home() + "/clip.mov"});
    EXPECT_EQ(app_->userRecognizers().rules.size(), 1U);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(CreateRecognizerSheetTest, TypingDrivesSaveAndARefusedRuleKeepsTheSheetOpen)
{
    CreateRecognizerSheet* sheet = openCreateRecognizerSheet(nullptr, *app_);
    const QPointer<CreateRecognizerSheet> guard(sheet);
    QPushButton* save = child<QPushButton>(*sheet, QStringLiteral("Save"));
    EXPECT_FALSE(save->isEnabled());
    QLabel* failure = child<QLabel>(*sheet, QStringLiteral("Couldn't save the recognizer."));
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
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(failure->isVisibleTo(sheet));
    EXPECT_TRUE(app_->userRecognizers().rules.empty());
    EXPECT_EQ(sheet->form().name, "Renders");

    location->clear();
    QTest::keyClicks(location, QStringLiteral("~/renders"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitForTheAnswer(sheet));
    ASSERT_EQ(app_->userRecognizers().rules.size(), 1U);
    EXPECT_EQ(app_->userRecognizers().rules.front().match.pathPrefixes, std::vector<std::string> {"~/renders"});
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(CreateRecognizerSheetTest, AFailedWriteKeepsTheSheetOpenAndAppliesNothing)
{
    // A file where the state folder should be: the write fails on the worker (also as root).
    std::filesystem::remove_all(home_.dataHome());
    home_.folder().write("home/.local/share", "a file where the data folder should be");
    bool completed = false;
    CreateRecognizerSheet* sheet = openCreateRecognizerSheet(nullptr, *app_,
        RecognizerTarget {home_.home() + "/renders", "renders", true}, std::nullopt, FileCategory::media,
        [&completed](const HeuristicRule&) { completed = true; });
    QPushButton* save = child<QPushButton>(*sheet, QStringLiteral("Save"));
    QLabel* failure = child<QLabel>(*sheet, QStringLiteral("Couldn't save the recognizer."));
    ASSERT_NE(failure, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(sheet->isSaving());
    ASSERT_TRUE(waitForTheAnswer(sheet));

    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(failure->isVisibleTo(sheet));
    EXPECT_TRUE(save->isEnabled()); // trying again is possible
    EXPECT_EQ(sheet->form().name, "renders");
    EXPECT_FALSE(completed);
    EXPECT_TRUE(app_->userRecognizers().rules.empty());
    EXPECT_FALSE(app_->staging().notice()); // the sheet says it, no second message

    // Once the folder can be made, trying again saves and closes.
    std::filesystem::remove(home_.folder() / "home/.local/share");
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitForTheAnswer(sheet));
    EXPECT_TRUE(completed);
    EXPECT_EQ(app_->userRecognizers().rules.size(), 1U);
}

TEST_F(CreateRecognizerSheetTest, FolderNameModeWarnsWithoutAConfirmingFile)
{
    CreateRecognizerSheet* sheet
        = openCreateRecognizerSheet(nullptr, *app_, RecognizerTarget {home_.home() + "/renders", "renders", true});
    QTest::mouseClick(child<QRadioButton>(*sheet, QStringLiteral("Any folder with this name")), Qt::LeftButton);
    EXPECT_EQ(sheet->form().mode, RecognizerMode::folderName);
    EXPECT_NE(child<QLineEdit>(*sheet, QStringLiteral("renders")), nullptr);
    QLabel* footer = nullptr;
    for (QLabel* label : sheet->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Without a confirming file"))) {
            footer = label;
        }
    }
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->palette().color(QPalette::WindowText), QColor::fromRgb(255, 149, 0));
    sheet->close();
}

} // namespace
} // namespace bytemere
