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
    const int iconSize = QFontMetrics(typography::font(TextStyle::largeTitle)).height();
    icon->setPixmap(symbolPixmap(QStringLiteral("square.stack.fill"), iconSize,
        content.palette().color(QPalette::Highlight), content.devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(typography::plainLabel(
        QStringLiteral("%1 items selected").arg(count), TextStyle::headline, Emphasis::primary, &content));
    QLabel* total = typography::plainLabel(sizeText(totalBytes), TextStyle::title2, Emphasis::primary, &content);
    QFont totalFont = typography::monospaced(TextStyle::title2);
    totalFont.setBold(true);
    total->setFont(totalFont);
    titles->addWidget(total);
    header->addLayout(titles, 1);
    return header;
}

// The largest item and how many are reviewed, each only when there is something to say.
QGridLayout* facts(const SelectionSummary& summary, std::int64_t count, QWidget* content)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    if (summary.largest) {
        grid->addWidget(
            typography::plainLabel(QStringLiteral("Largest"), TextStyle::callout, Emphasis::secondary, content), row, 0,
            Qt::AlignLeft | Qt::AlignTop);
        auto* largest = new ElidingLabel(content);
        typography::apply(largest, TextStyle::callout);
        largest->setObjectName(QStringLiteral("largest"));
        largest->setFullText(
            plainText::fromBytes(summary.largest->name) + QStringLiteral(" · ") + sizeText(summary.largest->bytes));
        grid->addWidget(largest, row++, 1);
    }
    if (summary.reviewedCount > 0) {
        grid->addWidget(
            typography::plainLabel(QStringLiteral("Reviewed"), TextStyle::callout, Emphasis::secondary, content), row,
            0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(typography::plainLabel(QStringLiteral("%1 of %2").arg(summary.reviewedCount).arg(count),
                            TextStyle::callout, Emphasis::primary, content),
            row++, 1);
    }
    grid->setColumnStretch(1, 1);
    return grid;
}

// The items listed by name and size, then how many more there are.
QVBoxLayout* listedItems(const SelectionSummary& summary, QWidget* content)
{
    auto* list = new QVBoxLayout;
    list->setSpacing(6);
    for (const CategoryInstance& item : summary.listed) {
        auto* line = new QHBoxLayout;
        auto* name = new ElidingLabel(content);
        typography::apply(name, TextStyle::callout);
        name->setFullText(plainText::fromBytes(item.name));
        line->addWidget(name, 1);
        QLabel* size = typography::plainLabel(sizeText(item.bytes), TextStyle::callout, Emphasis::secondary, content);
        size->setFont(typography::monospaced(TextStyle::callout));
        line->addWidget(size, 0, Qt::AlignBaseline);
        list->addLayout(line);
    }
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&app_, &AppModel::reviewIndexChanged, this, &MultiSelectionInspector::rebuild);
    connect(&app_.staging(), &StagingModel::fileChanged, this, &MultiSelectionInspector::rebuild);
    rebuild();
}

void MultiSelectionInspector::rebuild()
{
    if (content_ != nullptr) {
        // A button of the old content may be the sender of this change: delete it later.
        content_->hide();
        content_->deleteLater();
    }
    stage_ = mark_ = reveal_ = nullptr;
    content_ = new QWidget(this);
    layout()->addWidget(content_);

    const SelectionSummary summary
        = summarizeSelection(instances_, app_.reviewIndex(), app_.staging().index(), listedLimit_);
    const auto count = static_cast<std::int64_t>(instances_.size());

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);

    column->addLayout(header(summary.totalBytes, count, *content_));
    column->addWidget(divider(content_));
    column->addLayout(facts(summary, count, content_));
    column->addWidget(divider(content_));
    column->addLayout(listedItems(summary, content_));
    column->addStretch(1);
    addButtons(summary, *column);
}

void MultiSelectionInspector::addButtons(const SelectionSummary& summary, QVBoxLayout& column)
{
    if (!summary.unstaged.empty()) {
        const QString text = summary.unstaged.size() == instances_.size()
            ? QStringLiteral("Stage All for Deletion")
            : QStringLiteral("Stage %1 for Deletion").arg(static_cast<qint64>(summary.unstaged.size()));
        stage_ = wideButton(text, QStringLiteral("trash"), content_);
        connect(stage_, &QPushButton::clicked, this, [this, items = summary.unstaged] { app_.stageInstances(items); });
        column.addWidget(stage_);
    }
    if (!summary.unreviewed.empty()) {
        const QString text = summary.unreviewed.size() == instances_.size()
            ? QStringLiteral("Mark All as Reviewed")
            : QStringLiteral("Mark %1 as Reviewed").arg(static_cast<qint64>(summary.unreviewed.size()));
        mark_ = wideButton(text, QStringLiteral("checkmark.circle"), content_);
        // One write of the review marks for the whole selection, not one per item.
        connect(mark_, &QPushButton::clicked, this,
            [this, items = summary.unreviewed] { app_.markInstancesReviewed(items); });
        column.addWidget(mark_);
    }
    reveal_ = wideButton(
        plainText::fromBytes(platform::texts::revealInFileManager), QStringLiteral("arrow.up.forward.app"), content_);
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
