/*
 * Tests the inspector panel against an app model over an in-memory file system holding only an
 * empty home folder, so targets are described without existing on disk. A fake revealer records
 * what it is asked to reveal. Most tests set a target, wait for the explanation run to settle, and
 * find widgets by object name under the view's current body. Several check that a later target
 * with the same path updates the panel in place: they compare widget pointers before and after
 * deferred deletes are flushed. Others cover the details sheet, the multiple selection inspector,
 * the staged summary, recognizer creation, and two free helpers.
 */
#include "app/browse/DetailsSheet.h"
#include "app/browse/InspectorView.h"
#include "app/browse/MultiSelectionInspector.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/browse/InspectorExplanation.h"
#include "app/model/common/PlainText.h"
#include "app/platform/FileRevealer.h"
#include "app/recommendations/CreateRecognizerSheet.h"
#include "app/recommendations/RecognizerDetailView.h"
#include "app/widgets/BusyIndicator.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/ReadableRegion.h"
#include "app/widgets/SafetyBadge.h"
#include "app/widgets/WrappingText.h"
#include "core/decisions/ReviewMarksFile.h"
#include "core/platform/LocaleFormat.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/AppWork.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Keeps each reveal call's path list, in call order, so a test can check both the number of calls
// and the paths of each.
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
        const EnvironmentMap environment {
            {"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"}};
        auto fileSystem = std::make_shared<const InMemoryFileSystem>(
            VirtualFSBuilder(home_.home(), 1).directory(home_.home()).build());
        app_ = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment), fileSystem, 1'700'000'000);
        view_ = std::make_unique<InspectorView>(*app_, revealer_, nullptr, recognizerParts(*app_));
        view_->resize(320, 700);
    }

    // The recognizer views the window wires into the inspector.
    static InspectorView::Parts recognizerParts(AppModel& app)
    {
        // The callbacks capture the app by reference, so the app has to outlive the view; app_ is
        // declared before view_ and so is destroyed after it.
        InspectorView::Parts parts;
        parts.createRecognizer
            = [&app](QWidget* parent, const RecognizerTarget& target, const std::optional<Explanation>& explanation,
                  FileCategory category, std::function<void(const HeuristicRule& rule)> onSaved) {
                  openCreateRecognizerSheet(parent, app, target, explanation, category, std::move(onSaved));
              };
        parts.recognizerDetail = [&app](const HeuristicRule& rule, QWidget* parent) -> QWidget* {
            return new RecognizerDetailContent(app, rule, parent);
        };
        return parts;
    }
    ~InspectorViewTest() override
    {
        // The view is destroyed first, and then widgets scheduled with deleteLater are deleted
        // while the app model still exists.
        view_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Builds a directory target under the temporary home; size, dates, flags and rule are left at
    // their defaults.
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
        // An ASSERT in a void helper returns only from the helper, so the test goes on after a
        // timeout unless the caller checks for fatal failures.
        ASSERT_TRUE(settled.wait(5000));
    }
    // The details sheet of `item`, shown shorter than its body (540×260) and active, with the keyboard on its
    // texts: `sheet` and `texts` are set to them.
    void openShortDetailsSheet(const InspectorTarget& item, DetailsSheet*& sheet, ReadableRegion*& texts)
    {
        app_->setTarget(item);
        settle();
        view_->show();
        view_->showDetails();
        sheet = view_->detailsSheet();
        ASSERT_NE(sheet, nullptr);
        // A fixed 540×260 makes the sheet shorter than its body, so the body has to scroll.
        sheet->setFixedSize(540, 260);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        texts = sheet->findChild<ReadableRegion*>();
        ASSERT_NE(texts, nullptr);
        // The keyboard reaches the texts only after the sheet is activated, so this waits rather
        // than checks once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return texts->hasFocus(); }));
    }
    template <typename T>
    T* find(const char* name) const
    {
        // Searches only the current body, so it answers null once the panel has been rebuilt
        // without that child.
        return view_->body()->findChild<T*>(QString::fromUtf8(name));
    }
    // Every label text under `widget`.
    static QStringList texts(const QWidget* widget)
    {
        QStringList result;
        for (const QLabel* label : widget->findChildren<QLabel*>()) {
            result.append(label->text());
        }
        return result;
    }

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
    // Markup in a name is shown as the literal text, not rendered.
    InspectorTarget item = target("<b>not bold</b>");
    app_->setTarget(item);
    ASSERT_EQ(view_->body()->objectName(), "itemPanel");
    EXPECT_EQ(find<WrappingText>("targetName")->text(), QStringLiteral("<b>not bold</b>"));
    EXPECT_EQ(find<WrappingText>("targetPath")->text(), QString::fromStdString(item.path));
    // Not measured, nothing counted yet.
    EXPECT_TRUE(view_->body()->findChildren<QLabel*>().size() > 0);
    bool measuring = false;
    // The size row is a widget with several labels while unmeasured; one of them is expected to
    // say it is still measuring.
    for (QLabel* label : find<QWidget>("sizeValue")->findChildren<QLabel*>()) {
        measuring = measuring || label->text() == QStringLiteral("Measuring…");
    }
    EXPECT_TRUE(measuring);
    settle();
    EXPECT_NE(find<QWidget>("sourceLabel"), nullptr);
    EXPECT_NE(find<WrappingText>("whatItIs"), nullptr);
    // Once the run settles, the analyzing label is gone and the answer's widgets are present.
    EXPECT_EQ(find<QLabel>("analyzing"), nullptr);

    InspectorTarget unnamed = target("x");
    // A target with an empty name shows its path in the name's place.
    unnamed.name.clear();
    app_->setTarget(unnamed);
    EXPECT_EQ(find<WrappingText>("targetName")->text(), QString::fromStdString(unnamed.path));
    settle();
}

