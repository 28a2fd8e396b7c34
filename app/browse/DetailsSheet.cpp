/*
 * A window-modal dialog that details the inspector's current target: a header with icon, name and
 * path, a scrolling body and a footer with Copy and Done. Whenever the target, the heuristics, the
 * explanation or its enriching state changes, rebuild throws away the whole body content and
 * builds it anew with accessibility events muted. build picks one of two layouts. Without a
 * matching rule, the explanation's texts come first, then the details. With a rule, the
 * recognizer's widget comes first, then a collapsible "All Details" group. Both layouts share
 * detailsBlock, and the header icon also updates on its own when the icon store delivers the
 * target's icon.
 */
#include "app/browse/DetailsSheet.h"

#include "app/browse/InspectorWidgets.h"
#include "app/model/app/AppModel.h"
#include "app/model/browse/DetailsSummary.h"
#include "app/model/browse/InspectorExplanation.h"
#include "app/model/common/PlainText.h"
#include "app/model/desktop/IconStore.h"
#include "app/platform/DesktopIconLoading.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/AccessibleStateSignal.h"
#include "app/widgets/BusyIndicator.h"
#include "app/widgets/Divider.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/ReadableRegion.h"
#include "app/widgets/Typography.h"
#include "app/widgets/WindowPlacement.h"
#include "app/widgets/WrappingText.h"
#include "core/platform/PlatformTexts.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace bytemere {

using namespace inspector;

