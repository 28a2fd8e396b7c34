// The item lists whose rows open and close as an outline (the tree, the recommendations, the staged
// items): one place for their keys. Left and Right close, open and climb, Return opens, Space and
// Delete as in every item list.
#pragma once

#include "app/model/common/OutlineMove.h"
#include "app/widgets/ItemList.h"

namespace bytemere {

class OutlineList : public ItemList {
    Q_OBJECT

public:
    using ItemList::ItemList;

protected:
    // Left and Right.
    virtual void moveSelection(OutlineMove step) = 0;
    // Return and Enter: opens the selection. False when the list has no such action, so the key goes on.
    virtual bool openSelection() { return false; }
    // Delete and Backspace: the shared staging action.
    virtual void deleteSelection();

    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace bytemere
