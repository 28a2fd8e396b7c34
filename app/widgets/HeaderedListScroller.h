// A header above a list, scrolled as one by one scroll bar: the header goes up and away first, as though
// it were the list's first row. The list is never taller than the pane: it scrolls itself (its own scroll
// bar hidden) in the part of the pane below what shows of the header, so a list that lays out only the rows
// in view shows every row at any count. (A list sized to all its rows inside a scroll area stops at Qt's
// widget height limit: some 350,000 rows of 48 pixels.)
#pragma once

#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QScrollBar;

namespace bytemere {

class HeaderedListScroller final : public QWidget {
    Q_OBJECT

public:
    // Takes `header` and `list` as children. `contentHeight` gives the height of all the list's rows.
    HeaderedListScroller(
        QWidget& header, QAbstractScrollArea& list, std::function<int()> contentHeight, QWidget* parent = nullptr);

    [[nodiscard]] QScrollBar& scrollBar() const noexcept { return *bar_; }
    // Places the header and the list for the scroll bar's value, after the rows or the header changed.
    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    [[nodiscard]] int headerHeight(int width) const;
    // The list scrolled itself (to its current row, say): the pane follows.
    void followList(int listValue);

    QWidget& header_;
    QAbstractScrollArea& list_;
    std::function<int()> contentHeight_;
    QScrollBar* bar_;
    int shownHeaderHeight_ = 0;
    bool placing_ = false;
};

} // namespace bytemere
