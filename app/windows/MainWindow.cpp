/*
 * Builds the scan window in pieces and then keeps it in step with the models. buildNextPiece steps
 * a counter through a fixed sequence: the sidebar column, the detail and inspector columns, then
 * the menus, toolbar, model connections and placement. Then, while the window is still hidden, it
 * lays it out, creates its native window, writes its buffer band by band, paints each part ahead
 * and renders the category symbols. After that, the connections made in followModels route each
 * app, session and settings change to a refresh method, which copies model state into the detail
 * area, mode picker, footer, columns or unreadable-folders sheet. Tab order comes from tabStops,
 * with the mode picker counted as one stop, and the first show emits launched on a later
 * event-loop turn.
 */
#include "app/windows/MainWindow.h"

#include "app/model/app/AppModel.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/app/Settings.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/PaletteColors.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/ApplicationIcon.h"
#include "app/widgets/DividedSplitter.h"
#include "app/widgets/PaneToolbarItems.h"
#include "app/widgets/Typography.h"
#include "app/widgets/WindowPlacement.h"
#include "app/windows/CommandShortcuts.h"
#include "app/windows/DetailArea.h"
#include "app/windows/SidebarView.h"
#include "app/windows/UnreadableFoldersView.h"
#include "app/windows/WindowManager.h"

#include <QAction>
#include <QBackingStore>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace bytemere {
namespace {

// Copies the session's scan state into the footer's value type. The root totals are set only while
// a root exists; without one, state.root keeps its default.
ScanStatusFooter::State footerState(const ScanSessionModel& session)
{
    ScanStatusFooter::State state;
    state.isScanning = session.isScanning();
    state.progress = session.progress();
    state.summary = session.summary();
    if (const DirNode* root = session.root()) {
        state.root = ScanStatusTexts::Totals {root->totalCount(), root->totalBytes()};
    }
    state.inaccessibleCount = session.inaccessibleCount();
    state.failureMessage = session.failureMessage();
    return state;
}

} // namespace

MainWindow::MainWindow(MainWindowContext context, MainWindowParts parts, QWidget* parent)
    : QMainWindow(parent)
    , context_(context)
    , parts_(std::move(parts))
{
    setWindowTitle(QStringLiteral("Bytemere"));
}

MainWindow::~MainWindow() = default;

bool MainWindow::buildNextPiece()
{
    // With firstBandPiece 6 and bufferBands 8, pieces 6 to 13 are bands, 14 to 18 are paint
    // pieces, and 19 to 22 are symbol shares (symbolPieces 4). Piece 23 reaches default and
    // returns false. nextPiece_ is not advanced there, so further calls keep returning false.
    constexpr int firstPaintPiece = firstBandPiece + bufferBands;
    constexpr int firstSymbolPiece = firstPaintPiece + 5;
    // Ranges are checked before the switch because the band and symbol pieces cover many counter
    // values that the switch has no cases for.
    if (nextPiece_ >= firstBandPiece && nextPiece_ < firstPaintPiece) {
        takeBufferBand(nextPiece_ - firstBandPiece);
        ++nextPiece_;
        return true;
    }
    if (nextPiece_ >= firstSymbolPiece && nextPiece_ < firstSymbolPiece + symbolPieces) {
        renderCategorySymbols(nextPiece_ - firstSymbolPiece);
        ++nextPiece_;
        return true;
    }
    switch (nextPiece_) {
    // Pieces 0 to 2 must run in order: the detail and inspector columns go into the splitter made
    // in piece 0, and buildChrome wires the footer and columns made by the first two.
    case 0: buildSidebarColumn(); break;
    case 1: buildDetailAndInspectorColumns(); break;
    case 2: buildChrome(); break;
    case 3: layOutAhead(); break;
    // Its native window, made but not mapped, and the buffer its frames are drawn in.
    case 4: create(); break;
    // Sizes the buffer to the size placeOnScreen gave in piece 2, so the band pieces that follow
    // write a buffer of the final size.
    case 5: backingStore()->resize(size()); break;
    // The paint pieces come after all bands, so every part is drawn into memory that has already
    // been taken.
    case firstPaintPiece: paintAhead(*sidebarColumn_); break;
    case firstPaintPiece + 1: paintAhead(*detailArea_); break;
    case firstPaintPiece + 2: paintAhead(*inspectorColumn_); break;
    case firstPaintPiece + 3:
        paintAhead(*menuBar());
        paintAhead(*toolbar_);
        break;
    // The last piece before the symbol shares; isBuilt has been true since piece 3.
    case firstPaintPiece + 4: typography::loadFonts(); break;
    default: return false;
    }
    ++nextPiece_;
    return true;
}

