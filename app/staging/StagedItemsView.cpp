/*
 * Shows the staged items. A stacked layout switches between the StagedList and a "Nothing staged"
 * placeholder. A bar of Move to Trash and the More menu sits in the toolbar, and a ProgressOverlay
 * covers the view while the staging model reports progress. refresh re-reads emptiness, toolbar
 * state and progress on each stateChanged or progressChanged. refreshConfirmation follows the
 * staging model's pending removal by opening or closing the confirmation box; the box's answer
 * clears the pending removal and, if accepted, confirms it through AppModel. Show and hide events
 * that are not spontaneous tell the model the view appeared or disappeared.
 */
#include "app/staging/StagedItemsView.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/RemovalRequest.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/PlainText.h"
#include "app/platform/SymbolIcon.h"
#include "app/staging/RemovalConfirmation.h"
#include "app/staging/ShellScriptExport.h"
#include "app/staging/StagedList.h"
#include "app/widgets/PaneToolbarItems.h"
#include "app/widgets/Typography.h"
#include "core/platform/PlatformTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QShowEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace bytemere {

namespace {

// Side length, in pixels, of the placeholder's trash symbol.
constexpr int placeholderSymbolSide = 40;

// A bar symbol that visibly fades when its button is disabled.
QIcon barIcon(const QString& name, const QWidget& widget)
{
    constexpr int side = 18;
    const qreal ratio = widget.devicePixelRatioF();
    QIcon icon;
    // The normal pixmap uses the primary foreground and the disabled one the quaternary. QIcon
    // picks the disabled pixmap while the button is disabled, and both are rendered at the
    // widget's device pixel ratio.
    icon.addPixmap(
        symbolPixmap(name, side, typography::foreground(Emphasis::primary, widget.palette()), ratio), QIcon::Normal);
    icon.addPixmap(symbolPixmap(name, side, typography::foreground(Emphasis::quaternary, widget.palette()), ratio),
        QIcon::Disabled);
    return icon;
}

QWidget* makePlaceholder(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("stagedPlaceholder"));
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(8);
    // The stretches above and below centre the symbol, title and description vertically.
    layout->addStretch();
    auto* symbol = new QLabel(panel);
    symbol->setPixmap(symbolPixmap(QStringLiteral("trash"), placeholderSymbolSide,
        typography::foreground(Emphasis::tertiary, panel->palette()), panel->devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    QLabel* title
        = typography::plainLabel(QStringLiteral("Nothing staged"), TextStyle::title2, Emphasis::primary, panel);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel* description = typography::plainLabel(
        QStringLiteral("Stage items with the Delete key, the context menu or the inspector. They wait here until "
                       "you decide what to do with them."),
        TextStyle::body, Emphasis::secondary, panel);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    // At most 420 wide, centred between stretches rather than by an alignment (which would cost it its
    // height for its width); narrower when the column is, so that it never widens the column and takes
    // no room from the sidebar.
    description->setMaximumWidth(420);
    auto* centred = new QHBoxLayout;
    // With factors 1, 10 and 1, the description takes most of a narrow column. Once it reaches its
    // 420 maximum, the side stretches share what is left equally.
    centred->addStretch(1);
    centred->addWidget(description, 10);
    centred->addStretch(1);
    layout->addLayout(centred);
    layout->addStretch();
    return panel;
}

} // namespace

// Members are initialised in the header's declaration order. model_ is created before list_, which
// takes *model_ and the already-moved actions_. scriptExport_ is parented to this view.
StagedItemsView::StagedItemsView(AppModel& app, ItemListActions actions, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , actions_(std::move(actions))
    , model_(new StagedItemsModel(app, this))
    , list_(new StagedList(*model_, actions_, this))
    , placeholder_(makePlaceholder(this))
    , scriptExport_(new ShellScriptExport(app.scriptSaves(), *this))
{
    setObjectName(QStringLiteral("Staged"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // "Move to Trash" and the More menu stand in the window's toolbar while this view shows.
    setPaneToolbarItems(*this, *makeBar());

    auto* content = new QWidget(this);
    stack_ = new QStackedLayout(content);
    stack_->setContentsMargins(0, 0, 0, 0);
    // The list is index 0 and the placeholder index 1; refresh chooses between them by widget, not
    // by index.
    stack_->addWidget(list_);
    stack_->addWidget(placeholder_);
    layout->addWidget(content, 1);
    // Focus given to the view passes on to the list.
    setFocusProxy(list_);

    // The overlay is created after the content, so as the later sibling it draws on top. It stays
    // hidden until refresh finds progress.
    overlay_ = new ProgressOverlay(this);
    overlay_->setObjectName(QStringLiteral("removalProgress"));
    overlay_->hide();

    connect(model_, &StagedItemsModel::stateChanged, this, &StagedItemsView::refresh);
    connect(model_, &StagedItemsModel::focusRequested, this, [this] { list_->setFocus(Qt::OtherFocusReason); });
    connect(&app_.staging(), &StagingModel::progressChanged, this, &StagedItemsView::refresh);
    connect(&app_.staging(), &StagingModel::pendingRemovalChanged, this, &StagedItemsView::refreshConfirmation);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Activation of the application is passed to the model only while this view is visible.
        if (state == Qt::ApplicationActive && isVisible()) {
            model_->applicationActivated();
        }
    });
    // Both run once here, so the initial state and any removal already pending show without
    // waiting for a signal.
    refresh();
    refreshConfirmation();
}

QWidget* StagedItemsView::makeBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("stagedBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(6);

    moveToTrash_ = new QToolButton(bar);
    moveToTrash_->setObjectName(QStringLiteral("moveToTrash"));
    moveToTrash_->setIcon(barIcon(QStringLiteral("trash"), *bar));
    moveToTrash_->setText(QStringLiteral("Move to Trash"));
    moveToTrash_->setAccessibleName(QStringLiteral("Move to Trash"));
    moveToTrash_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    moveToTrash_->setAutoRaise(true);
    connect(moveToTrash_, &QToolButton::clicked, this,
        [this] { model_->requestRemoval(std::nullopt, RemovalMethod::moveToTrash); });
    barLayout->addWidget(moveToTrash_);

    more_ = new QToolButton(bar);
    more_->setObjectName(QStringLiteral("more"));
    more_->setIcon(barIcon(QStringLiteral("ellipsis.circle"), *bar));
    more_->setText(QStringLiteral("More"));
    more_->setAccessibleName(QStringLiteral("More"));
    more_->setToolTip(QStringLiteral("More"));
    more_->setAutoRaise(true);
    // InstantPopup opens the menu on press, with no separate button action.
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setMenu(makeMoreMenu());
    barLayout->addWidget(more_);
    return bar;
}

QMenu* StagedItemsView::makeMoreMenu()
{
    // The menu is parented to more_, so it is deleted with the button.
    auto* moreMenu = new QMenu(more_);
    deletePermanently_ = moreMenu->addAction(QStringLiteral("Delete Permanently\u2026"));
    connect(deletePermanently_, &QAction::triggered, this,
        [this] { model_->requestRemoval(std::nullopt, RemovalMethod::deletePermanently); });
    moreMenu->addSeparator();
    revealAll_
        = moreMenu->addAction(QStringLiteral("Reveal All in ") + plainText::fromBytes(platform::standIn("Finder")));
    connect(revealAll_, &QAction::triggered, this, [this] {
        if (actions_.reveal) {
            actions_.reveal(model_->allPaths());
        }
    });
    copyPaths_ = moreMenu->addAction(QStringLiteral("Copy Paths"));
    connect(copyPaths_, &QAction::triggered, this, &StagedItemsView::copyPaths);
    saveScript_ = moreMenu->addAction(QStringLiteral("Save as Shell Script\u2026"));
    connect(saveScript_, &QAction::triggered, this, [this] { saveShellScript(); });
    moreMenu->addSeparator();
    unstageAll_ = moreMenu->addAction(QStringLiteral("Unstage All"));
    connect(unstageAll_, &QAction::triggered, model_, &StagedItemsModel::unstageAll);
    return moreMenu;
}

StagedItemsView::~StagedItemsView()
{
    // A confirmation still open when the view is destroyed is first disconnected from this view,
    // so its answer lambda, which captures this, cannot run. It is then deleted later and the
    // pending removal cleared, so no removal is left waiting for a box that no longer exists.
    if (!confirmation_.isNull()) {
        confirmation_->disconnect(this);
        confirmation_->deleteLater();
        app_.staging().setPendingRemoval(std::nullopt);
    }
}

bool StagedItemsView::showsPlaceholder() const
{
    return stack_->currentWidget() == placeholder_;
}

void StagedItemsView::refresh()
{
    // The static_cast gives both branches of the conditional the same type, QWidget*.
    stack_->setCurrentWidget(model_->isEmpty() ? placeholder_ : static_cast<QWidget*>(list_));
    const StagedToolbarState state = model_->toolbarState();
    moveToTrash_->setEnabled(state.moveToTrashEnabled);
    moveToTrash_->setToolTip(state.moveToTrashHelp);
    more_->setEnabled(state.moreEnabled);
    deletePermanently_->setEnabled(state.deletePermanentlyEnabled);
    unstageAll_->setEnabled(state.unstageAllEnabled);

    const std::optional<StagingModel::Progress>& progress = app_.staging().progress();
    // The overlay is visible exactly while the staging model has progress, and its fraction and
    // text are derived from that progress.
    overlay_->setVisible(progress.has_value());
    if (progress) {
        overlay_->showProgress(removalProgressFraction(*progress), removalProgressText(*progress));
    }
}

void StagedItemsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first, then the overlay is placed again to match the new size.
    overlay_->place();
}

void StagedItemsView::refreshConfirmation()
{
    const std::optional<StagingModel::PendingRemoval>& pending = app_.staging().pendingRemoval();
    // With nothing pending, any open box is closed; WA_DeleteOnClose deletes it and confirmation_
    // turns null.
    if (!pending) {
        if (!confirmation_.isNull()) {
            confirmation_->close();
        }
        return;
    }
    if (!confirmation_.isNull()) {
        // The old box is disconnected before it closes. Otherwise its answer would clear the new
        // pending removal, or confirm the old request.
        confirmation_->disconnect(this);
        confirmation_->close();
        confirmation_->deleteLater();
    }
    // The request is copied into the lambda, so the answer acts on the removal that was pending
    // when the box opened. The pending removal is cleared before the removal is confirmed.
    confirmation_ = openRemovalConfirmation(*pending, this, [this, request = *pending](bool confirmed) {
        app_.staging().setPendingRemoval(std::nullopt);
        if (confirmed) {
            app_.confirmRemoval(request);
        }
    });
}

void StagedItemsView::copyPaths()
{
    // Puts the model's text of the staged paths on the system clipboard.
    QGuiApplication::clipboard()->setText(model_->copyPathsText());
}

void StagedItemsView::saveShellScript()
{
    scriptExport_->save();
}

QFileDialog* StagedItemsView::saveScriptDialog() const noexcept
{
    return scriptExport_->dialog();
}

QMessageBox* StagedItemsView::saveScriptQuestion() const noexcept
{
    return scriptExport_->question();
}

void StagedItemsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show and hide events come from the window system, such as minimising, so only
    // the application's own showing and hiding count as appearing or disappearing.
    if (!event->spontaneous()) {
        // The list takes the keyboard only once a row is selected; until then it stays where it was.
        model_->appeared();
    }
}

void StagedItemsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        model_->disappeared();
    }
}

} // namespace bytemere
