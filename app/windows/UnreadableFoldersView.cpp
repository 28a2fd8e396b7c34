#include "app/windows/UnreadableFoldersView.h"

#include "app/model/common/PlainText.h"
#include "app/model/windows/ScanStatusTexts.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/Divider.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/RowListNews.h"
#include "app/widgets/Typography.h"
#include "core/platform/PlatformTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace bytemere {
namespace {

// Room between a row's edge and its text, for the focus ring (three points) and a point of air.
constexpr int ringRoom = 4;

// A row's text keeps clear of the focus ring drawn around the current row, at any scale.
class UnreadableRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        row.state.setFlag(QStyle::State_HasFocus, false);
        const QStyle* style = row.widget != nullptr ? row.widget->style() : QApplication::style();
        // The selection's colour over the whole row, the text inside the ring's room.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &row, painter, row.widget);
        QStyleOptionViewItem text = option;
        text.state.setFlag(QStyle::State_HasFocus, false);
        text.rect = option.rect.adjusted(ringRoom, ringRoom, -ringRoom, -ringRoom);
        QStyledItemDelegate::paint(painter, text, index);
        paintRowFocusRing(*painter, option);
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(2 * ringRoom, 2 * ringRoom);
    }
};

// The list of folders: the row holding the keyboard is current and selected (so that Ctrl+C, Shift+F10
// and the Menu key act on it), and a screen reader hears it by its path when the list takes the keyboard
// and on each move.
class UnreadableList final : public QListWidget {
public:
    explicit UnreadableList(QWidget* parent)
        : QListWidget(parent)
    {
        setItemDelegate(new UnreadableRowDelegate(this));
        setAccessibleRows(*this, AccessibleListShape::list, [this](int row) {
            AccessibleRow read;
            if (const QListWidgetItem* shown = item(row)) {
                read.name = shown->text();
            }
            return read;
        });
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        noteFocusIn(*this, *event);
        // The list is told focused after this: its row, made current now, is told after it.
        focusing_ = true;
        QListWidget::focusInEvent(event);
        // Taking the keyboard makes a row current without selecting it.
        if (!currentIndex().isValid() && count() > 0) {
            setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        } else if (currentIndex().isValid() && !currentItem()->isSelected()) {
            setCurrentRow(currentRow(), QItemSelectionModel::ClearAndSelect);
        }
        focusing_ = false;
        tellRowAfterListFocus(*this);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        tellListFocusLost(*this);
        QListWidget::focusOutEvent(event);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        tellCurrentRow(*this, current, focusing_, [&] { QAbstractItemView::currentChanged(current, previous); });
    }

    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override
    {
        tellSelection(*this, selected, deselected, false);
        QAbstractItemView::selectionChanged(selected, deselected);
    }

private:
    bool focusing_ = false;
};

} // namespace

UnreadableFoldersView::UnreadableFoldersView(std::string home, QWidget* parent)
    : QDialog(parent)
    , home_(std::move(home))
{
    setWindowTitle(QStringLiteral("Unreadable Folders"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(640, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* headerBox = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(headerBox);
    headerLayout->setContentsMargins(14, 14, 14, 14);
    headerLayout->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* lock = new QLabel(headerBox);
    const int iconSide = QFontMetrics(typography::font(TextStyle::headline)).height();
    lock->setPixmap(symbolPixmap(QStringLiteral("lock.fill"), iconSide, typography::orange(), devicePixelRatioF()));
    header_ = typography::plainLabel({}, TextStyle::headline, Emphasis::primary, headerBox);
    typography::setForeground(header_, typography::orange());
    titleRow->addWidget(lock);
    titleRow->addWidget(header_, 1);
    headerLayout->addLayout(titleRow);
    auto* explanation = typography::plainLabel(plainText::fromBytes(platform::texts::unreadableFoldersExplanation),
        TextStyle::callout, Emphasis::secondary, headerBox);
    explanation->setWordWrap(true);
    headerLayout->addWidget(explanation);
    layout->addWidget(headerBox);
    layout->addWidget(divider(this));

    list_ = new UnreadableList(this);
    list_->setAccessibleName(QStringLiteral("Unreadable Folders"));
    list_->setFont(typography::monospaced(TextStyle::callout));
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSpacing(3);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->installEventFilter(this);
    // Inset from the sheet's edges, as an inset list is.
    auto* listBox = new QVBoxLayout;
    listBox->setContentsMargins(8, 6, 8, 6);
    listBox->addWidget(list_);
    layout->addLayout(listBox, 1);
    layout->addWidget(divider(this));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(14, 14, 14, 14);
    copyButton_ = new QPushButton(QStringLiteral("Copy Paths"), this);
    doneButton_ = new QPushButton(QStringLiteral("Done"), this);
    doneButton_->setDefault(true);
    buttons->addWidget(copyButton_);
    buttons->addStretch(1);
    buttons->addWidget(doneButton_);
    layout->addLayout(buttons);

    connect(copyButton_, &QPushButton::clicked, this, &UnreadableFoldersView::copyPaths);
    connect(doneButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (list_->itemAt(point) == nullptr) {
            return;
        }
        if (QMenu* menu = makeRowMenu()) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(list_->viewport()->mapToGlobal(point));
        }
    });

    setFolders({}, 0);
}

void UnreadableFoldersView::setFolders(std::vector<std::string> paths, std::int64_t count)
{
    header_->setText(plainText::fromBytes(ScanStatusTexts::unreadableCountText(count)));
    if (paths == paths_ && list_->count() == static_cast<int>(paths.size())) {
        return;
    }
    paths_ = std::move(paths);
    list_->clear();
    for (const std::string& path : paths_) {
        auto* item = new QListWidgetItem(plainText::shownName(ScanStatusTexts::displayPath(path, home_)), list_);
        item->setToolTip(plainText::toolTip(plainText::fromBytes(path)));
    }
}

void UnreadableFoldersView::copyPaths() const
{
    QApplication::clipboard()->setText(plainText::fromBytes(ScanStatusTexts::copiedPaths(paths_)));
}

std::optional<std::string> UnreadableFoldersView::selectedPath() const
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const int row = list_->row(selected.front());
    if (row < 0 || row >= static_cast<int>(paths_.size())) {
        return std::nullopt;
    }
    return paths_[static_cast<std::size_t>(row)];
}

void UnreadableFoldersView::copySelectedPath() const
{
    if (const std::optional<std::string> path = selectedPath()) {
        QApplication::clipboard()->setText(plainText::fromBytes(*path));
    }
}

QMenu* UnreadableFoldersView::makeRowMenu()
{
    if (!selectedPath()) {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(plainText::fromBytes(platform::texts::copyPath));
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, &UnreadableFoldersView::copySelectedPath);
    return menu;
}

bool UnreadableFoldersView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copySelectedPath();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace bytemere
