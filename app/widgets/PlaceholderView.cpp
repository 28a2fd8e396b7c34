/*
 * Shows a title centred in a muted label; title() reads it back from that label.
 */
#include "app/widgets/PlaceholderView.h"

#include "app/widgets/Typography.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bytemere {

PlaceholderView::PlaceholderView(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholder"));
    auto* layout = new QVBoxLayout(this);
    // The label is the panel's child and goes with it.
    title_ = typography::plainLabel(title, TextStyle::title3, Emphasis::tertiary, this);
    title_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);
}

QString PlaceholderView::title() const
{
    return title_->text();
}

} // namespace bytemere
