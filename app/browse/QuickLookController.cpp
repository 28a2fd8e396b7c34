/*
 * Decides, for each preview request, whether the system previewer or the application's own peek
 * panel shows the selection. show() takes a new generation number and defers to the event loop.
 * previewableItems drops placeholders, asks the loader on a worker which paths still exist, and
 * for a lone item probes the previewer, caching the answer in previewable_. present() then opens
 * one panel and closes the other. generation_ is the shared token: any later show, closing toggle
 * or advanceGeneration makes a pending request present nothing. The peek panel is built on first
 * use, and while it is open an application-wide event filter lets Escape close it.
 */
#include "app/browse/QuickLookController.h"

#include "app/browse/PeekLoader.h"
#include "app/browse/PeekPanel.h"
#include "app/model/app/AppModel.h"
#include "app/model/browse/FolderPeek.h"
#include "app/model/common/PlainText.h"
#include "app/model/desktop/DefaultApplication.h"
#include "app/model/desktop/SystemPreviewer.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/FileRevealer.h"
#include "core/platform/FileAccess.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QTimer>
#include <QUrl>

namespace bytemere {

PeekActions PeekActions::desktopDefaults(FileRevealer& revealer)
{
    return PeekActions {
        [&revealer](const std::string& path) { revealer.reveal({path}); },
        // The desktop opens a file with the default application, the one the panel names.
        [](const std::string& path, const DefaultApplication&) { QDesktopServices::openUrl(fileUrl(path)); },
    };
}

QuickLookController::QuickLookController(AppModel& app, SystemPreviewer& previewer, MimeAssociationFolders associations,
    PeekActions actions, QWidget* owner, Settings* settings, PeekLoader* loader, QObject* parent)
    : QObject(parent)
    , app_(app)
    , previewer_(previewer)
    , actions_(std::move(actions))
    , owner_(owner)
    , settings_(settings)
    , loader_(loader)
{
    // Without an injected loader the controller makes its own, parented to this object. The
    // demonstration flag is read once here and captured by the loader's reader.
    if (loader_ == nullptr) {
        const bool demonstrationMode = app_.launchFixture().has_value();
        loader_
            = new PeekLoader([demonstrationMode, associations = std::move(associations)](
                                 const PeekItem& item) { return loadPeekFacts(item, demonstrationMode, associations); },
                PeekLoader::defaultThreadCount, this);
    }
    // The folder peek follows the running scan.
    connect(&app_.session(), &ScanSessionModel::versionChanged, this, [this] {
        // Only a visible panel follows the scan; a hidden one is brought up to date by reload() or
        // setItem() when showPeekPanel shows it again.
        if (peekPanel_ != nullptr && peekPanel_->isVisible()) {
            peekPanel_->view()->refreshFolder();
        }
    });
}

QuickLookController::~QuickLookController()
{
    if (escapeFilterInstalled_) {
        qApp->removeEventFilter(this);
    }
    // Deleted here because the panel's view calls back into this controller. A QPointer already
    // nulled by the panel's own destruction makes this delete a no-op.
    delete peekPanel_.data();
}

void QuickLookController::show(const std::vector<PeekItem>& items)
{
    if (items.empty()) {
        return;
    }
    // Each request takes the next number. For example, two quick calls get 1 and 2; when request
    // 1's callbacks finish, generation_ is 2, so it presents nothing.
    const std::int64_t request = ++generation_;
    const bool demonstrationMode = app_.launchFixture().has_value();
    // The items are captured by value, since the caller's vector need not survive until the
    // zero-delay timer fires.
    QTimer::singleShot(0, this, [this, items, request, demonstrationMode] {
        previewableItems(items, demonstrationMode, request,
            [this, items, request](std::vector<PeekItem> previewable) { present(previewable, items, request); });
    });
}

void QuickLookController::refresh(const std::vector<PeekItem>& items)
{
    if ((isSystemPanelVisible() || isPeekPanelVisible()) && !items.empty()) {
        show(items);
    }
}

bool QuickLookController::toggle(const std::vector<PeekItem>& items)
{
    // With nothing visible this opens a panel; the answer is false only for an empty list, telling
    // the caller nothing happened.
    if (!isSystemPanelVisible() && !isPeekPanelVisible()) {
        if (items.empty()) {
            return false;
        }
        show(items);
        return true;
    }
    // The generation is bumped before closing, so an answer still in flight cannot reopen a panel
    // the user just closed.
    ++generation_;
    closeSystemPanel();
    closePeekPanel();
    return true;
}

void QuickLookController::previewableItems(const std::vector<PeekItem>& items, bool demonstrationMode,
    std::int64_t request, std::function<void(std::vector<PeekItem>)> done)
{
    // Demonstration data has no files to hand over; without a system previewer the panel serves all.
    if (demonstrationMode || !previewer_.isAvailable()) {
        done({});
        return;
    }
    // A placeholder is never handed over, so previewing never downloads it.
    std::vector<PeekItem> candidates;
    for (const PeekItem& item : items) {
        if (!item.isDataless) {
            candidates.push_back(item);
        }
    }
    // A single folder goes to the peek panel whatever the disk says.
    if (items.size() == 1 && (candidates.empty() || candidates.front().isDirectory)) {
        done({});
        return;
    }
    std::vector<std::string> paths;
    paths.reserve(candidates.size());
    for (const PeekItem& item : candidates) {
        paths.push_back(item.path);
    }
    // Items gone from the disk are dropped; the look runs on a worker, since a stalled mount must not
    // hold the window.
    loader_->findPresent(std::move(paths), this,
        [this, single = items.size() == 1, candidates, request, done = std::move(done)](
            std::vector<bool> present) mutable {
            if (generation_ != request) {
                done({}); // overtaken: presents nothing, and is not worth a probe
                return;
            }
            std::vector<PeekItem> kept;
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                // present[i] lines up with candidates[i] because paths was built from candidates
                // in the same order.
                if (present[i]) {
                    kept.push_back(candidates[i]);
                }
            }
            // Several items go to the system previewer as they are, unprobed; only a lone file is
            // probed. If none of several items remain, kept is empty and the peek panel takes the
            // first item.
            if (!single) {
                done(std::move(kept));
            } else if (kept.empty()) {
                done({});
            } else {
                probePreviewable(kept.front(), std::move(done));
            }
        });
}

