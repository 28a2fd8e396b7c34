/*
 * Builds the inspector's panel for one target path and keeps it in step with the app model. The
 * panel shows the header, the size and date facts, the safety row, the "Why is this here?" box,
 * the staging and review controls, and a reveal button. The constructor fixes the target's path
 * and kind. refresh() re-reads the model and does nothing once the model's target has moved to
 * another path. Facts, answer, reason, staging and review each live in a Slot that is rebuilt only
 * when the shape remembered for it through changes() differs. Builders clear the label pointers
 * into a slot they replace, so refresh updates only labels that still exist.
 */
#include "app/browse/InspectorItemPanel.h"

#include "app/browse/AnswerView.h"
#include "app/browse/InspectorWidgets.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/browse/InspectorExplanation.h"
#include "app/model/browse/InspectorTexts.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/BadgeViews.h"
#include "app/widgets/BusyIndicator.h"
#include "app/widgets/ButtonAccessible.h"
#include "app/widgets/Divider.h"
#include "app/widgets/ReadableRegion.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/SafetyBadge.h"
#include "app/widgets/Typography.h"
#include "app/widgets/WrappingText.h"
#include "core/platform/PlatformTexts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bytemere {

using namespace inspector;

namespace {

// renderSymbolsAhead draws the same names with the same style and color as the header.
QString targetSymbol(bool isDirectory)
{
    return isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill");
}

// Shared by the header and renderSymbolsAhead, so both size these symbols from the same font
// heights.
constexpr TextStyle targetSymbolStyle = TextStyle::largeTitle;
constexpr TextStyle sourceStyle = TextStyle::caption2;

// The symbol of a folder or a file, the name and the path.
QHBoxLayout* targetHeader(const InspectorTarget& target, QWidget* panel)
{
    // Symbol, then a column of name and path. The name falls back to the path when the target has
    // no name, and the column takes all spare width.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(symbolLabel(targetSymbol(target.isDirectory), targetSymbolStyle,
                          panel->palette().color(QPalette::Highlight), panel),
        0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = new WrappingText(plainText::shownName(target.name.empty() ? target.path : target.name),
        TextStyle::headline, Emphasis::primary, panel);
    name->setObjectName(QStringLiteral("targetName"));
    // The name is capped at two lines and the path at three, so a long path cannot push the facts
    // down indefinitely.
    name->setMaximumLines(2);
    titles->addWidget(name);
    auto* path = new WrappingText(plainText::shownName(target.path), TextStyle::caption, Emphasis::secondary, panel);
    path->setObjectName(QStringLiteral("targetPath"));
    path->setMaximumLines(3);
    titles->addWidget(path);
    header->addLayout(titles, 1);
    return header;
}

// A size that cannot be given as a number: why, in two lines.
QWidget* explainedSize(const QString& title, const QString& detail, QWidget* parent)
{
    // A bold title with a wrapping secondary note beneath it, used for each size case that has no
    // number.
    auto* cell = new QWidget(parent);
    auto* cellColumn = new QVBoxLayout(cell);
    cellColumn->setContentsMargins(0, 0, 0, 0);
    cellColumn->setSpacing(2);
    cellColumn->addWidget(boldLabel(title, TextStyle::callout, cell));
    QLabel* note = typography::plainLabel(detail, TextStyle::caption, Emphasis::secondary, cell);
    note->setWordWrap(true);
    cellColumn->addWidget(note);
    return cell;
}

// Stores `now` as shown and says whether it differs from what was.
template <typename Shape>
bool changes(std::optional<Shape>& shown, const Shape& now)
{
    if (shown == now) {
        return false;
    }
    shown = now;
    return true;
}

} // namespace

