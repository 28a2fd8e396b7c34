/*
 * Builds the General settings page: one rounded section with the label and a switch bound both
 * ways to Settings::showExperimentalViews, a caption footer under it, and a stretch that keeps
 * both at the top.
 */
#include "app/recommendations/GeneralSettingsView.h"

#include "app/model/app/Settings.h"
#include "app/recommendations/ToggleSwitch.h"
#include "app/widgets/Typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace bytemere {

GeneralSettingsView::GeneralSettingsView(Settings& settings, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(6);

    // A grouped form: the section's rows in a rounded box, its footer below it.
    auto* section = new QFrame(this);
    section->setObjectName(QStringLiteral("section"));
    section->setFrameShape(QFrame::StyledPanel);
    section->setAutoFillBackground(true);
    section->setBackgroundRole(QPalette::Base);
    auto* row = new QHBoxLayout(section);
    row->setContentsMargins(12, 10, 12, 10);
    auto* label = typography::plainLabel(
        QStringLiteral("Show experimental views"), TextStyle::body, Emphasis::primary, section);
    row->addWidget(label, 1);
    auto* toggle = new ToggleSwitch(ToggleSwitch::Size::regular, section);
    toggle->setObjectName(QStringLiteral("showExperimentalViews"));
    // The switch is named after the label's text, so a screen reader says the words the row shows.
    toggle->setAccessibleName(label->text());
    toggle->setChecked(settings.showExperimentalViews());
    label->setBuddy(toggle);
    // The binding runs both ways: a click writes the setting, and a change made elsewhere moves
    // the switch. QAbstractButton::setChecked with the state the switch already has emits no
    // toggled, so the echo stops there.
    connect(toggle, &QAbstractButton::toggled, &settings, &Settings::setShowExperimentalViews);
    connect(&settings, &Settings::showExperimentalViewsChanged, toggle, &QAbstractButton::setChecked);
    row->addWidget(toggle);
    layout->addWidget(section);

    QLabel* footer = typography::plainLabel(
        QStringLiteral(
            "Adds the Voronoi map and the Icicle chart to the view picker. They work, but they're still rough."),
        TextStyle::caption, Emphasis::secondary, this);
    footer->setWordWrap(true);
    // The 12 side margins line the footer up with the row's text inside the section.
    footer->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(footer);
    layout->addStretch(1);
}

} // namespace bytemere