// A name cut at two lines and a path cut at three end with "…", and show whole on hover.
TEST_F(InspectorViewTest, ALongNameAndPathAreCutWithAnEllipsis)
{
    InspectorTarget item = target("a");
    item.name = "<i>" + std::string(12, 'n') + " a name of many words that goes on and on well past two lines</i>";
    item.path = home_.home();
    for (int folder = 0; folder < 12; ++folder) {
        item.path += "/a-folder-with-a-long-name-" + std::to_string(folder);
    }
    app_->setTarget(item);
    view_->show();
    const auto lines = [](const WrappingText& text) {
        // Rounds the laid-out height to whole lines: a height of 34 with a line spacing of 17
        // counts as 2 lines.
        return static_cast<int>(std::lround(text.document()->size().height() / text.fontMetrics().lineSpacing()));
    };
    for (const auto& [name, whole, limit] : {std::tuple {"targetName", item.name, 2}, {"targetPath", item.path, 3}}) {
        const WrappingText* text = find<WrappingText>(name);
        ASSERT_NE(text, nullptr) << name;
        const QString wholeText = QString::fromStdString(whole);
        // The text is cut only after layout at the shown width, so the ellipsis is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return text->shownText().endsWith(QChar(0x2026)); })) << name;
        EXPECT_EQ(lines(*text), limit) << name;
        // The shown text without its ellipsis is a prefix of the whole text, so nothing but the
        // tail is dropped.
        EXPECT_TRUE(wholeText.startsWith(text->shownText().chopped(1))) << name;
        EXPECT_EQ(text->text(), wholeText) << name;
        // The tooltip carries the whole text, so hovering shows what was cut.
        EXPECT_EQ(text->toolTip(), plainText::toolTip(wholeText)) << name;
    }

    // A short name shows whole.
    app_->setTarget(target("short"));
    // Waits for the panel of the new target before reading its name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<WrappingText>("targetName") != nullptr; }));
    EXPECT_EQ(find<WrappingText>("targetName")->shownText(), QStringLiteral("short"));
    settle();
}

TEST_F(InspectorViewTest, RevealsTheTargetThroughTheRevealer)
{
    const InspectorTarget item = target("a");
    app_->setTarget(item);
    find<QPushButton>("revealButton")->click();
    // One reveal call with the one path of the target.
    EXPECT_EQ(revealer_.revealed, (std::vector<std::vector<std::string>> {{item.path}}));
    settle();
}

