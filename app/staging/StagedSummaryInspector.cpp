/*
 * Builds the staged summary panel: a header with the item count, the staged total over a bar split
 * by risk group, a row per group, the last removal's report and the removal buttons. Each change
 * of staging, scan session or heuristics goes through scheduleRebuild, which runs a single rebuild
 * on a later turn of the event loop. rebuild() reads the current state, builds a whole new body
 * widget and swaps it in for the old one. The buttons ask the AppModel to remove every staged
 * item, by trash or permanently.
 */
#include "app/staging/StagedSummaryInspector.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/StagedEntry.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/SizeText.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/model/staging/StagedSummary.h"
#include "app/platform/SymbolIcon.h"
#include "app/staging/StagedRowDelegate.h"
#include "app/widgets/Divider.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/Typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace bytemere {

namespace {

constexpr int margin = 14;

// The label is at least 18 wide whatever the symbol's side, so the 14 and 15 sized symbols leave
// their texts starting at the same x.
QLabel* symbolLabel(const QString& symbol, int side, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(symbolPixmap(symbol, side, color, parent->devicePixelRatioF()));
    label->setFixedWidth(std::max(side, 18));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// The groups side by side in one capsule, each as wide as its share.
class CompositionBar final : public QWidget {
public:
    // Keeps its own copy of the groups and the total, so it paints the state from the rebuild that
    // made it.
    CompositionBar(std::vector<StagedRiskGroup> groups, std::int64_t total, QWidget* parent)
        : QWidget(parent)
        , groups_(std::move(groups))
        , total_(total)
    {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The rows under it say what it shows.
        hideFromAccessibility(*this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        // A corner radius of half the height turns the rectangle into a capsule. Clipping to it
        // rounds the outer ends of the first and last segments.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setClipPath(capsule);
        // compositionWidths must return one width per group, since the loop indexes both by i.
        // Each segment is followed by a 2-pixel gap.
        const std::vector<double> widths = compositionWidths(groups_, total_, width());
        double x = 0;
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            QColor fill = riskColor(color(groups_[i].risk), palette());
            fill.setAlphaF(0.85F);
            painter.fillRect(QRectF(x, 0, widths[i], height()), fill);
            x += widths[i] + 2;
        }
    }

private:
    std::vector<StagedRiskGroup> groups_;
    std::int64_t total_;
};

// The trash symbol, "Staged" and the count of items.
QHBoxLayout* header(std::size_t count, QWidget* body)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* symbol = new QLabel(body);
    symbol->setPixmap(symbolPixmap(QStringLiteral("trash"), 30, typography::orange(), body->devicePixelRatioF()));
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(typography::plainLabel(QStringLiteral("Staged"), TextStyle::headline, Emphasis::primary, body));
    // The object name lets findChild locate the count label; the total and report labels below are
    // named the same way.
    QLabel* countLine = typography::plainLabel(stagedCountLine(count), TextStyle::caption, Emphasis::secondary, body);
    countLine->setObjectName(QStringLiteral("stagedCount"));
    titles->addWidget(countLine);
    header->addLayout(titles, 1);
    return header;
}

// The staged total over the composition bar, then a row per risk group: its symbol, title, size and caption.
void addGroups(QVBoxLayout& column, const std::vector<StagedRiskGroup>& groups, std::int64_t total, QWidget* body)
{
    auto* totals = new QVBoxLayout;
    totals->setSpacing(8);
    QLabel* totalLabel = typography::plainLabel(sizeText(total), TextStyle::title, Emphasis::primary, body);
    totalLabel->setObjectName(QStringLiteral("stagedTotal"));
    QFont totalFont = totalLabel->font();
    totalFont.setWeight(QFont::DemiBold);
    totalLabel->setFont(totalFont);
    totals->addWidget(totalLabel);
    totals->addWidget(new CompositionBar(groups, total, body));
    column.addLayout(totals);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    for (const StagedRiskGroup& group : groups) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(symbolLabel(symbolName(group.risk), 15, riskColor(color(group.risk), body->palette()), body), 0,
            Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* titleLine = new QHBoxLayout;
        titleLine->addWidget(typography::plainLabel(title(group.risk), TextStyle::callout, Emphasis::primary, body));
        titleLine->addStretch(1);
        titleLine->addWidget(
            typography::plainLabel(sizeText(group.bytes), TextStyle::callout, Emphasis::primary, body));
        texts->addLayout(titleLine);
        QLabel* caption = typography::plainLabel(groupCaption(group), TextStyle::caption, Emphasis::secondary, body);
        caption->setWordWrap(true);
        texts->addWidget(caption);
        row->addLayout(texts, 1);
        rows->addLayout(row);
    }
    column.addLayout(rows);
}

// The last removal's report: what was removed (with the note on what the Trash already held) and what failed.
QVBoxLayout* reportSection(const RemovalReportLines& lines, QWidget* body)
{
    auto* section = new QVBoxLayout;
    section->setSpacing(4);
    // Adds a symbol and wrapping text as one line of the section. It returns the label so the
    // caller can name it.
    const auto labelled = [&](const QString& symbolName, const QColor& tint, const QString& text) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(symbolLabel(symbolName, 14, tint, body), 0, Qt::AlignTop);
        QLabel* label = typography::plainLabel(text, TextStyle::callout, Emphasis::primary, body);
        label->setWordWrap(true);
        line->addWidget(label, 1);
        section->addLayout(line);
        return label;
    };
    if (lines.success) {
        labelled(QStringLiteral("checkmark.circle.fill"), QColor(52, 199, 89), *lines.success)
            ->setObjectName(QStringLiteral("reportSuccess"));
        // The trash note is shown only under a success line, never on its own.
        if (lines.trashNote) {
            QLabel* note = typography::plainLabel(*lines.trashNote, TextStyle::caption, Emphasis::secondary, body);
            note->setWordWrap(true);
            note->setObjectName(QStringLiteral("reportTrashNote"));
            section->addWidget(note);
        }
    }
    if (lines.failure) {
        labelled(QStringLiteral("exclamationmark.triangle.fill"), typography::orange(), *lines.failure)
            ->setObjectName(QStringLiteral("reportFailure"));
    }
    return section;
}

} // namespace

