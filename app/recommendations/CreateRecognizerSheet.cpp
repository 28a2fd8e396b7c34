/*
 * A dialog that edits a CreateRecognizerForm and saves it as a new recognizer rule. Each field
 * writes straight into form_, and every change calls refresh, which recomputes which rows show,
 * the footer, the failure and waiting lines, whether Save is enabled, and the sheet's fixed size.
 * The footer and the save both depend on whether the location is a file. When the form does not
 * already say, checkLocation asks check_ 300 ms after typing pauses. Save then either submits at
 * once or sets saveAfterCheck_ and submits when that answer arrives. submit hands the form to
 * saveRecognizer, whose callback reaches saveAnswered only while the sheet still exists and is
 * visible.
 */
#include "app/recommendations/CreateRecognizerSheet.h"

#include "app/model/app/AppModel.h"
#include "app/model/common/PlainText.h"
#include "app/widgets/Announcer.h"
#include "app/widgets/BusyIndicator.h"
#include "app/widgets/NamedComboBox.h"
#include "app/widgets/Typography.h"
#include "core/decisions/HomePath.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace bytemere {

namespace {

// The sheet's one width: refresh fixes it and measures the height the rows need at this width.
constexpr int sheetWidth = 440;
constexpr int padding = 16;

// The picker's words for the safety classes.
QString safetyLabel(SafetyClass safety)
{
    switch (safety) {
    case SafetyClass::required: return QStringLiteral("Required");
    case SafetyClass::regenerable: return QStringLiteral("Regenerable");
    case SafetyClass::disposable: return QStringLiteral("Disposable");
    case SafetyClass::usuallySafe: return QStringLiteral("Usually Safe");
    case SafetyClass::userData: return QStringLiteral("User Data");
    case SafetyClass::unknown: return QStringLiteral("Unknown");
    }
    // Reached only for a value outside the enumerators listed above; it gives an empty label.
    return {};
}

// A line edit (monospaced for paths and names) that keeps `field` equal to what the user types; text
// the user never touches keeps the bytes it was given.
QLineEdit* boundLineEdit(std::string& field, bool monospaced, QWidget* parent, const std::function<void()>& changed)
{
    // `field` is captured by reference, so it must outlive the edit, as the sheet's own form
    // fields do. Only textEdited writes it back, and that signal comes from the user, not from
    // setText.
    auto* edit = new QLineEdit(plainText::fromBytes(field), parent);
    if (monospaced) {
        edit->setFont(typography::monospaced(TextStyle::body));
    }
    QObject::connect(edit, &QLineEdit::textEdited, parent, [&field, changed](const QString& text) {
        field = text.toStdString();
        changed();
    });
    return edit;
}

// Grows with its text from two to four lines.
void fitLines(QPlainTextEdit* edit)
{
    // A QPlainTextEdit's document height counts lines, not pixels. Clamped, 1 line shows as 2 and
    // 7 lines show as 4; scrolling covers the rest.
    const int lines = std::clamp(static_cast<int>(edit->document()->size().height()), 2, 4);
    const QMargins margins = edit->contentsMargins();
    // For example, 3 lines at a line spacing of 17, with a document margin of 4 and contents
    // margins of 1 and 1, give 51 + 8 + 2 = 61 pixels.
    const int height = lines * edit->fontMetrics().lineSpacing()
        + static_cast<int>(2 * edit->document()->documentMargin()) + margins.top() + margins.bottom();
    edit->setFixedHeight(height);
}

} // namespace

