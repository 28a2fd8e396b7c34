#include "app/browse/InspectorView.h"

#include "app/browse/InspectorTexts.h"
#include "app/browse/MultiSelectionInspector.h"
#include "app/browse/WrappingText.h"
#include "app/model/AppModel.h"
#include "app/model/InspectorExplanation.h"
#include "app/model/StagingModel.h"
#include "app/platform/FileRevealer.h"
#include "app/platform/SymbolIcon.h"
#include "app/windows/BusyIndicator.h"
#include "app/windows/PlainText.h"
#include "app/windows/Typography.h"
#include "core/decisions/ReviewMark.h"
#include "core/platform/LocaleFormat.h"
#include "core/platform/PlatformTexts.h"
#include "core/taxonomy/SafetyClass.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace bytemere {
namespace {

constexpr int listedLimit = 8;

QString text(std::string_view bytes)
{
    return plainText::fromBytes(bytes);
}

QString bytesText(std::int64_t bytes)
{
    return QString::fromStdString(platform::fileSizeText(bytes));
}

QString dateText(std::int64_t seconds)
{
    return QString::fromStdString(platform::abbreviatedDate(static_cast<double>(seconds)));
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* boldLabel(const QString& value, QWidget* parent)
{
    QLabel* label = typography::plainLabel(value, TextStyle::callout, Emphasis::primary, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* symbolLabel(const QString& symbol, TextStyle style, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const int size = QFontMetrics(typography::font(style)).height();
    label->setPixmap(symbolPixmap(symbol, size, color, parent->devicePixelRatioF()));
    return label;
}

// A symbol and a text in one row, the way a label with an icon reads.
QWidget* iconText(const QString& symbol, const QString& value, TextStyle style, Emphasis emphasis, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* label = typography::plainLabel(value, style, emphasis, row);
    layout->addWidget(symbolLabel(symbol, style, typography::foreground(emphasis, row->palette()), row));
    layout->addWidget(label, 1);
    return row;
}

QPushButton* wideButton(const QString& value, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(symbolIcon(symbol), value, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(button->sizeHint().height() + 8);
    return button;
}

QPushButton* linkButton(const QString& value, QWidget* parent)
{
    auto* button = new QPushButton(value, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(typography::font(TextStyle::callout));
    QPalette colours = button->palette();
    colours.setColor(QPalette::ButtonText, colours.color(QPalette::Link));
    button->setPalette(colours);
    return button;
}

// A rounded box filled with `fill`, holding `content`'s layout padded by 10.
QFrame* roundedBox(const QColor& fill, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("roundedBox"));
    box->setStyleSheet(QStringLiteral("QFrame#roundedBox { background: rgba(%1, %2, %3, %4); border-radius: 8px; }")
                           .arg(fill.red())
                           .arg(fill.green())
                           .arg(fill.blue())
                           .arg(fill.alphaF()));
    return box;
}

QColor quaternaryFill(const QPalette& palette)
{
    QColor fill = typography::foreground(Emphasis::quaternary, palette);
    fill.setAlphaF(fill.alphaF() * 0.5F);
    return fill;
}

} // namespace

InspectorView::InspectorView(AppModel& app, FileRevealer& revealer, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , revealer_(revealer)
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

void InspectorView::rebuild()
{
    // A button of the old body may be the sender of this change: it goes once its handler is done.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    QWidget* body = nullptr;
    if (app_.multiSelection().size() >= 2) {
        body = new MultiSelectionInspector(app_, revealer_, app_.multiSelection(), listedLimit);
    } else if (app_.target()) {
        body = itemPanel(nullptr);
    } else {
        body = emptyState(nullptr);
    }
    scroll_->setWidget(body);
}

QWidget* InspectorView::emptyState(QWidget* parent)
{
    auto* empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("noSelection"));
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    QLabel* icon = symbolLabel(QStringLiteral("sidebar.right"), TextStyle::largeTitle,
        typography::foreground(Emphasis::secondary, empty->palette()), empty);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = typography::plainLabel(QStringLiteral("No selection"), TextStyle::title3, Emphasis::primary, empty);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title, 0, Qt::AlignHCenter);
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
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(symbolLabel(target.isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill"),
                          TextStyle::largeTitle, panel->palette().color(QPalette::Highlight), panel),
        0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = new WrappingText(text(target.name.empty() ? target.path : target.name), TextStyle::headline,
        Emphasis::primary, panel);
    name->setObjectName(QStringLiteral("targetName"));
    titles->addWidget(name);
    auto* path = new WrappingText(text(target.path), TextStyle::caption, Emphasis::secondary, panel);
    path->setObjectName(QStringLiteral("targetPath"));
    titles->addWidget(path);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addWidget(divider(panel));

    // Facts grid.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    auto addRow = [&](const QString& label, QWidget* value) {
        grid->addWidget(typography::plainLabel(label, TextStyle::callout, Emphasis::secondary, panel), row, 0,
            Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row++, 1);
    };
    auto explainedSize = [&](std::string_view title, const QString& detail) {
        auto* cell = new QWidget(panel);
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(2);
        cellColumn->addWidget(boldLabel(text(title), cell));
        QLabel* note = typography::plainLabel(detail, TextStyle::caption, Emphasis::secondary, cell);
        note->setWordWrap(true);
        cellColumn->addWidget(note);
        return cell;
    };
    QWidget* size = nullptr;
    if (target.isDataless) {
        size = explainedSize(platform::texts::noneOnThisComputer, text(platform::texts::storedInCloudNotDownloaded));
    } else if (target.isAlreadyCounted) {
        size = explainedSize("Counted elsewhere",
            QStringLiteral("Another path leads to this same folder; its size is shown there."));
    } else if (target.isMeasured) {
        size = boldLabel(bytesText(target.bytes), panel);
    } else {
        size = new QWidget(panel);
        auto* measuring = new QHBoxLayout(size);
        measuring->setContentsMargins(0, 0, 0, 0);
        measuring->setSpacing(6);
        if (target.bytes < 1) {
            measuring->addWidget(new BusyIndicator(10, size));
            measuring->addWidget(typography::plainLabel(
                QStringLiteral("Measuring…"), TextStyle::callout, Emphasis::secondary, size));
        } else {
            measuring->addWidget(boldLabel(bytesText(target.bytes), size));
            measuring->addWidget(new BusyIndicator(10, size));
        }
        measuring->addStretch(1);
    }
    size->setObjectName(QStringLiteral("sizeValue"));
    addRow(QStringLiteral("Size on disk"), size);
    if (target.modifiedSec >= 1) {
        addRow(QStringLiteral("Last touched"),
            typography::plainLabel(dateText(target.modifiedSec), TextStyle::callout, Emphasis::primary, panel));
    }
    if (const std::optional<Explanation>& answer = explanation_->explanation()) {
        auto* safety = new QWidget(panel);
        safety->setObjectName(QStringLiteral("safetyValue"));
        auto* safetyRow = new QHBoxLayout(safety);
        safetyRow->setContentsMargins(0, 0, 0, 0);
        safetyRow->setSpacing(6);
        safetyRow->addWidget(boldLabel(text(displayName(answer->suggestedSafety)), safety));
        if (answer->isSafetyEstimated()) {
            safetyRow->addWidget(
                typography::plainLabel(QStringLiteral("estimated"), TextStyle::caption2, Emphasis::tertiary, safety));
        }
        safetyRow->addStretch(1);
        addRow(QStringLiteral("Safety"), safety);
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addWidget(divider(panel));

    column->addWidget(explanationBox(panel));
    column->addStretch(1);

    // Staging box.
    switch (app_.staging().index().state(target.path)) {
    case StagedState::notStaged: {
        QPushButton* stage = wideButton(QStringLiteral("Stage for Deletion"), QStringLiteral("trash"), panel);
        stage->setObjectName(QStringLiteral("stageButton"));
        connect(stage, &QPushButton::clicked, this, [this, target] { app_.stageTarget(target); });
        column->addWidget(stage);
        break;
    }
    case StagedState::staged: {
        QFrame* box = roundedBox(QColor(255, 149, 0, 31), panel);
        box->setObjectName(QStringLiteral("stagedBox"));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(6);
        line->addWidget(symbolLabel(QStringLiteral("trash.circle.fill"), TextStyle::callout, typography::orange(), box));
        line->addWidget(
            typography::plainLabel(QStringLiteral("Staged for deletion"), TextStyle::callout, Emphasis::primary, box));
        line->addStretch(1);
        QPushButton* unstage = linkButton(QStringLiteral("Unstage"), box);
        unstage->setObjectName(QStringLiteral("unstageButton"));
        connect(unstage, &QPushButton::clicked, this,
            [this, path = target.path] { app_.staging().unstage(std::vector<std::string> { path }); });
        line->addWidget(unstage);
        column->addWidget(box);
        break;
    }
    case StagedState::coveredByAncestor:
        column->addWidget(iconText(QStringLiteral("trash.circle"), QStringLiteral("Inside a folder staged for deletion"),
            TextStyle::caption, Emphasis::secondary, panel));
        break;
    }

    // Review box.
    const ReviewState review = app_.isTargetReviewed(target);
    if (const ReviewMark* stored = app_.reviewIndex().mark(target.path)) {
        const ReviewMark mark = *stored;
        QFrame* box = roundedBox(quaternaryFill(panel->palette()), panel);
        box->setObjectName(QStringLiteral("reviewedBox"));
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(10, 10, 10, 10);
        boxColumn->setSpacing(6);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), TextStyle::callout,
            review == ReviewState::reviewed ? QColor(52, 199, 89) : typography::foreground(Emphasis::secondary, box->palette()),
            box));
        line->addWidget(typography::plainLabel(
            QStringLiteral("Reviewed ") + (mark.reviewedAt < 1 ? QStringLiteral("—") : dateText(mark.reviewedAt)),
            TextStyle::callout, Emphasis::primary, box));
        line->addStretch(1);
        QPushButton* remove = linkButton(QStringLiteral("Remove"), box);
        remove->setObjectName(QStringLiteral("removeMarkButton"));
        connect(remove, &QPushButton::clicked, this,
            [this, storedPath = mark.path] { app_.saveReviewMarks(app_.reviewMarks().removing(storedPath)); });
        line->addWidget(remove);
        boxColumn->addLayout(line);
        if (ReviewMark::sizeChangedSignificantly(mark, target.bytes)) {
            QLabel* change = typography::plainLabel(QStringLiteral("Was ") + bytesText(mark.bytesAtReview)
                    + QStringLiteral(" when reviewed — now ") + bytesText(target.bytes) + QStringLiteral("."),
                TextStyle::caption, Emphasis::secondary, box);
            change->setWordWrap(true);
            boxColumn->addWidget(change);
        }
        if (mark.note && !mark.note->empty()) {
            boxColumn->addWidget(new WrappingText(text(*mark.note), TextStyle::caption, Emphasis::secondary, box));
        }
        column->addWidget(box);
    } else if (review == ReviewState::notReviewed) {
        QPushButton* markButton = wideButton(QStringLiteral("Mark as Reviewed"), QStringLiteral("checkmark.circle"), panel);
        markButton->setObjectName(QStringLiteral("markButton"));
        connect(markButton, &QPushButton::clicked, this, [this, target] { app_.markTargetReviewed(target); });
        column->addWidget(markButton);
    } else {
        column->addWidget(iconText(QStringLiteral("checkmark.circle"), QStringLiteral("Inside a folder you've reviewed"),
            TextStyle::caption, Emphasis::secondary, panel));
    }

    QPushButton* reveal
        = wideButton(text(platform::texts::revealInFileManager), QStringLiteral("arrow.up.forward.app"), panel);
    reveal->setObjectName(QStringLiteral("revealButton"));
    connect(reveal, &QPushButton::clicked, this,
        [this, path = target.path] { revealer_.reveal(std::vector<std::string> { path }); });
    column->addWidget(reveal);
    return panel;
}

QWidget* InspectorView::explanationBox(QWidget* parent)
{
    const std::optional<Explanation>& answer = explanation_->explanation();
    QFrame* box = roundedBox(quaternaryFill(parent->palette()), parent);
    box->setObjectName(QStringLiteral("explanationBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    QLabel* title = typography::plainLabel(QStringLiteral("Why is this here?"), TextStyle::subheadline, Emphasis::primary, box);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    if (answer) {
        const SourceLabel source = sourceLabel(answer->source);
        QWidget* label = iconText(source.symbol, source.text, TextStyle::caption2, Emphasis::secondary, box);
        label->setObjectName(QStringLiteral("sourceLabel"));
        header->addWidget(label);
    }
    column->addLayout(header);

    if (answer) {
        auto* what = new WrappingText(text(answer->whatItIs), TextStyle::callout, Emphasis::primary, box);
        what->setObjectName(QStringLiteral("whatItIs"));
        column->addWidget(what);
        column->addWidget(new WrappingText(text(answer->whyItExists), TextStyle::callout, Emphasis::secondary, box));
        if (answer->origin) {
            column->addWidget(new WrappingText(
                QStringLiteral("Created by ") + text(*answer->origin), TextStyle::caption, Emphasis::tertiary, box));
        }
        const std::vector<Evidence> facts = factPreview(*answer);
        if (!facts.empty()) {
            auto* grid = new QGridLayout;
            grid->setContentsMargins(0, 2, 0, 0);
            grid->setVerticalSpacing(3);
            grid->setHorizontalSpacing(6);
            grid->setColumnMinimumWidth(0, 92);
            int row = 0;
            for (const Evidence& fact : facts) {
                QLabel* label = typography::plainLabel(text(fact.label), TextStyle::caption, Emphasis::tertiary, box);
                label->setFixedWidth(92);
                label->setWordWrap(true);
                grid->addWidget(label, row, 0, Qt::AlignTop);
                grid->addWidget(new WrappingText(text(fact.value), TextStyle::caption, Emphasis::secondary, box), row++, 1);
            }
            grid->setColumnStretch(1, 1);
            column->addLayout(grid);
        }
    } else {
        QLabel* analyzing = typography::plainLabel(QStringLiteral("Analyzing…"), TextStyle::callout, Emphasis::secondary, box);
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
        row->addWidget(
            typography::plainLabel(QStringLiteral("Investigating…"), TextStyle::caption, Emphasis::secondary, enriching));
        row->addStretch(1);
        column->addWidget(enriching);
    }
    if (answer && answer->source == ExplanationSource::fallback && explanation_->modelUnavailableReason()) {
        auto* reason = new WrappingText(
            text(*explanation_->modelUnavailableReason()), TextStyle::caption, Emphasis::tertiary, box);
        reason->setObjectName(QStringLiteral("unavailableReason"));
        column->addWidget(reason);
    }
    return box;
}

} // namespace bytemere
