// The inspector's panel of one item: its symbol, name and path, the size on disk, last touched and
// safety, the "Why is this here?" box, the staging and review boxes and the reveal button. The texts from
// the name to the answer are one stop of Tab, read line by line, before the buttons among them. Built once
// for a target (its path and kind); refresh() then shows the app-wide model's present state in place,
// building again only the parts whose content changed, so a button keeps the keyboard focus and the
// busy indicators keep turning while the scan measures the item.
#pragma once

#include "app/model/app/InspectorTarget.h"
#include "core/decisions/ReviewMark.h"
#include "core/decisions/ReviewState.h"
#include "core/decisions/StagedState.h"
#include "core/explain/Explanation.h"
#include "core/taxonomy/SafetyClass.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QToolButton;

namespace bytemere {

class AppModel;
class FileRevealer;
class InspectorExplanation;
class ReadableRegion;
class SafetyBadge;

namespace inspector {
class Slot;
}

class InspectorItemPanel final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> showDetails;
        std::function<void()> showCreateRecognizer;
    };

    // For the app-wide model's present target, which must exist.
    InspectorItemPanel(AppModel& app, InspectorExplanation& explanation, FileRevealer& revealer, Actions actions,
        QWidget* parent = nullptr);

    // Renders the symbols a panel shows in the colours of `like` (a folder's, a file's, each answer
    // source's), so that the first panel finds them made.
    static void renderSymbolsAhead(const QWidget& like);

    // The path and kind the panel was built for.
    [[nodiscard]] const std::string& targetPath() const noexcept { return path_; }
    [[nodiscard]] bool isDirectory() const noexcept { return isDirectory_; }

    // Shows the target's sizes and date, its explanation, staged and reviewed state as they are now;
    // nothing while the target is another item's.
    void refresh();

private:
    // What the size row shows, by the kind of its widgets.
    enum class SizeKind : std::uint8_t { unreadable, dataless, alreadyCounted, measured, measuring, measuringSoFar };

    // The shape of the facts grid: which rows and widgets it holds. Values inside it change in place, and
    // the safety row is added to it when the first answer comes.
    struct FactsShape {
        SizeKind size = SizeKind::measuring;
        bool hasDate = false;

        bool operator==(const FactsShape&) const = default;
    };

    struct ReviewShape {
        ReviewState state = ReviewState::notReviewed;
        std::optional<ReviewMark> mark; // the target's own

        bool operator==(const ReviewShape&) const = default;
    };

    [[nodiscard]] QWidget* explanationBox(QWidget* parent);
    [[nodiscard]] QWidget* facts(const FactsShape& shape, QWidget* parent);
    [[nodiscard]] QWidget* stagingBox(StagedState state, QWidget* parent);
    [[nodiscard]] QWidget* reviewBox(const ReviewShape& shape, QWidget* parent);
    void refreshFacts(const InspectorTarget& target);
    // Shows the answer's safety in the facts grid, adding its row the first time; hides it without one.
    void refreshSafety(const std::optional<Explanation>& answer);
    // Shows the answer's source beside the box's title; nothing without one.
    void refreshSource(const std::optional<Explanation>& answer);
    void refreshExplanation();
    // Puts a view of `answer` in the answer's slot, or "Analyzing…" without one.
    void replaceAnswer(const std::optional<Explanation>& answer);
    void refreshReview(const InspectorTarget& target);
    // The model's target while it is still this panel's item.
    [[nodiscard]] std::optional<InspectorTarget> currentTarget() const;

    AppModel& app_;
    InspectorExplanation& explanation_;
    FileRevealer& revealer_;
    Actions actions_;
    const std::string path_;
    const bool isDirectory_;

    ReadableRegion* reading_;
    inspector::Slot* facts_;
    QToolButton* createMenu_ = nullptr;
    inspector::Slot* answer_ = nullptr;
    QWidget* enriching_ = nullptr;
    inspector::Slot* reason_ = nullptr;
    QWidget* learnMore_ = nullptr;
    inspector::Slot* staging_;
    inspector::Slot* review_;

    std::optional<FactsShape> factsShown_;
    QPointer<QLabel> sizeText_;
    QPointer<QLabel> dateText_;
    // The safety row of the facts grid shown, once an answer has come.
    QPointer<QLabel> safetyTitle_;
    QPointer<QWidget> safetyValue_;
    QPointer<SafetyBadge> safetyBadge_;
    QPointer<QLabel> safetyEstimated_;
    QWidget* sourceLabel_ = nullptr;
    QLabel* sourceSymbol_ = nullptr;
    QLabel* sourceText_ = nullptr;
    std::optional<std::optional<Explanation>> answerShown_;
    std::optional<std::optional<ExplanationSource>> sourceShown_;
    std::optional<std::optional<std::string>> reasonShown_;
    std::optional<StagedState> stagingShown_;
    std::optional<ReviewShape> reviewShown_;
    QPointer<QLabel> reviewChange_;
};

} // namespace bytemere
