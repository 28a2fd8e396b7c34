// What the program tells the accessibility bus, heard in the test program itself. Qt tells anything only
// while accessibility is active: on a desktop's accessibility bus (tests/scripts/with-accessibility-bus),
// never on the offscreen platform, where tests that listen skip.
#pragma once

#include "tests/support/QtWidgets.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace bytemere::testing {

// Whether the program tells the bus anything; the bridge turns active soon after the start.
inline bool accessibilityActive()
{
    widgetApplication();
    static const bool active = QGuiApplication::platformName() != QStringLiteral("offscreen")
        && QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
    return active;
}

// The events told while one lives, in order.
class HeardAccessibility {
public:
    HeardAccessibility()
        : previous_(QAccessible::installUpdateHandler(hear))
    {
        heard().clear();
        children().clear();
        watched().clear();
    }
    ~HeardAccessibility()
    {
        QAccessible::installUpdateHandler(previous_);
        heard().clear();
        children().clear();
        watched().clear();
    }
    HeardAccessibility(const HeardAccessibility&) = delete;
    HeardAccessibility& operator=(const HeardAccessibility&) = delete;

    [[nodiscard]] static int count(const QObject* object, QAccessible::Event type)
    {
        return static_cast<int>(std::count(heard().begin(), heard().end(), std::pair {object, type}));
    }
    [[nodiscard]] static int total() { return static_cast<int>(heard().size()); }
    // The events told of `object`, in order.
    [[nodiscard]] static std::vector<QAccessible::Event> told(const QObject* object)
    {
        std::vector<QAccessible::Event> types;
        for (const auto& [about, type] : heard()) {
            if (about == object) {
                types.push_back(type);
            }
        }
        return types;
    }
    // The part named by the last event of `type` told of `object` (-1: the object itself); nothing when
    // none was told.
    [[nodiscard]] static std::optional<int> lastChild(const QObject* object, QAccessible::Event type)
    {
        for (std::size_t i = heard().size(); i-- > 0;) {
            if (heard()[i] == std::pair {object, type}) {
                return children()[i];
            }
        }
        return std::nullopt;
    }
    // The events `which` picks. It gets each object's address only: the object may be gone.
    [[nodiscard]] static int countIf(const std::function<bool(const QObject*, QAccessible::Event)>& which)
    {
        return static_cast<int>(std::count_if(
            heard().begin(), heard().end(), [&which](const std::pair<const QObject*, QAccessible::Event>& event) {
                return which(event.first, event.second);
            }));
    }
    // How many objects told that they showed, hid or were renamed and are gone by now: a screen reader
    // asking after them would find nothing.
    [[nodiscard]] static int gone()
    {
        return static_cast<int>(std::count_if(
            watched().begin(), watched().end(), [](const QPointer<QObject>& object) { return object.isNull(); }));
    }

private:
    static std::vector<std::pair<const QObject*, QAccessible::Event>>& heard()
    {
        static std::vector<std::pair<const QObject*, QAccessible::Event>> events;
        return events;
    }
    // The part each event of heard() names, at the same place.
    static std::vector<int>& children()
    {
        static std::vector<int> parts;
        return parts;
    }
    static std::vector<QPointer<QObject>>& watched()
    {
        static std::vector<QPointer<QObject>> objects;
        return objects;
    }
    static void hear(QAccessibleEvent* event)
    {
        heard().emplace_back(event->object(), event->type());
        children().push_back(event->child());
        switch (event->type()) {
        case QAccessible::ObjectShow:
        case QAccessible::ObjectHide:
        case QAccessible::NameChanged:
        case QAccessible::DescriptionChanged:
            if (event->object() != nullptr) {
                watched().emplace_back(event->object());
            }
            break;
        default: break;
        }
    }

    QAccessible::UpdateHandler previous_;
};

} // namespace bytemere::testing
