#include "app/windows/WelcomeWindow.h"

#include "app/model/common/PlainText.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/ApplicationIcon.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/Typography.h"
#include "app/widgets/WarningAlert.h"
#include "app/windows/ScanTargetButton.h"
#include "core/platform/FileError.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace bytemere {

WelcomeWindow::WelcomeWindow(std::string home, VolumeLister listVolumes, FolderChooser chooseFolder,
    FolderResolver resolveFolder, QWidget* parent)
    : QWidget(parent)
    , home_(std::move(home))
    , listVolumes_(std::move(listVolumes))
    , chooseFolder_(std::move(chooseFolder))
    , resolveFolder_(std::move(resolveFolder))
{
    setWindowTitle(QStringLiteral("Welcome to Bytemere"));
    setWindowIcon(applicationIcon());
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 28, 40, 32);
    layout->setSpacing(24);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(applicationIcon().pixmap(QSize(96, 96), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    header->addWidget(icon);
    auto* title = typography::plainLabel(QStringLiteral("Welcome to Bytemere"), TextStyle::largeTitle);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title);
    auto* subtitle = typography::plainLabel(
        QStringLiteral("Bytemere helps you understand what's using your space. Pick a place to start scanning."),
        TextStyle::body, Emphasis::secondary);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    header->addWidget(subtitle);
    layout->addLayout(header);

    auto* targetsBox = new QWidget(this);
    targetsBox->setFixedWidth(400);
    targetsLayout_ = new QVBoxLayout(targetsBox);
    targetsLayout_->setContentsMargins(0, 0, 0, 0);
    targetsLayout_->setSpacing(6);
    layout->addWidget(targetsBox, 0, Qt::AlignHCenter);

    auto* choose = new QVBoxLayout;
    choose->setSpacing(10);
    chooseButton_ = new QPushButton(QStringLiteral("Choose Folder…"), this);
    // The window opens with the keyboard here; the style would show that only after a Tab. The ring
    // is drawn along the button's edge: a little more room around the label keeps it clear.
    showFocusRing(*chooseButton_);
    const QSize snug = chooseButton_->sizeHint();
    chooseButton_->setMinimumSize(snug.width() + 16, snug.height() + 4);
    choose->addWidget(chooseButton_, 0, Qt::AlignHCenter);
    auto* dropHint = typography::plainLabel(
        QStringLiteral("or drop a folder on this window"), TextStyle::caption, Emphasis::tertiary);
    dropHint->setAlignment(Qt::AlignCenter);
    choose->addWidget(dropHint);
    layout->addLayout(choose);

    connect(chooseButton_, &QPushButton::clicked, this, [this] {
        if (choosing_) {
            return; // its dialog is open
        }
        choosing_ = true;
        // The dialog starts in the home folder, not wherever the program was started from.
        chooseFolder_(this, home_, [window = QPointer<WelcomeWindow>(this)](std::optional<std::string> path) {
            if (window.isNull()) {
                return;
            }
            window->choosing_ = false;
            if (path) {
                // A chosen folder that is gone by now says why, as a picked row does.
                window->open({*path}, *path);
            }
        });
    });

    setTargets({ScanTargets::home(home_)});

    centreOnScreen();
}

