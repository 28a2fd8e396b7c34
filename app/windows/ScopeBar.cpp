/*
 * Keeps the breadcrumb row in step with the model in two stages. rebuild asks scopeChain for the
 * folders from root to scope and, only when their ids or names changed, replaces every crumb,
 * separator and the fold menu, all created hidden. layoutRow measures those widgets, lets
 * fittingCrumbRow choose which crumbs stay and which fold into the menu for the width left beside
 * Up, and adds just those to the layout. Model signals drive rebuild; resizes drive only
 * layoutRow.
 */
#include "app/windows/ScopeBar.h"

#include "app/model/app/AppModel.h"
#include "app/model/common/PlainText.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/Typography.h"
#include "app/windows/CommandShortcuts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace bytemere {
namespace {

constexpr int spacing = 4;

QString crumbTitle(const DirNode& node)
{
    return node.name().empty() ? QStringLiteral("/") : plainText::shownName(node.name());
}

} // namespace

ScopeBar::ScopeBar(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("scopeBar"));
    setAutoFillBackground(true);
    // An ignored width lets the window make the bar as narrow as it likes; layoutRow fits the
    // crumbs to whatever width it gets instead of the bar asking for room.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(spacing);
    crumbArea_ = new QWidget(this);
    crumbArea_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    crumbLayout_ = new QHBoxLayout(crumbArea_);
    crumbLayout_->setContentsMargins(0, 0, 0, 0);
    crumbLayout_->setSpacing(spacing);
    layout->addWidget(crumbArea_, 1);

    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("upButton"));
    auto* upAction = new QAction(symbolIcon(QStringLiteral("arrow.up.left")), QStringLiteral("Up"), this);
    upAction->setShortcut(commandShortcut(QStringLiteral("Up")));
    upAction->setShortcutContext(Qt::WindowShortcut);
    upAction->setToolTip(QStringLiteral("Go to the enclosing folder (Alt+↑)"));
    connect(upAction, &QAction::triggered, this, [this] { app_.scopeUp(); });
    up_->setDefaultAction(upAction);
    up_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    up_->setAutoRaise(true);
    layout->addWidget(up_);

    ScanSessionModel& session = app.session();
    connect(&app, &AppModel::scopeNodeIDChanged, this, &ScopeBar::rebuild);
    connect(&session, &ScanSessionModel::rootChanged, this, &ScopeBar::rebuild);
    connect(&session, &ScanSessionModel::nodesByIDChanged, this, &ScopeBar::rebuild);
    rebuild();
}

std::vector<QToolButton*> ScopeBar::shownCrumbs() const
{
    std::vector<QToolButton*> shown;
    if (crumbs_.empty()) {
        return shown;
    }
    shown.push_back(crumbs_.front());
    for (std::size_t index : row_.tail) {
        shown.push_back(crumbs_.at(index));
    }
    return shown;
}

