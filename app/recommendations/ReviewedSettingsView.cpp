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
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace bytemere {

namespace {

const QColor green = QColor::fromRgb(52, 199, 89);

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
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of Tab: each row's button is, and the list scrolls to it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    keepFocusInView(*scroll_);
    auto* list = new QWidget(scroll_);
    tellFocusAsListRows(*list);
    listLayout_ = new QVBoxLayout(list);
    listLayout_->setContentsMargins(16, 8, 16, 8);
    listLayout_->setSpacing(2);
    scroll_->setWidget(list);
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

    connect(&app_, &AppModel::reviewMarksChanged, this, &ReviewedSettingsView::rebuild);
    rebuild();
}

void ReviewedSettingsView::rebuild()
{
    const int scrolled = scroll_->verticalScrollBar()->value();
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    const std::vector<ReviewMark> marks = sortedReviewMarks(app_.reviewMarks());
    stack_->setCurrentWidget(marks.empty() ? emptyState_ : static_cast<QWidget*>(scroll_));
    // Said with the tab, which keeps the keyboard when the page has no control.
    setAccessibleDescription(marks.empty() ? emptyState_->accessibleDescription() : QString());
    QWidget* list = scroll_->widget();
    for (const ReviewMark& mark : marks) {
        auto* row = new QWidget(list);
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
        const std::string stored = mark.path;
        const int place = listLayout_->count();
        // Queued: the list, and this button, are rebuilt when the save publishes the new marks. The
        // keyboard then goes to the button of the row that takes this one's place, else the one above.
        connect(remove, &QToolButton::clicked, this, [this, stored, place, remove] {
            focusAfterRemoval_ = remove->hasFocus() ? std::optional<int>(place) : std::nullopt;
            QMetaObject::invokeMethod(
                this, [this, stored] { removeReviewMark(app_, stored); }, Qt::QueuedConnection);
        });
        rowLayout->addWidget(remove);
        listLayout_->addWidget(row);
    }
    listLayout_->addStretch(1);
    scroll_->verticalScrollBar()->setValue(scrolled);
    if (focusAfterRemoval_ && !marks.empty()) {
        const int place = std::min(*focusAfterRemoval_, static_cast<int>(marks.size()) - 1);
        if (QWidget* row = listLayout_->itemAt(place)->widget()) {
            if (auto* remove = row->findChild<QToolButton*>(QStringLiteral("remove"))) {
                remove->setFocus(Qt::TabFocusReason);
            }
        }
    }
    focusAfterRemoval_.reset();
}

} // namespace bytemere
