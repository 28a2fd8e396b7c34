// The sheet with everything known about the inspected item: its sizes and date, how sure the answer
// is and where it came from, its safety, the recognizer that matched it and every fact by kind, its
// texts read line by line from the keyboard as the inspector's are. "Copy" puts a plain-text summary on
// the clipboard; "Done" (Return) closes it. It follows the inspector while open: a fuller answer or the
// end of loading shows at once.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace bytemere {

class AppModel;
class ReadableRegion;
class InspectorExplanation;
struct HeuristicRule;

// Builds the detail of the recognizer that matched the item; the sheet shows none without it.
using RecognizerDetailFactory = std::function<QWidget*(const HeuristicRule& rule, QWidget* parent)>;

class DetailsSheet final : public QDialog {
    Q_OBJECT

public:
    DetailsSheet(AppModel& app, const InspectorExplanation& explanation, QWidget* parent = nullptr,
        RecognizerDetailFactory recognizerDetail = {});

    [[nodiscard]] bool receiptsExpanded() const noexcept { return receiptsExpanded_; }
    // The body now shown, for tests.
    [[nodiscard]] QWidget* body() const;

    // Writes the summary of the item to the clipboard.
    void copySummary() const;

private:
    void rebuild();
    void build();
    void updateIcon();
    [[nodiscard]] QWidget* detailsBlock(QWidget* parent) const;

    AppModel& app_;
    const InspectorExplanation& explanation_;
    RecognizerDetailFactory recognizerDetail_;
    bool receiptsExpanded_ = false;
    QLabel* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* path_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ReadableRegion* reading_ = nullptr;
    QWidget* content_ = nullptr;
    QPushButton* copy_ = nullptr;
};

} // namespace bytemere
