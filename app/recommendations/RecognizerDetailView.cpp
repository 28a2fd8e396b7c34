/*
 * Builds the pages that show one recognizer rule. RecognizerDetailContent stacks the header
 * (category tile, title, origin line), the safety and category capsules, the explanation, the
 * optional details and Learn more link, a divider and the criteria lines. Below them sits a scan
 * section, which it rebuilds whenever the session's instances or scan identity change.
 * RecognizerDetailView wraps the content in a padded scroll area that is itself a Tab stop.
 * RecognizerDetailSheet puts that view above a divider and a Done button, and
 * openRecognizerDetailSheet shows the sheet without blocking and lets it free itself on close.
 */
#include "app/recommendations/RecognizerDetailView.h"

#include "app/model/app/AppModel.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/model/recommendations/RecognizerDetail.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/PaletteColors.h"
#include "app/platform/SymbolIcon.h"
#include "app/recommendations/LearnMoreButton.h"
#include "app/widgets/Divider.h"
#include "app/widgets/ElidingLabel.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/SafetyBadge.h"
#include "app/widgets/Typography.h"
#include "app/widgets/WindowPlacement.h"
#include "core/decisions/HomePath.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bytemere {

namespace {

// Both the header's tile and the tiles from makeCategoryTile are fixed squares of this side with
// corners of this radius.
constexpr int tileSide = 40;
constexpr int tileRadius = 9;

// Every rule text (title, explanation, details, instance names and paths) becomes a QString
// through this one helper.
QString text(std::string_view bytes)
{
    return plainText::fromBytes(bytes);
}

// Lets the user select and copy the label's text with the mouse; the scan section's instance names
// pass false, so they stay on one line.
QLabel* selectable(QLabel* label, bool wraps = true)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(wraps);
    return label;
}

// The category's symbol in its colour on a rounded tile of the colour at 0.15.
class CategoryTile final : public QWidget {
public:
    CategoryTile(FileCategory category, QWidget* parent)
        : QWidget(parent)
        , category_(category)
    {
        setFixedSize(tileSide, tileSide);
    }

protected:
    // Paints a rounded fill of the category colour at 15% alpha, then the symbol in the full
    // colour, centred. The symbol's side is the title font's line height, so it scales with the
    // text: with a height of 18 it is drawn at ((40 − 18) / 2, (40 − 18) / 2) = (11, 11).
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = toQColor(categoryColor(category_));
        // The full colour is kept before the fill's alpha drops, for the symbol.
        const QColor symbolColor = fill;
        fill.setAlphaF(0.15F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), tileRadius, tileRadius);
        const int side = QFontMetrics(typography::font(TextStyle::title)).height();
        const QPixmap symbol = symbolPixmap(categorySymbol(category_), side, symbolColor, devicePixelRatioF());
        painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), symbol);
    }

private:
    FileCategory category_;
};

} // namespace

// Gives code outside this file a tile, since the class itself is hidden in the anonymous
// namespace.
QWidget* makeCategoryTile(FileCategory category, QWidget* parent)
{
    return new CategoryTile(category, parent);
}

// --- RecognizerDetailContent