TEST_F(InspectorViewTest, TheStagingBoxFollowsTheStagedItems)
{
    const InspectorTarget item = target("build");
    app_->setTarget(item);
    find<QPushButton>("stageButton")->click();
    // Deferred deletes are flushed so any part of the panel that was replaced is gone before it is
    // looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The test accepts either outcome of the click; only when the item was staged does it check
    // the staged box and unstaging.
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

TEST_F(InspectorViewTest, NewSizesOfTheSameTargetUpdateThePanelInPlace)
{
    InspectorTarget item = target("growing");
    item.bytes = 4096;
    item.modifiedSec = 1'500'000'000;
    app_->setTarget(item);
    settle();
    view_->show();
    QApplication::setActiveWindow(view_.get());
    QWidget* body = view_->body();
    auto* reveal = find<QPushButton>("revealButton");
    auto* stage = find<QPushButton>("stageButton");
    auto* learnMore = find<QPushButton>("learnMoreButton");
    QWidget* size = find<QWidget>("sizeValue");
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(learnMore, nullptr);
    stage->setFocus();
    ASSERT_TRUE(stage->hasFocus());

    // The scan measures more of the same folder, as every tree version does while it runs.
    for (const std::int64_t bytes : {8192, 3'000'000}) {
        item.bytes = bytes;
        item.modifiedSec = 1'600'000'000;
        app_->setTarget(item);
        // Replaced widgets would be deleted by this flush, so equal pointers afterwards mean the
        // same widgets were updated.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(view_->body(), body);
        EXPECT_EQ(find<QPushButton>("revealButton"), reveal);
        EXPECT_EQ(find<QPushButton>("stageButton"), stage);
        EXPECT_EQ(find<QPushButton>("learnMoreButton"), learnMore);
        EXPECT_TRUE(stage->hasFocus());
        EXPECT_EQ(find<QWidget>("sizeValue"), size);
        EXPECT_EQ(
            find<QLabel>("lastTouched")->text(), QString::fromStdString(platform::abbreviatedDate(1'600'000'000)));
        EXPECT_TRUE(texts(find<QWidget>("sizeValue")).contains(QString::fromStdString(platform::fileSizeText(bytes))))
            << bytes;
    }
    // Once measured the size row changes its kind; the rest of the panel stays.
    item.isMeasured = true;
    app_->setTarget(item);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(find<QLabel>("sizeValue"), nullptr);
    EXPECT_EQ(find<QLabel>("sizeValue")->text(), QString::fromStdString(platform::fileSizeText(3'000'000)));
    EXPECT_EQ(find<QPushButton>("stageButton"), stage);
    EXPECT_TRUE(stage->hasFocus());
    settle();

    // Another item is another panel.
    app_->setTarget(target("other"));
    // A target with another path builds a new body.
    EXPECT_NE(view_->body(), body);
    EXPECT_EQ(view_->body()->objectName(), "itemPanel");
    settle();
}

// The answer's arrival adds the safety row and the source to the panel built for the item; the facts
// above it stay the same widgets, and a later answer shows its safety in the same row.
TEST_F(InspectorViewTest, AnAnswerAddsItsSafetyAndSourceToThePanelInPlace)
{
    InspectorTarget item = target("answered");
    item.bytes = 4096;
    item.modifiedSec = 1'500'000'000;
    app_->setTarget(item);
    // QPointer reads as null if the widget is deleted, so the later comparisons never use a
    // dangling pointer.
    const QPointer<QWidget> size = find<QWidget>("sizeValue");
    const QPointer<QLabel> date = find<QLabel>("lastTouched");
    ASSERT_NE(size, nullptr);
    ASSERT_NE(date, nullptr);
    // Before the answer arrives there is no safety row and the source label exists but is hidden.
    EXPECT_EQ(find<QWidget>("safetyValue"), nullptr);
    ASSERT_NE(find<QWidget>("sourceLabel"), nullptr);
    EXPECT_TRUE(find<QWidget>("sourceLabel")->isHidden());

    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find<QWidget>("sizeValue"), size.data());
    EXPECT_EQ(find<QLabel>("lastTouched"), date.data());
    const QPointer<QWidget> safety = find<QWidget>("safetyValue");
    ASSERT_NE(safety, nullptr);
    EXPECT_FALSE(safety->isHidden());
    EXPECT_EQ(safety->findChildren<SafetyBadge*>().size(), 1);
    const QPointer<QWidget> source = find<QWidget>("sourceLabel");
    EXPECT_FALSE(source->isHidden());
    // Read in order: the safety's label after the other facts, before its value.
    QAccessibleInterface* facts = QAccessible::queryAccessibleInterface(size->parentWidget());
    ASSERT_NE(facts, nullptr);
    QStringList read;
    for (int child = 0; child < facts->childCount(); ++child) {
        read << facts->child(child)->text(QAccessible::Name);
    }
    EXPECT_EQ(read.mid(2, 3),
        (QStringList {QStringLiteral("Last touched"),
            QString::fromStdString(platform::abbreviatedDate(item.modifiedSec)), QStringLiteral("Safety")}))
        << read.join(u'|').toStdString();

    // A new size asks for a new answer, whose safety and source go into the same widgets.
    item.bytes = 8192;
    app_->setTarget(item);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(find<QWidget>("sizeValue"), size.data());
    EXPECT_EQ(find<QWidget>("safetyValue"), safety.data());
    EXPECT_EQ(find<QWidget>("sourceLabel"), source.data());
}

TEST_F(InspectorViewTest, StagingFromTheKeyboardMovesTheFocusToUnstage)
{
    const InspectorTarget item = target("build");
    app_->setTarget(item);
    settle();
    view_->show();
    QApplication::setActiveWindow(view_.get());
    auto* stage = find<QPushButton>("stageButton");
    ASSERT_NE(stage, nullptr);
    stage->setFocus();
    // Staging with the keyboard on the stage button moves the focus to the unstage button that
    // replaces it.
    stage->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(app_->staging().index().state(item.path), StagedState::staged);
    auto* unstage = find<QPushButton>("unstageButton");
    ASSERT_NE(unstage, nullptr);
    EXPECT_TRUE(unstage->hasFocus());
    unstage->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(find<QPushButton>("stageButton"), nullptr);
    // Unstaging moves it back to the rebuilt stage button.
    EXPECT_TRUE(find<QPushButton>("stageButton")->hasFocus());
}

TEST_F(InspectorViewTest, AReviewedTargetThatGrowsSaysSoInPlace)
{
    InspectorTarget item = target("reviewed");
    item.bytes = 1'000'000;
    ReviewMarksFile marks;
    // The mark is written with ~ for the home folder, the form the target's path is matched
    // against.
    marks.marks.push_back(ReviewMark {"~/reviewed", 1'600'000'000, 1'000'000, 0, std::nullopt});
    app_->saveReviewMarks(marks);
    app_->setTarget(item);
    settle();
    QWidget* box = find<QWidget>("reviewedBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(find<QLabel>("sizeChange")->isHidden());
    // Growing past the reviewed size reveals the size change line in the same reviewed box, ending
    // with the new size and a period.
    item.bytes = 50'000'000;
    app_->setTarget(item);
    EXPECT_EQ(find<QWidget>("reviewedBox"), box);
    EXPECT_FALSE(find<QLabel>("sizeChange")->isHidden());
    EXPECT_TRUE(find<QLabel>("sizeChange")
                    ->text()
                    .endsWith(QString::fromStdString(platform::fileSizeText(50'000'000)) + QStringLiteral(".")))
        << find<QLabel>("sizeChange")->text().toStdString();
    settle();
}

TEST_F(InspectorViewTest, TwoSelectedItemsShowTheMultipleSelectionInspector)
{
    std::vector<CategoryInstance> items;
    // Three instances of 100 bytes each under the temporary home.
    for (const char* name : {"a", "b", "c"}) {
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
    // Marking all three must save once, so the spy counts reviewMarksChanged emissions.
    QSignalSpy marksSaved(app_.get(), &AppModel::reviewMarksChanged);
    multi->markButton()->click();
    EXPECT_EQ(marksSaved.count(), 1); // one write for the three items
    EXPECT_EQ(app_->reviewMarks().marks.size(), 3U);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After marking, the same inspector stays; its mark button is removed and its stage button
    // kept.
    EXPECT_EQ(qobject_cast<MultiSelectionInspector*>(view_->body()), multi);
    EXPECT_EQ(multi->markButton(), nullptr);
    ASSERT_NE(multi->stageButton(), nullptr);

    // Another selection is another inspector.
    items.pop_back();
    // A different selection, here two items, builds a new inspector.
    app_->setMultiSelection(items);
    ASSERT_NE(qobject_cast<MultiSelectionInspector*>(view_->body()), nullptr);
    EXPECT_NE(qobject_cast<MultiSelectionInspector*>(view_->body()), multi);
}

TEST_F(InspectorViewTest, TheSizeRowTellsWhatIsKnownOfTheSize)
{
    // The target's four flags and its size, the text expected among the size row's labels, and how
    // many busy indicators the row shows.
    struct Case {
        bool unreadable;
        bool dataless;
        bool alreadyCounted;
        bool measured;
        std::int64_t bytes;
        QString shown;
        int spinners;
    };
    // In order: unreadable wins over all; dataless wins over already counted; counted; measured
    // shows the size alone; unmeasured with a size shows it with a spinner; unmeasured and empty
    // says Measuring with a spinner.
    const std::vector<Case> cases {
        {true, false, false, true, 0, QStringLiteral("Couldn't be read"), 0},
        {false, true, true, true, 5000, QStringLiteral("None on this computer"), 0},
        {false, false, true, true, 5000, QStringLiteral("Counted elsewhere"), 0},
        {false, false, false, true, 5000, QString::fromStdString(platform::fileSizeText(5000)), 0},
        {false, false, false, false, 5000, QString::fromStdString(platform::fileSizeText(5000)), 1},
        {false, false, false, false, 0, QStringLiteral("Measuring…"), 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case gets a new name, so a new panel is built instead of the last one being
        // updated.
        InspectorTarget item = target("item" + std::to_string(index++));
        item.isUnreadable = c.unreadable;
        item.isDataless = c.dataless;
        item.isAlreadyCounted = c.alreadyCounted;
        item.isMeasured = c.measured;
        item.bytes = c.bytes;
        app_->setTarget(item);
        QWidget* size = find<QWidget>("sizeValue");
        ASSERT_NE(size, nullptr);
        QStringList shown = texts(size);
        // findChildren does not include the widget itself, so when the row is one label its own
        // text is added.
        if (auto* label = qobject_cast<QLabel*>(size)) {
            shown.append(label->text());
        }
        EXPECT_TRUE(shown.contains(c.shown)) << shown.join(u'|').toStdString();
        EXPECT_EQ(size->findChildren<BusyIndicator*>().size(), c.spinners) << index;
        settle();
    }
}

// A screen reader reads the facts in their order: "Size on disk" and then the size, each label before
// its value.
TEST_F(InspectorViewTest, EachFactReadsItsLabelBeforeItsValue)
{
    InspectorTarget item = target("measured");
    item.isMeasured = true;
    item.bytes = 147'300'000;
    item.modifiedSec = 1'600'000'000;
    app_->setTarget(item);
    QWidget* size = find<QWidget>("sizeValue");
    ASSERT_NE(size, nullptr);
    QAccessibleInterface* facts = QAccessible::queryAccessibleInterface(size->parentWidget());
    ASSERT_NE(facts, nullptr);
    QStringList read;
    for (int child = 0; child < facts->childCount(); ++child) {
        read << facts->child(child)->text(QAccessible::Name);
    }
    // The screen reader reads the size's label and value, then the date's label and value, in that
    // order.
    const QStringList expected {QStringLiteral("Size on disk"),
        QString::fromStdString(platform::fileSizeText(item.bytes)), QStringLiteral("Last touched"),
        QString::fromStdString(platform::abbreviatedDate(item.modifiedSec))};
    EXPECT_EQ(read.mid(0, expected.size()), expected) << read.join(u'|').toStdString();
    settle();
}

TEST_F(InspectorViewTest, LastTouchedShowsOnlyForAKnownDate)
{
    InspectorTarget item = target("a");
    app_->setTarget(item);
    // A target with no modification time set has no date row.
    EXPECT_EQ(find<QLabel>("lastTouched"), nullptr);
    settle();
    item.modifiedSec = 1'600'000'000;
    app_->setTarget(item);
    ASSERT_NE(find<QLabel>("lastTouched"), nullptr);
    EXPECT_EQ(find<QLabel>("lastTouched")->text(), QString::fromStdString(platform::abbreviatedDate(1'600'000'000)));
    settle();
}

TEST_F(InspectorViewTest, AReviewMarkShowsItsDateOrADash)
{
    const InspectorTarget item = target("reviewed");
    ReviewMarksFile marks;
    marks.marks.push_back(ReviewMark {"~/reviewed", 0, 100, 0, std::nullopt});
    app_->saveReviewMarks(marks);
    app_->setTarget(item);
    ASSERT_NE(find<QLabel>("reviewedAt"), nullptr);
    EXPECT_EQ(find<QLabel>("reviewedAt")->text(), QStringLiteral("Reviewed —"));
    EXPECT_EQ(find<QPushButton>("markButton"), nullptr);
    // Removing the mark empties the saved marks and offers the mark button again.
    find<QPushButton>("removeMarkButton")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app_->reviewMarks().marks.empty());
    EXPECT_NE(find<QPushButton>("markButton"), nullptr);
    settle();
}

TEST_F(InspectorViewTest, LearnMoreOpensTheDetailsSheetWhoseCopyWritesTheSummary)
{
    InspectorTarget item = target("<i>cache</i>");
    item.bytes = 2048;
    item.isMeasured = true;
    app_->setTarget(item);
    settle();
    ASSERT_NE(find<QPushButton>("learnMoreButton"), nullptr);
    find<QPushButton>("learnMoreButton")->click();
    DetailsSheet* sheet = view_->detailsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Named after its item, not the application.
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("<i>cache</i>"));
    // The path is shown with ~ for the home folder and as plain text, so the markup in the name is
    // not interpreted.
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("path"))->text(), QStringLiteral("~/<i>cache</i>"));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("path"))->textFormat(), Qt::PlainText);
    EXPECT_NE(sheet->body()->findChild<QWidget*>(QStringLiteral("explanationBlock")), nullptr);
    EXPECT_NE(sheet->body()->findChild<QWidget*>(QStringLiteral("detailsBlock")), nullptr);

    sheet->findChild<QPushButton*>(QStringLiteral("copyButton"))->click();
    const QString copied = QGuiApplication::clipboard()->text();
    // The copied summary starts with the path line, then a Size line, and holds a What it is line.
    EXPECT_TRUE(copied.startsWith(QStringLiteral("~/<i>cache</i>\nSize: "))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("\nWhat it is: "))) << copied.toStdString();

    sheet->findChild<QPushButton*>(QStringLiteral("doneButton"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Done closes the sheet; after deferred deletes the view no longer holds it.
    EXPECT_EQ(view_->detailsSheet(), nullptr);
}

// The focus ring is drawn in the outer 3 points of a button: a link's text keeps clear of them.
TEST_F(InspectorViewTest, TheFocusRingOfALinkKeepsClearOfItsText)
{
    InspectorTarget item = target("cache");
    app_->setTarget(item);
    settle();
    view_->show();
    auto* link = find<QPushButton>("learnMoreButton");
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->isVisible() && !link->size().isEmpty(); }));
    // The link is grabbed unfocused: the top-left pixel is taken as the background and the
    // bounding box of every other pixel as the text.
    const QImage picture = link->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const QRgb background = picture.pixel(0, 0);
    QRect text;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != background) {
                text |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(text.isEmpty());
    // The ring margin in device pixels: 3 points at a ratio of 2 is 6 pixels, and at 1.5 it is
    // 4.5, rounded up to 5.
    const int ring = static_cast<int>(std::ceil(3 * ratio));
    EXPECT_GE(text.left(), ring);
    EXPECT_GE(text.top(), ring);
    EXPECT_LT(text.right(), picture.width() - ring);
    EXPECT_LT(text.bottom(), picture.height() - ring);
}

TEST_F(InspectorViewTest, WithARecognizerTheSheetShowsItAndKeepsTheDetailsClosed)
{
    const std::vector<std::string> ids = app_->allRuleIDs();
    ASSERT_FALSE(ids.empty());
    InspectorTarget item = target("matched");
    // Uses the first rule the app knows, so the target counts as recognized.
    item.ruleID = ids.front();
    app_->setTarget(item);
    settle();
    view_->showDetails();
    DetailsSheet* sheet = view_->detailsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->body()->findChild<RecognizerDetailContent*>(), nullptr);
    // With a rule the sheet shows the recognizer's content instead of the explanation block, and
    // keeps the details hidden until All Details is clicked.
    EXPECT_EQ(sheet->body()->findChild<QWidget*>(QStringLiteral("explanationBlock")), nullptr);
    QWidget* details = sheet->body()->findChild<QWidget*>(QStringLiteral("detailsBlock"));
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isHidden());
    sheet->body()->findChild<QToolButton*>(QStringLiteral("allDetails"))->click();
    EXPECT_TRUE(sheet->receiptsExpanded());
    EXPECT_FALSE(details->isHidden());
    sheet->close();
}

// The sheet opens with the keyboard on its body's texts, which show their ring; a control in the body that
// takes the keyboard from outside it (Shift+Tab from "Copy") is scrolled into view.
TEST_F(InspectorViewTest, TheDetailsSheetShowsItsFocusAndScrollsToTheControlThatTakesIt)
{
    const std::vector<std::string> ids = app_->allRuleIDs();
    ASSERT_FALSE(ids.empty());
    InspectorTarget item = target("matched");
    item.ruleID = ids.front();
    DetailsSheet* sheet = nullptr;
    ReadableRegion* texts = nullptr;
    // Wrapped in ASSERT_NO_FATAL_FAILURE so a failed assertion inside the helper stops this test.
    ASSERT_NO_FATAL_FAILURE(openShortDetailsSheet(item, sheet, texts));
    auto* body = sheet->findChild<QScrollArea*>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(showsFocus(*texts));
    EXPECT_EQ(texts->accessibleName(), QStringLiteral("Details"));

    auto* allDetails = sheet->body()->findChild<QToolButton*>(QStringLiteral("allDetails"));
    ASSERT_NE(allDetails, nullptr);
    const auto inView = [&] {
        // True only when All Details lies wholly inside the scroll area's viewport, in viewport
        // coordinates.
        const QRect shown(allDetails->mapTo(body->viewport(), QPoint()), allDetails->size());
        return body->viewport()->rect().contains(shown);
    };
    // The case needs All Details to start out of view.
    ASSERT_FALSE(inView()) << "the sheet is too tall to show the case";
    auto* copy = sheet->findChild<QPushButton*>(QStringLiteral("copyButton"));
    copy->setFocus(Qt::TabFocusReason);
    // Shift+Tab from Copy lands on All Details, and then the body scrolls it into view.
    QTest::keyClick(copy, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), allDetails);
    EXPECT_TRUE(QTest::qWaitFor(inView));
    sheet->close();
}