// The model must already have a target when the panel is made: its path and kind are read without
// a check and stay fixed for the panel's life.
InspectorItemPanel::InspectorItemPanel(
    AppModel& app, InspectorExplanation& explanation, FileRevealer& revealer, Actions actions, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , explanation_(explanation)
    , revealer_(revealer)
    , actions_(std::move(actions))
    , path_(app.target()->path)
    , isDirectory_(app.target()->isDirectory)
{
    // Copied, so the header is built from one consistent value even if the model's target changes
    // later.
    const InspectorTarget target = *app_.target();
    setObjectName(QStringLiteral("itemPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    // The texts from the name to the answer are one stop of Tab, read line by line; the buttons among
    // them are stops of their own after it.
    installAccessibility();
    reading_ = new ReadableRegion(QStringLiteral("Inspector"), this);
    auto* texts = new QVBoxLayout(reading_);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(14);
    texts->addLayout(targetHeader(target, reading_));
    texts->addWidget(divider(reading_));
    facts_ = new Slot(reading_);
    texts->addWidget(facts_);
    texts->addWidget(divider(reading_));
    texts->addWidget(explanationBox(reading_));
    column->addWidget(reading_);
    // The stretch keeps the staging, review and reveal controls at the bottom when the texts are
    // short.
    column->addStretch(1);
    staging_ = new Slot(this);
    column->addWidget(staging_);
    review_ = new Slot(this);
    column->addWidget(review_);

    QPushButton* reveal
        = wideButton(text(platform::texts::revealInFileManager), QStringLiteral("arrow.up.forward.app"), this);
    reveal->setObjectName(QStringLiteral("revealButton"));
    // The reveal button always uses the path fixed at construction, not the model's current
    // target.
    connect(reveal, &QPushButton::clicked, this, [this] { revealer_.reveal(std::vector<std::string> {path_}); });
    column->addWidget(reveal);
    // The first refresh fills the facts, answer, reason, staging and review slots.
    refresh();
}

// Draws each symbol the panel can show and discards the result: both target kinds in the highlight
// color and every explanation source in the secondary color. Sizes are the font heights of the two
// styles, and the ratio comes from the given widget.
void InspectorItemPanel::renderSymbolsAhead(const QWidget& like)
{
    const qreal ratio = like.devicePixelRatioF();
    const int targetSize = QFontMetrics(typography::font(targetSymbolStyle)).height();
    for (const bool isDirectory : {true, false}) {
        (void)symbolPixmap(targetSymbol(isDirectory), targetSize, like.palette().color(QPalette::Highlight), ratio);
    }
    const int sourceSize = QFontMetrics(typography::font(sourceStyle)).height();
    for (const ExplanationSource source : allExplanationSources) {
        (void)symbolPixmap(
            sourceLabel(source).symbol, sourceSize, typography::foreground(Emphasis::secondary, like.palette()), ratio);
    }
}

// Empty when the model has no target or has moved on to another path. Refresh, stage and mark all
// rely on this, so a panel left from an earlier selection changes nothing.
std::optional<InspectorTarget> InspectorItemPanel::currentTarget() const
{
    const std::optional<InspectorTarget>& target = app_.target();
    if (!target || target->path != path_) {
        return std::nullopt;
    }
    return target;
}

void InspectorItemPanel::refresh()
{
    const std::optional<InspectorTarget> target = currentTarget();
    if (!target) {
        return;
    }
    refreshFacts(*target);
    refreshExplanation();
    // The staging state is looked up by this panel's path, and its slot is rebuilt only when that
    // state changes.
    const StagedState staged = app_.staging().index().state(path_);
    if (changes(stagingShown_, staged)) {
        staging_->replace([this, staged](QWidget* parent) { return stagingBox(staged, parent); });
    }
    refreshReview(*target);
}

// --- Size on disk, last touched and, once explained, the safety

void InspectorItemPanel::refreshFacts(const InspectorTarget& target)
{
    // The first matching flag wins: unreadable, then dataless, then already counted, then
    // measured. An unmeasured item shows a spinner alone until it has a byte, then its running
    // total beside the spinner. For example, 0 bytes unmeasured gives measuring, and 4096 bytes
    // unmeasured gives measuringSoFar.
    FactsShape shape;
    if (target.isUnreadable) {
        shape.size = SizeKind::unreadable;
    } else if (target.isDataless) {
        shape.size = SizeKind::dataless;
    } else if (target.isAlreadyCounted) {
        shape.size = SizeKind::alreadyCounted;
    } else if (target.isMeasured) {
        shape.size = SizeKind::measured;
    } else {
        shape.size = target.bytes < 1 ? SizeKind::measuring : SizeKind::measuringSoFar;
    }
    // A modification time of zero or less means no date row at all.
    shape.hasDate = target.modifiedSec >= 1;
    if (changes(factsShown_, shape)) {
        // Rebuilding the grid through facts() resets the size, date and safety pointers, so each
        // one refers only to a widget in the new grid.
        facts_->replace([this, &shape](QWidget* parent) { return facts(shape, parent); });
    }
    // Safety is refreshed after the facts because a rebuilt grid has no safety row; refreshSafety
    // adds one back when there is an answer.
    refreshSafety(explanation_.explanation());
    // The texts are set on every refresh, not only on a rebuild, so a running total follows the
    // scan without rebuilding the grid.
    if (sizeText_ != nullptr) {
        sizeText_->setText(sizeText(target.bytes));
    }
    if (dateText_ != nullptr) {
        dateText_->setText(dateText(target.modifiedSec));
    }
}

QWidget* InspectorItemPanel::facts(const FactsShape& shape, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Rows are numbered in the order they are added: size first, then the date when there is one,
    // then safety later.
    auto addRow = [&](const QString& label, QWidget* value) {
        QLabel* title = typography::plainLabel(label, TextStyle::callout, Emphasis::secondary, holder);
        // A screen reader reads the holder's children in their order: each label before its value,
        // which was made first.
        title->stackUnder(value);
        grid->addWidget(title, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row++, 1);
    };

    // Only the measured and measuringSoFar cases create a size label, so the other cases leave it
    // null and refresh skips it.
    sizeText_ = nullptr;
    QWidget* size = nullptr;
    switch (shape.size) {
    case SizeKind::unreadable:
        size = explainedSize(
            text(platform::texts::unreadableSize), text(platform::texts::unreadableFolderReason), holder);
        break;
    case SizeKind::dataless:
        size = explainedSize(
            text(platform::texts::noneOnThisComputer), text(platform::texts::storedInCloudNotDownloaded), holder);
        break;
    case SizeKind::alreadyCounted:
        size = explainedSize(QStringLiteral("Counted elsewhere"),
            QStringLiteral("Another path leads to this same folder; its size is shown there."), holder);
        break;
    case SizeKind::measured:
        sizeText_ = boldLabel({}, TextStyle::callout, holder);
        size = sizeText_;
        break;
    case SizeKind::measuring:
    case SizeKind::measuringSoFar: {
        size = new QWidget(holder);
        auto* measuring = new QHBoxLayout(size);
        measuring->setContentsMargins(0, 0, 0, 0);
        measuring->setSpacing(6);
        // measuring shows the spinner before its label, while measuringSoFar shows the number
        // before the spinner.
        if (shape.size == SizeKind::measuring) {
            measuring->addWidget(new BusyIndicator(10, size));
            measuring->addWidget(
                typography::plainLabel(QStringLiteral("Measuring…"), TextStyle::callout, Emphasis::secondary, size));
        } else {
            sizeText_ = boldLabel({}, TextStyle::callout, size);
            measuring->addWidget(sizeText_);
            measuring->addWidget(new BusyIndicator(10, size));
        }
        measuring->addStretch(1);
        break;
    }
    }
    // Every case of the switch sets size, so it is never null here.
    size->setObjectName(QStringLiteral("sizeValue"));
    addRow(QStringLiteral("Size on disk"), size);

    dateText_ = nullptr;
    if (shape.hasDate) {
        dateText_ = typography::plainLabel({}, TextStyle::callout, Emphasis::primary, holder);
        dateText_->setObjectName(QStringLiteral("lastTouched"));
        addRow(QStringLiteral("Last touched"), dateText_);
    }
    // The old grid's safety row goes with it; the new one gets its own.
    safetyTitle_ = nullptr;
    safetyValue_ = nullptr;
    safetyBadge_ = nullptr;
    safetyEstimated_ = nullptr;
    grid->setColumnStretch(1, 1);
    return holder;
}

void InspectorItemPanel::refreshSafety(const std::optional<Explanation>& answer)
{
    // With no answer, the safety row is hidden but kept, so a later answer for the same grid shows
    // it again without building it anew.
    if (!answer) {
        if (safetyValue_ != nullptr) {
            safetyTitle_->hide();
            safetyValue_->hide();
        }
        return;
    }
    // The safety row is built at most once per grid. It is appended as the grid's last row, after
    // size and any date row.
    if (safetyValue_ == nullptr) {
        // The last row of the grid, its label before its value for a screen reader as in the rows above.
        QWidget* holder = facts_->content();
        auto* grid = qobject_cast<QGridLayout*>(holder->layout());
        safetyValue_ = new QWidget(holder);
        safetyValue_->setObjectName(QStringLiteral("safetyValue"));
        auto* safetyRow = new QHBoxLayout(safetyValue_);
        safetyRow->setContentsMargins(0, 0, 0, 0);
        safetyRow->setSpacing(6);
        safetyBadge_ = new SafetyBadge(answer->suggestedSafety, safetyValue_);
        safetyRow->addWidget(safetyBadge_);
        safetyEstimated_ = typography::plainLabel(
            QStringLiteral("estimated"), TextStyle::caption2, Emphasis::tertiary, safetyValue_);
        safetyRow->addWidget(safetyEstimated_);
        safetyRow->addStretch(1);
        safetyTitle_
            = typography::plainLabel(QStringLiteral("Safety"), TextStyle::callout, Emphasis::secondary, holder);
        safetyTitle_->stackUnder(safetyValue_);
        const int row = grid->rowCount();
        grid->addWidget(safetyTitle_, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(safetyValue_, row, 1);
    }
    // A badge given its class lays the grid out again and repaints, even for the same class.
    if (safetyBadge_->safety() != answer->suggestedSafety) {
        safetyBadge_->setSafety(answer->suggestedSafety);
    }
    // The word "estimated" follows the answer's own flag, on every refresh.
    safetyEstimated_->setVisible(answer->isSafetyEstimated());
    safetyTitle_->show();
    safetyValue_->show();
}

// --- "Why is this here?"

QWidget* InspectorItemPanel::explanationBox(QWidget* parent)
{
    // Built once in the constructor. refreshExplanation only fills its slots and shows or hides
    // its parts.
    QFrame* box = roundedBox(quaternaryFill(palette()), parent);
    box->setObjectName(QStringLiteral("explanationBox"));
    // The link at the bottom reaches into the box's margin by its inset, so that its text lines up with
    // the lines above it.
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10 - linkInset, 10, 10, 10);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(linkInset, 0, 0, 0);
    header->addWidget(boldLabel(QStringLiteral("Why is this here?"), TextStyle::subheadline, box));
    header->addStretch(1);
    // The answer's source, its text made before its symbol as the other labels with a symbol are.
    sourceLabel_ = new QWidget(box);
    sourceLabel_->setObjectName(QStringLiteral("sourceLabel"));
    auto* sourceRow = new QHBoxLayout(sourceLabel_);
    sourceRow->setContentsMargins(0, 0, 0, 0);
    sourceRow->setSpacing(4);
    sourceText_ = typography::plainLabel({}, sourceStyle, Emphasis::secondary, sourceLabel_);
    sourceSymbol_ = new QLabel(sourceLabel_);
    sourceRow->addWidget(sourceSymbol_);
    sourceRow->addWidget(sourceText_, 1);
    // The source label stays hidden until refreshSource has an answer to name.
    sourceLabel_->hide();
    header->addWidget(sourceLabel_);
    createMenu_ = new QToolButton(box);
    createMenu_->setObjectName(QStringLiteral("createRecognizerMenu"));
    createMenu_->setIcon(symbolIcon(QStringLiteral("ellipsis.circle")));
    createMenu_->setAutoRaise(true);
    createMenu_->setToolTip(QStringLiteral("Create a recognizer for this location"));
    createMenu_->setAccessibleName(QStringLiteral("More"));
    // The menu opens below the button on a click. Given to the button with setMenu() it would draw an
    // arrow beside the symbol, and hiding that takes a style sheet, which costs the panel a
    // millisecond every time it is built.
    auto* menu = new QMenu(createMenu_);
    // The callback may be empty, so it is checked on each use.
    menu->addAction(QStringLiteral("Create Recognizer…"), this, [this] {
        if (actions_.showCreateRecognizer) {
            actions_.showCreateRecognizer();
        }
    });
    connect(createMenu_, &QToolButton::clicked, menu,
        [this, menu] { menu->popup(createMenu_->mapToGlobal(QPoint(0, createMenu_->height()))); });
    setOpensMenu(*createMenu_, *menu);
    createMenu_->hide();
    header->addWidget(createMenu_);
    column->addLayout(header);

    answer_ = new Slot(box);
    answer_->setContentsMargins(linkInset, 0, 0, 0);
    column->addWidget(answer_);

    // The busy row is shown only while the explanation is being enriched.
    enriching_ = new QWidget(box);
    enriching_->setObjectName(QStringLiteral("enriching"));
    auto* row = new QHBoxLayout(enriching_);
    row->setContentsMargins(linkInset, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new BusyIndicator(16, enriching_));
    row->addWidget(
        typography::plainLabel(QStringLiteral("Investigating…"), TextStyle::caption, Emphasis::secondary, enriching_));
    row->addStretch(1);
    enriching_->hide();
    column->addWidget(enriching_);

    // Holds the reason a model could not answer, and only for a fallback answer.
    reason_ = new Slot(box);
    reason_->setContentsMargins(linkInset, 0, 0, 0);
    column->addWidget(reason_);

    // Two points more above the link than between the box's other lines: the link's own padding.
    learnMore_ = new QWidget(box);
    auto* linkRow = new QVBoxLayout(learnMore_);
    linkRow->setContentsMargins(0, 0, 0, 0);
    QPushButton* more = linkButton(QStringLiteral("Learn More…"), learnMore_);
    more->setObjectName(QStringLiteral("learnMoreButton"));
    connect(more, &QPushButton::clicked, this, [this] {
        if (actions_.showDetails) {
            actions_.showDetails();
        }
    });
    linkRow->addWidget(more, 0, Qt::AlignLeft);
    learnMore_->hide();
    column->addWidget(learnMore_);
    return box;
}

void InspectorItemPanel::refreshExplanation()
{
    const std::optional<Explanation>& answer = explanation_.explanation();
    const std::optional<InspectorTarget> target = currentTarget();
    // A matched recognizer counts only if the heuristics still know its rule ID.
    const bool hasRule = target && target->ruleID && app_.heuristics().rule(*target->ruleID) != nullptr;
    const bool enriching = explanation_.isEnriching();

    refreshSource(answer);
    // Creating a recognizer is offered only when none matched, an answer exists and enrichment has
    // finished.
    createMenu_->setVisible(!hasRule && answer && !enriching);

    if (changes(answerShown_, answer)) {
        auto* shown = qobject_cast<AnswerView*>(answer_->content());
        // An AnswerView that fits the new answer is updated in place. Otherwise the slot is
        // rebuilt, which also shows "Analyzing…" when there is no answer.
        if (answer && shown != nullptr && shown->fits(*answer)) {
            shown->setAnswer(*answer);
        } else {
            replaceAnswer(answer);
        }
    }
    enriching_->setVisible(enriching);

    std::optional<std::string> reason;
    // Only a fallback answer asks why the model was unavailable; for any other source the reason
    // is empty and its slot empties.
    if (answer && answer->source == ExplanationSource::fallback) {
        reason = explanation_.modelUnavailableReason();
    }
    if (changes(reasonShown_, reason)) {
        // Returning no widget when there is no reason clears the slot.
        reason_->replace([&reason](QWidget* parent) -> QWidget* {
            if (!reason) {
                return nullptr;
            }
            auto* shown = new WrappingText(text(*reason), TextStyle::caption, Emphasis::tertiary, parent);
            shown->setObjectName(QStringLiteral("unavailableReason"));
            return shown;
        });
    }
    // "Learn More…" needs something to show: an answer or a matched recognizer.
    learnMore_->setVisible(answer || hasRule);
}

void InspectorItemPanel::refreshSource(const std::optional<Explanation>& answer)
{
    const std::optional<ExplanationSource> source
        = answer ? std::optional<ExplanationSource>(answer->source) : std::nullopt;
    // Nothing changes unless the source differs, so the symbol is not drawn again on each refresh.
    if (!changes(sourceShown_, source)) {
        return;
    }
    if (source) {
        const SourceLabel label = sourceLabel(*source);
        sourceText_->setText(label.text);
        // The symbol's size matches the source text's font height and is drawn at this panel's
        // pixel ratio.
        const int size = QFontMetrics(typography::font(sourceStyle)).height();
        sourceSymbol_->setPixmap(symbolPixmap(label.symbol, size,
            typography::foreground(Emphasis::secondary, sourceLabel_->palette()), devicePixelRatioF()));
    }
    sourceLabel_->setVisible(source.has_value());
}

void InspectorItemPanel::replaceAnswer(const std::optional<Explanation>& answer)
{
    answer_->replace([&answer](QWidget* parent) -> QWidget* {
        if (answer) {
            return new AnswerView(*answer, parent);
        }
        QLabel* analyzing
            = typography::plainLabel(QStringLiteral("Analyzing…"), TextStyle::callout, Emphasis::secondary, parent);
        analyzing->setObjectName(QStringLiteral("analyzing"));
        return analyzing;
    });
}

// --- Staging and review

QWidget* InspectorItemPanel::stagingBox(StagedState state, QWidget* parent)
{
    // The three states give a stage button, a tinted box with an unstage link, or a note that an
    // ancestor folder is staged.
    switch (state) {
    case StagedState::notStaged: {
        QPushButton* stage = wideButton(QStringLiteral("Stage for Deletion"), QStringLiteral("trash"), parent);
        stage->setObjectName(QStringLiteral("stageButton"));
        connect(stage, &QPushButton::clicked, this, [this] {
            if (const std::optional<InspectorTarget> target = currentTarget()) {
                // Staging goes through currentTarget, so a click on a stale panel stages nothing.
                app_.stageTarget(*target);
            }
        });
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
        connect(
            unstage, &QPushButton::clicked, this, [this] { app_.staging().unstage(std::vector<std::string> {path_}); });
        line->addWidget(unstage);
        return box;
    }
    // Covered by an ancestor falls through to the note after the switch, as would any value the
    // switch does not name.
    case StagedState::coveredByAncestor: break;
    }
    QWidget* covered = iconText(QStringLiteral("trash.circle"), QStringLiteral("Inside a folder staged for deletion"),
        TextStyle::caption, Emphasis::secondary, parent);
    covered->setObjectName(QStringLiteral("coveredByStaged"));
    return covered;
}

void InspectorItemPanel::refreshReview(const InspectorTarget& target)
{
    ReviewShape shape;
    // The review state and the stored mark are looked up separately: the state may show the item
    // as reviewed through an ancestor while no mark is stored for it.
    shape.state = app_.isTargetReviewed(target);
    if (const ReviewMark* stored = app_.reviewIndex().mark(path_)) {
        shape.mark = *stored;
    }
    if (changes(reviewShown_, shape)) {
        review_->replace([this, &shape](QWidget* parent) { return reviewBox(shape, parent); });
    }
    // The size-change line exists only in a box built for a stored mark, and its text follows the
    // target's current size.
    if (reviewChange_ != nullptr && shape.mark) {
        // ReviewMark decides what counts as a significant change; the line is hidden otherwise.
        const bool changed = ReviewMark::sizeChangedSignificantly(*shape.mark, target.bytes);
        if (changed) {
            reviewChange_->setText(QStringLiteral("Was ") + sizeText(shape.mark->bytesAtReview)
                + QStringLiteral(" when reviewed — now ") + sizeText(target.bytes) + QStringLiteral("."));
        }
        reviewChange_->setVisible(changed);
    }
}

QWidget* InspectorItemPanel::reviewBox(const ReviewShape& shape, QWidget* parent)
{
    // Cleared first, so only the boxes built for a stored mark leave a size-change line for
    // refreshReview.
    reviewChange_ = nullptr;
    if (!shape.mark) {
        // Without a mark, notReviewed offers the button, and any other state shows that an
        // enclosing folder was reviewed.
        if (shape.state == ReviewState::notReviewed) {
            QPushButton* mark
                = wideButton(QStringLiteral("Mark as Reviewed"), QStringLiteral("checkmark.circle"), parent);
            mark->setObjectName(QStringLiteral("markButton"));
            connect(mark, &QPushButton::clicked, this, [this] {
                if (const std::optional<InspectorTarget> target = currentTarget()) {
                    app_.markTargetReviewed(*target);
                }
            });
            return mark;
        }
        QWidget* inside = iconText(QStringLiteral("checkmark.circle"),
            QStringLiteral("Inside a folder you've reviewed"), TextStyle::caption, Emphasis::secondary, parent);
        inside->setObjectName(QStringLiteral("insideReviewed"));
        return inside;
    }
    const ReviewMark& mark = *shape.mark;
    QFrame* box = roundedBox(quaternaryFill(parent->palette()), parent);
    box->setObjectName(QStringLiteral("reviewedBox"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(10, 10, 10, 10);
    boxColumn->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(new ReviewBadge(shape.state, box));
    QLabel* when = typography::plainLabel(
        QStringLiteral("Reviewed ") + (mark.reviewedAt < 1 ? QStringLiteral("—") : dateText(mark.reviewedAt)),
        TextStyle::callout, Emphasis::primary, box);
    when->setObjectName(QStringLiteral("reviewedAt"));
    line->addWidget(when);
    line->addStretch(1);
    QPushButton* remove = linkButton(QStringLiteral("Remove"), box);
    remove->setObjectName(QStringLiteral("removeMarkButton"));
    connect(
        remove, &QPushButton::clicked, this, [this, storedPath = mark.path] { app_.removeReviewMarks({storedPath}); });
    line->addWidget(remove);
    boxColumn->addLayout(line);
    // Its text follows the target's size; shown only while that differs much from the reviewed size.
    reviewChange_ = typography::plainLabel({}, TextStyle::caption, Emphasis::secondary, box);
    reviewChange_->setObjectName(QStringLiteral("sizeChange"));
    reviewChange_->setWordWrap(true);
    reviewChange_->hide();
    boxColumn->addWidget(reviewChange_);
    // A note is shown only when it exists and is not empty.
    if (mark.note && !mark.note->empty()) {
        boxColumn->addWidget(new WrappingText(text(*mark.note), TextStyle::caption, Emphasis::secondary, box));
    }
    return box;
}

} // namespace bytemere
