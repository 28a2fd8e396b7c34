// The inspector column: the item panel of the target with its "Why is this here?" box, the inspector
// of a multiple selection, the staged items' summary, or "No selection". Built again from the app-wide
// model when what it shows changes (another item, kind of item or selection, the Staged sidebar item);
// every other change of the target, the staged items, the review marks or the explanation updates the
// item panel in place. The details sheet opens from its "Learn More…" button.
#pragma once

#include "app/browse/DetailsSheet.h"
#include "app/model/app/InspectorTarget.h"
#include "core/explain/Explanation.h"
#include "core/taxonomy/FileCategory.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QScrollArea;

namespace bytemere {

class AppModel;
class DirNode;
class FileRevealer;
class InspectorExplanation;
class InspectorItemPanel;
struct HeuristicRule;
struct RecognizerTarget;

// The category a new recognizer for the target starts with: the one holding most of its folder's
// bytes (the first of equal largest), `other` without a folder node.
[[nodiscard]] FileCategory suggestedCategory(const DirNode* node);

class InspectorView final : public QWidget {
    Q_OBJECT

public:
    // Views the inspector shows but other parts of the application build. Each may be left empty.
    struct Parts {
        // The summary of the staged items, shown instead of the selection while Staged is selected.
        std::function<QWidget*(QWidget* parent)> stagedSummary;
        // Opens the sheet that creates a recognizer for `target`, prefilled from it and its answer;
        // `onSaved` gets the saved rule.
        std::function<void(QWidget* parent, const RecognizerTarget& target,
            const std::optional<Explanation>& explanation, FileCategory category,
            std::function<void(const HeuristicRule& rule)> onSaved)>
            createRecognizer;
        // The detail of the target's recognizer in the details sheet.
        RecognizerDetailFactory recognizerDetail;
    };

    InspectorView(AppModel& app, FileRevealer& revealer, QWidget* parent = nullptr, Parts parts = {});

    [[nodiscard]] InspectorExplanation& explanation() const { return *explanation_; }
    // The body now shown (item panel, multiple-selection inspector, staged content or the empty state).
    [[nodiscard]] QWidget* body() const;
    // The details sheet while it is open, else null.
    [[nodiscard]] DetailsSheet* detailsSheet() const { return details_; }

    // Opens the details sheet of the target (window-modal); nothing without a target.
    void showDetails();
    // Opens the sheet that creates a recognizer for the target, prefilled from it and its answer; the
    // saved recognizer becomes the target's, so its explanation follows. Nothing without a target.
    void showCreateRecognizer();

private:
    // What the body shows: its kind and its item or selection.
    [[nodiscard]] std::string bodyKey() const;
    void refresh();
    [[nodiscard]] QWidget* itemPanel(QWidget* parent);
    [[nodiscard]] QWidget* stagedContent();
    [[nodiscard]] QWidget* emptyState();

    AppModel& app_;
    FileRevealer& revealer_;
    Parts parts_;
    InspectorExplanation* explanation_;
    QScrollArea* scroll_;
    QPointer<DetailsSheet> details_;
    std::string bodyKey_;
    // Counts the changes of the multiple selection, each of which shows a new one.
    std::uint64_t selectionVersion_ = 0;
    QPointer<InspectorItemPanel> itemPanel_;
    // The body was built unheard and the keyboard has not been in it since: a reader has read none of it,
    // so its changes in place (the answer arriving, sizes growing) go unheard too, and it reads them whole
    // when it gets there.
    bool unheard_ = false;
};

} // namespace bytemere