// The sheet's texts are read line by line, what All Details opens included, and the line the keyboard
// reaches is scrolled into view.
TEST_F(InspectorViewTest, TheDetailsSheetsTextsAreReadLineByLineAndTheLineReachedShows)
{
    const std::vector<std::string> ids = app_->allRuleIDs();
    ASSERT_FALSE(ids.empty());
    InspectorTarget item = target("matched");
    item.ruleID = ids.front();
    item.bytes = 4096;
    item.isMeasured = true;
    item.modifiedSec = 1'600'000'000;
    DetailsSheet* sheet = nullptr;
    ReadableRegion* texts = nullptr;
    ASSERT_NO_FATAL_FAILURE(openShortDetailsSheet(item, sheet, texts));
    const auto sizeLine = [&] {
        // True once any of the readable lines starts with the size fact's label.
        const QStringList lines = texts->lines();
        return std::find_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QStringLiteral("Size on disk "));
        }) != lines.end();
    };
    // Closed, the facts are not read; opened, they are, as lines of the same text.
    EXPECT_FALSE(sizeLine());
    sheet->body()->findChild<QToolButton*>(QStringLiteral("allDetails"))->click();
    ASSERT_TRUE(QTest::qWaitFor(sizeLine));
    // The same fact shows in the accessible text as a line after a newline.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(texts)->textInterface()->text(0, -1).contains(
        QStringLiteral("\nSize on disk ")));

    auto* scroll = sheet->findChild<QScrollArea*>();
    texts->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(texts->hasFocus());
    const auto lineInView = [&] {
        // True when the current line's rectangle, mapped into the viewport, lies wholly inside it.
        const QRect line = texts->lineRect(texts->currentLine());
        const QRect shown(texts->mapTo(scroll->viewport(), line.topLeft()), line.size());
        return scroll->viewport()->rect().contains(shown);
    };
    // End moves to the last line and Home to the first; each must be scrolled into view.
    QTest::keyClick(texts, Qt::Key_End);
    EXPECT_EQ(texts->currentLine(), texts->lines().size() - 1);
    EXPECT_TRUE(QTest::qWaitFor(lineInView));
    QTest::keyClick(texts, Qt::Key_Home);
    EXPECT_EQ(texts->currentLine(), 0);
    EXPECT_TRUE(QTest::qWaitFor(lineInView));
    sheet->close();
}

