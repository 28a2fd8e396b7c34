#include "app/browse/InspectorView.h"

#include "app/browse/DetailsSheet.h"
#include "app/browse/InspectorWidgets.h"
#include "app/browse/MultiSelectionInspector.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/browse/InspectorExplanation.h"
#include "app/model/browse/InspectorTexts.h"
#include "app/model/common/CategorySafety.h"
#include "app/model/common/SizeText.h"
#include "app/model/recommendations/CreateRecognizerForm.h"
#include "app/model/session/DirNode.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/BadgeViews.h"
#include "app/widgets/BusyIndicator.h"
#include "app/widgets/Divider.h"
#include "app/widgets/SafetyBadge.h"
#include "app/widgets/Typography.h"
#include "app/widgets/WrappingText.h"
#include "core/decisions/ReviewMark.h"
#include "core/platform/PlatformTexts.h"
#include "core/taxonomy/SafetyClass.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace bytemere {

using namespace inspector;

namespace {

constexpr int listedLimit = 8;

QVBoxLayout* panelColumn(QWidget* panel)
{
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    return column;
}

// A divider inset by 14 on both sides, between the staged summary and what follows it.
QWidget* insetDivider(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(14, 0, 14, 0);
    row->addWidget(divider(holder));
    return holder;
}

// The symbol of a folder or a file, the name and the path.
QHBoxLayout* targetHeader(const InspectorTarget& target, QWidget* panel)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(symbolLabel(target.isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
                          TextStyle::largeTitle, panel->palette().color(QPalette::Highlight), panel),
        0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = new WrappingText(
        text(target.name.empty() ? target.path : target.name), TextStyle::headline, Emphasis::primary, panel);
    name->setObjectName(QStringLiteral("targetName"));
    name->setMaximumLines(2);
    titles->addWidget(name);
    auto* path = new WrappingText(text(target.path), TextStyle::caption, Emphasis::secondary, panel);
    path->setObjectName(QStringLiteral("targetPath"));
    path->setMaximumLines(3);
    titles->addWidget(path);
    header->addLayout(titles, 1);
    return header;
}

// The size on disk, or why there is none, or the size so far while the folder is measured.
QWidget* sizeValue(const InspectorTarget& target, QWidget* panel)
{
    auto explainedSize = [&](const QString& title, const QString& detail) {
        auto* cell = new QWidget(panel);
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(2);
        cellColumn->addWidget(boldLabel(title, TextStyle::callout, cell));
        QLabel* note = typography::plainLabel(detail, TextStyle::caption, Emphasis::secondary, cell);
        note->setWordWrap(true);
        cellColumn->addWidget(note);
        return cell;
    };
    QWidget* size = nullptr;
    if (target.isUnreadable) {
        size = explainedSize(text(platform::texts::unreadableSize), text(platform::texts::unreadableFolderReason));
    } else if (target.isDataless) {
        size = explainedSize(
            text(platform::texts::noneOnThisComputer), text(platform::texts::storedInCloudNotDownloaded));
    } else if (target.isAlreadyCounted) {
        size = explainedSize(QStringLiteral("Counted elsewhere"),
            QStringLiteral("Another path leads to this same folder; its size is shown there."));
    } else if (target.isMeasured) {
        size = boldLabel(sizeText(target.bytes), TextStyle::callout, panel);
    } else {
        size = new QWidget(panel);
        auto* measuring = new QHBoxLayout(size);
        measuring->setContentsMargins(0, 0, 0, 0);
        measuring->setSpacing(6);
        if (target.bytes < 1) {
            measuring->addWidget(new BusyIndicator(10, size));
            measuring->addWidget(
                typography::plainLabel(QStringLiteral("Measuring…"), TextStyle::callout, Emphasis::secondary, size));
        } else {
            measuring->addWidget(boldLabel(sizeText(target.bytes), TextStyle::callout, size));
            measuring->addWidget(new BusyIndicator(10, size));
        }
        measuring->addStretch(1);
    }
    return size;
}

// What the item is, why it exists, who made it and a few facts from the evidence.
void addAnswer(QVBoxLayout& column, const Explanation& answer, QWidget* box)
{
    auto* what = new WrappingText(text(answer.whatItIs), TextStyle::callout, Emphasis::primary, box);
    what->setObjectName(QStringLiteral("whatItIs"));
    column.addWidget(what);
    column.addWidget(new WrappingText(text(answer.whyItExists), TextStyle::callout, Emphasis::secondary, box));
    if (answer.origin) {
        column.addWidget(new WrappingText(
            QStringLiteral("Created by ") + text(*answer.origin), TextStyle::caption, Emphasis::tertiary, box));
    }
    const std::vector<Evidence> facts = factPreview(answer);
    if (!facts.empty()) {
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 2, 0, 0);
        grid->setVerticalSpacing(3);
        grid->setHorizontalSpacing(6);
        int row = 0;
        for (const Evidence& fact : facts) {
            QLabel* label = typography::plainLabel(text(fact.label), TextStyle::caption, Emphasis::tertiary, box);
            label->setFixedWidth(92);
            label->setWordWrap(true);
            grid->addWidget(label, row, 0, Qt::AlignTop);
            grid->addWidget(new WrappingText(text(fact.value), TextStyle::caption, Emphasis::secondary, box), row++, 1);
        }
        grid->setColumnStretch(1, 1);
        column.addLayout(grid);
    }
}

} // namespace

