// The window of one scan: the sidebar (with the scan status footer at its foot), the detail area
// chosen by the sidebar selection and the mode, and the inspector, side by side in a splitter under
// a toolbar with the mode picker and the inspector button. Everything it shows lives in the app-wide
// model and the settings; its columns come from MainWindowParts.
#pragma once

#include "app/model/windows/DetailContent.h"
#include "app/windows/ApplicationMenus.h"
#include "app/windows/MainWindowParts.h"
#include "app/windows/ModePicker.h"
#include "app/windows/ScanStatusFooter.h"
#include "app/windows/UnreadableFoldersView.h"

#include <QMainWindow>
#include <QPointer>

#include <optional>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;

namespace bytemere {

class DetailArea;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Ideal and minimum content sizes and the columns' widths, in device-independent pixels.
    static constexpr int idealWidth = 1100;
    static constexpr int idealHeight = 560;
    static constexpr int minimumWidth = 900;
    static constexpr int minimumHeight = 560;
    static constexpr int sidebarMinimumWidth = 220;
    static constexpr int sidebarIdealWidth = 250;
    static constexpr int inspectorMinimumWidth = 280;
    static constexpr int inspectorIdealWidth = 320;
    static constexpr int inspectorMaximumWidth = 420;

    // The menus of the menu bar. Commands go in with addCommands, before the menu's own last items.
    using Menu = ApplicationMenus::Menu;

    // The window is built a piece at a time by buildNextPiece(), each piece short enough to share a
    // frame with the rest of the interface's work: it is built ahead, while the welcome window waits,
    // so that the click that starts a scan only shows it.
    MainWindow(MainWindowContext context, MainWindowParts parts, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Builds the next piece; false once the window is whole. After the pieces that build it come
    // those that prepare its first showing while it is hidden: its style, its layout, its native
    // window and what its first paint draws.
    bool buildNextPiece();
    [[nodiscard]] bool isBuilt() const { return nextPiece_ >= builtAfter; }

    [[nodiscard]] const MainWindowContext& context() const { return context_; }

    // Adds actions to a menu: in the file menu before "Close Window", elsewhere at the end of the
    // commands added so far. A nullptr entry adds a separator.
    void addCommands(Menu menu, const QList<QAction*>& actions);
    [[nodiscard]] QMenu* menu(Menu menu) const;
    [[nodiscard]] QToolBar* toolbar() const { return toolbar_; }

    // The columns and what they hold now, for extensions and tests.
    [[nodiscard]] QSplitter* splitter() const { return splitter_; }
    [[nodiscard]] QWidget* sidebarColumn() const { return sidebarColumn_; }
    [[nodiscard]] QWidget* inspectorColumn() const { return inspectorColumn_; }
    [[nodiscard]] QWidget* detailView() const;
    [[nodiscard]] QWidget* scopeBar() const;
    [[nodiscard]] const DetailContent& detailContent() const;
    [[nodiscard]] ScanStatusFooter* footer() const { return footer_; }
    [[nodiscard]] ModePicker* modePicker() const { return modePicker_; }
    // The titles of the picker's segments, in order; empty while the picker is hidden.
    [[nodiscard]] QStringList modePickerTitles() const;
    [[nodiscard]] QAction* inspectorAction() const { return inspectorAction_; }
    [[nodiscard]] QAction* sidebarAction() const { return sidebarAction_; }
    [[nodiscard]] UnreadableFoldersView* unreadableSheet() const { return unreadableSheet_; }

    // Presents the unreadable-folders sheet (the footer's orange button).
    void showUnreadableFolders();

signals:
    // The window is on screen for the first time: its launch task runs now.
    void launched();
    // The window is closing (not minimising): emitted before the close completes.
    void closing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tab goes round the stops of tabStops: the columns in turn, each as it stands on screen.
    bool focusNextPrevChild(bool next) override;

private:
    // The pieces that build the window; those after them prepare its showing.
    static constexpr int builtAfter = 3;

    // The sidebar (with the footer), then the detail area and the inspector, side by side in the
    // splitter.
    void buildSidebarColumn();
    void buildDetailAndInspectorColumns();
    // The menus, the toolbar, what follows the models, the first state and the place on screen.
    void buildChrome();
    // While hidden: polishes and lays out the whole window; draws one part of it into the window's
    // buffer, which its first frame on screen draws over.
    void layOutAhead();
    // Writes one of the horizontal bands of the window's buffer, so that its memory is taken from the
    // system a band at a time; each part is drawn once its bands are.
    static constexpr int firstBandPiece = 6;
    static constexpr int bufferBands = 8;
    void takeBufferBand(int band);
    void paintAhead(QWidget& part);
    // Renders one share of the sidebar's category symbols, so that the first rows a scan adds find them
    // made.
    static constexpr int symbolPieces = 4;
    void renderCategorySymbols(int share);
    void buildMenus();
    void buildToolbar();
    // Each change of the models and the settings refreshes what shows it.
    void followModels();
    // The ideal size, no larger than the window's screen offers, centred on it.
    void placeOnScreen();
    void refreshDetail();
    // The shown pane's own controls stand at the toolbar's trailing end; another pane's leave it.
    void refreshPaneToolbarItems();
    // The view of a new mode takes the keyboard: arrows, typing and Space go to it. `unlessTaken`: only
    // if the keyboard is still free by then (a scan's new view leaves it where the user put it).
    void focusModeView(bool unlessTaken);
    // Whether the keyboard is nowhere, on a control that no longer shows, or in the detail column.
    [[nodiscard]] bool isKeyboardFree() const;
    void refreshModePicker();
    void refreshFooter();
    void refreshUnreadableSheet();
    void refreshColumns();

    MainWindowContext context_;
    MainWindowParts parts_;

    QSplitter* splitter_ = nullptr;
    QWidget* sidebarColumn_ = nullptr;
    ScanStatusFooter* footer_ = nullptr;
    DetailArea* detailArea_ = nullptr;
    QWidget* inspectorColumn_ = nullptr;
    int nextPiece_ = 0;

    QToolBar* toolbar_ = nullptr;
    ModePicker* modePicker_ = nullptr;
    QAction* modePickerAction_ = nullptr;
    QWidget* paneItems_ = nullptr;
    QAction* paneItemsAction_ = nullptr;
    QAction* inspectorAction_ = nullptr;
    QAction* sidebarAction_ = nullptr;
    ApplicationMenus* menus_ = nullptr;

    QPointer<UnreadableFoldersView> unreadableSheet_;
    bool launched_ = false;
};

} // namespace bytemere
