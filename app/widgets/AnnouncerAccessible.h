// The notification that tells a screen reader of a change (see Announcer): named by its message, there
// while it has one.
#pragma once

#include <QAccessibleWidget>

namespace bytemere {

class Announcer;

class AnnouncerAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* announcer);

    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QAccessible::State state() const override;

private:
    [[nodiscard]] const Announcer& announcer() const;
};

} // namespace bytemere