void WelcomeWindow::centreOnScreen()
{
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void WelcomeWindow::setMenuBar(QMenuBar* bar)
{
    bar->setParent(this);
    layout()->setMenuBar(bar);
    menuBar_ = bar;
    centreOnScreen();
}

std::vector<ScanTargetButton*> WelcomeWindow::targetButtons() const
{
    std::vector<ScanTargetButton*> buttons;
    for (int i = 0; i < targetsLayout_->count(); ++i) {
        if (auto* button = qobject_cast<ScanTargetButton*>(targetsLayout_->itemAt(i)->widget())) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

void WelcomeWindow::refreshTargets()
{
    setTargets({ScanTargets::home(home_)});
    if (!listVolumes_ || listingVolumes_) {
        return;
    }
    listingVolumes_ = true;
    listingWork_.run([listVolumes = listVolumes_] { return listVolumes(); },
        [this](std::vector<platform::MountedVolume> volumes) {
            listingVolumes_ = false;
            setTargets(ScanTargets::available(home_, volumes));
        });
}

void WelcomeWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        refreshTargets();
    }
}

void WelcomeWindow::setTargets(std::vector<ScanTarget> targets)
{
    if (targets == targets_ && !targets_.empty() && targetsLayout_->count() > 0) {
        emit targetsChanged();
        return;
    }
    targets_ = std::move(targets);
    while (QLayoutItem* item = targetsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ScanTarget& target : targets_) {
        auto* button = new ScanTargetButton(target, targetsLayout_->parentWidget());
        button->setEnabled(opening_ != target.path);
        connect(button, &ScanTargetButton::clicked, this, [this, path = target.path] { open({path}, path); });
        targetsLayout_->addWidget(button);
    }
    emit targetsChanged();
}

void WelcomeWindow::open(std::vector<std::string> paths, std::optional<std::string> picked)
{
    // A newer pick wins: an answer still on its way (a target on a stalled mount) is dropped.
    resolvingWork_.supersede();
    setOpening(picked.value_or(std::string()));
    struct Opened {
        std::optional<std::string> folder;
        // Why a row the user picked can't be scanned; a dropped file is simply not taken.
        std::optional<std::string> problem;
    };
    resolvingWork_.run(
        [resolve = resolveFolder_, paths = std::move(paths), picked] {
            Opened opened {resolve(paths), std::nullopt};
            if (!opened.folder && picked && !picked->empty()) {
                opened.problem = platform::folderProblem(*picked).value_or(
                    platform::curlyQuoted(*picked) + " couldn\u2019t be opened.");
            }
            return opened;
        },
        [this, picked](Opened opened) {
            setOpening(std::nullopt);
            if (opened.folder) {
                emit scanRequested(*opened.folder);
            } else if (opened.problem) {
                showProblem(*picked, *opened.problem);
            }
            emit openingFinished();
        });
}

void WelcomeWindow::showProblem(const std::string& path, const std::string& problem)
{
    QString name = plainText::fromBytes(path);
    for (const ScanTarget& target : targets_) {
        if (target.path == path) {
            name = plainText::fromBytes(target.name);
        }
    }
    if (problemAlert_.isNull()) {
        problemAlert_ = makeWarningAlert(this);
    }
    openWarningAlert(*problemAlert_, QStringLiteral("Can\u2019t scan \u201C") + name + QStringLiteral("\u201D"),
        plainText::fromBytes(problem));
}

void WelcomeWindow::setOpening(std::optional<std::string> picked)
{
    opening_ = std::move(picked);
    for (ScanTargetButton* button : targetButtons()) {
        button->setEnabled(opening_ != button->target().path);
    }
    if (opening_) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

void WelcomeWindow::setDropTargeted(bool targeted)
{
    if (isDropTargeted_ != targeted) {
        isDropTargeted_ = targeted;
        update();
    }
}

void WelcomeWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!isDropTargeted_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidthF(3);
    painter.setPen(pen);
    // Stroked inside an outline inset 8 from the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(9.5, 9.5, -9.5, -9.5), 12, 12);
}

namespace {

std::vector<std::string> localPaths(const QMimeData& data)
{
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls()) {
        if (std::optional<std::string> path = platform::localPath(url)) {
            paths.push_back(std::move(*path));
        }
    }
    return paths;
}

} // namespace

void WelcomeWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        return;
    }
    setDropTargeted(true);
    event->acceptProposedAction();
    // Which of the items is a folder takes a look at the disk, made on a worker while the drag hovers,
    // so that a drop of files alone can be refused.
    draggingWork_.supersede();
    dragHoldsFolder_.reset();
    dragFolder_.clear();
    std::vector<std::string> paths = localPaths(*event->mimeData());
    if (paths.empty()) {
        dragHoldsFolder_ = false;
        return;
    }
    draggingWork_.run([resolve = resolveFolder_, paths = std::move(paths)] { return resolve(paths); },
        [this](std::optional<std::string> folder) {
            dragHoldsFolder_ = folder.has_value();
            dragFolder_ = folder.value_or(std::string());
            emit dragChecked();
        });
}

void WelcomeWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (dragHoldsFolder_ == false) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void WelcomeWindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropTargeted(false);
    draggingWork_.supersede();
    dragHoldsFolder_.reset();
    QWidget::dragLeaveEvent(event);
}

void WelcomeWindow::dropEvent(QDropEvent* event)
{
    setDropTargeted(false);
    draggingWork_.supersede();
    const std::optional<bool> holdsFolder = std::exchange(dragHoldsFolder_, std::nullopt);
    std::vector<std::string> paths = localPaths(*event->mimeData());
    if (paths.empty() || holdsFolder == false) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The folder found while the drag hovered; a drop faster than the disk's answer is taken, and its
    // first folder, if any, is found now.
    if (holdsFolder == true) {
        paths = {std::move(dragFolder_)};
    }
    open(std::move(paths));
}

} // namespace bytemere
