// The sheet that turns a location into a recognizer of the user's own: a window-modal dialog over the
// form of CreateRecognizerForm. It writes nothing itself: "Save" hands the user's recognizers with the
// new rule to AppModel and waits for the write's answer with the button busy (the rest of the
// application stays usable; after a second the sheet says which place it waits for, and Cancel always
// closes it), then closes, or stays open with "Couldn't save the recognizer.".
#pragma once

#include "app/model/common/DiskWait.h"
#include "app/model/common/WorkerPool.h"
#include "app/model/recommendations/CreateRecognizerForm.h"
#include "core/explain/Explanation.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/HeuristicRule.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <utility>

class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace bytemere {

class AppModel;

// Called with the new rule after it was saved, before the sheet closes.
using RecognizerSaved = std::function<void(const HeuristicRule& rule)>;

class CreateRecognizerSheet final : public QDialog {
    Q_OBJECT

public:
    // Prefilled from the target and its explanation (see CreateRecognizerForm::make); without a target
    // every text is empty, category other and safety unknown.
    CreateRecognizerSheet(AppModel& app, const std::optional<RecognizerTarget>& target,
        const std::optional<Explanation>& explanation, FileCategory category, RecognizerSaved onSaved,
        QWidget* parent = nullptr);

    [[nodiscard]] const CreateRecognizerForm& form() const noexcept { return form_; }

    // The action of "Save" (enabled only while the form can be saved and no save is under way).
    void save();
    // Whether a save is waiting for the disk's answer (what the location is, then the write).
    [[nodiscard]] bool isSaving() const noexcept { return saving_; }
    // What the sheet says of a save that has waited a second or more; empty otherwise.
    [[nodiscard]] const QString& waitingText() const noexcept { return diskWait_.text(); }

private:
    void buildForm(QFormLayout* layout);
    void refresh();
    void saveAnswered(bool saved, const HeuristicRule& rule);
    void locationEdited();
    // Asks the worker whether the location names a file, unless that needs no disk or is known.
    void checkLocation();
    // Whether the location names a file, as far as known without waiting.
    [[nodiscard]] std::optional<bool> locationIsFile() const;
    void submit(bool isFile);

    AppModel& app_;
    RecognizerSaved onSaved_;
    CreateRecognizerForm form_;
    QFormLayout* formLayout_ = nullptr;
    QLineEdit* name_ = nullptr;
    QWidget* modeRow_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QLineEdit* location_ = nullptr;
    QLineEdit* folderName_ = nullptr;
    QLineEdit* confirmFile_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* safety_ = nullptr;
    QPlainTextEdit* summary_ = nullptr;
    QLineEdit* infoURL_ = nullptr;
    QLabel* footer_ = nullptr;
    QLabel* failure_ = nullptr;
    QLabel* waiting_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QWidget* busy_ = nullptr;
    bool saving_ = false;
    DiskWait diskWait_;
    // What the disk said of the location: the trimmed text it was asked for, and whether it names a file.
    std::optional<std::pair<std::string, bool>> checked_;
    bool saveAfterCheck_ = false; // "Save" waits for the look at the disk
    QTimer* checkDelay_ = nullptr; // the typing's pause
    BackgroundWork check_; // last, so no answer arrives while the rest goes
};

// Opens the sheet window-modal over `parent`'s window (application-modal without a parent) and answers
// it; it frees itself when closed. The inspector passes its target, its current explanation, the
// category of the target's folder and a completion; the recognizer settings pass nothing.
CreateRecognizerSheet* openCreateRecognizerSheet(QWidget* parent, AppModel& app,
    const std::optional<RecognizerTarget>& target = std::nullopt,
    const std::optional<Explanation>& explanation = std::nullopt, FileCategory category = FileCategory::other,
    RecognizerSaved onSaved = {});

} // namespace bytemere
