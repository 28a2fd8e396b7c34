// The inspector of two or more selected items: how many, how much space, the largest, how many are
// reviewed, the largest few by name, and stage, mark and reveal actions on the whole selection.
#pragma once

#include "core/taxonomy/CategoryInstance.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace bytemere {

class AppModel;
class FileRevealer;
struct SelectionSummary;

class MultiSelectionInspector final : public QWidget {
    Q_OBJECT

public:
    // Follows the review marks and the staged items; keeps no state of its own.
    MultiSelectionInspector(AppModel& app, FileRevealer& revealer, std::vector<CategoryInstance> instances,
        std::int64_t listedLimit, QWidget* parent = nullptr);

    // Absent (null) when the button is hidden.
    [[nodiscard]] QPushButton* stageButton() const { return stage_; }
    [[nodiscard]] QPushButton* markButton() const { return mark_; }
    [[nodiscard]] QPushButton* revealButton() const { return reveal_; }

private:
    void rebuild();
    // Stage and mark the items not yet staged or reviewed (each only when there are some), and reveal all.
    void addButtons(const SelectionSummary& summary, QVBoxLayout& column);

    AppModel& app_;
    FileRevealer& revealer_;
    const std::vector<CategoryInstance> instances_;
    const std::int64_t listedLimit_;
    QWidget* content_ = nullptr;
    QPushButton* stage_ = nullptr;
    QPushButton* mark_ = nullptr;
    QPushButton* reveal_ = nullptr;
};

} // namespace bytemere
