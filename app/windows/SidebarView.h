// The sidebar column: one list of the places, the recommendations and the categories of the scan,
// bound to the model's sidebar selection. Rows come from sidebarSections (app/model/AppCommands.h) and
// follow the model; a selection change from anywhere gives the list the keyboard focus.
#pragma once

#include "app/model/app/AppCommands.h"

#include <QListWidget>
#include <QTimer>

#include <vector>

namespace bytemere {

class AppModel;

class SidebarView : public QListWidget {
    Q_OBJECT

public:
    // The size of a row's symbol, in device-independent pixels.
    static constexpr int symbolSize = 16;

    explicit SidebarView(AppModel& app, QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<SidebarSection>& sections() const { return sections_; }
    // The list row of a sidebar item; nullptr when it has no row.
    [[nodiscard]] QListWidgetItem* rowItem(const SidebarItem& item) const;

protected:
    // Up and Down skip the section headers.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Assistive technology hears of a row that becomes current or selected only when it is another row
    // than the one it heard of last: rows made again as the scan goes on say nothing.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void changeEvent(QEvent* event) override;
    // Rows keep the width the list had when they were laid out: when a scroll bar takes room, they are
    // laid out again to fit, so that the titles give way and no size is cut under the bar.
    void resizeEvent(QResizeEvent* event) override;
    void updateEditorGeometries() override;

private:
    void refresh();
    void showSelection();
    // Adds and takes out list rows and headers until they match the sections, keeping those that stay.
    void reshape();
    // Gives every row widget the row now at its place: its title, size, symbol and colour.
    void updateRows();
    // Colours of every row for its selection state: on the highlight, symbols and texts take the
    // highlighted text colour so they stay readable.
    void paintRows();
    [[nodiscard]] QWidget* makeRow(const SidebarRow& row);
    [[nodiscard]] QWidget* makeHeader(const QString& title, bool first);
    [[nodiscard]] const SidebarRow* rowAt(const QListWidgetItem* item) const;
    // The title of the section `row` stands in; empty above the first.
    [[nodiscard]] QString sectionTitleAt(int row) const;
    void tellDescriptionChanged(int row);

    AppModel& app_;
    // While a scan streams in, the totals change with nearly every event it sends: the rows follow
    // them and the tree once the event loop has nothing more pressing, not once per event.
    QTimer refreshSoon_;
    std::vector<SidebarSection> sections_;
    bool updating_ = false;
    bool reshaping_ = false;
    // The list has been given the keyboard on purpose (a click, Tab, a selection change) at least
    // once; until then the window's first activation does not hand it the keyboard.
    bool engaged_ = false;
    // While the list takes the focus: its current row is told after the list itself.
    bool focusing_ = false;
    // The section the current row was moved into from another, and that row; empty and -1 after a move
    // within one.
    QString crossedInto_;
    int crossedRow_ = -1;
};

} // namespace bytemere
