// The item lists whose rows open and close as an outline (the tree, the recommendations, the staged
// items): one place for their keys and for the motion of opening and closing. Left and Right close,
// open and climb, Return opens, Space and Delete as in every item list.
#pragma once

#include "app/model/common/OutlineMove.h"
#include "app/widgets/ItemList.h"

#include <QPixmap>

#include <functional>
#include <memory>

class QVariantAnimation;

namespace bytemere {

class OutlineList : public ItemList {
    Q_OBJECT

public:
    explicit OutlineList(ItemListActions& actions, QWidget* parent = nullptr);
    ~OutlineList() override;

    // How far the chevron of `row` has turned toward open: 0 closed, 1 open (a quarter turn), and in
    // between while the row's opening or closing is in motion.
    [[nodiscard]] double chevronTurn(int row, bool isExpanded) const;
    // Whether an opening or closing is in motion.
    [[nodiscard]] bool isMovingRows() const noexcept { return moving_ != nullptr; }
    // The motion while there is one (nullptr otherwise): its time may be set, to look at it part way.
    [[nodiscard]] QVariantAnimation* rowMotion() const noexcept { return moving_ != nullptr ? motion_ : nullptr; }

protected:
    // Left and Right.
    virtual void moveSelection(OutlineMove step) = 0;
    // Return and Enter: opens the selection. False when the list has no such action, so the key goes on.
    virtual bool openSelection() { return false; }
    // Delete and Backspace: the shared staging action.
    virtual void deleteSelection();
    // How deep `row` stands in the outline: the rows an opened row shows stand deeper than it.
    [[nodiscard]] virtual int rowDepth(int row) const = 0;

    // Runs `change`, which may open or close `row`. When it does, the rows that come or go below it
    // move into place with the opening spring while its chevron turns, unless the desktop has widget
    // animations off (the style's animation duration is 0); then they change at once. Only what the
    // list shows below the row moves, as two pictures of it: no row is laid out again while it moves.
    void openOrClose(int row, const std::function<void()>& change);
    // Ends a motion at once, the rows in their places: input, scrolling and the model's own changes
    // would otherwise meet pictures of rows.
    void finishMotion();

    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void reset() override;

private:
    // What moves: below the row's bottom edge `top`, the rows that come (or go) over `height` of the
    // list, and after them the rest of what showed.
    struct Moving {
        int row = -1;
        bool opens = true;
        int top = 0;
        int height = 0;
        QPixmap block;
        QPixmap rest;
        double progress = 0;
    };

    // What openOrClose does but tell assistive technology.
    void moveRows(int row, const std::function<void()>& change);
    [[nodiscard]] bool animates() const;
    // The height, up to `space`, that the rows standing deeper than `row` right after it take below `top`.
    [[nodiscard]] int openedHeight(int row, int top, int space) const;
    [[nodiscard]] QPixmap pictureBelow(int top) const;
    void paintMotion(QPaintEvent* event);

    QVariantAnimation* motion_;
    std::unique_ptr<Moving> moving_;
};

} // namespace bytemere
