// Previews the selected items: the system previewer when it can show them, otherwise the application's
// own floating peek panel with the peek view of the first item. While a panel is open the preview
// follows the selection (refresh). One per application, on the interface thread; the main window owns
// it and its menu command and space bar go through toggle().
#pragma once

#include "app/browse/PeekPanel.h"
#include "app/browse/PeekView.h"
#include "app/model/app/PeekItem.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace bytemere {

class AppModel;
class FileRevealer;
class PeekLoader;
class Settings;
class SystemPreviewer;
struct MimeAssociationFolders;

// What the peek panel's buttons do; empty functions do nothing. The desktop's: the item shown in the
// file manager through `revealer` (which must outlive the actions), and opened with the desktop.
struct PeekActions {
    std::function<void(const std::string& path)> reveal;
    std::function<void(const std::string& path, const DefaultApplication& application)> openWith;

    [[nodiscard]] static PeekActions desktopDefaults(FileRevealer& revealer);
};

class QuickLookController final : public QObject {
    Q_OBJECT

public:
    // `app` and `previewer` must outlive the controller; `owner` is the window the panel floats above;
    // `settings` keeps the panel's frame (none: not kept). Peeks are read on a loader of the
    // controller's own unless `loader` is given (tests hand in one over a scripted reader).
    QuickLookController(AppModel& app, SystemPreviewer& previewer, MimeAssociationFolders associations,
        PeekActions actions, QWidget* owner = nullptr, Settings* settings = nullptr, PeekLoader* loader = nullptr,
        QObject* parent = nullptr);
    ~QuickLookController() override;
    Q_DISABLE_COPY_MOVE(QuickLookController)

    // Previews `items`: nothing for an empty list; otherwise decides, on a later turn of the event
    // loop, between the system previewer and the peek panel. A newer request or a close in between
    // makes this one present nothing.
    void show(const std::vector<PeekItem>& items);
    // Shows `items` as show() does, but only while one of the panels is visible and the list is not
    // empty: a closed panel is never opened by a selection change.
    void refresh(const std::vector<PeekItem>& items);
    // The menu command and the space bar: with a panel visible, closes both (cancelling a request in
    // flight) and answers true; otherwise shows `items` and answers whether there were any.
    bool toggle(const std::vector<PeekItem>& items);

    void closePeekPanel();
    void closeSystemPanel();
    void showSystemPanel(const std::vector<std::string>& paths);

    // Every change makes a presentation still being prepared present nothing.
    [[nodiscard]] std::int64_t generation() const { return generation_; }
    void advanceGeneration() { ++generation_; }

    [[nodiscard]] const std::vector<std::string>& panelItems() const { return panelItems_; }
    [[nodiscard]] int panelIndex() const { return panelIndex_; }
    // Absent until first shown; kept (hidden) after it is closed.
    [[nodiscard]] PeekPanel* peekPanel() const { return peekPanel_; }
    [[nodiscard]] bool isPeekPanelVisible() const;
    [[nodiscard]] bool isSystemPanelVisible() const;

signals:
    // A request has been presented (or dropped as stale); tests wait on it.
    void presented();

protected:
    // Escape closes the visible peek panel, unless a modal dialog has the keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Calls `done` with the items the system previewer may show, once the disk and the previewer have
    // answered (on a later turn); with nothing when request `request` has been overtaken by then.
    void previewableItems(const std::vector<PeekItem>& items, bool demonstrationMode, std::int64_t request,
        std::function<void(std::vector<PeekItem>)> done);
    // The one file `item`, when the system previewer can draw it (its answer cached by path).
    void probePreviewable(const PeekItem& item, std::function<void(std::vector<PeekItem>)> done);
    void present(const std::vector<PeekItem>& previewable, const std::vector<PeekItem>& items, std::int64_t request);
    void showPeekPanel(const PeekItem& item);
    bool handleEscape(QEvent* event);
    [[nodiscard]] PeekServices peekServices();

    AppModel& app_;
    SystemPreviewer& previewer_;
    PeekActions actions_;
    QPointer<QWidget> owner_;
    Settings* settings_;
    PeekLoader* loader_;
    std::vector<std::string> panelItems_;
    int panelIndex_ = 0;
    // Floats above `owner_`, which may be destroyed first; its view calls back into this controller, so
    // it never outlives it.
    QPointer<PeekPanel> peekPanel_;
    bool escapeFilterInstalled_ = false;
    std::unordered_map<std::string, bool> previewable_;
    std::int64_t generation_ = 0;
};

} // namespace bytemere