namespace {

// Width of the label column and the gap after it; notes are indented by their sum, 138 px, so they
// sit under the value.
constexpr int rowLabelWidth = 128;
constexpr int rowSpacing = 10;
constexpr int iconSide = 44;

// Builds one label/value line, the label fixed at 128 px and wrapping, the value taking the rest.
// A note line is added only when the row has a non-empty note.
QWidget* detailRow(const DetailRow& row, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("detailRow"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(rowSpacing);
    QLabel* label = typography::plainLabel(text(row.label), TextStyle::callout, Emphasis::secondary, holder);
    label->setFixedWidth(rowLabelWidth);
    label->setWordWrap(true);
    line->addWidget(label, 0, Qt::AlignTop);
    auto* value = new WrappingText(text(row.value), TextStyle::callout, Emphasis::primary, holder);
    value->setObjectName(QStringLiteral("value"));
    line->addWidget(value, 1);
    column->addLayout(line);
    if (row.note && !row.note->empty()) {
        auto* note = new WrappingText(text(*row.note), TextStyle::caption, Emphasis::tertiary, holder);
        note->setObjectName(QStringLiteral("note"));
        auto* noteLine = new QHBoxLayout;
        noteLine->setContentsMargins(rowLabelWidth + rowSpacing, 0, 0, 0);
        noteLine->addWidget(note);
        column->addLayout(noteLine);
    }
    return holder;
}

// A bold subheadline in the secondary colour, used for the fact-group headings and the "No
// supporting facts" heading.
QLabel* sectionTitle(const QString& title, QWidget* parent)
{
    QLabel* label = boldLabel(title, TextStyle::subheadline, parent);
    typography::setForeground(label, typography::foreground(Emphasis::secondary, label->palette()));
    return label;
}

} // namespace

DetailsSheet::DetailsSheet(
    AppModel& app, const InspectorExplanation& explanation, QWidget* parent, RecognizerDetailFactory recognizerDetail)
    : QDialog(parent)
    , app_(app)
    , explanation_(explanation)
    , recognizerDetail_(std::move(recognizerDetail))
{
    setObjectName(QStringLiteral("detailsSheet"));
    // Window modality blocks input only to the parent window, not to the whole application.
    setWindowModality(Qt::WindowModal);
    // Never taller or wider than the screen: on a small or scaled one the body scrolls, and the buttons
    // stay in reach.
    setFixedSize(windowPlacement::boundedOnScreen(QSize(540, 620), *this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 18, 18, 18);
    header->setSpacing(12);
    icon_ = new QLabel(this);
    icon_->setFixedSize(iconSide, iconSide);
    icon_->setAlignment(Qt::AlignCenter);
    header->addWidget(icon_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    name_ = typography::plainLabel({}, TextStyle::headline, Emphasis::primary, this);
    name_->setObjectName(QStringLiteral("name"));
    name_->setWordWrap(true);
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(name_);
    path_ = typography::plainLabel({}, TextStyle::caption, Emphasis::secondary, this);
    path_->setObjectName(QStringLiteral("path"));
    path_->setWordWrap(true);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titles->addWidget(path_);
    header->addLayout(titles, 1);
    layout->addLayout(header);
    layout->addWidget(divider(this));

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    // A control in it that takes the focus is scrolled to.
    keepFocusInView(*scroll_);
    layout->addWidget(scroll_, 1);
    // The body's texts take the focus first, read line by line, the line the keyboard reaches scrolled
    // into view; they stay one object while what they show is rebuilt, so the keyboard stays on them.
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(18, 18, 18, 18);
    reading_ = new ReadableRegion(QStringLiteral("Details"), body);
    auto* readingColumn = new QVBoxLayout(reading_);
    readingColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(reading_);
    bodyColumn->addStretch(1);
    scroll_->setWidget(body);
    // Maps the line's rect from the reading region into the scroll body's coordinates and keeps
    // its centre visible. The vertical margin is half the line height plus 18, so a 20 px line
    // keeps 28 px of margin above and below.
    connect(reading_, &ReadableRegion::currentLineMoved, this, [this](const QRect& where) {
        const QRect shown(reading_->mapTo(scroll_->widget(), where.topLeft()), where.size());
        scroll_->ensureVisible(shown.center().x(), shown.center().y(), 0, shown.height() / 2 + 18);
    });
    layout->addWidget(divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(14, 14, 14, 14);
    copy_ = new QPushButton(QStringLiteral("Copy"), this);
    copy_->setObjectName(QStringLiteral("copyButton"));
    connect(copy_, &QPushButton::clicked, this, &DetailsSheet::copySummary);
    footer->addWidget(copy_);
    footer->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    layout->addLayout(footer);

    // Any of these four signals rebuilds the whole body.
    connect(&app_, &AppModel::targetChanged, this, &DetailsSheet::rebuild);
    connect(&app_, &AppModel::heuristicsChanged, this, &DetailsSheet::rebuild);
    connect(&explanation_, &InspectorExplanation::explanationChanged, this, &DetailsSheet::rebuild);
    connect(&explanation_, &InspectorExplanation::isEnrichingChanged, this, &DetailsSheet::rebuild);
    // The store signals icons for every path; only the current target's path refreshes the header
    // icon.
    connect(&app_.icons(), &IconStore::iconChanged, this, [this](const QByteArray& path) {
        if (app_.target() && path.toStdString() == app_.target()->path) {
            updateIcon();
        }
    });
    // The first build runs once the widgets it fills exist.
    rebuild();
}

QWidget* DetailsSheet::body() const
{
    return scroll_->widget();
}

void DetailsSheet::copySummary() const
{
    // With no target, Copy leaves the clipboard as it is.
    if (const std::optional<InspectorTarget>& target = app_.target()) {
        QGuiApplication::clipboard()->setText(
            text(copySummaryText(*target, explanation_.explanation(), app_.ruleHomePath())));
    }
}

void DetailsSheet::updateIcon()
{
    const std::optional<InspectorTarget>& target = app_.target();
    if (!target) {
        icon_->clear();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // The file's own icon is preferred. Without one, a 36 px folder or document symbol in the
    // highlight colour fills the 44 px frame.
    const QIcon found = iconFromStore(app_.icons().icon(target->path, target->isDirectory));
    if (!found.isNull()) {
        icon_->setPixmap(found.pixmap(QSize(iconSide, iconSide), ratio));
        return;
    }
    const QString symbol = target->isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill");
    icon_->setPixmap(symbolPixmap(symbol, 36, palette().color(QPalette::Highlight), ratio));
}

void DetailsSheet::rebuild()
{
    // Built unheard, and told once: each of its texts would tell its own news, dozens of them, and a reader
    // flooded with them drops some. What it shows is read when the reader goes there.
    {
        const AccessibilityMute mute;
        build();
    }
    // Only a visible sheet with content announces it.
    if (isVisible() && content_ != nullptr) {
        tellShown(*content_, true);
    }
}

void DetailsSheet::build()
{
    const std::optional<InspectorTarget>& target = app_.target();
    updateIcon();
    name_->setText(target ? plainText::shownName(target->name) : QString());
    // The window is named after the item it tells of, on the title bar and to a screen reader alike.
    setWindowTitle(name_->text().isEmpty() ? QStringLiteral("Details") : name_->text());
    setAccessibleName(windowTitle());
    path_->setText(target ? plainText::shownName(displayPath(target->path, app_.ruleHomePath())) : QString());

    // Setting a null parent takes the old content out of the reading region at once, while
    // deleteLater postpones its destruction until control returns to the event loop.
    if (content_ != nullptr) {
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    auto* body = new QWidget(reading_);
    content_ = body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    reading_->layout()->addWidget(body);
    // With no target, the body stays one empty widget.
    if (!target) {
        return;
    }
    const std::optional<Explanation>& answer = explanation_.explanation();
    // rule stays null when the target has no rule ID or when the heuristics have no rule under it.
    const HeuristicRule* rule = target->ruleID ? app_.heuristics().rule(*target->ruleID) : nullptr;
    if (rule == nullptr) {
        if (answer) {
            auto* block = new QWidget(body);
            block->setObjectName(QStringLiteral("explanationBlock"));
            auto* blockColumn = new QVBoxLayout(block);
            blockColumn->setContentsMargins(0, 0, 0, 0);
            blockColumn->setSpacing(6);
            blockColumn->addWidget(
                new WrappingText(text(answer->whatItIs), TextStyle::headline, Emphasis::primary, block));
            blockColumn->addWidget(
                new WrappingText(text(answer->whyItExists), TextStyle::callout, Emphasis::secondary, block));
            if (answer->origin) {
                blockColumn->addWidget(new WrappingText(QStringLiteral("Created by ") + text(*answer->origin),
                    TextStyle::caption, Emphasis::tertiary, block));
            }
            column->addWidget(block);
        }
        column->addWidget(detailsBlock(body));
    } else {
        if (recognizerDetail_) {
            column->addWidget(recognizerDetail_(*rule, body));
        }
        // The group's own column puts its 10 points above the details; a negative margin against the
        // body's spacing would hand the rows less height than they ask for.
        auto* group = new QWidget(body);
        auto* groupColumn = new QVBoxLayout(group);
        groupColumn->setContentsMargins(0, 0, 0, 0);
        groupColumn->setSpacing(10);
        auto* disclosure = new QToolButton(group);
        disclosure->setObjectName(QStringLiteral("allDetails"));
        disclosure->setText(QStringLiteral("All Details"));
        disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        disclosure->setAutoRaise(true);
        disclosure->setCheckable(true);
        // receiptsExpanded_ is a member, so whether "All Details" is open survives each rebuild.
        disclosure->setChecked(receiptsExpanded_);
        disclosure->setArrowType(receiptsExpanded_ ? Qt::DownArrow : Qt::RightArrow);
        QFont font = typography::font(TextStyle::subheadline);
        font.setBold(true);
        disclosure->setFont(font);
        groupColumn->addWidget(disclosure, 0, Qt::AlignLeft);
        QWidget* details = detailsBlock(group);
        details->setVisible(receiptsExpanded_);
        groupColumn->addWidget(details);
        column->addWidget(group);
        connect(disclosure, &QToolButton::toggled, this, [this, disclosure, details](bool open) {
            receiptsExpanded_ = open;
            disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            showOrHideToldOnce(*details, [details, open] { details->setVisible(open); });
            // A screen reader says "expanded" or "collapsed" on this change, which Qt's bridge doesn't carry.
            if (QAccessibleInterface* told = QAccessible::queryAccessibleInterface(disclosure)) {
                sendAccessibleExpandedChange(*told, open);
            }
        });
    }
    // While the explanation is still being enriched, a busy row ends the body; the next rebuild
    // drops it.
    if (explanation_.isEnriching()) {
        auto* loading = new QWidget(body);
        loading->setObjectName(QStringLiteral("stillInvestigating"));
        auto* row = new QHBoxLayout(loading);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new BusyIndicator(16, loading));
        row->addWidget(typography::plainLabel(
            QStringLiteral("Still investigating…"), TextStyle::callout, Emphasis::secondary, loading));
        row->addStretch(1);
        column->addWidget(loading);
    }
    // The body's controls are made after the buttons below it: Tab goes through them between the body's
    // texts and "Copy", in the order they are read.
    orderTabStops(reading_, *body, copy_);
}

QWidget* DetailsSheet::detailsBlock(QWidget* parent) const
{
    // Relies on a target being present; build only reaches this after returning early when there
    // is none.
    const InspectorTarget& target = *app_.target();
    const std::optional<Explanation>& answer = explanation_.explanation();
    const HeuristicRule* rule = target.ruleID ? app_.heuristics().rule(*target.ruleID) : nullptr;
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("detailsBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    for (const DetailRow& row : detailRows(target, answer, rule)) {
        rows->addWidget(detailRow(row, block));
    }
    column->addLayout(rows);
    // Fact groups appear only when there is an explanation, each with its heading and its own
    // detail rows.
    if (answer) {
        for (const FactGroup& group : factGroups(*answer)) {
            auto* section = new QWidget(block);
            section->setObjectName(QStringLiteral("factGroup"));
            auto* sectionColumn = new QVBoxLayout(section);
            sectionColumn->setContentsMargins(0, 0, 0, 0);
            sectionColumn->setSpacing(6);
            sectionColumn->addWidget(sectionTitle(text(group.title), section));
            auto* facts = new QVBoxLayout;
            facts->setSpacing(0);
            for (const DetailRow& fact : group.facts) {
                facts->addWidget(detailRow(fact, section));
            }
            sectionColumn->addLayout(facts);
            column->addWidget(section);
        }
    }
    // Whether the "No supporting facts" section appears is decided from the explanation and the
    // enriching state together.
    if (showsNoSupportingFacts(answer, explanation_.isEnriching())) {
        auto* none = new QWidget(block);
        none->setObjectName(QStringLiteral("noSupportingFacts"));
        auto* noneColumn = new QVBoxLayout(none);
        noneColumn->setContentsMargins(0, 0, 0, 0);
        noneColumn->setSpacing(6);
        noneColumn->addWidget(sectionTitle(QStringLiteral("No supporting facts"), none));
        QLabel* detail = typography::plainLabel(
            text(platform::texts::noSupportingFactsDetail), TextStyle::callout, Emphasis::secondary, none);
        detail->setWordWrap(true);
        noneColumn->addWidget(detail);
        column->addWidget(none);
    }
    return block;
}

} // namespace bytemere