FileCategory suggestedCategory(const DirNode* node)
{
    if (node == nullptr) {
        return FileCategory::other;
    }
    return dominantCategory(node->bytesByCategory()).value_or(FileCategory::other);
}

InspectorView::InspectorView(AppModel& app, FileRevealer& revealer, QWidget* parent, Parts parts)
    : QWidget(parent)
    , app_(app)
    , revealer_(revealer)
    , parts_(std::move(parts))
    , explanation_(InspectorExplanation::attach(app, this))
    , scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("inspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);

    connect(&app_, &AppModel::sidebarSelectionChanged, this, &InspectorView::rebuild);
    connect(&app_, &AppModel::multiSelectionChanged, this, &InspectorView::rebuild);
    connect(&app_, &AppModel::targetChanged, this, &InspectorView::rebuild);
    connect(&app_, &AppModel::reviewIndexChanged, this, &InspectorView::rebuild);
    connect(&app_, &AppModel::heuristicsChanged, this, &InspectorView::rebuild);
    connect(&app_.staging(), &StagingModel::fileChanged, this, &InspectorView::rebuild);
    connect(explanation_, &InspectorExplanation::explanationChanged, this, &InspectorView::rebuild);
    connect(explanation_, &InspectorExplanation::isEnrichingChanged, this, &InspectorView::rebuild);
    connect(explanation_, &InspectorExplanation::modelUnavailableReasonChanged, this, &InspectorView::rebuild);
    rebuild();
}

QWidget* InspectorView::body() const
{
    return scroll_->widget();
}

const HeuristicRule* InspectorView::targetRule() const
{
    const std::optional<InspectorTarget>& target = app_.target();
    return target && target->ruleID ? app_.heuristics().rule(*target->ruleID) : nullptr;
}

void InspectorView::showDetails()
{
    if (!app_.target()) {
        return;
    }
    if (details_ == nullptr) {
        details_ = new DetailsSheet(app_, *explanation_, this, parts_.recognizerDetail);
        details_->setAttribute(Qt::WA_DeleteOnClose);
    }
    details_->open();
}

void InspectorView::showCreateRecognizer()
{
    const std::optional<InspectorTarget>& target = app_.target();
    if (!target || !parts_.createRecognizer) {
        return;
    }
    const RecognizerTarget location {target->path, target->name, target->isDirectory};
    parts_.createRecognizer(this, location, explanation_->explanation(), suggestedCategory(app_.targetNode(*target)),
        [this](const HeuristicRule& rule) {
            if (app_.target()) {
                app_.updateTarget([&rule](InspectorTarget& changed) { changed.ruleID = rule.id; });
            }
        });
}