void MainWindow::takeBufferBand(int band)
{
    // The system hands a new buffer's memory over a page at a time as it is first written, which is
    // slow enough that a whole window's worth takes more than a frame.
    const int top = height() * band / bufferBands;
    // Both edges use the same integer formula, so adjacent bands share an edge and no row is
    // skipped. For example, with height 601, band 0 covers rows 0 to 74 and band 1 starts at 75,
    // because 601*1/8 is 75.
    const QRect area(0, top, width(), height() * (band + 1) / bufferBands - top);
    QBackingStore* store = backingStore();
    store->beginPaint(area);
    QPainter painter(store->paintDevice());
    // Filling with the window's background colour writes every byte of the band, which is what
    // makes the system hand over its pages.
    painter.fillRect(area, palette().window());
    painter.end();
    store->endPaint();
}

void MainWindow::layOutAhead()
{
    // Drawing one pixel of a hidden window polishes and lays out all of it first.
    QPixmap pixel(1, 1);
    // The empty render flags mean nothing is really drawn. The call is made only for the polish
    // and layout it triggers.
    render(&pixel, QPoint(), QRegion(0, 0, 1, 1), {});
}

void MainWindow::paintAhead(QWidget& part)
{
    // Drawn where its first frame will be drawn, at the screen's pixel ratio: the frame then finds the
    // pictures and glyphs made.
    const QRect area(part.mapTo(this, QPoint()), part.size());
    QBackingStore* store = backingStore();
    store->beginPaint(area);
    QPainter painter(store->paintDevice());
    part.render(&painter, area.topLeft());
    painter.end();
    store->endPaint();
}

void MainWindow::renderCategorySymbols(int share)
{
    // The size and colours the sidebar draws a category's row with.
    for (std::size_t i = static_cast<std::size_t>(share); i < allFileCategories.size(); i += symbolPieces) {
        const FileCategory category = allFileCategories[i];
        (void)symbolPixmap(
            categorySymbol(category), SidebarView::symbolSize, toQColor(categoryColor(category)), devicePixelRatioF());
    }
}

void MainWindow::buildSidebarColumn()
{
    splitter_ = new DividedSplitter(Qt::Horizontal, this);
    // Keeps the splitter from collapsing a column below its minimum width when a handle is
    // dragged.
    splitter_->setChildrenCollapsible(false);

    sidebarColumn_ = new QWidget(splitter_);
    sidebarColumn_->setObjectName(QStringLiteral("sidebarColumn"));
    sidebarColumn_->setMinimumWidth(sidebarMinimumWidth);
    auto* sidebarLayout = new QVBoxLayout(sidebarColumn_);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->setSpacing(0);
    if (parts_.sidebar) {
        // Stretch 1 lets the sidebar fill the column, so the footer keeps its natural height at
        // the foot. Without a sidebar factory, the stretch holds the footer down instead.
        sidebarLayout->addWidget(parts_.sidebar(context_, sidebarColumn_), 1);
    } else {
        sidebarLayout->addStretch(1);
    }
    footer_ = new ScanStatusFooter(context_.app.paths().home, sidebarColumn_);
    sidebarLayout->addWidget(footer_);
    splitter_->addWidget(sidebarColumn_);
}

void MainWindow::buildDetailAndInspectorColumns()
{
    setWindowIcon(applicationIcon());
    detailArea_ = new DetailArea(context_, parts_, splitter_);

    inspectorColumn_ = new QWidget(splitter_);
    inspectorColumn_->setObjectName(QStringLiteral("inspectorColumn"));
    inspectorColumn_->setMinimumWidth(inspectorMinimumWidth);
    inspectorColumn_->setMaximumWidth(inspectorMaximumWidth);
    auto* inspectorLayout = new QVBoxLayout(inspectorColumn_);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    if (parts_.inspector) {
        inspectorLayout->addWidget(parts_.inspector(context_, inspectorColumn_));
    }

    splitter_->addWidget(detailArea_);
    splitter_->addWidget(inspectorColumn_);
    // Only the detail column (index 1) absorbs width when the window resizes; the sidebar and
    // inspector keep theirs.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setStretchFactor(2, 0);
    // With the header's constants, the columns start at 250, 530 and 320 pixels, which sum to
    // idealWidth.
    splitter_->setSizes({sidebarIdealWidth, idealWidth - sidebarIdealWidth - inspectorIdealWidth, inspectorIdealWidth});
    setCentralWidget(splitter_);
}