RecognizerDetailContent::RecognizerDetailContent(AppModel& app, HeuristicRule rule, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , rule_(std::move(rule))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("recognizerDetail"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(14);

    // The order of the additions below is the order on the page: header, capsules, texts, divider,
    // criteria, then the scan holder and a stretch.
    layout_->addLayout(makeHeader());

    auto* badges = new QHBoxLayout;
    badges->setSpacing(8);
    badges->addWidget(new SafetyBadge(rule_.safety, this));
    auto* category = new Capsule(this);
    category->setObjectName(QStringLiteral("categoryCapsule"));
    category->setCapsuleStyle(capsuleStyles::category(rule_.category));
    badges->addWidget(category);
    badges->addStretch(1);
    layout_->addLayout(badges);

    QLabel* explanation
        = selectable(typography::plainLabel(text(rule_.explanation), TextStyle::callout, Emphasis::primary, this));
    explanation->setObjectName(QStringLiteral("explanation"));
    layout_->addWidget(explanation);
    // Details are optional in the rule; without them no label is added, so no empty label takes a
    // 14 gap.
    if (rule_.details) {
        QLabel* details
            = selectable(typography::plainLabel(text(*rule_.details), TextStyle::callout, Emphasis::secondary, this));
        details->setObjectName(QStringLiteral("details"));
        layout_->addWidget(details);
    }
    // The link appears only when learnMoreAddress yields an address, and stays left-aligned
    // instead of stretching across the width.
    if (const std::optional<QString> address = recognizerDetail::learnMoreAddress(rule_)) {
        layout_->addWidget(makeLearnMoreLink(*address), 0, Qt::AlignLeft);
    }
    layout_->addWidget(divider(this, DividerLine::faint));

    layout_->addLayout(makeCriteria());

    // A change in the matched instances, as while a scan runs, and a change of scan both rebuild
    // the scan section.
    connect(&app_.session(), &ScanSessionModel::instancesVersionChanged, this,
        &RecognizerDetailContent::refreshScanSection);
    connect(
        &app_.session(), &ScanSessionModel::scanIdentityChanged, this, &RecognizerDetailContent::refreshScanSection);
    // The section is rebuilt inside its own holder, so each new widget lands in the same place,
    // above the stretch.
    scanHolder_ = new QVBoxLayout;
    scanHolder_->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(scanHolder_);
    layout_->addStretch(1);
    // The first build runs only now, after the holder exists, because refreshScanSection adds into
    // it.
    refreshScanSection();
}

QHBoxLayout* RecognizerDetailContent::makeHeader()
{
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new CategoryTile(rule_.category, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        selectable(typography::plainLabel(text(rule_.title), TextStyle::headline, Emphasis::primary, this)));
    if (const std::optional<QString> origin = recognizerDetail::originLine(rule_)) {
        QLabel* line = selectable(typography::plainLabel(*origin, TextStyle::caption, Emphasis::secondary, this));
        line->setObjectName(QStringLiteral("origin"));
        titles->addWidget(line);
    }
    // Stretch 1 gives the titles the spare width beside the fixed tile.
    header->addLayout(titles, 1);
    return header;
}

QToolButton* RecognizerDetailContent::makeLearnMoreLink(const QString& address)
{
    QToolButton* link = makeLearnMoreButton(this);
    // The tooltip shows the full address before the click.
    setPlainToolTip(*link, address);
    const QUrl url(address, QUrl::StrictMode);
    // The click goes through learnMoreRequested instead of opening directly, and the content
    // connects its own opening to that signal, so an owner can disconnect it and handle the
    // address. The constructor makes this link at most once, so the opening is connected at most
    // once.
    connect(link, &QToolButton::clicked, this, [this, url] { emit learnMoreRequested(url); });
    connect(this, &RecognizerDetailContent::learnMoreRequested, this,
        [](const QUrl& target) { QDesktopServices::openUrl(target); });
    return link;
}

QVBoxLayout* RecognizerDetailContent::makeCriteria()
{
    auto* criteria = new QVBoxLayout;
    criteria->setSpacing(4);
    QLabel* heading
        = typography::plainLabel(QStringLiteral("Recognized by"), TextStyle::subheadline, Emphasis::primary, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    criteria->addWidget(heading);
    // criteriaLines turns the rule's match into display lines, given the home path the rules use.
    for (const QString& line : recognizerDetail::criteriaLines(rule_.match, app_.ruleHomePath())) {
        QLabel* label = selectable(typography::plainLabel(line, TextStyle::caption, Emphasis::secondary, this));
        // Monospaced caption type sets the criteria apart from the prose above.
        label->setFont(typography::monospaced(TextStyle::caption));
        label->setObjectName(QStringLiteral("criteriaLine"));
        criteria->addWidget(label);
    }
    return criteria;
}

void RecognizerDetailContent::refreshScanSection()
{
    // The old section goes first; a deleted widget leaves its layout, so the holder never shows
    // two. Deleting the null of a first call or of an empty result does nothing.
    delete scanSection_;
    scanSection_ = nullptr;
    const std::optional<recognizerDetail::ScanSection> section
        = recognizerDetail::scanSection(app_.session().instancesForRule(rule_.id));
    // With no section for the rule's instances, the page ends with the criteria and scanSection_
    // stays null.
    if (!section) {
        return;
    }
    scanSection_ = new QWidget(this);
    scanSection_->setObjectName(QStringLiteral("inThisScan"));
    auto* outer = new QVBoxLayout(scanSection_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(14);
    outer->addWidget(divider(scanSection_, DividerLine::faint));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);
    auto* header = new QHBoxLayout;
    QLabel* title = typography::plainLabel(
        QStringLiteral("In this scan"), TextStyle::subheadline, Emphasis::primary, scanSection_);
    QLabel* total = typography::plainLabel(
        sizeText(section->totalBytes), TextStyle::subheadline, Emphasis::secondary, scanSection_);
    total->setObjectName(QStringLiteral("scanTotal"));
    // Both the heading and the total are bold; the stretch pushes the total to the far right.
    for (QLabel* label : {title, total}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(total);
    rows->addLayout(header);
    // An empty home path leaves instance paths as they are; otherwise abbreviateHome shortens each
    // against it.
    const std::string& home = app_.ruleHomePath();
    for (const CategoryInstance& instance : section->shown) {
        auto* row = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        names->setSpacing(1);
        QLabel* name = selectable(
            typography::plainLabel(text(instance.name), TextStyle::callout, Emphasis::primary, scanSection_), false);
        name->setObjectName(QStringLiteral("scanInstance"));
        names->addWidget(name);
        // Paths can be long; the eliding label is given the full text through setFullText.
        auto* path = new ElidingLabel(scanSection_);
        path->setFullText(text(home.empty() ? instance.path : abbreviateHome(instance.path, home)));
        typography::apply(path, TextStyle::caption2, Emphasis::tertiary);
        names->addWidget(path);
        row->addLayout(names, 1);
        row->addWidget(
            typography::plainLabel(sizeText(instance.bytes), TextStyle::callout, Emphasis::secondary, scanSection_), 0,
            Qt::AlignTop);
        rows->addLayout(row);
    }
    // Instances beyond those listed are counted in one line instead of shown.
    if (section->moreCount > 0) {
        QLabel* more = typography::plainLabel(
            recognizerDetail::moreText(section->moreCount), TextStyle::caption, Emphasis::tertiary, scanSection_);
        more->setObjectName(QStringLiteral("moreInstances"));
        rows->addWidget(more);
    }
    outer->addLayout(rows);
    scanHolder_->addWidget(scanSection_);
}

// --- RecognizerDetailView

RecognizerDetailView::RecognizerDetailView(AppModel& app, HeuristicRule rule, QWidget* parent)
    : QScrollArea(parent)
{
    // The padded widget adds 16 around the content. widgetResizable makes it follow the viewport's
    // width, and with the horizontal bar off, the wrapping labels wrap instead of scrolling
    // sideways.
    auto* padded = new QWidget(this);
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(16, 16, 16, 16);
    content_ = new RecognizerDetailContent(app, std::move(rule), padded);
    layout->addWidget(content_);
    setWidget(padded);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A stop of Tab, to scroll from the keyboard: named after the recognizer it shows, with its ring; a
    // control in it that takes the focus is scrolled to.
    setAccessibleName(text(content_->rule().title));
    showFocusRing(*this);
    keepFocusInView(*this);
}

// --- RecognizerDetailSheet

RecognizerDetailSheet::RecognizerDetailSheet(AppModel& app, HeuristicRule rule, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("recognizerDetailSheet"));
    // The window title is read from the rule before the rule is moved into the view below.
    setWindowTitle(text(rule.title));
    // Its content scrolls: on a small or scaled screen the sheet gives way in height.
    setFixedSize(windowPlacement::boundedOnScreen(QSize(460, 540), *this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new RecognizerDetailView(app, std::move(rule), this);
    layout->addWidget(view_, 1);
    layout->addWidget(divider(this, DividerLine::faint));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    bar->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    // As the default button, Done takes Return.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(done);
    layout->addLayout(bar);
}

RecognizerDetailSheet* openRecognizerDetailSheet(QWidget* parent, AppModel& app, const HeuristicRule& rule)
{
    auto* sheet = new RecognizerDetailSheet(app, rule, parent);
    // WA_DeleteOnClose makes the sheet free itself once closed, so the returned pointer is good
    // only until then.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal blocks only the parent's window; with no parent, the whole application.
    sheet->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    // open() shows the sheet and returns at once, unlike exec(), so the caller keeps running.
    sheet->open();
    return sheet;
}

} // namespace bytemere
