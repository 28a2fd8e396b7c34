// The main window's detail area: the view that the sidebar selection and the mode choose (made by the
// window's part factories), with the scope bar above a mode's view.
#pragma once

#include "app/model/windows/DetailContent.h"
#include "app/windows/MainWindowParts.h"

#include <QWidget>

#include <initializer_list>
#include <vector>

class QVBoxLayout;

namespace bytemere {

class DetailArea final : public QWidget {
    Q_OBJECT

public:
    DetailArea(MainWindowContext context, MainWindowParts parts, QWidget* parent = nullptr);

    // Shows `content` in a view made anew, the old one gone entirely (a view shown anew starts with
    // empty transient state), except that another recommendation is shown in the pane already there;
    // false when it shows that content already.
    bool showContent(const DetailContent& content);

    [[nodiscard]] const DetailContent& content() const noexcept { return content_; }
    // The view shown and the scope bar above it; nullptr when there is none.
    [[nodiscard]] QWidget* view() const noexcept { return view_; }
    [[nodiscard]] QWidget* scopeBar() const noexcept { return scopeBar_; }

private:
    void clear();
    [[nodiscard]] QWidget* makeView(const DetailContent& content);

    MainWindowContext context_;
    MainWindowParts parts_;
    QVBoxLayout* layout_;
    QWidget* view_ = nullptr;
    QWidget* scopeBar_ = nullptr;
    DetailContent content_;
    bool hasContent_ = false;
};

// Where Tab stops in `window`, in order: its widgets outside `columns` first, then each column in turn,
// each top to bottom and left to right as they stand on screen, whatever order they were made in (a
// detail view or an inspector body made later would otherwise come first or last).
[[nodiscard]] std::vector<QWidget*> tabStops(QWidget& window, std::initializer_list<const QWidget*> columns);

} // namespace bytemere
