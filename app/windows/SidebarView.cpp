#include "app/windows/SidebarView.h"

#include "app/model/AppModel.h"
#include "app/model/CategoryPalette.h"
#include "app/model/ScanSessionModel.h"
#include "app/model/StagingModel.h"
#include "app/platform/PaletteColors.h"
#include "app/platform/SymbolIcon.h"
#include "app/windows/ElidingLabel.h"
#include "app/windows/PlainText.h"
#include "app/windows/Typography.h"
#include "core/platform/LocaleFormat.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace bytemere {
namespace {

constexpr int itemRole = Qt::UserRole + 1;
constexpr int symbolFrame = 18;
constexpr int symbolSize = 16;

QString sizeText(std::int64_t bytes) { return QString::fromStdString(platform::fileSizeText(bytes)); }

bool isRow(const QListWidgetItem* item) { return item != nullptr && (item->flags() & Qt::ItemIsSelectable); }

} // namespace

SidebarView::SidebarView(AppModel& app, QWidget* parent)
    : QListWidget(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("sidebar"));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);

    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        if (updating_ || !isRow(current)) {
            return;
        }
        const int index = current->data(itemRole).toInt();
        int position = 0;
        for (const SidebarSection& section : sections_) {
            for (const SidebarRow& row : section.rows) {
                if (position++ == index) {
                    app_.setSidebarSelection(row.item);
                    return;
                }
            }
        }
    });

    ScanSessionModel& session = app.session();
    connect(&app, &AppModel::sidebarSelectionChanged, this, [this] {
        refresh();
        setFocus(Qt::OtherFocusReason);
    });
    for (auto signal : {&AppModel::reviewIndexChanged, &AppModel::heuristicsChanged}) {
        connect(&app, signal, this, &SidebarView::refresh);
    }
    for (auto signal : {&ScanSessionModel::rootChanged, &ScanSessionModel::categoryTotalsChanged,
             &ScanSessionModel::instancesVersionChanged, &ScanSessionModel::versionChanged}) {
        connect(&session, signal, this, &SidebarView::refresh);
    }
    connect(&app.staging(), &StagingModel::fileChanged, this, &SidebarView::refresh);
    refresh();
}

QListWidgetItem* SidebarView::rowItem(const SidebarItem& wanted) const
{
    int position = 0;
    for (const SidebarSection& section : sections_) {
        for (const SidebarRow& row : section.rows) {
            if (row.item == wanted) {
                for (int i = 0; i < count(); ++i) {
                    if (isRow(item(i)) && item(i)->data(itemRole).toInt() == position) {
                        return item(i);
                    }
                }
            }
            ++position;
        }
    }
    return nullptr;
}

void SidebarView::refresh()
{
    std::vector<SidebarSection> next = sidebarSections(app_);
    const auto sameShape = [&] {
        if (next.size() != sections_.size()) {
            return false;
        }
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (next[i].rows.size() != sections_[i].rows.size()) {
                return false;
            }
            for (std::size_t j = 0; j < next[i].rows.size(); ++j) {
                if (next[i].rows[j].item != sections_[i].rows[j].item) {
                    return false;
                }
            }
        }
        return true;
    }();
    if (next == sections_ && count() > 0) {
        showSelection();
        return;
    }
    sections_ = std::move(next);
    if (sameShape && count() > 0) {
        updateSizes();
    } else {
        rebuild();
    }
    showSelection();
}

void SidebarView::rebuild()
{
    updating_ = true;
    clear();
    int position = 0;
    for (const SidebarSection& section : sections_) {
        auto* header = new QListWidgetItem(section.title, this);
        header->setFlags(Qt::NoItemFlags);
        header->setFont(typography::font(TextStyle::subheadline));
        header->setForeground(typography::foreground(Emphasis::secondary, palette()));
        for (const SidebarRow& row : section.rows) {
            auto* item = new QListWidgetItem(this);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(itemRole, position++);
            item->setData(Qt::AccessibleTextRole, row.title);
            QWidget* widget = makeRow(row);
            item->setSizeHint(QSize(0, std::max(widget->sizeHint().height(), 26)));
            setItemWidget(item, widget);
        }
    }
    updating_ = false;
}

QWidget* SidebarView::makeRow(const SidebarRow& row)
{
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("sidebarRow"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(8, 2, 8, 2);
    auto* symbol = new QLabel(widget);
    symbol->setFixedWidth(symbolFrame);
    symbol->setAlignment(Qt::AlignCenter);
    const QColor color = row.category ? toQColor(categoryColor(*row.category))
                                      : palette().color(QPalette::Highlight);
    symbol->setPixmap(symbolPixmap(row.symbol, symbolSize, color, devicePixelRatioF()));
    layout->addWidget(symbol);
    auto* title = new ElidingLabel(widget, Qt::ElideRight);
    title->setObjectName(QStringLiteral("title"));
    title->setFullText(row.title);
    title->setToolTip(plainText::toolTip(row.title));
    layout->addWidget(title, 1);
    auto* size = typography::plainLabel(
        row.bytes ? sizeText(*row.bytes) : QString(), TextStyle::caption, Emphasis::secondary, widget);
    size->setObjectName(QStringLiteral("size"));
    // Digits of equal width, so sizes line up down the column.
    size->setFont(typography::monospaced(TextStyle::caption));
    size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(size);
    return widget;
}

void SidebarView::updateSizes()
{
    std::vector<const SidebarRow*> rows;
    for (const SidebarSection& section : sections_) {
        for (const SidebarRow& row : section.rows) {
            rows.push_back(&row);
        }
    }
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* listItem = item(i);
        if (!isRow(listItem)) {
            continue;
        }
        const SidebarRow& row = *rows.at(static_cast<std::size_t>(listItem->data(itemRole).toInt()));
        QWidget* widget = itemWidget(listItem);
        if (auto* title = widget->findChild<ElidingLabel*>(QStringLiteral("title"))) {
            title->setFullText(row.title);
            title->setToolTip(plainText::toolTip(row.title));
        }
        if (auto* size = widget->findChild<QLabel*>(QStringLiteral("size"))) {
            size->setText(row.bytes ? sizeText(*row.bytes) : QString());
        }
    }
}

void SidebarView::showSelection()
{
    updating_ = true;
    QListWidgetItem* selected = app_.sidebarSelection() ? rowItem(*app_.sidebarSelection()) : nullptr;
    if (selected != nullptr) {
        setCurrentItem(selected);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    updating_ = false;
}

QModelIndex SidebarView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    int from = 0;
    int step = 1;
    switch (action) {
    case MoveUp:
    case MovePageUp: from = currentRow() - 1; step = -1; break;
    case MoveDown:
    case MovePageDown: from = currentRow() + 1; break;
    case MoveHome: from = 0; break;
    case MoveEnd: from = count() - 1; step = -1; break;
    default: return QListWidget::moveCursor(action, modifiers);
    }
    for (int row = from; row >= 0 && row < count(); row += step) {
        if (isRow(item(row))) {
            return indexFromItem(item(row));
        }
    }
    return currentIndex();
}

void SidebarView::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        sidebarDeleteAction(app_);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace bytemere
