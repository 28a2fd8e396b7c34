// The inspector of two or more selected items: how many, how much space, the largest, how many are
// reviewed, the largest few by name, and stage, mark and reveal actions on the whole selection.
#pragma once

#include "core/taxonomy/CategoryInstance.h"

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace bytemere {

class AppModel;
class FileRevealer;
struct SelectionSummary;

class MultiSelectionInspector final : public QWidget {
    Q_OBJECT

public:
    // Follows the review marks and the staged items in place: the reviewed count and the stage and
    // mark buttons change, the rest stays as built for the selection.
    MultiSelectionInspector(AppModel& app, FileRevealer& revealer, std::vector<CategoryInstance> instances,
        std::int64_t listedLimit, QWidget* parent = nullptr);

    // Absent (null) when the button is hidden.
    [[nodiscard]] QPushButton* stageButton() const;
    [[nodiscard]] QPushButton* markButton() const;
    [[nodiscard]] QPushButton* revealButton() const { return reveal_; }

private:
    void refresh();
    // Stage and mark the items not yet staged or reviewed (each shown only when there are some), and
    // reveal all.
    void addButtons(const SelectionSummary& summary, QVBoxLayout& column);
    [[nodiscard]] QString stageText(std::size_t unstaged) const;
    [[nodiscard]] QString markText(std::size_t unreviewed) const;

    AppModel& app_;
    FileRevealer& revealer_;
    const std::vector<CategoryInstance> instances_;
    const std::int64_t listedLimit_;
    // What the stage and mark buttons take: the items not yet staged or reviewed, as last refreshed.
    std::vector<CategoryInstance> unstaged_;
    std::vector<CategoryInstance> unreviewed_;
    QLabel* reviewedTitle_ = nullptr;
    QLabel* reviewedCount_ = nullptr;
    QPushButton* stage_ = nullptr;
    QPushButton* mark_ = nullptr;
    QPushButton* reveal_ = nullptr;
};

} // namespace bytemere
