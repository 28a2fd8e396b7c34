/*
 * Settings page listing the review marks kept by AppModel. On each reviewMarksChanged, follow
 * sorts the marks and gives every mark a unique key. It hands one row description per mark to
 * ControlListRows, which builds rows through makeRow and flags rows whose mark changed. A stacked
 * layout switches between a scrolled list of rows and an empty-state page. Each row's trash button
 * removes its mark through removeReviewMark after a queued call.
 */
#include "app/recommendations/ReviewedSettingsView.h"

#include "app/model/app/AppModel.h"
#include "app/model/common/PlainText.h"
#include "app/model/recommendations/ReviewedSettingsRows.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/Divider.h"
#include "app/widgets/ElidingLabel.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/Typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <vector>

namespace bytemere {

namespace {

// Fill colour of the check mark at the front of each row.
const QColor green = QColor::fromRgb(52, 199, 89);

// Centred check symbol, title and explanation between two stretches, which keep the group in the
// middle of the page.
QWidget* emptyStateView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(40, 20, 40, 20);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto* symbol = new QLabel(view);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(symbolPixmap(QStringLiteral("checkmark.circle"), 40,
        typography::foreground(Emphasis::secondary, view->palette()), view->devicePixelRatioF()));
    layout->addWidget(symbol);
    QLabel* title
        = typography::plainLabel(QStringLiteral("Nothing reviewed yet"), TextStyle::title3, Emphasis::primary, view);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    QLabel* description = typography::plainLabel(
        QStringLiteral(
            "Mark folders as Reviewed from the inspector or a tree row's context menu, and they'll stay quiet "
            "in future scans until they change."),
        TextStyle::body, Emphasis::secondary, view);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addStretch(1);
    // The title and description joined, which follow copies onto the page so a screen reader can
    // say it through the tab.
    view->setAccessibleDescription(title->text() + QStringLiteral(". ") + description->text());
    return view;
}

} // namespace

ReviewedSettingsView::ReviewedSettingsView(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* content = new QWidget(this);
    stack_ = new QStackedLayout(content);
    emptyState_ = emptyStateView(content);
    emptyState_->setObjectName(QStringLiteral("emptyState"));
    stack_->addWidget(emptyState_);
    scroll_ = new QScrollArea(content);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // With horizontal scrolling off, rows take the viewport's width and long paths elide instead
    // of scrolling.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of Tab: each row's button is, and the list scrolls to it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Focus moving into a row scrolls the list so that row's button is visible.
    keepFocusInView(*scroll_);
    auto* list = new QWidget(scroll_);
    tellFocusAsListRows(*list);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(16, 8, 16, 8);
    listLayout->setSpacing(2);
    listLayout->addStretch(1);
    scroll_->setWidget(list);
    rows_ = std::make_unique<ControlListRows>(*list, *listLayout, nullptr, [this]() -> QWidget* {
        // The tabs above, which say the empty page's text.
        for (QWidget* above = parentWidget(); above != nullptr; above = above->parentWidget()) {
            if ((above->focusPolicy() & Qt::TabFocus) != 0) {
                return above;
            }
        }
        return nullptr;
    });
    stack_->addWidget(scroll_);
    layout->addWidget(content, 1);

    layout->addWidget(divider(this, DividerLine::mid));

    auto* note = new QHBoxLayout;
    note->setContentsMargins(10, 10, 10, 10);
    note->addStretch(1);
    note->addWidget(typography::plainLabel(
        QStringLiteral("Reviewed folders stay dimmed and out of the long tail until you remove the mark."),
        TextStyle::caption, Emphasis::secondary, this));
    layout->addLayout(note);

    connect(&app_, &AppModel::reviewMarksChanged, this, &ReviewedSettingsView::follow);
    // Fills the page once before any mark changes.
    follow();
}

void ReviewedSettingsView::follow()
{
    // The marks are sorted before the rows are built, so rows keep a stable order from one update
    // to the next.
    const std::vector<ReviewMark> marks = sortedReviewMarks(app_.reviewMarks());
    std::vector<ControlListRows::Row> rows;
    std::map<std::string, ReviewMark> shown;
    for (const ReviewMark& mark : marks) {
        // A file may hold one folder twice: each row keeps a key of its own.
        std::string key = mark.path;
        // For example, three marks on "/a" get the keys "/a", "/a#1" and "/a#2", so no key is
        // shared.
        for (int rank = 1; shown.contains(key); ++rank) {
            key = mark.path + "#" + std::to_string(rank);
        }
        const auto before = shownMarks_.find(key);
        // Flags a key that was shown before with a different mark. A new key, or an unchanged
        // mark, is not flagged.
        rows.push_back({key, "marks", before != shownMarks_.end() && before->second != mark,
            [this, mark](QWidget* parent) { return makeRow(mark, parent); }});
        shown.emplace(key, mark);
    }
    rows_->show(rows);
    // Kept for the next follow, to compare each key's new mark with this one.
    shownMarks_ = std::move(shown);
    // After the rows: the keyboard leaves the last row before its page is hidden.
    stack_->setCurrentWidget(marks.empty() ? emptyState_ : static_cast<QWidget*>(scroll_));
    // Said with the tab, which keeps the keyboard when the page has no control.
    setAccessibleDescription(marks.empty() ? emptyState_->accessibleDescription() : QString());
}

QWidget* ReviewedSettingsView::makeRow(const ReviewMark& mark, QWidget* parent)
{
    auto* row = new QWidget(parent);
    // Named by the mark's path, so a row can be found by the folder it stands for.
    row->setObjectName(plainText::fromBytes(mark.path));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(10);

    auto* symbol = new QLabel(row);
    symbol->setFixedWidth(20);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(symbolPixmap(QStringLiteral("checkmark.circle.fill"), 16, green, devicePixelRatioF()));
    rowLayout->addWidget(symbol);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    // Middle elision keeps both the start of a long path and the folder's own name at its end.
    auto* path = new ElidingLabel(row, Qt::ElideMiddle);
    path->setFont(typography::font(TextStyle::callout));
    path->setFullText(plainText::shownName(mark.path));
    texts->addWidget(path);
    auto* detail = new ElidingLabel(row, Qt::ElideRight);
    detail->setFont(typography::font(TextStyle::caption));
    typography::setForeground(detail, typography::foreground(Emphasis::secondary, palette()));
    detail->setFullText(reviewedDetailLine(mark));
    texts->addWidget(detail);
    rowLayout->addLayout(texts, 1);
    rowLayout->addSpacing(8);

    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setAutoRaise(true);
    remove->setIcon(symbolIcon(QStringLiteral("trash")));
    remove->setToolTip(QStringLiteral("Remove this mark"));
    remove->setAccessibleName(QStringLiteral("Remove the review mark of ") + plainText::shownName(mark.path));
    // A copy of the path, so the click handler never refers to mark after this call returns.
    const std::string stored = mark.path;
    // Queued: the row, and this button, go when the save publishes the new marks.
    connect(remove, &QToolButton::clicked, this, [this, stored] {
        QMetaObject::invokeMethod(
            this, [this, stored] { removeReviewMark(app_, stored); }, Qt::QueuedConnection);
    });
    rowLayout->addWidget(remove);
    return row;
}

} // namespace bytemere