void MainWindow::buildChrome()
{
    // Menus come first because buildToolbar adds the sidebar and inspector actions to the View
    // menu.
    buildMenus();
    buildToolbar();

    followModels();

    // The refreshes come after followModels and before placeOnScreen: they bring the columns and
    // picker to the current state, and placeOnScreen then measures the toolbar with the picker
    // already shown or hidden.
    refreshColumns();
    refreshDetail();
    refreshModePicker();
    refreshFooter();

    placeOnScreen();

    // Extensions run last, so they see the complete window with its menus, toolbar and columns.
    for (const WindowExtension& extension : parts_.extensions) {
        extension(*this, context_);
    }
}

void MainWindow::followModels()
{
    AppModel& app = context_.app;
    ScanSessionModel& session = app.session();
    Settings& settings = context_.settings;

    connect(&app, &AppModel::sidebarSelectionChanged, this, [this] {
        refreshDetail();
        refreshModePicker();
    });
    connect(&app, &AppModel::mainModeChanged, this, [this] {
        refreshDetail();
        refreshModePicker();
        focusModeView(false);
    });
    connect(&session, &ScanSessionModel::rootChanged, this, [this] {
        refreshDetail();
        refreshFooter();
    });
    connect(&session, &ScanSessionModel::failureMessageChanged, this, [this] {
        refreshDetail();
        refreshFooter();
    });
    // versionChanged also triggers refreshUnreadableSheet below, so a new version updates both the
    // footer and any open sheet.
    for (auto signal : {&ScanSessionModel::isScanningChanged, &ScanSessionModel::progressChanged,
             &ScanSessionModel::summaryChanged, &ScanSessionModel::versionChanged}) {
        connect(&session, signal, this, &MainWindow::refreshFooter);
    }
    connect(&session, &ScanSessionModel::inaccessibleCountChanged, this, [this] {
        refreshFooter();
        refreshUnreadableSheet();
    });
    connect(&session, &ScanSessionModel::versionChanged, this, &MainWindow::refreshUnreadableSheet);

    connect(footer_, &ScanStatusFooter::stopRequested, this, [this] { context_.app.session().engine().cancel(); });
    connect(footer_, &ScanStatusFooter::rescanRequested, this, [this] { context_.app.rescan(); });
    connect(footer_, &ScanStatusFooter::unreadableRequested, this, &MainWindow::showUnreadableFolders);

    connect(&settings, &Settings::inspectorVisibleChanged, this, &MainWindow::refreshColumns);
    connect(&settings, &Settings::sidebarVisibleChanged, this, &MainWindow::refreshColumns);
    // When experimental views are turned off, the mode is moved off any experimental one before
    // the picker is refreshed, so the picker is never asked to show a mode it no longer offers.
    connect(&settings, &Settings::showExperimentalViewsChanged, this, [this](bool show) {
        if (!show) {
            context_.app.setMainMode(modeWithoutExperimental(context_.app.mainMode()));
        }
        refreshModePicker();
    });
}

void MainWindow::placeOnScreen()
{
    // The content gets its ideal size; the window's frame adds the menu bar and the toolbar. Neither the
    // ideal nor the minimum size asks for more than the screen offers: on a small or scaled screen the
    // columns give way instead (their lists scroll, the detail column narrows).
    const int chrome = menuBar()->sizeHint().height() + toolbar_->sizeHint().height();
    const QRect available = windowPlacement::availableArea(*this);
    const QSize minimum = windowPlacement::bounded(QSize(minimumWidth, minimumHeight + chrome), available);
    splitter_->setMinimumSize(minimum.width(), std::max(0, minimum.height() - chrome));
    setMinimumSize(minimum);
    resize(windowPlacement::bounded(QSize(idealWidth, idealHeight + chrome), available));
    // An empty available area leaves the window where it is rather than centring it on nothing.
    if (!available.isEmpty()) {
        move(windowPlacement::centred(size(), available));
    }
}

void MainWindow::buildMenus()
{
    menus_ = new ApplicationMenus(*menuBar(), *this, context_.windows);
}

QMenu* MainWindow::menu(Menu which) const
{
    return menus_->menu(which);
}

void MainWindow::addCommands(Menu which, const QList<QAction*>& actions)
{
    menus_->addCommands(which, actions);
}