// Where a wrapped text of the sheet cuts its own lines or is cut by a row around it, a line that says
// which; empty when every line shows.
QString clippedText(const DetailsSheet& sheet)
{
    QString faults;
    for (const WrappingText* text : sheet.body()->findChildren<WrappingText*>()) {
        if (!text->isVisibleTo(sheet.body())) {
            continue;
        }
        // Lays the text out again with the same font and options, no margin and the viewport's
        // width, to get the height its lines need.
        QTextDocument laidOut;
        laidOut.setDefaultFont(text->font());
        laidOut.setDocumentMargin(0);
        laidOut.setDefaultTextOption(text->document()->defaultTextOption());
        laidOut.setPlainText(text->text());
        laidOut.setTextWidth(text->viewport()->width());
        // Rounded up: a laid-out height of 36.2 needs 37, so a text 36 high is reported.
        const int needed = static_cast<int>(std::ceil(laidOut.size().height()));
        QRect shown = text->rect();
        // Clips the text's rectangle by each ancestor up to the body, so shown is the part a row
        // around it lets through.
        for (const QWidget* child = text; child != sheet.body(); child = child->parentWidget()) {
            const QWidget* parent = child->parentWidget();
            shown = shown.translated(child->pos()).intersected(parent->rect());
        }
        if (text->height() < needed || shown.height() < needed) {
            faults += QStringLiteral("\"%1\": needs %2, is %3, shows %4; ")
                          .arg(text->text().left(30))
                          .arg(needed)
                          .arg(text->height())
                          .arg(shown.height());
        }
    }
    return faults;
}

