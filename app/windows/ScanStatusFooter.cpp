/*
 * Builds the sidebar's scan footer from two stacked blocks, one for a running scan and one for a
 * finished scan, plus the unreadable-folders button, and redraws all of them from a State in
 * setState. Each setState shows one block and hides the other, rewrites the labels through their
 * PacedAccessibleName pacers, and decides whether the path line, the totals, the stopped warning
 * and the button appear. The path label's events pass through eventFilter, which opens and closes
 * a popover with the recent folder; setState closes or refreshes that popover. Button clicks leave
 * the footer only as the three signals.
 */
#include "app/windows/ScanStatusFooter.h"

#include "app/model/common/PlainText.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/BusyIndicator.h"
#include "app/widgets/ElidingLabel.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/PacedAccessibleName.h"
#include "app/widgets/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace bytemere {
namespace {

QPushButton* smallButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(typography::font(TextStyle::callout));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

ScanStatusFooter::ScanStatusFooter(std::string home, QWidget* parent)
    : QFrame(parent)
    , home_(std::move(home))
{
    setObjectName(QStringLiteral("scanStatusFooter"));
    setAutoFillBackground(true);
    QPalette barPalette = palette();
    // darker(104) divides the window colour's brightness by 1.04, so the bar stands slightly apart
    // from the list without a colour of its own.
    barPalette.setColor(QPalette::Window, barPalette.color(QPalette::Window).darker(104));
    setPalette(barPalette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    // The blocks must be built first: the pacer loop and the connects below read progressLabel_,
    // pathLabel_, summaryLabel_, stopButton_ and rescanButton_, which only these calls set.
    layout->addWidget(buildScanningBlock());

    layout->addWidget(buildFinishedBlock());

    unreadableButton_ = new QPushButton(this);
    unreadableButton_->setFlat(true);
    showFocusRing(*unreadableButton_);
    unreadableButton_->setCursor(Qt::PointingHandCursor);
    unreadableButton_->setIcon(
        QIcon(symbolPixmap(QStringLiteral("lock.fill"), 16, typography::orange(), devicePixelRatioF())));
    unreadableButton_->setFont(typography::font(TextStyle::caption2));
    typography::setForeground(unreadableButton_, typography::orange());
    setPlainToolTip(*unreadableButton_, plainText::fromBytes(ScanStatusTexts::unreadableHelp));
    layout->addWidget(unreadableButton_, 0, Qt::AlignHCenter);

    // The full folder of the recent reads, shown while the pointer rests on the path line.
    popover_ = new QFrame(this, Qt::ToolTip);
    // As a Qt::ToolTip window the popover is top-level and outside the footer's layout, so
    // showPopover places it in screen coordinates and it can reach past the sidebar's edge.
    auto* popoverLayout = new QVBoxLayout(popover_);
    popoverLayout->setContentsMargins(10, 7, 10, 7);
    popoverLabel_ = typography::plainLabel({}, TextStyle::caption, Emphasis::secondary, popover_);
    popoverLayout->addWidget(popoverLabel_);
    static_cast<QFrame*>(popover_)->setFrameShape(QFrame::Box);

    // Counts, totals and the folder being read change with every step of a scan; a screen reader hears a
    // few of them a second.
    for (QWidget* changing :
        std::initializer_list<QWidget*> {progressLabel_, pathLabel_, summaryLabel_, unreadableButton_}) {
        // Each changing widget gets its pacer here, before the setState call below, because
        // setState looks each one up with PacedAccessibleName::of and renames through it.
        new PacedAccessibleName(*changing);
    }

    connect(stopButton_, &QPushButton::clicked, this, &ScanStatusFooter::stopRequested);
    connect(rescanButton_, &QPushButton::clicked, this, &ScanStatusFooter::rescanRequested);
    connect(unreadableButton_, &QPushButton::clicked, this, &ScanStatusFooter::unreadableRequested);

    // An empty State sets the starting look: not scanning, so the finished block shows, and with
    // an inaccessible count of 0 the unreadable button stays hidden.
    setState({});
}

QWidget* ScanStatusFooter::buildScanningBlock()
{
    scanningBlock_ = new QWidget(this);
    auto* scanning = new QVBoxLayout(scanningBlock_);
    scanning->setContentsMargins(0, 0, 0, 0);
    scanning->setSpacing(6);
    auto* scanningInfo = new QVBoxLayout;
    scanningInfo->setSpacing(2);
    auto* countsRow = new QHBoxLayout;
    spinner_ = new BusyIndicator(16, scanningBlock_);
    progressLabel_ = typography::plainLabel({}, TextStyle::caption, Emphasis::secondary, scanningBlock_);
    countsRow->addWidget(spinner_);
    countsRow->addWidget(progressLabel_, 1);
    scanningInfo->addLayout(countsRow);
    auto* path = new ElidingLabel(scanningBlock_);
    typography::apply(path, TextStyle::caption2, Emphasis::tertiary);
    path->installEventFilter(this);
    pathLabel_ = path;
    scanningInfo->addWidget(pathLabel_);
    scanning->addLayout(scanningInfo);
    stopButton_ = smallButton(QStringLiteral("Stop"), scanningBlock_);
    typography::setForeground(stopButton_, QColor::fromRgb(255, 59, 48));
    scanning->addWidget(stopButton_, 0, Qt::AlignHCenter);
    return scanningBlock_;
}

QWidget* ScanStatusFooter::buildFinishedBlock()
{
    finishedBlock_ = new QWidget(this);
    auto* finished = new QVBoxLayout(finishedBlock_);
    finished->setContentsMargins(0, 0, 0, 0);
    finished->setSpacing(6);
    auto* finishedInfo = new QVBoxLayout;
    finishedInfo->setSpacing(2);
    summaryLabel_ = typography::plainLabel({}, TextStyle::caption, Emphasis::secondary, finishedBlock_);
    summaryLabel_->setAlignment(Qt::AlignHCenter);
    summaryLabel_->setWordWrap(true);
    finishedInfo->addWidget(summaryLabel_);
    stoppedLabel_ = typography::plainLabel(QStringLiteral("⚠ ") + plainText::fromBytes(ScanStatusTexts::stoppedText),
        TextStyle::caption2, Emphasis::primary, finishedBlock_);
    typography::setForeground(stoppedLabel_, typography::orange());
    stoppedLabel_->setAlignment(Qt::AlignHCenter);
    finishedInfo->addWidget(stoppedLabel_);
    finished->addLayout(finishedInfo);
    rescanButton_ = smallButton(QStringLiteral("Rescan"), finishedBlock_);
    rescanButton_->setIcon(symbolIcon(QStringLiteral("arrow.clockwise")));
    finished->addWidget(rescanButton_, 0, Qt::AlignHCenter);
    return finishedBlock_;
}

void ScanStatusFooter::setState(const State& state)
{
    state_ = state;
    // The keyboard on the button that goes (Rescan pressed, or Stop when the scan ends) moves to the one
    // that takes its place, before the first hides: hidden, it would send the keyboard elsewhere.
    QWidget* coming = state.isScanning ? scanningBlock_ : finishedBlock_;
    QWidget* going = state.isScanning ? finishedBlock_ : scanningBlock_;
    QPushButton* heir = state.isScanning ? stopButton_ : rescanButton_;
    const QWidget* focused = window()->focusWidget();
    coming->setVisible(true);
    // The isVisible check skips the move when the going block is already hidden or the footer is
    // not yet on screen, as in the constructor's call, so focus is only handed on when it was
    // really inside the block.
    if (focused != nullptr && going->isAncestorOf(focused) && going->isVisible()) {
        heir->setFocus(Qt::OtherFocusReason);
    }
    going->setVisible(false);

    PacedAccessibleName::of(*progressLabel_)->rename([&] {
        progressLabel_->setText(plainText::fromBytes(ScanStatusTexts::progressText(state.progress)));
    });
    // Progress alone is not enough: a State that is not scanning keeps the path line hidden even
    // when it still carries progress.
    const bool showsPath = state.isScanning && state.progress.has_value();
    PacedAccessibleName::of(*pathLabel_)->rename([&] {
        static_cast<ElidingLabel*>(pathLabel_)
            ->setFullText(state.progress ? plainText::shownName(state.progress->currentPath) : QString());
    });
    pathLabel_->setVisible(showsPath);
    // Hiding the path line closes the popover; while the line stays, an open popover is shown
    // again so its text and position follow the new progress, and a closed one waits for the
    // pointer.
    if (!showsPath) {
        showPopover(false);
    } else if (popover_->isVisible()) {
        showPopover(true);
    }

    std::string summary = ScanStatusTexts::summaryText(state.summary, state.root);
    // The totals win: the failure text is used only when summaryText gives nothing for this state.
    if (summary.empty() && state.failureMessage) {
        summary = ScanStatusTexts::failureText(*state.failureMessage);
    }
    PacedAccessibleName::of(*summaryLabel_)->rename([&] { summaryLabel_->setText(plainText::fromBytes(summary)); });
    summaryLabel_->setVisible(!summary.empty());
    stoppedLabel_->setVisible(state.summary && state.summary->wasCancelled);

    PacedAccessibleName::of(*unreadableButton_)->rename([&] {
        unreadableButton_->setText(plainText::fromBytes(ScanStatusTexts::unreadableCountText(state.inaccessibleCount)));
    });
    // The button shows from 1 unreadable folder up; at 0 its text is still rewritten but it stays
    // hidden.
    unreadableButton_->setVisible(state.inaccessibleCount >= 1);
}

void ScanStatusFooter::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // The bar's top edge against the list above it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
}

bool ScanStatusFooter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pathLabel_) {
        if (event->type() == QEvent::Enter) {
            showPopover(true);
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) {
            showPopover(false);
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ScanStatusFooter::showPopover(bool show)
{
    // Even a request to show hides the popover when there is no progress or the path line is not
    // visible, so a late Enter cannot show a stale folder.
    if (!show || !state_.progress || !pathLabel_->isVisible()) {
        popover_->hide();
        return;
    }
    // The whole path, however long: the line in the footer is the one that is cut short.
    popoverLabel_->setText(
        plainText::shownName(ScanStatusTexts::displayPath(state_.progress->recentBasePath, home_)));
    // The popover shows the recent base path, with home_ written through displayPath, while the
    // footer line shows the current path; adjustSize fits the frame to the new text before it is
    // placed.
    popover_->adjustSize();
    // Placed at the path line's left edge, 4 pixels below its bottom, mapped to global coordinates
    // because the popover is its own window.
    popover_->move(pathLabel_->mapToGlobal(QPoint(0, pathLabel_->height() + 4)));
    popover_->show();
}

} // namespace bytemere