// form_ is built from the target, the explanation, the category and the rule home path before the
// body runs, so buildForm and refresh can read it.
CreateRecognizerSheet::CreateRecognizerSheet(AppModel& app, const std::optional<RecognizerTarget>& target,
    const std::optional<Explanation>& explanation, FileCategory category, RecognizerSaved onSaved, QWidget* parent)
    : QDialog(parent)
    , app_(app)
    , onSaved_(std::move(onSaved))
    , form_(CreateRecognizerForm::make(target, explanation, category, app.ruleHomePath()))
    , check_(app.presenceChecks(), this)
{
    setWindowTitle(QStringLiteral("New Recognizer"));
    // The disk is asked what the location is once the typing pauses, not at every key.
    checkDelay_ = new QTimer(this);
    checkDelay_->setSingleShot(true);
    // Each edit restarts the timer in locationEdited, so the check runs 300 ms after the last key.
    checkDelay_->setInterval(300);
    connect(checkDelay_, &QTimer::timeout, this, &CreateRecognizerSheet::checkLocation);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title
        = typography::plainLabel(QStringLiteral("New Recognizer"), TextStyle::headline, Emphasis::primary, this);
    // The label's own margin: contents margins would be reset to its frame's when it joins the layout.
    title->setMargin(padding);
    layout->addWidget(title);

    auto* formHolder = new QWidget(this);
    formLayout_ = new QFormLayout(formHolder);
    formLayout_->setContentsMargins(padding, 0, padding, 0);
    formLayout_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    formLayout_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    buildForm(formLayout_);
    layout->addWidget(formHolder);

    footer_ = new QLabel(this);
    footer_->setTextFormat(Qt::PlainText);
    footer_->setWordWrap(true);
    footer_->setFont(typography::font(TextStyle::caption));
    footer_->setContentsMargins(padding, 10, padding, 0);
    layout->addWidget(footer_);

    // It starts hidden with an empty failure; refresh sets its text and shows it once
    // form_.saveFailed is set.
    failure_ = typography::plainLabel(saveFailedText({}), TextStyle::caption, Emphasis::primary, this);
    failure_->setObjectName(QStringLiteral("saveFailure"));
    failure_->setWordWrap(true);
    typography::setForeground(failure_, QColor::fromRgb(255, 59, 48));
    failure_->setContentsMargins(padding, 2, padding, 0);
    failure_->setVisible(false);
    layout->addWidget(failure_);

    waiting_ = typography::plainLabel(QString(), TextStyle::caption, Emphasis::secondary, this);
    waiting_->setObjectName(QStringLiteral("saveWaiting"));
    waiting_->setWordWrap(true);
    waiting_->setContentsMargins(padding, 2, padding, 0);
    waiting_->setVisible(false);
    layout->addWidget(waiting_);
    // A waiting text that changes while saving is shown by refresh on the waiting_ line.
    connect(&diskWait_, &DiskWait::textChanged, this, &CreateRecognizerSheet::refresh);
    // A stalled save is told to a screen reader as well as shown, as staging is.
    auto* announcer = new Announcer(this);
    connect(&diskWait_, &DiskWait::textChanged, announcer, [this, announcer] {
        // An empty text means the wait ended, and that is not spoken.
        if (!diskWait_.text().isEmpty()) {
            announcer->announce(diskWait_.text());
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(padding, padding, padding, padding);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    saveButton_ = new QPushButton(QStringLiteral("Save"), this);
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &CreateRecognizerSheet::save);
    busy_ = new BusyIndicator(16, this);
    busy_->setVisible(false);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(busy_);
    buttons->addSpacing(8);
    buttons->addWidget(saveButton_);
    layout->addLayout(buttons);

    // refresh sets the first row visibility and size. checkLocation asks at once, without the
    // delay, about the location the sheet opened with.
    refresh();
    checkLocation();
}

void CreateRecognizerSheet::buildForm(QFormLayout* layout)
{
    // Fields that change only what is shown refresh the sheet. The location instead goes through
    // locationEdited, which also restarts the check.
    const auto changed = [this] { refresh(); };
    name_ = boundLineEdit(form_.name, false, this, changed);
    name_->setObjectName(QStringLiteral("name"));
    layout->addRow(QStringLiteral("Name"), name_);

    modeRow_ = new QWidget(this);
    auto* modeLayout = new QVBoxLayout(modeRow_);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(4);
    modes_ = new QButtonGroup(this);
    for (RecognizerMode mode : allRecognizerModes) {
        auto* button = new QRadioButton(pickerLabel(mode), modeRow_);
        button->setChecked(mode == form_.mode);
        // The button's id is the mode's value, which the idClicked handler casts back to a
        // RecognizerMode.
        modes_->addButton(button, static_cast<int>(mode));
        modeLayout->addWidget(button);
    }
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) {
        form_.mode = static_cast<RecognizerMode>(id);
        refresh();
    });
    layout->addRow(QStringLiteral("Recognize"), modeRow_);

    folderName_ = boundLineEdit(form_.folderName, true, this, changed);
    folderName_->setObjectName(QStringLiteral("folderName"));
    layout->addRow(QStringLiteral("Folder name"), folderName_);
    confirmFile_ = boundLineEdit(form_.confirmFile, true, this, changed);
    confirmFile_->setPlaceholderText(QStringLiteral("relative path, e.g. project.json"));
    confirmFile_->setObjectName(QStringLiteral("confirmFile"));
    layout->addRow(QStringLiteral("Must contain"), confirmFile_);
    location_ = boundLineEdit(form_.location, true, this, [this] { locationEdited(); });
    location_->setObjectName(QStringLiteral("location"));
    layout->addRow(QStringLiteral("Location"), location_);

    category_ = namedComboBox(QStringLiteral("Category"), this);
    category_->setObjectName(QStringLiteral("category"));
    for (FileCategory category : allFileCategories) {
        category_->addItem(plainText::fromBytes(displayName(category)), static_cast<int>(rawValue(category)));
    }
    // The raw value is used as the row, which holds while allFileCategories lists categories in
    // raw-value order from 0. It is set before the connection, so this first choice writes nothing
    // back.
    category_->setCurrentIndex(static_cast<int>(rawValue(form_.category)));
    connect(category_, &QComboBox::currentIndexChanged, this,
        [this](int index) { form_.category = allFileCategories.at(static_cast<std::size_t>(index)); });
    layout->addRow(QStringLiteral("Category"), category_);

    safety_ = namedComboBox(QStringLiteral("Safety"), this);
    safety_->setObjectName(QStringLiteral("safety"));
    for (SafetyClass safety : allSafetyClasses) {
        safety_->addItem(safetyLabel(safety));
    }
    // The same holds here: the safety value is the row, and the initial choice comes before the
    // handler is connected.
    safety_->setCurrentIndex(static_cast<int>(form_.safety));
    connect(safety_, &QComboBox::currentIndexChanged, this,
        [this](int index) { form_.safety = allSafetyClasses.at(static_cast<std::size_t>(index)); });
    layout->addRow(QStringLiteral("Safety"), safety_);

    summary_ = new QPlainTextEdit(this);
    // The text is set before textChanged is connected, so the form is not rewritten on opening.
    // fitLines below sizes the field for it.
    summary_->setPlainText(plainText::fromBytes(form_.summary));
    summary_->setTabChangesFocus(true);
    summary_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    summary_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(summary_, &QPlainTextEdit::textChanged, this, [this] {
        form_.summary = summary_->toPlainText().toStdString();
        fitLines(summary_);
        refresh();
    });
    fitLines(summary_);
    layout->addRow(QStringLiteral("Description"), summary_);

    infoURL_ = boundLineEdit(form_.infoURL, false, this, changed);
    layout->addRow(QStringLiteral("Info URL (optional)"), infoURL_);
}

