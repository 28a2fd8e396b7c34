// The inspector column: the item panel of the target with its "Why is this here?" box, the inspector
// of a multiple selection, or "No selection". Rebuilt from the app-wide model whenever the selection,
// the target, the staged items, the review marks or the explanation change.
#pragma once

#include <QWidget>

class QScrollArea;

namespace bytemere {

class AppModel;
class FileRevealer;
class InspectorExplanation;

class InspectorView final : public QWidget {
    Q_OBJECT

public:
    InspectorView(AppModel& app, FileRevealer& revealer, QWidget* parent = nullptr);

    [[nodiscard]] InspectorExplanation& explanation() const { return *explanation_; }
    // The body now shown (item panel, multiple-selection inspector or the empty state).
    [[nodiscard]] QWidget* body() const;

private:
    void rebuild();
    [[nodiscard]] QWidget* itemPanel(QWidget* parent);
    [[nodiscard]] QWidget* explanationBox(QWidget* parent);
    [[nodiscard]] QWidget* emptyState(QWidget* parent);

    AppModel& app_;
    FileRevealer& revealer_;
    InspectorExplanation* explanation_;
    QScrollArea* scroll_;
};

} // namespace bytemere
