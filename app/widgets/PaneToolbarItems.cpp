#include "app/widgets/PaneToolbarItems.h"

#include <QPointer>
#include <QWidget>

namespace bytemere {

namespace {

// A child of the pane that takes the controls with it when the pane goes, though the toolbar holds them
// by then.
class ItemsKeeper final : public QObject {
public:
    ItemsKeeper(QWidget& pane, QWidget& items)
        : QObject(&pane)
        , items_(&items)
    {
    }
    ItemsKeeper(const ItemsKeeper&) = delete;
    ItemsKeeper& operator=(const ItemsKeeper&) = delete;
    ~ItemsKeeper() override { delete items_.data(); }

    [[nodiscard]] QWidget* items() const { return items_.data(); }

private:
    QPointer<QWidget> items_;
};

} // namespace

void setPaneToolbarItems(QWidget& pane, QWidget& items)
{
    items.hide();
    new ItemsKeeper(pane, items);
}

QWidget* paneToolbarItems(const QWidget& pane)
{
    for (QObject* child : pane.children()) {
        if (const auto* keeper = dynamic_cast<const ItemsKeeper*>(child)) {
            return keeper->items();
        }
    }
    return nullptr;
}

} // namespace bytemere