void QuickLookController::probePreviewable(const PeekItem& item, std::function<void(std::vector<PeekItem>)> done)
{
    if (const auto cached = previewable_.find(item.path); cached != previewable_.end()) {
        // A cached answer calls `done` synchronously. The cache is keyed by path, and nothing in
        // this file clears it.
        done(cached->second ? std::vector<PeekItem> {item} : std::vector<PeekItem> {});
        return;
    }
    previewer_.probe(item.path, [this, item, done = std::move(done)](bool canPreview) {
        previewable_[item.path] = canPreview;
        done(canPreview ? std::vector<PeekItem> {item} : std::vector<PeekItem> {});
    });
}

void QuickLookController::present(
    const std::vector<PeekItem>& previewable, const std::vector<PeekItem>& items, std::int64_t request)
{
    // A stale request still emits presented(), so a waiter sees every request finish.
    if (generation_ != request) {
        emit presented();
        return;
    }
    if (!previewable.empty()) {
        closePeekPanel();
        std::vector<std::string> paths;
        for (const PeekItem& item : previewable) {
            paths.push_back(item.path);
        }
        showSystemPanel(paths);
    } else {
        closeSystemPanel();
        // The peek panel shows only the first of the original items, even for a multiple
        // selection; show() guarantees the list is not empty.
        showPeekPanel(items.front());
    }
    emit presented();
}

void QuickLookController::showSystemPanel(const std::vector<std::string>& paths)
{
    // The index restarts at 0 on every hand-over.
    panelItems_ = paths;
    panelIndex_ = 0;
    previewer_.show(panelItems_);
}

void QuickLookController::closeSystemPanel()
{
    if (previewer_.isVisible()) {
        previewer_.close();
    }
}

bool QuickLookController::isSystemPanelVisible() const
{
    return previewer_.isVisible();
}

bool QuickLookController::isPeekPanelVisible() const
{
    return peekPanel_ != nullptr && peekPanel_->isVisible();
}

PeekServices QuickLookController::peekServices()
{
    PeekServices services;
    services.loader = loader_;
    services.demonstrationMode = app_.launchFixture().has_value();
    services.systemPreviewAvailable = previewer_.isAvailable();
    // These lambdas capture this, which is why the panel holding them must not outlive the
    // controller.
    services.folderEntries = [this](const PeekItem& item) { return FolderPeek::entries(app_.session(), item); };
    services.reveal = actions_.reveal;
    services.openWith = actions_.openWith;
    // Swaps straight to the system panel, without a probe or a new generation.
    services.tryPreview = [this](const PeekItem& item) {
        closePeekPanel();
        showSystemPanel({item.path});
    };
    return services;
}

void QuickLookController::showPeekPanel(const PeekItem& item)
{
    if (peekPanel_ == nullptr) {
        // On first show the panel is built. Later: a visible panel switches item; a hidden panel
        // for the same item reloads, picking up changes made since it was closed; a hidden panel
        // for another item switches.
        peekPanel_ = new PeekPanel(new PeekView(peekServices()), owner_, settings_);
        peekPanel_->view()->setItem(item);
    } else if (peekPanel_->isVisible()) {
        peekPanel_->view()->setItem(item);
    } else if (peekPanel_->view()->state().item == item) {
        peekPanel_->view()->reload();
    } else {
        peekPanel_->view()->setItem(item);
    }
    peekPanel_->setWindowTitle(plainText::shownName(item.name));
    if (!peekPanel_->isVisible()) {
        peekPanel_->show();
    }
    // The flag keeps installation and removal paired, so the filter is never installed twice or
    // removed when absent.
    if (!escapeFilterInstalled_) {
        qApp->installEventFilter(this);
        escapeFilterInstalled_ = true;
    }
}

void QuickLookController::closePeekPanel()
{
    if (peekPanel_ != nullptr) {
        peekPanel_->dismiss();
    }
    if (escapeFilterInstalled_) {
        qApp->removeEventFilter(this);
        escapeFilterInstalled_ = false;
    }
}

bool QuickLookController::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses reach handleEscape, which relies on that to cast to QKeyEvent.
    if (event->type() == QEvent::KeyPress && handleEscape(event)) {
        return true;
    }
    // Returning true only for a handled Escape swallows that key application-wide; every other
    // event passes through.
    return QObject::eventFilter(watched, event);
}

bool QuickLookController::handleEscape(QEvent* event)
{
    // A modal dialog's Escape is its own.
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || !isPeekPanelVisible()
        || QApplication::activeModalWidget() != nullptr) {
        return false;
    }
    closePeekPanel();
    return true;
}

} // namespace bytemere
