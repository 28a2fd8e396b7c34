/*
 * Checks what the recognizer detail content and sheet show for a HeuristicRule, and where the
 * Learn More button paints its label. The content is built from the demonstration app and a rule.
 * Each part is then looked up by object name, through findChild or the texts helper, so a test can
 * read a part's text or confirm that the part is absent. The sheet test takes the first
 * recommendation of the scanned demonstration and compares its "In this scan" list with the
 * session's instances for that rule.
 */
#include "app/recommendations/LearnMoreButton.h"
#include "app/recommendations/RecognizerDetailView.h"
#include "app/widgets/SafetyBadge.h"

#include "tests/app/recommendations/DemonstrationApp.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Returns the text of every QLabel under widget that carries objectName, in findChildren's order.
// It returns an empty list when no label has that name, which is how a test asserts that a part
// was left out.
QStringList texts(const QWidget& widget, const QString& objectName)
{
    QStringList result;
    for (const QLabel* label : widget.findChildren<QLabel*>(objectName)) {
        result.push_back(label->text());
    }
    return result;
}

// Each test gets a new DemonstrationApp, so the scanned demonstration and its temporary home are
// built for that test alone and removed after it.
class RecognizerDetailViewTest : public ::testing::Test {
protected:
    testing::DemonstrationApp demo_;
};

TEST_F(RecognizerDetailViewTest, ShowsOnlyThePartsTheRuleHas)
{
    // The bare rule has only an id, a title, an explanation, a file URL and one marker-file
    // criterion. The checks below expect no origin, no details, no Learn More button, no criteria
    // line, no "In this scan" section, and a safety badge that reads "Unknown".
    HeuristicRule bare;
    bare.id = "bare";
    bare.title = "<b>Bare</b>";
    bare.explanation = "Why.";
    bare.url = "file:///etc/passwd";
    bare.match.markerFiles = std::vector<std::string> {"marker"};
    RecognizerDetailContent content(demo_.app(), bare);
    EXPECT_EQ(content.findChild<QLabel*>(QStringLiteral("origin")), nullptr);
    EXPECT_EQ(content.findChild<QLabel*>(QStringLiteral("details")), nullptr);
    EXPECT_EQ(content.findChild<QToolButton*>(QStringLiteral("learnMore")), nullptr);
    // The marker-file criterion gives no criteria line, both here and in full below, which keeps
    // that criterion.
    EXPECT_TRUE(texts(content, QStringLiteral("criteriaLine")).isEmpty());
    EXPECT_EQ(content.findChild<QWidget*>(QStringLiteral("inThisScan")), nullptr);
    EXPECT_EQ(content.findChild<SafetyBadge*>()->text(), QStringLiteral("Unknown"));
    // Titles are data, never markup.
    bool plain = false;
    // plain turns true only if some label shows the raw title with Qt::PlainText, so a label that
    // rendered the tags as bold would fail the check.
    for (const QLabel* label : content.findChildren<QLabel*>()) {
        plain = plain || (label->text() == QStringLiteral("<b>Bare</b>") && label->textFormat() == Qt::PlainText);
    }
    EXPECT_TRUE(plain);

    // full copies bare and adds an origin, details, an https URL and a directory-name criterion.
    // With both criteria present, exactly one criteria line is expected, and it is the folders
    // line.
    HeuristicRule full = bare;
    full.origin = "npm";
    full.details = "More.";
    full.url = "https://example.org/why";
    full.match.directoryNames = std::vector<std::string> {"node_modules"};
    RecognizerDetailContent shown(demo_.app(), full);
    EXPECT_EQ(texts(shown, QStringLiteral("origin")), QStringList {QStringLiteral("Created by npm")});
    EXPECT_EQ(texts(shown, QStringLiteral("details")), QStringList {QStringLiteral("More.")});
    EXPECT_EQ(
        texts(shown, QStringLiteral("criteriaLine")), QStringList {QStringLiteral("Folders named  node_modules")});
    auto* link = shown.findChild<QToolButton*>(QStringLiteral("learnMore"));
    ASSERT_NE(link, nullptr);
    // Removes every receiver of learnMoreRequested so that nothing the content connected acts on
    // the click. The spy below is then the only listener.
    QObject::disconnect(&shown, &RecognizerDetailContent::learnMoreRequested, nullptr, nullptr);
    QSignalSpy opened(&shown, &RecognizerDetailContent::learnMoreRequested);
    link->click();
    ASSERT_EQ(opened.count(), 1);
    // The signal's first argument carries the URL, which must equal full.url.
    EXPECT_EQ(opened.front().front().toUrl(), QUrl(QStringLiteral("https://example.org/why")));
}

TEST_F(RecognizerDetailViewTest, InThisScanListsWhatTheRuleMatched)
{
    const Recommendation& group = demo_.app().recommendations(false).front();
    RecognizerDetailSheet sheet(demo_.app(), group.rule);
    // The sheet opens at a fixed 460 by 540.
    EXPECT_EQ(sheet.size(), QSize(460, 540));
    const QWidget* section = sheet.findChild<QWidget*>(QStringLiteral("inThisScan"));
    ASSERT_NE(section, nullptr);
    const std::vector<CategoryInstance> instances = demo_.app().session().instancesForRule(group.rule.id);
    // The section lists at most 8 instances. With 3 instances in the scan there are 3 labels; with
    // 12 there are 8.
    EXPECT_EQ(static_cast<std::size_t>(texts(*section, QStringLiteral("scanInstance")).size()),
        std::min<std::size_t>(instances.size(), 8));
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("moreInstances")), nullptr);

    // A picture for people to look at (saved when BYTEMERE_SCREENSHOT_DIR names a folder).
    sheet.show();
    // The sheet is grabbed after show, so the picture holds the laid-out sheet. It is only written
    // to disk when the environment variable names a folder.
    const QImage picture = sheet.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (const QByteArray folder = qgetenv("BYTEMERE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        picture.save(QString::fromLocal8Bit(folder) + QStringLiteral("/recognizer-detail-offscreen.png"));
    }

    auto* done = sheet.findChild<QPushButton*>(QStringLiteral("done"));
    ASSERT_NE(done, nullptr);
    // Done is the default button, and clicking it must end the dialog as Accepted.
    EXPECT_TRUE(done->isDefault());
    sheet.show();
    done->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// The focus ring is drawn in the outer 3 points of a control: the link's symbol and text keep clear of
// them.
TEST(LearnMoreButtonTest, ItsFocusRingKeepsClearOfItsLabel)
{
    testing::widgetApplication();
    QWidget window;
    QToolButton* link = makeLearnMoreButton(&window);
    link->adjustSize();
    const QImage picture = link->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    // The top-left pixel is taken as the background, since the label must leave that corner clear.
    const QRgb background = picture.pixel(0, 0);
    QRect label;
    // label grows to the bounding rectangle of every pixel that differs from the background.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != background) {
                label |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(label.isEmpty());
    // The ring width is 3 points in device pixels, rounded up: 3 at ratio 1, 6 at ratio 2, and
    // ceil(4.5) = 5 at ratio 1.5.
    const int ring = static_cast<int>(std::ceil(3 * ratio));
    EXPECT_GE(label.left(), ring);
    EXPECT_GE(label.top(), ring);
    // QRect::right and bottom are inclusive, so at width 40 with a ring of 3 the last column the
    // label may use is 36.
    EXPECT_LT(label.right(), picture.width() - ring);
    EXPECT_LT(label.bottom(), picture.height() - ring);
}

} // namespace
} // namespace bytemere
