/*
 * Builds the settings window's content. A margin-free layout holds a document-mode tab widget with
 * the General, Recognizers and Reviewed pages, each page parented to the tab widget, and the frame
 * is fixed at 620 by 480. makeSettingsWindow wraps a parentless SettingsView as a top-level window
 * with a title and a close action.
 */
#include "app/recommendations/SettingsView.h"

#include "app/platform/SymbolIcon.h"
#include "app/recommendations/GeneralSettingsView.h"
#include "app/recommendations/ReviewedSettingsView.h"
#include "app/widgets/AccessibilityMute.h"

#include <QAction>
#include <QKeySequence>
#include <QTabWidget>
#include <QVBoxLayout>

namespace bytemere {

SettingsView::SettingsView(AppModel& app, Settings& settings, RecognizerDetailOpener openDetail, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    tabs_->addTab(
        new GeneralSettingsView(settings, tabs_), symbolIcon(QStringLiteral("gearshape")), QStringLiteral("General"));
    // openDetail is moved into the Recognizers page here, so the constructor's own copy is empty
    // after this line.
    tabs_->addTab(new RecognizerSettingsView(app, std::move(openDetail), tabs_),
        symbolIcon(QStringLiteral("text.magnifyingglass")), QStringLiteral("Recognizers"));
    tabs_->addTab(new ReviewedSettingsView(app, tabs_), symbolIcon(QStringLiteral("checkmark.circle")),
        QStringLiteral("Reviewed"));
    layout->addWidget(tabs_);
    setFixedSize(620, 480);
}

void SettingsView::setVisible(bool visible)
{
    // The base-class show or hide runs inside showOrHideToldOnce, not directly.
    showOrHideToldOnce(*this, [this, visible] { QWidget::setVisible(visible); });
}

QWidget* makeSettingsWindow(AppModel& app, Settings& settings, RecognizerDetailOpener openDetail)
{
    auto* window = new SettingsView(app, settings, std::move(openDetail));
    window->setWindowTitle(QStringLiteral("Settings"));
    // The action is owned by and added to the window, so its shortcuts work while the window is
    // active. Escape and the platform's Close key both close it.
    auto* close = new QAction(window);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)});
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
    return window;
}

} // namespace bytemere
