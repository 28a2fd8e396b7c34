/*
 * Builds the inspector for a selection of several items from one SelectionSummary: a header with
 * the item count and total size, a facts grid, a list of named items, and three action buttons.
 * The constructor summarizes once and lays everything out. After that, refresh() summarizes again
 * on each review-index or staging change, but only rewrites the reviewed row and the stage and
 * mark buttons. unstaged_ and unreviewed_ keep the lists from the latest summary, so each click
 * acts on exactly the items its button's text counts.
 */
#include "app/browse/MultiSelectionInspector.h"

#include "app/browse/InspectorWidgets.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SelectionSummary.h"
#include "app/model/common/SizeText.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/Divider.h"
#include "app/widgets/ElidingLabel.h"
#include "app/widgets/Typography.h"
#include "core/platform/PlatformTexts.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace bytemere {

using namespace inspector;

namespace {

// The stack symbol, the count of items and their total size.
QHBoxLayout* header(std::int64_t totalBytes, std::int64_t count, QWidget& content)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new QLabel(&content);
    // The icon is as tall as one line of the largeTitle font, so it scales with the text style
    // rather than a fixed pixel size.
    const int iconSize = QFontMetrics(typography::font(TextStyle::largeTitle)).height();
    icon->setPixmap(symbolPixmap(QStringLiteral("square.stack.fill"), iconSize,
        content.palette().color(QPalette::Highlight), content.devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // The count is the size of the whole selection, passed in by the caller, not a field of the
    // summary.
    titles->addWidget(typography::plainLabel(
        QStringLiteral("%1 items selected").arg(count), TextStyle::headline, Emphasis::primary, &content));
    QLabel* total = typography::plainLabel(sizeText(totalBytes), TextStyle::title2, Emphasis::primary, &content);
    // The font is monospaced and bold, so the digits of the size keep fixed widths.
    QFont totalFont = typography::monospaced(TextStyle::title2);
    totalFont.setBold(true);
    total->setFont(totalFont);
    titles->addWidget(total);
    header->addLayout(titles, 1);
    return header;
}

// The largest item, when there is one.
QGridLayout* facts(const SelectionSummary& summary, QWidget* content)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Without a largest item, row 0 stays empty, and the reviewed row the constructor puts at row
    // 1 still lands below it.
    if (summary.largest) {
        grid->addWidget(
            typography::plainLabel(QStringLiteral("Largest"), TextStyle::callout, Emphasis::secondary, content), 0, 0,
            Qt::AlignLeft | Qt::AlignTop);
        auto* largest = new ElidingLabel(content);
        typography::apply(largest, TextStyle::callout);
        // The object name lets the label be found with findChild.
        largest->setObjectName(QStringLiteral("largest"));
        largest->setFullText(
            plainText::shownName(summary.largest->name) + QStringLiteral(" · ") + sizeText(summary.largest->bytes));
        grid->addWidget(largest, 0, 1);
    }
    // Only column 1 stretches, so the titles in column 0 keep their natural width and the values
    // take the rest.
    grid->setColumnStretch(1, 1);
    return grid;
}

// The items listed by name and size, then how many more there are.
QVBoxLayout* listedItems(const SelectionSummary& summary, QWidget* content)
{
    auto* list = new QVBoxLayout;
    list->setSpacing(6);
    // Each listed item gets one row: its name, stretch 1, beside its size, stretch 0, so the name
    // gives up width first.
    for (const CategoryInstance& item : summary.listed) {
        auto* line = new QHBoxLayout;
        auto* name = new ElidingLabel(content);
        typography::apply(name, TextStyle::callout);
        name->setFullText(plainText::shownName(item.name));
        line->addWidget(name, 1);
        QLabel* size = typography::plainLabel(sizeText(item.bytes), TextStyle::callout, Emphasis::secondary, content);
        size->setFont(typography::monospaced(TextStyle::callout));
        line->addWidget(size, 0, Qt::AlignBaseline);
        list->addLayout(line);
    }
    // The trailing line appears only when the summary counts items beyond the listed ones.
    if (summary.moreCount > 0) {
        list->addWidget(typography::plainLabel(
            QStringLiteral("and %1 more").arg(summary.moreCount), TextStyle::caption, Emphasis::tertiary, content));
    }
    return list;
}

} // namespace