void ScopeBar::rebuild()
{
    std::vector<const DirNode*> chain = scopeChain(app_);
    // Nodes of a new scan may reuse old addresses, so the chain is compared by id and name.
    std::vector<std::pair<std::uint32_t, std::string>> key;
    for (const DirNode* node : chain) {
        key.emplace_back(node->id(), node->name());
    }
    // An equal chain keeps the existing widgets; an empty crumb list always falls through, so an
    // empty chain still clears the row and hides Up.
    if (key == chainKey_ && !crumbs_.empty()) {
        return;
    }
    chainKey_ = std::move(key);
    chain_ = std::move(chain);
    {
        // Gone soon: a screen reader would ask after them in vain (the new crumbs are told as they show).
        const AccessibilityMute mute;
        for (QWidget* widget : crumbArea_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            widget->hide();
            // deleteLater keeps the old widgets alive until control returns to the event loop,
            // which matters when rebuild is reached from one of their own click handlers.
            widget->deleteLater();
        }
    }
    crumbs_.clear();
    separators_.clear();
    menu_ = nullptr;

    const QColor link = palette().color(QPalette::Link);
    for (const DirNode* node : chain_) {
        auto* crumb = new QToolButton(crumbArea_);
        crumb->setObjectName(QStringLiteral("crumb"));
        crumb->setText(crumbTitle(*node));
        setPlainToolTip(*crumb, plainText::fromBytes(node->path()));
        crumb->setFont(typography::font(TextStyle::callout));
        crumb->setAutoRaise(true);
        crumb->setCursor(Qt::PointingHandCursor);
        typography::setForeground(crumb, link);
        const std::uint32_t id = node->id();
        // The slot keeps the node's id, not its pointer, and looks the node up on click; if the
        // session no longer has that id the click does nothing.
        connect(crumb, &QToolButton::clicked, this, [this, id] {
            if (const DirNode* node = app_.session().nodeForID(id)) {
                navigateScope(app_, *node);
            }
        });
        // Crumbs, separators and the menu start hidden; layoutRow shows only the ones it puts in
        // the row.
        crumb->hide();
        crumbs_.push_back(crumb);
    }
    for (std::size_t i = 1; i < chain_.size(); ++i) {
        auto* separator = new QLabel(crumbArea_);
        separator->setPixmap(symbolPixmap(QStringLiteral("chevron.right"), 10,
            typography::foreground(Emphasis::tertiary, palette()), devicePixelRatioF()));
        separator->hide();
        separators_.push_back(separator);
    }
    // The … button exists only with more than 2 folders: with root and scope alone nothing lies
    // between them to fold.
    if (chain_.size() > 2) {
        menu_ = new QToolButton(crumbArea_);
        menu_->setObjectName(QStringLiteral("enclosingFolders"));
        menu_->setText(QStringLiteral("…"));
        menu_->setToolTip(QStringLiteral("Enclosing folders"));
        menu_->setAutoRaise(true);
        menu_->setPopupMode(QToolButton::InstantPopup);
        menu_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
        menu_->setMenu(new QMenu(menu_));
        menu_->hide();
    }
    up_->setVisible(!chain_.empty() && chain_.back()->parent() != nullptr);
    // rowStale_ makes layoutRow lay out the new widgets even when fittingCrumbRow returns the same
    // row as before.
    rowStale_ = true;
    layoutRow();
}

void ScopeBar::layoutRow()
{
    CrumbWidths widths;
    widths.spacing = spacing;
    for (QToolButton* crumb : crumbs_) {
        widths.crumbs.push_back(crumb->sizeHint().width());
    }
    widths.separator = separators_.empty() ? 0 : separators_.front()->sizeHint().width();
    widths.menu = menu_ != nullptr ? menu_->sizeHint().width() : 0;
    const QMargins margins = layout()->contentsMargins();
    int available = width() - margins.left() - margins.right();
    // isHidden, not isVisible: before the bar is on screen every child reports not visible, but
    // Up's own hidden flag still tells whether it takes room.
    if (!up_->isHidden()) {
        available -= up_->sizeHint().width() + spacing;
    }
    const CrumbRow next = fittingCrumbRow(widths, available);
    if (next == row_ && crumbLayout_->count() > 0 && !rowStale_) {
        return;
    }
    row_ = next;
    rowStale_ = false;

    // Items are taken out and their widgets hidden, not deleted; the widgets belong to crumbArea_
    // and only rebuild deletes them.
    while (QLayoutItem* item = crumbLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
        }
        delete item;
    }
    if (crumbs_.empty()) {
        return;
    }
    std::size_t separator = 0;
    const auto add = [this](QWidget* widget) {
        crumbLayout_->addWidget(widget);
        widget->show();
    };
    // Order is first crumb, then a separator and the … menu if anything folded, then a separator
    // before each tail crumb: menu 1 and 2 with tail 3 and 4 gives root › … › crumb 3 › crumb 4,
    // using 3 separators.
    add(crumbs_.front());
    if (row_.hasMenu() && menu_ != nullptr) {
        add(separators_.at(separator++));
        QMenu* menu = menu_->menu();
        // The menu is emptied and refilled from row_.menu for every new row, its actions looking
        // nodes up by id like the crumbs.
        menu->clear();
        for (std::size_t index : row_.menu) {
            const std::uint32_t id = chain_.at(index)->id();
            QAction* action = menu->addAction(crumbTitle(*chain_.at(index)));
            connect(action, &QAction::triggered, this, [this, id] {
                if (const DirNode* node = app_.session().nodeForID(id)) {
                    navigateScope(app_, *node);
                }
            });
        }
        add(menu_);
    }
    for (std::size_t index : row_.tail) {
        add(separators_.at(separator++));
        add(crumbs_.at(index));
    }
    crumbLayout_->addStretch(1);
}

void ScopeBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize only refits the existing widgets; the chain itself changes only on model signals.
    layoutRow();
}

} // namespace bytemere