void CreateRecognizerSheet::refresh()
{
    const bool isFolderName = form_.mode == RecognizerMode::folderName;
    // The mode choice shows unless the target is known to be a file. The folder-name rows and the
    // location row exclude each other by mode.
    formLayout_->setRowVisible(modeRow_, form_.isFileTarget != true);
    formLayout_->setRowVisible(folderName_, isFolderName);
    formLayout_->setRowVisible(confirmFile_, isFolderName);
    formLayout_->setRowVisible(location_, !isFolderName);

    // locationIsFile is unknown until a check of the current text has answered, and the footer
    // text depends on that.
    const RecognizerFooter footer = footerText(form_, locationIsFile());
    footer_->setText(footer.text);
    typography::setForeground(
        footer_, footer.isWarning ? typography::orange() : typography::foreground(Emphasis::secondary, palette()));
    failure_->setText(saveFailedText(form_.saveFailure));
    failure_->setVisible(form_.saveFailed);
    // Save stays disabled while a save is pending, whatever the form says.
    saveButton_->setEnabled(canSave(form_) && !saving_);
    // A Save that can't be pressed says why to a screen reader, which can't see the empty fields.
    if (const QString missing = missingForSave(form_); saveButton_->accessibleDescription() != missing) {
        saveButton_->setAccessibleDescription(missing);
    }
    busy_->setVisible(saving_);
    // Any wait still shown ends whenever no save is pending.
    if (!saving_) {
        diskWait_.stop();
    }
    waiting_->setText(diskWait_.text());
    waiting_->setVisible(!diskWait_.text().isEmpty());

    // 440 wide; as high as the rows now shown need, the wrapped footer included.
    QLayout* sheetLayout = layout();
    // The layout is recomputed first so that rows just shown or hidden count in the height.
    // Height-for-width includes the wrapped footer.
    sheetLayout->invalidate();
    sheetLayout->activate();
    const int height = sheetLayout->hasHeightForWidth() ? sheetLayout->totalHeightForWidth(sheetWidth)
                                                        : sheetLayout->totalSizeHint().height();
    setFixedSize(sheetWidth, height);
}

void CreateRecognizerSheet::locationEdited()
{
    // A save still waiting for what the location is was asked for the text before this edit: it is
    // dropped, and Save saves the new text when pressed again.
    if (saveAfterCheck_) {
        // Clearing saving_ re-enables Save through refresh.
        saveAfterCheck_ = false;
        saving_ = false;
    }
    refresh();
    checkDelay_->start();
}

