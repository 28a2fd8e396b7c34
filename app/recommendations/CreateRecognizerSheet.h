// The sheet that turns a location into a recognizer of the user's own: a window-modal dialog over the
// form of CreateRecognizerForm. It writes nothing itself: "Save" hands the user's recognizers with the
// new rule to AppModel and waits for the write's answer with the button busy (the rest of the
// application stays usable), then closes, or stays open with "Couldn't save the recognizer.".
#pragma once

#include "app/model/recommendations/CreateRecognizerForm.h"
#include "core/explain/Explanation.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/HeuristicRule.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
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
    // Whether a save is waiting for the disk's answer.
    [[nodiscard]] bool isSaving() const noexcept { return saving_; }

private:
    void buildForm(QFormLayout* layout);
    void refresh();
    void saveAnswered(bool saved, const HeuristicRule& rule);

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
    QPushButton* saveButton_ = nullptr;
    QWidget* busy_ = nullptr;
    bool saving_ = false;
};

// Opens the sheet window-modal over `parent`'s window (application-modal without a parent) and answers
// it; it frees itself when closed. The inspector passes its target, its current explanation, the
// category of the target's folder and a completion; the recognizer settings pass nothing.
CreateRecognizerSheet* openCreateRecognizerSheet(QWidget* parent, AppModel& app,
    const std::optional<RecognizerTarget>& target = std::nullopt,
    const std::optional<Explanation>& explanation = std::nullopt, FileCategory category = FileCategory::other,
    RecognizerSaved onSaved = {});

} // namespace bytemere