MultiSelectionInspector::MultiSelectionInspector(AppModel& app, FileRevealer& revealer,
    std::vector<CategoryInstance> instances, std::int64_t listedLimit, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , revealer_(revealer)
    , instances_(std::move(instances))
    , listedLimit_(listedLimit)
{
    // The summary depends on the app's review index and the staging index, as well as on the
    // instances and the limit.
    const SelectionSummary summary
        = summarizeSelection(instances_, app_.reviewIndex(), app_.staging().index(), listedLimit_);
    const auto count = static_cast<std::int64_t>(instances_.size());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    column->addLayout(header(summary.totalBytes, count, *this));
    column->addWidget(divider(this));
    // The reviewed row is added to this grid at row 1, so it sits under the Largest row in the
    // same two columns.
    QGridLayout* grid = facts(summary, this);
    // How many are reviewed: the one fact that follows the review marks, shown while there are some.
    reviewedTitle_ = typography::plainLabel(QStringLiteral("Reviewed"), TextStyle::callout, Emphasis::secondary, this);
    // The text starts empty and is filled in by refresh().
    reviewedCount_ = typography::plainLabel({}, TextStyle::callout, Emphasis::primary, this);
    grid->addWidget(reviewedTitle_, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(reviewedCount_, 1, 1);
    column->addLayout(grid);
    column->addWidget(divider(this));
    column->addLayout(listedItems(summary, this));
    column->addStretch(1);
    // addButtons must come before the first refresh(), because refresh() dereferences stage_ and
    // mark_.
    addButtons(summary, *column);

    // Both connections use this as context, so they end when the inspector is destroyed.
    connect(&app_, &AppModel::reviewIndexChanged, this, &MultiSelectionInspector::refresh);
    connect(&app_.staging(), &StagingModel::fileChanged, this, &MultiSelectionInspector::refresh);
    // The first refresh sets the reviewed text and hides the rows and buttons that have nothing to
    // show.
    refresh();
}

QPushButton* MultiSelectionInspector::stageButton() const
{
    // A hidden button is reported as null rather than returned.
    return stage_->isHidden() ? nullptr : stage_;
}

QPushButton* MultiSelectionInspector::markButton() const
{
    return mark_->isHidden() ? nullptr : mark_;
}

void MultiSelectionInspector::refresh()
{
    const SelectionSummary summary
        = summarizeSelection(instances_, app_.reviewIndex(), app_.staging().index(), listedLimit_);
    const auto count = static_cast<std::int64_t>(instances_.size());
    // For example, 3 reviewed out of 10 instances reads "3 of 10".
    reviewedCount_->setText(QStringLiteral("%1 of %2").arg(summary.reviewedCount).arg(count));
    // The title and count rows are shown only while at least one item is reviewed.
    reviewedTitle_->setVisible(summary.reviewedCount > 0);
    reviewedCount_->setVisible(summary.reviewedCount > 0);

    // These copies are what the click handlers hand to the app.
    unstaged_ = summary.unstaged;
    stage_->setText(stageText(unstaged_.size()));
    stage_->setVisible(!unstaged_.empty());
    unreviewed_ = summary.unreviewed;
    mark_->setText(markText(unreviewed_.size()));
    mark_->setVisible(!unreviewed_.empty());
}

QString MultiSelectionInspector::stageText(std::size_t unstaged) const
{
    // With 10 instances, 10 unstaged gives "Stage All for Deletion" and 4 gives "Stage 4 for
    // Deletion". The size is cast to qint64 for QString::arg.
    return unstaged == instances_.size() ? QStringLiteral("Stage All for Deletion")
                                         : QStringLiteral("Stage %1 for Deletion").arg(static_cast<qint64>(unstaged));
}

QString MultiSelectionInspector::markText(std::size_t unreviewed) const
{
    // Same rule as stageText: the count equals the instance count only when every item is
    // unreviewed.
    return unreviewed == instances_.size() ? QStringLiteral("Mark All as Reviewed")
                                           : QStringLiteral("Mark %1 as Reviewed").arg(static_cast<qint64>(unreviewed));
}

void MultiSelectionInspector::addButtons(const SelectionSummary& summary, QVBoxLayout& column)
{
    // Made with their first texts: a button's height follows its text.
    stage_ = wideButton(stageText(summary.unstaged.size()), QStringLiteral("trash"), this);
    // The handler reads unstaged_ when clicked, not when connected, so it uses the latest refresh.
    connect(stage_, &QPushButton::clicked, this, [this] {
        if (!unstaged_.empty()) {
            app_.stageInstances(unstaged_);
        }
    });
    column.addWidget(stage_);
    mark_ = wideButton(markText(summary.unreviewed.size()), QStringLiteral("checkmark.circle"), this);
    // One write of the review marks for the whole selection, not one per item.
    connect(mark_, &QPushButton::clicked, this, [this] {
        if (!unreviewed_.empty()) {
            app_.markInstancesReviewed(unreviewed_);
        }
    });
    column.addWidget(mark_);
    reveal_ = wideButton(
        plainText::fromBytes(platform::texts::revealInFileManager), QStringLiteral("arrow.up.forward.app"), this);
    // Reveal takes the path of every instance, whatever its staged or reviewed state.
    connect(reveal_, &QPushButton::clicked, this, [this] {
        std::vector<std::string> paths;
        for (const CategoryInstance& item : instances_) {
            paths.push_back(item.path);
        }
        revealer_.reveal(paths);
    });
    column.addWidget(reveal_);
}

} // namespace bytemere
