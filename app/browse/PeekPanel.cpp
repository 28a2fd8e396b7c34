#include "app/browse/PeekPanel.h"

#include "app/browse/PeekView.h"
#include "app/model/app/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace bytemere {

PeekPanel::PeekPanel(PeekView* view, QWidget* owner, Settings* settings)
    : QWidget(owner, Qt::Tool | Qt::WindowDoesNotAcceptFocus)
    , view_(view)
    , settings_(settings)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(minimumPanelSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    // The saved frame gives the size; the panel opens centred whatever its last position.
    const QByteArray saved
        = settings_ != nullptr ? settings_->value(QString::fromLatin1(autosaveName)).toByteArray() : QByteArray();
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        resize(initialSize);
    }
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        move(screen->availableGeometry().center() - rect().center());
    }

    // A floating panel belongs to its application: it steps aside while another one is in front.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && isVisible()) {
            hiddenByDeactivation_ = true;
            hide();
        } else if (state == Qt::ApplicationActive && hiddenByDeactivation_) {
            hiddenByDeactivation_ = false;
            show();
        }
    });
}

PeekPanel::~PeekPanel()
{
    // Destroyed while shown (its window closed, the application quitting): no hide event comes.
    if (isVisible()) {
        saveFrame();
    }
}

void PeekPanel::saveFrame()
{
    if (settings_ != nullptr) {
        settings_->setValue(QString::fromLatin1(autosaveName), saveGeometry());
    }
}

void PeekPanel::dismiss()
{
    hiddenByDeactivation_ = false;
    hide();
}

void PeekPanel::hideEvent(QHideEvent* event)
{
    saveFrame();
    QWidget::hideEvent(event);
    emit hidden();
}

} // namespace bytemere