void InspectorView::rebuild()
{
    const bool staged = app_.sidebarSelection() == SidebarItem::staged();
    const bool multiple = app_.multiSelection().size() >= 2;
    std::string key = staged ? "staged" : multiple ? "multiple" : app_.target() ? "item" : "empty";
    if (!multiple && app_.target()) {
        key += ":" + app_.target()->path;
    }
    const int kept = key == bodyKey_ ? scroll_->verticalScrollBar()->value() : 0;
    bodyKey_ = key;

    // A button of the old body may be the sender of this change: it goes once its handler is done.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    QWidget* body = nullptr;
    if (staged) {
        body = stagedContent();
    } else if (multiple) {
        body = new MultiSelectionInspector(app_, revealer_, app_.multiSelection(), listedLimit);
    } else if (app_.target()) {
        body = itemPanel(nullptr);
    } else {
        body = emptyState();
    }
    scroll_->setWidget(body);
    if (kept > 0) {
        // The scroll range follows the new body's layout on the next turn.
        QTimer::singleShot(0, scroll_, [scroll = QPointer<QScrollArea>(scroll_), kept] {
            if (scroll) {
                scroll->verticalScrollBar()->setValue(kept);
            }
        });
    }
}

QWidget* InspectorView::stagedContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("stagedContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (parts_.stagedSummary) {
        column->addWidget(parts_.stagedSummary(content));
    }
    if (app_.multiSelection().size() >= 2) {
        column->addWidget(insetDivider(content));
        column->addWidget(new MultiSelectionInspector(app_, revealer_, app_.multiSelection(), listedLimit, content));
    } else if (app_.target()) {
        column->addWidget(insetDivider(content));
        column->addWidget(itemPanel(content));
    }
    column->addStretch(1);
    return content;
}

QWidget* InspectorView::emptyState()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("noSelection"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    column->addStretch(1);
    const int iconSize = QFontMetrics(typography::font(TextStyle::largeTitle)).height() * 3 / 2;
    auto* icon = new QLabel(empty);
    icon->setPixmap(symbolPixmap(QStringLiteral("sidebar.right"), iconSize,
        typography::foreground(Emphasis::secondary, empty->palette()), devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = boldLabel(QStringLiteral("No selection"), TextStyle::title3, empty);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel* description = typography::plainLabel(
        QStringLiteral("Select an item to see why it's here."), TextStyle::callout, Emphasis::secondary, empty);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    column->addWidget(description);
    column->addStretch(1);
    return empty;
}

QWidget* InspectorView::itemPanel(QWidget* parent)
{
    const InspectorTarget target = *app_.target();
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("itemPanel"));
    QVBoxLayout* column = panelColumn(panel);
    column->addLayout(targetHeader(target, panel));
    column->addWidget(divider(panel));
    column->addLayout(facts(target, panel));
    column->addWidget(divider(panel));

    column->addWidget(explanationBox(panel));
    column->addStretch(1);
    column->addWidget(stagingBox(target, panel));
    column->addWidget(reviewBox(target, panel));

    QPushButton* reveal
        = wideButton(text(platform::texts::revealInFileManager), QStringLiteral("arrow.up.forward.app"), panel);
    reveal->setObjectName(QStringLiteral("revealButton"));
    connect(reveal, &QPushButton::clicked, this,
        [this, path = target.path] { revealer_.reveal(std::vector<std::string> {path}); });
    column->addWidget(reveal);
    return panel;
}

QGridLayout* InspectorView::facts(const InspectorTarget& target, QWidget* panel)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    auto addRow = [&](const QString& label, QWidget* value) {
        grid->addWidget(typography::plainLabel(label, TextStyle::callout, Emphasis::secondary, panel), row, 0,
            Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row++, 1);
    };
    QWidget* size = sizeValue(target, panel);
    size->setObjectName(QStringLiteral("sizeValue"));
    addRow(QStringLiteral("Size on disk"), size);
    if (target.modifiedSec >= 1) {
        QLabel* date
            = typography::plainLabel(dateText(target.modifiedSec), TextStyle::callout, Emphasis::primary, panel);
        date->setObjectName(QStringLiteral("lastTouched"));
        addRow(QStringLiteral("Last touched"), date);
    }
    if (const std::optional<Explanation>& answer = explanation_->explanation()) {
        auto* safety = new QWidget(panel);
        safety->setObjectName(QStringLiteral("safetyValue"));
        auto* safetyRow = new QHBoxLayout(safety);
        safetyRow->setContentsMargins(0, 0, 0, 0);
        safetyRow->setSpacing(6);
        safetyRow->addWidget(new SafetyBadge(answer->suggestedSafety, safety));
        if (answer->isSafetyEstimated()) {
            safetyRow->addWidget(
                typography::plainLabel(QStringLiteral("estimated"), TextStyle::caption2, Emphasis::tertiary, safety));
        }
        safetyRow->addStretch(1);
        addRow(QStringLiteral("Safety"), safety);
    }
    grid->setColumnStretch(1, 1);
    return grid;
}

