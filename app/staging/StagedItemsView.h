// The Staged detail view: everything staged as an outline over StagedItemsModel, or "Nothing staged";
// its bar with "Move to Trash" and the More menu; the removal confirmation, the progress overlay while a
// removal runs. Keys: the arrows open, close and climb, Space previews, Delete unstages.
#pragma once

#include "app/model/staging/StagedItemsModel.h"
#include "app/staging/StagedList.h"
#include "app/widgets/ProgressOverlay.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class QMenu;
class QStackedLayout;
class QToolButton;

namespace bytemere {

class AppModel;
class ShellScriptExport;

class StagedItemsView final : public QWidget {
    Q_OBJECT

public:
    // `app` must outlive the view.
    explicit StagedItemsView(AppModel& app, ItemListActions actions = {}, QWidget* parent = nullptr);
    ~StagedItemsView() override;

    [[nodiscard]] StagedItemsModel& model() const noexcept { return *model_; }
    [[nodiscard]] StagedList& list() const noexcept { return *list_; }
    [[nodiscard]] bool showsPlaceholder() const;
    [[nodiscard]] QToolButton* moveToTrashButton() const noexcept { return moveToTrash_; }
    [[nodiscard]] QToolButton* moreButton() const noexcept { return more_; }
    [[nodiscard]] ProgressOverlay* progressOverlay() const noexcept { return overlay_; }
    [[nodiscard]] QMessageBox* confirmation() const noexcept { return confirmation_; }

    // The More menu's actions.
    void copyPaths();
    // "Save as Shell Script…", through ShellScriptExport.
    void saveShellScript();
    [[nodiscard]] QFileDialog* saveScriptDialog() const noexcept;
    // The question before replacing a file; what a save came to is told as the staging notice.
    [[nodiscard]] QMessageBox* saveScriptQuestion() const noexcept;
    [[nodiscard]] ShellScriptExport& scriptExport() const noexcept { return *scriptExport_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The bar above the list: "Move to Trash" and the More button with its menu.
    [[nodiscard]] QWidget* makeBar();
    [[nodiscard]] QMenu* makeMoreMenu();
    void refresh();
    void refreshConfirmation();

    AppModel& app_;
    ItemListActions actions_;
    StagedItemsModel* model_;
    StagedList* list_;
    QWidget* placeholder_;
    ShellScriptExport* scriptExport_;
    QStackedLayout* stack_;
    QToolButton* moveToTrash_;
    QToolButton* more_;
    QAction* deletePermanently_;
    QAction* revealAll_;
    QAction* copyPaths_;
    QAction* saveScript_;
    QAction* unstageAll_;
    ProgressOverlay* overlay_;
    QPointer<QMessageBox> confirmation_;
};

} // namespace bytemere
