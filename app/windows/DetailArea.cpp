#include "app/windows/DetailArea.h"

#include "app/model/common/PlainText.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/BusyIndicator.h"
#include "app/widgets/Typography.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace bytemere {

namespace {

// The centred "Scanning…" of a scan that has no folder yet.
QWidget* scanningView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("scanningView"));
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    auto* spinner = new BusyIndicator(32, view);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* label = typography::plainLabel(QStringLiteral("Scanning…"), TextStyle::body, Emphasis::secondary, view);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    layout->addStretch(1);
    return view;
}

// Why the scan could not start, where its folders would be.
QWidget* failedView(const std::string& message, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("failedView"));
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    auto* symbol = new QLabel(view);
    symbol->setPixmap(symbolIcon(QStringLiteral("exclamationmark.triangle.fill")).pixmap(32, 32));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    auto* label = typography::plainLabel(plainText::fromBytes(message), TextStyle::body, Emphasis::secondary, view);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch(1);
    return view;
}

} // namespace

DetailArea::DetailArea(MainWindowContext context, MainWindowParts parts, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , parts_(std::move(parts))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("detailArea"));
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Base));
    setPalette(background);
    setAutoFillBackground(true);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

bool DetailArea::showContent(const DetailContent& content)
{
    if (hasContent_ && content == content_) {
        return false;
    }
    // Another recommendation keeps the pane and empties its selection, rather than selecting the
    // inspector's item as a pane coming on screen does.
    if (hasContent_ && content_.kind == DetailContent::Kind::recommendation
        && content.kind == DetailContent::Kind::recommendation) {
        if (view_ != nullptr && parts_.showOtherRecommendation
            && parts_.showOtherRecommendation(*view_, content.text)) {
            content_ = content;
            return true;
        }
    }
    content_ = content;
    hasContent_ = true;
    clear();
    view_ = makeView(content_);
    if (content_.kind == DetailContent::Kind::mode && parts_.scopeBar) {
        scopeBar_ = parts_.scopeBar(context_, this);
        if (scopeBar_ != nullptr) {
            layout_->addWidget(scopeBar_);
        }
    }
    if (view_ != nullptr) {
        layout_->addWidget(view_, 1);
    } else {
        layout_->addStretch(1);
    }
    return true;
}

void DetailArea::clear()
{
    // What leaves goes unheard: a screen reader told of every object in it would ask after objects gone
    // by then; the view that takes its place shows and is told.
    const AccessibilityMute mute;
    // The keyboard in the view that leaves goes nowhere rather than to the window's first control (which
    // a screen reader would say); the window hands it to the view that comes.
    if (QWidget* focused = window()->focusWidget(); focused != nullptr && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    scopeBar_ = nullptr;
}

QWidget* DetailArea::makeView(const DetailContent& content)
{
    switch (content.kind) {
    case DetailContent::Kind::scanning: return scanningView(this);
    case DetailContent::Kind::failed: return failedView(content.text, this);
    case DetailContent::Kind::mode: {
        const auto found = parts_.modes.find(content.mode);
        return found != parts_.modes.end() && found->second ? found->second(context_, this) : nullptr;
    }
    case DetailContent::Kind::recommendations:
        return parts_.recommendations ? parts_.recommendations(context_, this) : nullptr;
    case DetailContent::Kind::staged: return parts_.staged ? parts_.staged(context_, this) : nullptr;
    case DetailContent::Kind::category:
        return parts_.category ? parts_.category(context_, content.category, this) : nullptr;
    case DetailContent::Kind::recommendation:
        return parts_.recommendation ? parts_.recommendation(context_, content.text, this) : nullptr;
    }
    return nullptr;
}

std::vector<QWidget*> tabStops(QWidget& window, std::initializer_list<const QWidget*> columns)
{
    // The rest of the window first, then each column.
    std::vector<std::vector<QWidget*>> groups(columns.size() + 1);
    for (QWidget* widget = window.nextInFocusChain(); widget != nullptr && widget != &window;
         widget = widget->nextInFocusChain()) {
        // A pane that hands the keyboard to a list inside it is not a stop of its own: the list is.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() != nullptr || widget->isWindow()
            || !widget->isVisibleTo(&window) || !widget->isEnabled()) {
            continue;
        }
        std::size_t group = 0;
        std::size_t index = 1;
        for (const QWidget* column : columns) {
            if (column->isAncestorOf(widget)) {
                group = index;
                break;
            }
            ++index;
        }
        groups[group].push_back(widget);
    }
    std::vector<QWidget*> stops;
    for (std::vector<QWidget*>& group : groups) {
        // Top to bottom, then left to right, as they stand on screen.
        std::stable_sort(group.begin(), group.end(), [&window](const QWidget* a, const QWidget* b) {
            const QPoint pa = a->mapTo(&window, QPoint());
            const QPoint pb = b->mapTo(&window, QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        stops.insert(stops.end(), group.begin(), group.end());
    }
    return stops;
}

} // namespace bytemere
