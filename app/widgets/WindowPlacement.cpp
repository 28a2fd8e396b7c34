#include "app/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace bytemere::windowPlacement {

QSize room(const QRect& available)
{
    return (available.size() - frameAllowance).expandedTo(QSize(0, 0));
}

QSize bounded(const QSize& wanted, const QRect& available)
{
    return available.isEmpty() ? wanted : wanted.boundedTo(room(available));
}

QPoint centred(const QSize& size, const QRect& available)
{
    const int x = available.left() + std::max(0, (available.width() - size.width()) / 2);
    const int y = available.top() + std::max(0, (available.height() - size.height()) / 2);
    return {x, y};
}

QRect availableArea(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace bytemere::windowPlacement