StagedSummaryInspector::StagedSummaryInspector(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("stagedSummary"));
    layout_->setContentsMargins(0, 0, 0, 0);

    StagingModel& staging = app_.staging();
    ScanSessionModel& session = app_.session();
    // All three staging signals lead to the same coalesced rebuild.
    for (auto signal : {&StagingModel::fileChanged, &StagingModel::lastReportChanged, &StagingModel::progressChanged}) {
        connect(&staging, signal, this, &StagedSummaryInspector::scheduleRebuild);
    }
    connect(&session, &ScanSessionModel::versionChanged, this, &StagedSummaryInspector::scheduleRebuild);
    connect(&session, &ScanSessionModel::isScanningChanged, this, &StagedSummaryInspector::scheduleRebuild);
    connect(&app_, &AppModel::heuristicsChanged, this, &StagedSummaryInspector::scheduleRebuild);
    // The panel is built once right away, so it has a body before any signal arrives.
    rebuild();
}

// Several signals in one event-loop turn set rebuildPending_ only once, so they cause just one
// rebuild. The timer's context is this widget, so the call is dropped if the widget is destroyed
// before it fires.
void StagedSummaryInspector::scheduleRebuild()
{
    if (rebuildPending_) {
        return;
    }
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuild();
    });
}

void StagedSummaryInspector::rebuild()
{
    // The entries, report and scanning state are read once at the start, so the whole body
    // reflects a single moment.
    const std::vector<StagedEntry> entries = stagedEntries(app_);
    const std::optional<StagingModel::Report>& report = app_.staging().lastReport();
    const bool isScanning = app_.session().isScanning();

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("stagedSummaryBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(14);
    column->addLayout(header(entries.size(), body));

    // With nothing staged, only the header is built, plus the report when there is one.
    if (!entries.empty()) {
        column->addWidget(divider(body, DividerLine::mid));
        addGroups(*column, riskGroups(entries), totalBytes(entries), body);
    }

    // A run whose every item had vanished has neither line: the notice told the user.
    if (const std::optional<RemovalReportLines> lines = report ? std::optional(reportLines(*report)) : std::nullopt;
        lines && (lines->success || lines->failure)) {
        column->addWidget(divider(body, DividerLine::mid));
        column->addLayout(reportSection(*lines, body));
    }

    // The buttons and the waiting note appear only while something is staged.
    if (!entries.empty()) {
        column->addWidget(divider(body, DividerLine::mid));
        column->addWidget(actions(isScanning, body));
        if (isScanning) {
            QLabel* waiting = typography::plainLabel(
                QStringLiteral("Removal waits for the scan to finish."), TextStyle::caption, Emphasis::secondary, body);
            waiting->setObjectName(QStringLiteral("removalWaits"));
            waiting->setWordWrap(true);
            column->addWidget(waiting);
        }
    }

    // The stretch keeps the sections at the top when the panel is taller than its content.
    column->addStretch(1);

    // A button of the old body may be the sender of this change: it goes once its handler is done.
    if (body_ != nullptr) {
        // The old body is taken out of the layout and hidden at once, so it never shows next to
        // the new one while its deletion waits.
        layout_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    layout_->addWidget(body);
}

// Both buttons pass std::nullopt with their method to requestRemoval, which stands for every
// staged item.
QWidget* StagedSummaryInspector::actions(bool isScanning, QWidget* body)
{
    auto* actions = new QWidget(body);
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(8);
    auto* moveAll
        = new QPushButton(symbolIcon(QStringLiteral("trash")), QStringLiteral("Move All to Trash\u2026"), actions);
    moveAll->setObjectName(QStringLiteral("moveAllToTrash"));
    moveAll->setMinimumHeight(32);
    // Being the default button, it responds to Return in this panel.
    moveAll->setDefault(true);
    // The style draws a default button alike with the keyboard on it and without.
    showFocusRing(*moveAll);
    connect(moveAll, &QPushButton::clicked, this,
        [this] { app_.requestRemoval(std::nullopt, RemovalMethod::moveToTrash); });
    actionColumn->addWidget(moveAll);
    auto* permanently = new QPushButton(QStringLiteral("Delete Permanently\u2026"), actions);
    permanently->setObjectName(QStringLiteral("deleteAllPermanently"));
    permanently->setFlat(true);
    showFocusRing(*permanently);
    permanently->setCursor(Qt::PointingHandCursor);
    permanently->setFont(typography::font(TextStyle::callout));
    QPalette red = permanently->palette();
    // Only ButtonText changes, so the flat button keeps the rest of its palette.
    red.setColor(QPalette::ButtonText, QColor(255, 59, 48));
    permanently->setPalette(red);
    connect(permanently, &QPushButton::clicked, this,
        [this] { app_.requestRemoval(std::nullopt, RemovalMethod::deletePermanently); });
    actionColumn->addWidget(permanently, 0, Qt::AlignHCenter);
    // This is read only when the body is built, so the enabled state changes only through a later
    // rebuild.
    actions->setEnabled(!isScanning && !app_.staging().isRemoving());
    return actions;
}

} // namespace bytemere