TEST_F(InspectorViewTest, EveryWrappedLineOfTheDetailsSheetShows)
{
    const std::vector<std::string> ids = app_->allRuleIDs();
    ASSERT_FALSE(ids.empty());
    InspectorTarget item = target("matched");
    item.bytes = 4096;
    item.logicalBytes = 1'000'000;
    item.isMeasured = true;
    item.modifiedSec = 1'600'000'000;
    // Checked once without a rule and once with one, since the sheet's body differs.
    for (const bool withRule : {false, true}) {
        item.ruleID = withRule ? std::optional<std::string>(ids.front()) : std::nullopt;
        app_->setTarget(item);
        settle();
        view_->showDetails();
        DetailsSheet* sheet = view_->detailsSheet();
        ASSERT_NE(sheet, nullptr);
        // All Details is clicked only where the sheet has it, so its contents are checked too.
        if (auto* disclosure = sheet->body()->findChild<QToolButton*>(QStringLiteral("allDetails"))) {
            disclosure->click();
        }
        // The narrower width wraps more lines, which the heights must follow.
        for (const int width : {540, 380}) {
            sheet->setFixedWidth(width);
            // The texts take their heights as the layouts above them settle, a turn of the event loop each.
            QString clipped;
            // Retries until no text is cut, since heights settle over several turns of the event
            // loop.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                clipped = clippedText(*sheet);
                return clipped.isEmpty();
            })) << clipped.toStdString()
                << "rule " << withRule << ", width " << width;
        }
        sheet->close();
        // The closed sheet is deleted before the next round opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(InspectorViewTest, TheStagedItemShowsItsSummaryInsteadOfTheSelection)
{
    // Only the staged summary part is set, and replacing view_ destroys the first view.
    InspectorView::Parts parts;
    parts.stagedSummary = [](QWidget* parent) {
        auto* summary = new QWidget(parent);
        summary->setObjectName(QStringLiteral("summary"));
        return summary;
    };
    view_ = std::make_unique<InspectorView>(*app_, revealer_, nullptr, parts);
    app_->setSidebarSelection(SidebarItem::staged());
    EXPECT_EQ(view_->body()->objectName(), "stagedContent");
    EXPECT_NE(find<QWidget>("summary"), nullptr);
    EXPECT_EQ(find<QWidget>("itemPanel"), nullptr);

    // Neither a target nor a multiple selection shows beside the summary.
    app_->setTarget(target("a"));
    settle();
    EXPECT_NE(find<QWidget>("summary"), nullptr);
    EXPECT_EQ(find<QWidget>("itemPanel"), nullptr);
    std::vector<CategoryInstance> items(2);
    items[0].path = home_.home() + "/a";
    items[1].path = home_.home() + "/b";
    app_->setMultiSelection(items);
    EXPECT_NE(find<QWidget>("summary"), nullptr);
    EXPECT_EQ(view_->findChild<MultiSelectionInspector*>(), nullptr);

    // Away from Staged, the selection's details come back.
    app_->setSidebarSelection(SidebarItem::places());
    EXPECT_EQ(find<QWidget>("summary"), nullptr);
    // Leaving Staged shows the multiple selection that was set while it was chosen.
    EXPECT_NE(qobject_cast<MultiSelectionInspector*>(view_->body()), nullptr);
}

