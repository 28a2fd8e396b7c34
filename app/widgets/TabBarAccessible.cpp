/*
 * Exposes a tab bar to assistive technology as a page tab list whose children are per-tab
 * interfaces. TabBarAccessible answers for the bar and finds children by index, by screen point
 * and by focus. Each TabAccessible holds a guarded pointer to the bar and its tab index, and reads
 * name, description, rectangle and state live from the bar, so its answers follow the bar's
 * current tabs. A tab offers one press action, which makes it the current tab.
 */
#include "app/widgets/TabBarAccessible.h"

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

namespace bytemere {

namespace {

QString tabName(const QTabBar& bar, int index)
{
    // An explicit accessible tab name takes precedence over the visible text.
    const QString name = bar.accessibleTabName(index);
    if (!name.isEmpty()) {
        return name;
    }
    // A mnemonic's ampersand is not read; a doubled one is a plain ampersand.
    QString text = bar.tabText(index);
    // Doubled ampersands are parked on a control character, the single mnemonic ampersands
    // removed, then the doubles restored as one: "Save && &Quit" becomes "Save & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// What a tab says besides its name: its tool tip, or else its page's own description (what the page says
// in place of controls, as an empty page's text: the keyboard stays on the tab there).
QString tabDescription(const QTabBar& bar, int index)
{
    if (QString tip = bar.tabToolTip(index); !tip.isEmpty()) {
        return tip;
    }
    // A page description exists only when the bar's parent is a QTabWidget; a bar on its own gives
    // an empty description.
    const auto* tabs = qobject_cast<const QTabWidget*>(bar.parent());
    const QWidget* page = tabs != nullptr ? tabs->widget(index) : nullptr;
    return page != nullptr ? page->accessibleDescription() : QString();
}

class TabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar* bar, int index)
        : bar_(bar)
        , index_(index)
    {
    }

    // QPointer becomes null once the bar is destroyed, and tabs removed after creation leave
    // index_ out of range; in either case the queries below answer empty or invalid.
    [[nodiscard]] bool isValid() const override { return !bar_.isNull() && index_ < bar_->count(); }
    // The tab has no QObject of its own; it is reached only through the bar's interface.
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override { return bar_.isNull() ? nullptr : bar_->window()->windowHandle(); }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        // The parent is the interface Qt returns for the bar widget.
        return bar_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(bar_.data());
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (!isValid()) {
            return {};
        }
        switch (t) {
        case QAccessible::Name: return tabName(*bar_, index_);
        case QAccessible::Description: return tabDescription(*bar_, index_);
        // Help text is the tab's What's This text.
        case QAccessible::Help: return bar_->tabWhatsThis(index_);
        default: return {};
        }
    }
    // The texts come from the bar, so setting one is ignored.
    void setText(QAccessible::Text, const QString&) override { }
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid() || !bar_->isTabVisible(index_)) {
            return {};
        }
        const QRect tab = bar_->tabRect(index_);
        // Accessible rectangles are in screen coordinates, so the tab's bar-local rectangle is
        // mapped to global.
        return QRect(bar_->mapToGlobal(tab.topLeft()), tab.size());
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::PageTab; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // Focusability follows the bar's focus policy, since the tab itself cannot take the
        // keyboard.
        state.focusable = bar_->focusPolicy() != Qt::NoFocus;
        state.selectable = true;
        state.selected = bar_->currentIndex() == index_;
        state.focused = state.selected && bar_->hasFocus();
        state.disabled = !bar_->isEnabled() || !bar_->isTabEnabled(index_);
        // A hidden tab, or a hidden bar, is reported both invisible and offscreen.
        state.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        state.offscreen = state.invisible;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; every other interface type gets nullptr.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    [[nodiscard]] QStringList actionNames() const override
    {
        // A disabled or stale tab offers no action; doAction checks the same again, since the bar
        // may change between the two calls.
        return isValid() && bar_->isTabEnabled(index_) ? QStringList {pressAction()} : QStringList {};
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid() && bar_->isTabEnabled(index_)) {
            bar_->setCurrentIndex(index_);
        }
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

} // namespace

TabBarAccessible::TabBarAccessible(QTabBar* bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList)
{
}

QTabBar* TabBarAccessible::bar() const
{
    // The constructor only accepts a QTabBar, so the widget is always one.
    return static_cast<QTabBar*>(widget());
}

QString TabBarAccessible::text(QAccessible::Text t) const
{
    // Read as its current tab, as Qt reads a tab bar.
    if (t == QAccessible::Name && bar()->currentIndex() >= 0) {
        return tabName(*bar(), bar()->currentIndex());
    }
    // With no current tab (an empty bar gives -1), and for every other text, the widget's ordinary
    // answers apply.
    return QAccessibleWidget::text(t);
}

int TabBarAccessible::childCount() const
{
    return bar()->count();
}

QAccessibleInterface* TabBarAccessible::child(int index) const
{
    if (index < 0 || index >= bar()->count()) {
        return nullptr;
    }
    // Out-of-range indexes are refused before tabs_ is asked; tabs_ gets a factory that builds the
    // interface for this index.
    return tabs_.at(index, [this, index] { return new TabAccessible(bar(), index); });
}

int TabBarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const int index = tabs_.indexOf(child);
    // An index at or past the current count belongs to a tab that is gone, so it is reported as
    // -1, like an unknown child.
    return index < bar()->count() ? index : -1;
}

QAccessibleInterface* TabBarAccessible::childAt(int x, int y) const
{
    // childAt receives screen coordinates while tabAt wants bar-local ones; a point off every tab
    // gives -1 and so nullptr.
    const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
    return index < 0 ? nullptr : child(index);
}

QAccessibleInterface* TabBarAccessible::focusChild() const
{
    // Without the keyboard no tab is the focus child; with it, an empty bar's current index of -1
    // still yields nullptr through child's range check.
    return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
}

} // namespace bytemere
