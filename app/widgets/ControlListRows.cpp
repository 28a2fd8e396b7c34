/*
 * Brings a list's row widgets in line with a list of keyed rows. A row whose key stays and that is
 * not marked remake keeps its widget and is only moved. The others are made through their make or
 * hidden and deleted later. shown_ holds, in order, each row's key, group and widget, and the next
 * show compares against it. Focus in a row that goes lands on a staying row of the same group, or
 * on the fallback.
 */
#include "app/widgets/ControlListRows.h"

#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/FocusRing.h"

#include <QApplication>
#include <QBoxLayout>
#include <QWidget>

#include <optional>

namespace bytemere {

namespace {

// Whether the row for `key` in `wanted` keeps the widget shown for it.
bool stays(const std::map<std::string, const ControlListRows::Row*>& wanted, const std::string& key)
{
    const auto found = wanted.find(key);
    // A row marked remake counts as going, even under the same key.
    return found != wanted.end() && !found->second->remake;
}

} // namespace

ControlListRows::ControlListRows(QWidget& list, QBoxLayout& layout, QWidget* after, Fallback fallback)
    : list_(list)
    , layout_(layout)
    , after_(after)
    , fallback_(std::move(fallback))
{
}

void ControlListRows::show(const std::vector<Row>& rows)
{
    std::map<std::string, const Row*> wanted;
    for (const Row& row : rows) {
        wanted.emplace(row.key, &row);
    }
    std::map<std::string, QWidget*> kept;
    std::vector<QWidget*> going;
    for (const Shown& shown : shown_) {
        if (shown.widget.isNull()) {
            continue;
        }
        if (stays(wanted, shown.key)) {
            kept.emplace(shown.key, shown.widget);
        } else {
            going.push_back(shown.widget);
        }
    }
    // Where the keyboard goes, when the row holding it goes.
    std::optional<std::string> landingKey;
    // The landing is looked for only when a widget has focus and some row is going, and only the
    // going row that holds that focus decides it.
    if (const QWidget* focused = QApplication::focusWidget(); focused != nullptr && !going.empty()) {
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            if (!shown_[i].widget.isNull() && !stays(wanted, shown_[i].key)
                && shown_[i].widget->isAncestorOf(focused)) {
                landingKey = landing(i, wanted);
            }
        }
    }

    // New and moved rows are shown, and new ones reported, only while the list itself is visible.
    const bool showing = list_.isVisible();
    std::vector<Shown> now;
    now.reserve(rows.size());
    std::vector<QWidget*> made;
    bool placed = false; // a row was made or moved
    {
        // Made, moved and taken out untold: a row that comes is told once, below. Shown here, it is not shown
        // again when the layout gets round to it.
        const AccessibilityMute mute;
        for (QWidget* widget : going) {
            layout_.removeWidget(widget);
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            const int place = static_cast<int>(i);
            QWidget* widget = nullptr;
            if (const auto found = kept.find(row.key); found != kept.end()) {
                widget = found->second;
                // Going widgets are already out of the layout. So when [A, B, C] becomes [A, C], C
                // now reads at index 1 and is left in place.
                if (layout_.indexOf(widget) != place) {
                    layout_.removeWidget(widget);
                    layout_.insertWidget(place, widget);
                    placed = true;
                    if (showing) {
                        widget->show();
                    }
                }
            } else {
                widget = row.make(&list_);
                layout_.insertWidget(place, widget);
                if (showing) {
                    widget->show();
                }
                made.push_back(widget);
                placed = true;
            }
            now.push_back({row.key, row.group, widget});
        }
        if (placed) {
            // The list's children in its order, the order a screen reader reads them in and Tab's
            // (orderTabStops goes by it): each placed before the one after it, from the last.
            for (std::size_t i = now.size(); i-- > 0;) {
                if (i + 1 < now.size()) {
                    now[i].widget->stackUnder(now[i + 1].widget);
                } else {
                    now[i].widget->raise();
                }
            }
        }
    }
    shown_ = std::move(now);
    if (placed) {
        orderTabStops(nullptr, list_, after_);
    }
    if (showing) {
        for (QWidget* widget : made) {
            tellShown(*widget, true);
        }
    }
    if (landingKey) {
        // An empty landing key means no neighbour stays, so the fallback, if one is set, gives the
        // control.
        QWidget* shownRow = landingKey->empty() ? nullptr : row(*landingKey);
        QWidget* control = shownRow != nullptr ? firstControl(*shownRow) : (fallback_ ? fallback_() : nullptr);
        if (control != nullptr) {
            control->setFocus(Qt::OtherFocusReason);
        }
    }
    // Going rows are hidden only after focus has moved. Each is hidden under its own mute and
    // reported once if it was visible. Each is deleted once control returns to the event loop.
    for (QWidget* widget : going) {
        const bool wasShown = widget->isVisible();
        {
            const AccessibilityMute mute;
            widget->hide();
        }
        if (wasShown) {
            tellShown(*widget, false);
        }
        widget->deleteLater();
    }
}

// Returns the key of the row at `gone` if it is still wanted (being remade), or empty if it has no
// group. Otherwise it returns the nearest staying row of the same group, looking after it first
// and then before it. With groups a, a, b, a and the second row going, the fourth is chosen.
std::string ControlListRows::landing(std::size_t gone, const std::map<std::string, const Row*>& wanted) const
{
    const Shown& left = shown_[gone];
    if (wanted.contains(left.key)) {
        return left.key;
    }
    if (left.group.empty()) {
        return {};
    }
    const auto lands = [&](std::size_t i) {
        return !shown_[i].widget.isNull() && shown_[i].group == left.group && stays(wanted, shown_[i].key);
    };
    for (std::size_t i = gone + 1; i < shown_.size(); ++i) {
        if (lands(i)) {
            return shown_[i].key;
        }
    }
    // Counts down from gone - 1 to 0. The post-decrement test stops the loop before the index
    // wraps.
    for (std::size_t i = gone; i-- > 0;) {
        if (lands(i)) {
            return shown_[i].key;
        }
    }
    return {};
}

QWidget* ControlListRows::row(const std::string& key) const
{
    for (const Shown& shown : shown_) {
        if (shown.key == key) {
            return shown.widget;
        }
    }
    return nullptr;
}

QWidget* ControlListRows::firstControl(const QWidget& row)
{
    // Searches every descendant and returns the first that takes Tab focus. It returns null when
    // there is none, and then focus is left where it is.
    for (QWidget* control : row.findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) != 0) {
            return control;
        }
    }
    return nullptr;
}

} // namespace bytemere
