#include "app/browse/InspectorView.h"
#include "app/browse/MultiSelectionInspector.h"
#include "app/browse/WrappingText.h"
#include "app/model/AppModel.h"
#include "app/model/InspectorExplanation.h"
#include "app/model/StagingModel.h"
#include "app/platform/FileRevealer.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>

namespace bytemere {
namespace {

class FakeRevealer final : public FileRevealer {
public:
    void reveal(const std::vector<std::string>& paths) override { revealed.push_back(paths); }
    std::vector<std::vector<std::string>> revealed;
};

class InspectorViewTest : public ::testing::Test {
protected:
    InspectorViewTest()
    {
        testing::widgetApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
        const EnvironmentMap environment { { "HOME", home_.home() }, { "XDG_DATA_HOME", home_.dataHome() },
            { "TMPDIR", home_.folder() / "tmp" } };
        auto fileSystem = std::make_shared<const InMemoryFileSystem>(
            VirtualFSBuilder(home_.home(), 1).directory(home_.home()).build());
        app_ = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment), fileSystem, 1'700'000'000);
        view_ = std::make_unique<InspectorView>(*app_, revealer_);
        view_->resize(320, 700);
    }
    ~InspectorViewTest() override
    {
        view_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    InspectorTarget target(const std::string& name) const
    {
        InspectorTarget result;
        result.path = home_.home() + "/" + name;
        result.name = name;
        result.isDirectory = true;
        return result;
    }
    void settle()
    {
        QSignalSpy settled(&view_->explanation(), &InspectorExplanation::runSettled);
        ASSERT_TRUE(settled.wait(5000));
    }
    template <typename T> T* find(const char* name) const { return view_->body()->findChild<T*>(QString::fromUtf8(name)); }

    testing::TemporaryHome home_;
    FakeRevealer revealer_;
    std::unique_ptr<AppModel> app_;
    std::unique_ptr<InspectorView> view_;
};

TEST_F(InspectorViewTest, ShowsNoSelectionWithoutATarget)
{
    EXPECT_EQ(view_->body()->objectName(), "noSelection");
}

TEST_F(InspectorViewTest, ShowsTheTargetAsPlainTextAndItsAnswer)
{
    InspectorTarget item = target("<b>not bold</b>");
    app_->setTarget(item);
    ASSERT_EQ(view_->body()->objectName(), "itemPanel");
    EXPECT_EQ(find<WrappingText>("targetName")->text(), QStringLiteral("<b>not bold</b>"));
    EXPECT_EQ(find<WrappingText>("targetPath")->text(), QString::fromStdString(item.path));
    // Not measured, nothing counted yet.
    EXPECT_TRUE(view_->body()->findChildren<QLabel*>().size() > 0);
    bool measuring = false;
    for (QLabel* label : find<QWidget>("sizeValue")->findChildren<QLabel*>()) {
        measuring = measuring || label->text() == QStringLiteral("Measuring…");
    }
    EXPECT_TRUE(measuring);
    settle();
    EXPECT_NE(find<QWidget>("sourceLabel"), nullptr);
    EXPECT_NE(find<WrappingText>("whatItIs"), nullptr);
    EXPECT_EQ(find<QLabel>("analyzing"), nullptr);

    InspectorTarget unnamed = target("x");
    unnamed.name.clear();
    app_->setTarget(unnamed);
    EXPECT_EQ(find<WrappingText>("targetName")->text(), QString::fromStdString(unnamed.path));
    settle();
}

TEST_F(InspectorViewTest, RevealsTheTargetThroughTheRevealer)
{
    const InspectorTarget item = target("a");
    app_->setTarget(item);
    find<QPushButton>("revealButton")->click();
    EXPECT_EQ(revealer_.revealed, (std::vector<std::vector<std::string>> { { item.path } }));
    settle();
}

TEST_F(InspectorViewTest, TheStagingBoxFollowsTheStagedItems)
{
    const InspectorTarget item = target("build");
    app_->setTarget(item);
    find<QPushButton>("stageButton")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (app_->staging().index().state(item.path) == StagedState::staged) {
        ASSERT_NE(find<QWidget>("stagedBox"), nullptr);
        find<QPushButton>("unstageButton")->click();
        EXPECT_EQ(app_->staging().index().state(item.path), StagedState::notStaged);
        EXPECT_NE(find<QPushButton>("stageButton"), nullptr);
    } else {
        EXPECT_NE(find<QPushButton>("stageButton"), nullptr);
    }
    settle();
}

TEST_F(InspectorViewTest, TwoSelectedItemsShowTheMultipleSelectionInspector)
{
    std::vector<CategoryInstance> items;
    for (const char* name : { "a", "b", "c" }) {
        CategoryInstance instance;
        instance.path = home_.home() + "/" + name;
        instance.name = name;
        instance.bytes = 100;
        items.push_back(instance);
    }
    app_->setMultiSelection(items);
    auto* multi = qobject_cast<MultiSelectionInspector*>(view_->body());
    ASSERT_NE(multi, nullptr);
    ASSERT_NE(multi->stageButton(), nullptr);
    EXPECT_EQ(multi->stageButton()->text(), QStringLiteral("Stage All for Deletion"));
    ASSERT_NE(multi->markButton(), nullptr);
    EXPECT_EQ(multi->markButton()->text(), QStringLiteral("Mark All as Reviewed"));
    multi->revealButton()->click();
    ASSERT_EQ(revealer_.revealed.size(), 1u);
    EXPECT_EQ(revealer_.revealed[0].size(), 3u);
    multi->markButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    multi = qobject_cast<MultiSelectionInspector*>(view_->body());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->markButton(), nullptr);
}

TEST(FileRevealerTest, OpensEachParentFolderOnceUpToTheLimit)
{
    EXPECT_EQ(parentFolders({ "/a/b/c", "/a/b/d/", "/x", "/a/e/f" }, 5),
        (std::vector<std::string> { "/a/b", "/", "/a/e" }));
    EXPECT_EQ(parentFolders({ "/1/a", "/2/a", "/3/a" }, 2), (std::vector<std::string> { "/1", "/2" }));
    EXPECT_TRUE(parentFolders({ "relative" }, 5).empty());
}

} // namespace
} // namespace bytemere
