// The "Reviewed" tab of the settings: every review mark with when the folder was reviewed, its size
// then and its note, each removable at once; an empty state when there is none.
#pragma once

#include "app/widgets/ControlListRows.h"
#include "core/decisions/ReviewMark.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QScrollArea;
class QStackedLayout;

namespace bytemere {

class AppModel;

class ReviewedSettingsView final : public QWidget {
    Q_OBJECT

public:
    explicit ReviewedSettingsView(AppModel& app, QWidget* parent = nullptr);

private:
    // Shows the marks as they are now, changing only the rows that came, went or changed (see
    // ControlListRows): a mark removed from the keyboard hands it to the next row's button, else the one
    // above, else to the tab, which says the page's text.
    void follow();
    QWidget* makeRow(const ReviewMark& mark, QWidget* parent);

    AppModel& app_;
    QStackedLayout* stack_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::unique_ptr<ControlListRows> rows_;
    // What each row shows, by its key in rows_.
    std::map<std::string, ReviewMark> shownMarks_;
};

} // namespace bytemere