QWidget* InspectorView::stagingBox(const InspectorTarget& target, QWidget* parent)
{
    switch (app_.staging().index().state(target.path)) {
    case StagedState::notStaged: {
        QPushButton* stage = wideButton(QStringLiteral("Stage for Deletion"), QStringLiteral("trash"), parent);
        stage->setObjectName(QStringLiteral("stageButton"));
        connect(stage, &QPushButton::clicked, this, [this, target] { app_.stageTarget(target); });
        return stage;
    }
    case StagedState::staged: {
        QFrame* box = roundedBox(QColor(255, 149, 0, 31), parent);
        box->setObjectName(QStringLiteral("stagedBox"));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(6);
        line->addWidget(new StagedBadge(StagedState::staged, box));
        line->addWidget(
            typography::plainLabel(QStringLiteral("Staged for deletion"), TextStyle::callout, Emphasis::primary, box));
        line->addStretch(1);
        QPushButton* unstage = linkButton(QStringLiteral("Unstage"), box);
        unstage->setObjectName(QStringLiteral("unstageButton"));
        connect(unstage, &QPushButton::clicked, this,
            [this, path = target.path] { app_.staging().unstage(std::vector<std::string> {path}); });
        line->addWidget(unstage);
        return box;
    }
    case StagedState::coveredByAncestor: break;
    }
    QWidget* covered = iconText(QStringLiteral("trash.circle"), QStringLiteral("Inside a folder staged for deletion"),
        TextStyle::caption, Emphasis::secondary, parent);
    covered->setObjectName(QStringLiteral("coveredByStaged"));
    return covered;
}