void MainWindow::buildToolbar()
{
    toolbar_ = addToolBar(QStringLiteral("Toolbar"));
    toolbar_->setObjectName(QStringLiteral("mainToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Hiding the toggle action, together with NoContextMenu on the window, stops the toolbar from
    // being hidden through a context menu.
    toolbar_->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    sidebarAction_
        = new QAction(QIcon::fromTheme(QStringLiteral("sidebar-show-symbolic")), QStringLiteral("Sidebar"), this);
    sidebarAction_->setCheckable(true);
    sidebarAction_->setShortcut(commandShortcut(QStringLiteral("Sidebar")));
    sidebarAction_->setToolTip(QStringLiteral("Show or hide the sidebar"));
    // The action only writes the setting. The column itself changes in refreshColumns, which
    // reacts to sidebarVisibleChanged.
    connect(sidebarAction_, &QAction::toggled, this, [this](bool on) { context_.settings.setSidebarVisible(on); });
    toolbar_->addAction(sidebarAction_);

    auto* leading = new QWidget(toolbar_);
    leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(leading);

    modePicker_ = new ModePicker(toolbar_);
    connect(modePicker_, &ModePicker::modeChosen, this, [this](MainMode mode) { context_.app.setMainMode(mode); });
    modePickerAction_ = toolbar_->addWidget(modePicker_);

    auto* trailing = new QWidget(toolbar_);
    trailing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(trailing);

    paneItems_ = new QWidget(toolbar_);
    paneItems_->setObjectName(QStringLiteral("paneToolbarItems"));
    auto* paneItemsLayout = new QHBoxLayout(paneItems_);
    paneItemsLayout->setContentsMargins(0, 0, 6, 0);
    paneItemsLayout->setSpacing(0);
    paneItemsAction_ = toolbar_->addWidget(paneItems_);
    // Stays hidden until refreshPaneToolbarItems finds a pane with its own controls.
    paneItemsAction_->setVisible(false);

    inspectorAction_ = new QAction(symbolIcon(QStringLiteral("sidebar.right")), QStringLiteral("Inspector"), this);
    inspectorAction_->setCheckable(true);
    inspectorAction_->setShortcut(commandShortcut(QStringLiteral("Inspector")));
    inspectorAction_->setToolTip(QStringLiteral("Show or hide the inspector"));
    connect(inspectorAction_, &QAction::toggled, this, [this](bool on) { context_.settings.setInspectorVisible(on); });
    toolbar_->addAction(inspectorAction_);

    menus_->menu(Menu::view)->addAction(sidebarAction_);
    menus_->menu(Menu::view)->addAction(inspectorAction_);
}

QStringList MainWindow::modePickerTitles() const
{
    // While the picker action is hidden, the titles are reported as empty even though the picker
    // still holds segments.
    return modePickerAction_->isVisible() ? modePicker_->titles() : QStringList();
}

void MainWindow::refreshModePicker()
{
    const AppModel& app = context_.app;
    modePickerAction_->setVisible(showsModePicker(app.sidebarSelection()));
    modePicker_->showModes(offeredModes(context_.settings.showExperimentalViews(), app.mainMode()), app.mainMode());
}

void MainWindow::refreshColumns()
{
    const Settings& settings = context_.settings;
    sidebarColumn_->setVisible(settings.sidebarVisible());
    inspectorColumn_->setVisible(settings.inspectorVisible());
    // Blocking the signals stops setChecked from emitting toggled, which would write the same
    // setting back through the handlers in buildToolbar.
    const QSignalBlocker blockSidebar(sidebarAction_);
    const QSignalBlocker blockInspector(inspectorAction_);
    sidebarAction_->setChecked(settings.sidebarVisible());
    inspectorAction_->setChecked(settings.inspectorVisible());
}

QWidget* MainWindow::detailView() const
{
    return detailArea_->view();
}

QWidget* MainWindow::scopeBar() const
{
    return detailArea_->scopeBar();
}

const DetailContent& MainWindow::detailContent() const
{
    return detailArea_->content();
}

void MainWindow::refreshDetail()
{
    const AppModel& app = context_.app;
    const ScanSessionModel& session = app.session();
    // The keyboard is nowhere (a new window, or the view that held it left for a scan's progress) or in
    // the view that is replaced: a scan's new view takes it.
    const bool keyboardFree = isKeyboardFree();
    const bool changed = detailArea_->showContent(
        bytemere::detailContent(app.sidebarSelection(), session.hasRoot(), session.failureMessage(), app.mainMode()));
    refreshPaneToolbarItems();
    // Focus moves only when the content actually changed. Calling showContent again with the same
    // content leaves the keyboard alone.
    if (changed && keyboardFree) {
        focusModeView(true);
    }
}

bool MainWindow::isKeyboardFree() const
{
    const QWidget* focused = focusWidget();
    // A focus widget hidden from the window, for example inside a column that was just hidden,
    // counts as free.
    return focused == nullptr || !focused->isVisibleTo(this) || detailArea_->isAncestorOf(focused);
}

void MainWindow::refreshPaneToolbarItems()
{
    QWidget* view = detailArea_->view();
    QWidget* items = view != nullptr ? paneToolbarItems(*view) : nullptr;
    // A pane that left is hidden and goes on a later turn; its controls leave the toolbar now.
    for (QWidget* shown : paneItems_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (shown != items) {
            shown->hide();
        }
    }
    // The first time a pane's items are shown, they are reparented into this row's layout; after
    // that they are only shown or hidden.
    if (items != nullptr && items->parentWidget() != paneItems_) {
        paneItems_->layout()->addWidget(items);
    }
    if (items != nullptr) {
        items->show();
    }
    // Hiding the action when there are no items keeps the toolbar from reserving space for an
    // empty row.
    paneItemsAction_->setVisible(items != nullptr);
}

void MainWindow::focusModeView(bool unlessTaken)
{
    QWidget* view = detailArea_->view();
    // Only mode views take the keyboard; other kinds of detail content are left alone.
    if (view == nullptr || detailArea_->content().kind != DetailContent::Kind::mode) {
        return;
    }
    // Once the layout has shown it (on the next turn): the picker that changed the mode, or whatever
    // took the keyboard from the view that left, keeps none of it.
    QTimer::singleShot(0, view, [this, view, unlessTaken] {
        if (view->isVisible() && (!unlessTaken || isKeyboardFree())) {
            view->setFocus(Qt::OtherFocusReason);
        }
    });
}

bool MainWindow::focusNextPrevChild(bool next)
{
    std::vector<QWidget*> stops = tabStops(*this, {sidebarColumn_, detailArea_, inspectorColumn_});
    // The view picker is one stop, from either side: the segment that holds the keyboard, else the chosen
    // one (the arrows go along its segments).
    QWidget* pickerStop = modePicker_->isAncestorOf(focusWidget()) ? focusWidget() : modePicker_->checkedSegment();
    std::erase_if(stops, [this, pickerStop](QWidget* stop) {
        // Every picker segment except pickerStop is removed. If pickerStop is nullptr, nothing is
        // removed and each segment stays a stop.
        return stop != pickerStop && pickerStop != nullptr && modePicker_->isAncestorOf(stop);
    });
    if (stops.empty()) {
        // With no stops, the default Qt focus chain is used.
        return QMainWindow::focusNextPrevChild(next);
    }
    const auto at = std::find(stops.begin(), stops.end(), focusWidget());
    std::size_t index = 0;
    if (at != stops.end()) {
        const auto position = static_cast<std::size_t>(at - stops.begin());
        // Tab wraps around: with 5 stops, Tab from position 4 goes to 0, and Shift+Tab from 0 goes
        // to (0+5-1)%5 = 4.
        index = next ? (position + 1) % stops.size() : (position + stops.size() - 1) % stops.size();
    } else if (!next) {
        index = stops.size() - 1;
    }
    stops[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void MainWindow::refreshFooter()
{
    footer_->setState(footerState(context_.app.session()));
}

void MainWindow::showUnreadableFolders()
{
    // Because of WA_DeleteOnClose, the QPointer becomes null once a sheet closes, so the next
    // request makes a fresh sheet.
    if (unreadableSheet_.isNull()) {
        unreadableSheet_ = new UnreadableFoldersView(context_.app.paths().home, this);
        unreadableSheet_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The sheet is filled before it opens, so it never shows empty or old data.
    refreshUnreadableSheet();
    unreadableSheet_->open();
}

void MainWindow::refreshUnreadableSheet()
{
    // With no sheet open, session changes are ignored; showUnreadableFolders fills the sheet when
    // it is opened.
    if (unreadableSheet_.isNull()) {
        return;
    }
    const ScanSessionModel& session = context_.app.session();
    std::vector<std::string> paths;
    for (const DirNode* node : session.unreadableFolders()) {
        paths.push_back(node->path());
    }
    unreadableSheet_->setFolders(std::move(paths), session.inaccessibleCount());
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Later shows, such as a restore after minimising, neither emit launched again nor reload
    // fonts.
    if (!launched_) {
        launched_ = true;
        // The launch task: runs once the window is on screen, on the main thread.
        QTimer::singleShot(0, this, [this] { emit launched(); });
        // A timer of no interval waits until nothing more pressing is queued.
        auto* idle = new QTimer(this);
        idle->setSingleShot(true);
        // The timer is its own context object and deletes itself after its single run.
        connect(idle, &QTimer::timeout, idle, [idle] {
            typography::loadFonts();
            idle->deleteLater();
        });
        idle->start(0);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Emitted before the base handler, so listeners run while the window is still whole.
    emit closing();
    QMainWindow::closeEvent(event);
}

} // namespace bytemere