std::optional<bool> CreateRecognizerSheet::locationIsFile() const
{
    // Order of trust: what the form already knows, then a check whose location equals the current
    // trimmed text. Otherwise the answer is unknown.
    if (const std::optional<bool> known = knownTargetIsFile(form_)) {
        return known;
    }
    if (checked_ && checked_->first == trimmedSpacesAndTabs(form_.location)) {
        return checked_->second;
    }
    return std::nullopt;
}

void CreateRecognizerSheet::checkLocation()
{
    checkDelay_->stop();
    // No disk check is made when the answer for the current text is already known.
    if (locationIsFile()) {
        return;
    }
    check_.run(
        [form = form_, home = app_.ruleHomePath(), fileSystem = app_.fileSystem()] {
            return std::pair {trimmedSpacesAndTabs(form.location), targetIsFile(form, home, *fileSystem)};
        },
        [this](const std::pair<std::string, bool>& answer) {
            checked_ = answer;
            // A pending save goes ahead only when the answer is about the text now in the field.
            // Otherwise the answer is kept and shown.
            if (saveAfterCheck_ && answer.first == trimmedSpacesAndTabs(form_.location)) {
                saveAfterCheck_ = false;
                submit(answer.second);
                return;
            }
            refresh();
        });
}

void CreateRecognizerSheet::save()
{
    // This guards against a second press while a save is pending and against an incomplete form.
    if (saving_ || !canSave(form_)) {
        return;
    }
    // Folder-name rules are submitted as not a file without asking the disk. Other modes go at
    // once only when the answer is already known.
    if (const std::optional<bool> isFile = form_.mode == RecognizerMode::folderName ? false : locationIsFile()) {
        submit(*isFile);
        return;
    }
    // What the location is decides the rule: ask, and save once the disk has answered.
    saving_ = true;
    saveAfterCheck_ = true;
    diskWait_.start(QString::fromStdString(trimmedSpacesAndTabs(form_.location)));
    checkLocation();
    refresh();
}

void CreateRecognizerSheet::submit(bool isFile)
{
    // It is cleared first, so a refused rule leaves Save usable again.
    saving_ = false;
    // The answer may come after the sheet was cancelled: the app then tells a failure itself.
    const QPointer<CreateRecognizerSheet> sheet(this);
    // The callback is made before the outcome exists, so it shares this rule and sees the value
    // filled in below. It returns false when the sheet is gone or hidden.
    auto rule = std::make_shared<HeuristicRule>();
    const RecognizerSaveOutcome outcome = saveRecognizer(app_, form_, isFile, [sheet, rule](bool saved) {
        if (sheet.isNull() || !sheet->isVisible()) {
            return false;
        }
        sheet->saveAnswered(saved, *rule);
        return true;
    });
    // A refusal is shown on the failure line, and nothing waits on the disk.
    if (!outcome.submitted()) {
        form_.saveFailed = true;
        form_.saveFailure = refusedRuleText();
        refresh();
        return;
    }
    *rule = *outcome.rule;
    saving_ = true;
    // The write goes where the app keeps its files.
    diskWait_.start(QString::fromStdString(abbreviateHome(app_.stateFolder(), app_.paths().home)));
    refresh();
}

void CreateRecognizerSheet::saveAnswered(bool saved, const HeuristicRule& rule)
{
    saving_ = false;
    diskWait_.stop();
    // On failure the sheet stays open with the app's reason shown, so Save can be pressed again.
    if (!saved) {
        form_.saveFailed = true;
        form_.saveFailure = app_.lastRecognizerSaveFailure();
        refresh();
        return;
    }
    // The caller gets the rule before accept closes the sheet. Once closed, a sheet opened by
    // openCreateRecognizerSheet is deleted.
    if (onSaved_) {
        onSaved_(rule);
    }
    accept();
}

CreateRecognizerSheet* openCreateRecognizerSheet(QWidget* parent, AppModel& app,
    const std::optional<RecognizerTarget>& target, const std::optional<Explanation>& explanation, FileCategory category,
    RecognizerSaved onSaved)
{
    // The sheet belongs to the parent's top-level window. With no parent it has none and blocks
    // the whole application instead.
    QWidget* window = parent != nullptr ? parent->window() : nullptr;
    auto* sheet = new CreateRecognizerSheet(app, target, explanation, category, std::move(onSaved), window);
    // Each opening makes a new sheet, which is deleted once it closes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    if (window != nullptr) {
        // Closed, it hands the keyboard back to the window it came from: without a window manager no window
        // would be active, and a screen reader would hear nothing of where the keyboard is.
        QObject::connect(sheet, &QDialog::finished, window, [window] {
            if (!window->isActiveWindow()) {
                window->activateWindow();
            }
        });
    }
    sheet->show();
    return sheet;
}

} // namespace bytemere
