// What an explanation says, in the inspector: what the item is, why it exists, who made it and a few
// facts from its evidence. Built for one shape (with an origin or without, so many facts); a later
// answer of the same shape, as the explanation follows an item the scan is still measuring, takes its
// place in the same widgets.
#pragma once

#include "core/explain/Explanation.h"

#include <QWidget>

#include <utility>
#include <vector>

class QLabel;

namespace bytemere {

class WrappingText;

class AnswerView final : public QWidget {
    Q_OBJECT

public:
    AnswerView(const Explanation& answer, QWidget* parent = nullptr);

    // Whether `answer` has this view's shape.
    [[nodiscard]] bool fits(const Explanation& answer) const;
    // Shows `answer`, which must fit, in place.
    void setAnswer(const Explanation& answer);

private:
    WrappingText* what_ = nullptr;
    WrappingText* why_ = nullptr;
    WrappingText* origin_ = nullptr;
    std::vector<std::pair<QLabel*, WrappingText*>> facts_;
};

} // namespace bytemere
