// The keys every window of the application answers alike, whatever control holds the keyboard: Return
// presses a focused push button as Space does, in a dialog too (where anything else holds the keyboard,
// a dialog's Return is its default button's);
// the arrow keys move between a toolbar's controls and never out of the toolbar; Shift+F10 opens the
// context menu of what holds the keyboard, as the Menu key does.
#pragma once

#include <QObject>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace bytemere {

class KeyboardConventions final : public QObject {
    Q_OBJECT

public:
    // Watches the application's key presses from now until it is destroyed.
    explicit KeyboardConventions(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool pressOnReturn(QAbstractButton& button, QKeyEvent& event);
    static bool moveAlongToolbar(QAbstractButton& button, const QKeyEvent& event);
    static bool openContextMenu(QWidget& widget, const QKeyEvent& event);
};

} // namespace bytemere
