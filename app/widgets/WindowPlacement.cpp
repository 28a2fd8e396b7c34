/*
 * Computes window sizes and positions that fit a screen's available area. availableArea and
 * boundedOnScreen find that area from a widget's screen, and the other functions work on a given
 * one. An empty area means no screen is known, and then sizes and centred-over points pass through
 * unclamped.
 */
#include "app/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace bytemere::windowPlacement {

QSize room(const QRect& available)
{
    // expandedTo keeps the room from going negative: a 10×30 area less 16×40 gives 0×0, not
    // -6×-10.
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

QPoint centredOver(const QSize& size, const QRect& over, const QRect& available)
{
    const QPoint centred(
        over.left() + (over.width() - size.width()) / 2, over.top() + (over.height() - size.height()) / 2);
    if (available.isEmpty()) {
        return centred;
    }
    const QSize outer = size + frameAllowance;
    // right is the last left edge that keeps the framed window inside; for a window wider than the
    // area it falls back to the area's left edge, so std::clamp never gets a low bound above its
    // high one.
    const int right = std::max(available.left(), available.left() + available.width() - outer.width());
    const int bottom = std::max(available.top(), available.top() + available.height() - outer.height());
    return {std::clamp(centred.x(), available.left(), right), std::clamp(centred.y(), available.top(), bottom)};
}

QRect availableArea(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QSize boundedOnScreen(const QSize& wanted, const QWidget& sheet)
{
    const QWidget* parent = sheet.parentWidget();
    return bounded(wanted, availableArea(parent != nullptr ? *parent->window() : sheet));
}

} // namespace bytemere::windowPlacement