TEST_F(InspectorViewTest, ARecognizerCreatedForTheTargetBecomesItsOwn)
{
    InspectorTarget item = target("unknown-folder");
    item.bytes = 4096;
    item.isMeasured = true;
    app_->setTarget(item);
    settle();
    auto* button = find<QToolButton>("createRecognizerMenu");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden());
    // A click opens the menu of the one command.
    button->click();
    // The click opens the button's menu as a child of the button.
    auto* menu = button->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Create Recognizer…"));
    menu->close();
    // Opens the sheet directly, as its menu command would.
    view_->showCreateRecognizer();
    auto* sheet = view_->findChild<CreateRecognizerSheet*>();
    ASSERT_NE(sheet, nullptr);
    sheet->save();
    // Saving runs through the app's work, which is waited for before the target's rule is checked.
    testing::settle(*app_);
    ASSERT_TRUE(app_->target()->ruleID.has_value());
    EXPECT_NE(app_->heuristics().rule(*app_->target()->ruleID), nullptr);
    // A target with a recognizer of its own offers no new one, once its explanation is read again.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            auto* menu = find<QToolButton>("createRecognizerMenu");
            return menu == nullptr || menu->isHidden();
        },
        5000));
}

TEST(SuggestedCategoryTest, WithoutAFolderNodeItIsOther)
{
    // A null folder node gives the other category.
    EXPECT_EQ(suggestedCategory(nullptr), FileCategory::other);
}

TEST(FileRevealerTest, OpensEachParentFolderOnceUpToTheLimit)
{
    // Each path's parent folder, in first-seen order with repeats dropped: "/a/b/d/" ignores its
    // trailing slash and gives "/a/b", which is already listed, and "/x" gives "/".
    EXPECT_EQ(
        parentFolders({"/a/b/c", "/a/b/d/", "/x", "/a/e/f"}, 5), (std::vector<std::string> {"/a/b", "/", "/a/e"}));
    // The limit stops the list after two folders.
    EXPECT_EQ(parentFolders({"/1/a", "/2/a", "/3/a"}, 2), (std::vector<std::string> {"/1", "/2"}));
    // A relative path yields no parent folder.
    EXPECT_TRUE(parentFolders({"relative"}, 5).empty());
}

} // namespace
} // namespace bytemere
