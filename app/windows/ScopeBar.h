// The strip above the main views: a breadcrumb of folders from the scanned root down to the scope, each
// a link that jumps there, with the middle folders folded into a "…" menu when the row does not fit,
// and "Up" to the enclosing folder. It owns no state: the chain and the row are worked out again from
// the model (ScopeCrumbs.h) whenever the scope, the root, the folders or the width change.
#pragma once

#include "app/model/windows/ScopeCrumbs.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QHBoxLayout;
class QToolButton;

namespace bytemere {

class AppModel;

class ScopeBar : public QWidget {
    Q_OBJECT

public:
    explicit ScopeBar(AppModel& app, QWidget* parent = nullptr);

    // What the crumb area shows now, for tests.
    [[nodiscard]] const CrumbRow& row() const { return row_; }
    [[nodiscard]] QToolButton* upButton() const { return up_; }
    // The crumb buttons shown, in order (the menu not included).
    [[nodiscard]] std::vector<QToolButton*> shownCrumbs() const;
    [[nodiscard]] QToolButton* menuButton() const { return menu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void layoutRow();

    AppModel& app_;
    QWidget* crumbArea_;
    QHBoxLayout* crumbLayout_;
    QToolButton* up_;
    QToolButton* menu_ = nullptr;
    std::vector<const DirNode*> chain_;
    std::vector<std::pair<std::uint32_t, std::string>> chainKey_;
    bool rowStale_ = true;
    std::vector<QToolButton*> crumbs_;
    std::vector<QWidget*> separators_;
    CrumbRow row_;
};

} // namespace bytemere
