// The "Recognizers" tab of the settings: the user's own recognizers (each with a delete button) and
// the built-in ones (each with its switch), what each matched in the current scan, a row click opening
// the recognizer's detail, and "Add Recognizer…" opening the create-recognizer sheet. Every change goes
// through AppModel, which saves recognizers.json; scans use it from the next one on.
#pragma once

#include "app/model/recommendations/RecognizerSettingsRows.h"
#include "app/widgets/ControlListRows.h"
#include "core/taxonomy/HeuristicRule.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace bytemere {

class AppModel;

// Shows the detail of one recognizer over `parent`'s window.
using RecognizerDetailOpener = std::function<void(QWidget* parent, const HeuristicRule& rule)>;

class RecognizerSettingsView final : public QWidget {
    Q_OBJECT

public:
    // Without an opener a row click opens the recognizer's detail sheet.
    explicit RecognizerSettingsView(AppModel& app, RecognizerDetailOpener openDetail = {}, QWidget* parent = nullptr);

    // Shown or hidden as one object on the accessibility bus, not as every label and switch of its rows.
    void setVisible(bool visible) override;

private:
    // Opens the create-recognizer sheet; the keyboard lands after it as landAfterSheet says.
    void addRecognizer();
    void landAfterSheet(const std::string& savedID);
    // Shows the sections and rows as the recognizers and the scan have them now, changing only the rows that
    // came, went or changed (see ControlListRows): a user's row deleted hands the keyboard to the next one,
    // else the one before it, else to "Add Recognizer…".
    void follow();
    QWidget* makeRow(const RecognizerSettingsRow& row, QWidget* parent);
    // The clickable part of a row, which opens the recognizer: symbol, title, explanation, matched size.
    QWidget* makeRowContent(const RecognizerSettingsRow& row, QWidget* rowWidget);
    // A user recognizer's delete button; a built-in one's switch.
    QWidget* makeDeleteButton(const std::string& id, QWidget* rowWidget);
    QWidget* makeSwitch(const RecognizerSettingsRow& row, QWidget* rowWidget);

    AppModel& app_;
    RecognizerDetailOpener openDetail_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QPushButton* add_ = nullptr;
    std::unique_ptr<ControlListRows> rows_;
    // What each recognizer's row shows, by its key in rows_.
    std::map<std::string, RecognizerSettingsRow> shownRows_;
};

} // namespace bytemere
