/*
 * Shows an Explanation as a fixed set of text widgets: what the item is, why it exists, an
 * optional "Created by" line and a grid of preview facts. The constructor sizes that set from the
 * answer's shape, meaning whether it has an origin and how many facts factPreview yields, then
 * fills it through setAnswer. fits compares a later answer's shape with the built widgets, so a
 * caller can either reuse the view through setAnswer or build a new one.
 */
#include "app/browse/AnswerView.h"

#include "app/browse/InspectorWidgets.h"
#include "app/model/browse/InspectorTexts.h"
#include "app/widgets/Typography.h"
#include "app/widgets/WrappingText.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace bytemere {

using namespace inspector;

AnswerView::AnswerView(const Explanation& answer, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8); // the box's own spacing
    what_ = new WrappingText({}, TextStyle::callout, Emphasis::primary, this);
    what_->setObjectName(QStringLiteral("whatItIs"));
    column->addWidget(what_);
    why_ = new WrappingText({}, TextStyle::callout, Emphasis::secondary, this);
    column->addWidget(why_);
    // The origin line exists only for an answer with an origin, so a null origin_ records that
    // this view's shape has none.
    if (answer.origin) {
        origin_ = new WrappingText({}, TextStyle::caption, Emphasis::tertiary, this);
        column->addWidget(origin_);
    }
    // The number of preview facts fixes the grid's rows for the view's lifetime; with zero facts
    // no grid is added at all.
    const std::size_t factCount = factPreview(answer).size();
    if (factCount > 0) {
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 2, 0, 0);
        grid->setVerticalSpacing(3);
        grid->setHorizontalSpacing(6);
        // std::cmp_less compares the signed row with the unsigned count without a sign-conversion
        // surprise.
        for (int row = 0; std::cmp_less(row, factCount); ++row) {
            QLabel* label = typography::plainLabel({}, TextStyle::caption, Emphasis::tertiary, this);
            label->setFixedWidth(92);
            label->setWordWrap(true);
            grid->addWidget(label, row, 0, Qt::AlignTop);
            auto* value = new WrappingText({}, TextStyle::caption, Emphasis::secondary, this);
            grid->addWidget(value, row, 1);
            facts_.emplace_back(label, value);
        }
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);
    }
    // Every widget starts empty, so the constructor and later updates fill texts along the same
    // path.
    setAnswer(answer);
}

bool AnswerView::fits(const Explanation& answer) const
{
    // A view built with an origin and 3 facts fits only answers that also have an origin and
    // exactly 3 preview facts.
    return answer.origin.has_value() == (origin_ != nullptr) && factPreview(answer).size() == facts_.size();
}

void AnswerView::setAnswer(const Explanation& answer)
{
    what_->setText(text(answer.whatItIs));
    why_->setText(text(answer.whyItExists));
    if (origin_ != nullptr && answer.origin) {
        origin_->setText(QStringLiteral("Created by ") + text(*answer.origin));
    }
    const std::vector<Evidence> facts = factPreview(answer);
    // Both bounds cap the loop at the rows actually built, so an answer with more facts than rows
    // leaves the extra facts unshown.
    for (std::size_t i = 0; i < facts.size() && i < facts_.size(); ++i) {
        facts_[i].first->setText(text(facts[i].label));
        facts_[i].second->setText(text(facts[i].value));
    }
}

} // namespace bytemere