QWidget* InspectorView::reviewBox(const InspectorTarget& target, QWidget* parent)
{
    const ReviewState review = app_.isTargetReviewed(target);
    const ReviewMark* stored = app_.reviewIndex().mark(target.path);
    if (stored == nullptr) {
        if (review == ReviewState::notReviewed) {
            QPushButton* mark
                = wideButton(QStringLiteral("Mark as Reviewed"), QStringLiteral("checkmark.circle"), parent);
            mark->setObjectName(QStringLiteral("markButton"));
            connect(mark, &QPushButton::clicked, this, [this, target] { app_.markTargetReviewed(target); });
            return mark;
        }
        QWidget* inside = iconText(QStringLiteral("checkmark.circle"),
            QStringLiteral("Inside a folder you've reviewed"), TextStyle::caption, Emphasis::secondary, parent);
        inside->setObjectName(QStringLiteral("insideReviewed"));
        return inside;
    }
    const ReviewMark mark = *stored;
    QFrame* box = roundedBox(quaternaryFill(parent->palette()), parent);
    box->setObjectName(QStringLiteral("reviewedBox"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(10, 10, 10, 10);
    boxColumn->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(new ReviewBadge(review, box));
    QLabel* when = typography::plainLabel(
        QStringLiteral("Reviewed ") + (mark.reviewedAt < 1 ? QStringLiteral("—") : dateText(mark.reviewedAt)),
        TextStyle::callout, Emphasis::primary, box);
    when->setObjectName(QStringLiteral("reviewedAt"));
    line->addWidget(when);
    line->addStretch(1);
    QPushButton* remove = linkButton(QStringLiteral("Remove"), box);
    remove->setObjectName(QStringLiteral("removeMarkButton"));
    connect(remove, &QPushButton::clicked, this,
        [this, storedPath = mark.path] { app_.saveReviewMarks(app_.reviewMarks().removing(storedPath)); });
    line->addWidget(remove);
    boxColumn->addLayout(line);
    if (ReviewMark::sizeChangedSignificantly(mark, target.bytes)) {
        QLabel* change = typography::plainLabel(QStringLiteral("Was ") + sizeText(mark.bytesAtReview)
                + QStringLiteral(" when reviewed — now ") + sizeText(target.bytes) + QStringLiteral("."),
            TextStyle::caption, Emphasis::secondary, box);
        change->setObjectName(QStringLiteral("sizeChange"));
        change->setWordWrap(true);
        boxColumn->addWidget(change);
    }
    if (mark.note && !mark.note->empty()) {
        boxColumn->addWidget(new WrappingText(text(*mark.note), TextStyle::caption, Emphasis::secondary, box));
    }
    return box;
}

QWidget* InspectorView::explanationBox(QWidget* parent)
{
    const std::optional<Explanation>& answer = explanation_->explanation();
    const HeuristicRule* rule = targetRule();
    QFrame* box = roundedBox(quaternaryFill(parent->palette()), parent);
    box->setObjectName(QStringLiteral("explanationBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(boldLabel(QStringLiteral("Why is this here?"), TextStyle::subheadline, box));
    header->addStretch(1);
    if (answer) {
        const SourceLabel source = sourceLabel(answer->source);
        QWidget* label = iconText(source.symbol, source.text, TextStyle::caption2, Emphasis::secondary, box);
        label->setObjectName(QStringLiteral("sourceLabel"));
        header->addWidget(label);
    }
    if (rule == nullptr && answer && !explanation_->isEnriching()) {
        auto* menuButton = new QToolButton(box);
        menuButton->setObjectName(QStringLiteral("createRecognizerMenu"));
        menuButton->setIcon(symbolIcon(QStringLiteral("ellipsis.circle")));
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        menuButton->setToolTip(QStringLiteral("Create a recognizer for this location"));
        auto* menu = new QMenu(menuButton);
        menu->addAction(QStringLiteral("Create Recognizer…"), this, &InspectorView::showCreateRecognizer);
        menuButton->setMenu(menu);
        header->addWidget(menuButton);
    }
    column->addLayout(header);

    if (answer) {
        addAnswer(*column, *answer, box);
    } else {
        QLabel* analyzing
            = typography::plainLabel(QStringLiteral("Analyzing…"), TextStyle::callout, Emphasis::secondary, box);
        analyzing->setObjectName(QStringLiteral("analyzing"));
        column->addWidget(analyzing);
    }
    if (explanation_->isEnriching()) {
        auto* enriching = new QWidget(box);
        enriching->setObjectName(QStringLiteral("enriching"));
        auto* row = new QHBoxLayout(enriching);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new BusyIndicator(16, enriching));
        row->addWidget(typography::plainLabel(
            QStringLiteral("Investigating…"), TextStyle::caption, Emphasis::secondary, enriching));
        row->addStretch(1);
        column->addWidget(enriching);
    }
    if (answer && answer->source == ExplanationSource::fallback && explanation_->modelUnavailableReason()) {
        auto* reason = new WrappingText(
            text(*explanation_->modelUnavailableReason()), TextStyle::caption, Emphasis::tertiary, box);
        reason->setObjectName(QStringLiteral("unavailableReason"));
        column->addWidget(reason);
    }
    if (answer || rule != nullptr) {
        QPushButton* more = linkButton(QStringLiteral("Learn More…"), box);
        more->setObjectName(QStringLiteral("learnMoreButton"));
        connect(more, &QPushButton::clicked, this, &InspectorView::showDetails);
        column->addSpacing(2);
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    return box;
}

} // namespace bytemere
