#include "app/browse/InspectorWidgets.h"

#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/platform/SymbolIcon.h"
#include "core/platform/LocaleFormat.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace bytemere::inspector {
namespace {

// Painted rather than styled with a sheet, so the children keep the application's own style.
class RoundedBox final : public QFrame {
public:
    RoundedBox(const QColor& fill, QWidget* parent)
        : QFrame(parent)
        , fill_(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    QColor fill_;
};

} // namespace

QString text(std::string_view bytes)
{
    return plainText::fromBytes(bytes);
}

QString dateText(std::int64_t seconds)
{
    return QString::fromStdString(platform::abbreviatedDate(static_cast<double>(seconds)));
}

QLabel* boldLabel(const QString& value, TextStyle style, QWidget* parent)
{
    QLabel* label = typography::plainLabel(value, style, Emphasis::primary, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* symbolLabel(const QString& symbol, TextStyle style, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const int size = QFontMetrics(typography::font(style)).height();
    label->setPixmap(symbolPixmap(symbol, size, color, parent->devicePixelRatioF()));
    return label;
}

QWidget* iconText(const QString& symbol, const QString& value, TextStyle style, Emphasis emphasis, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* label = typography::plainLabel(value, style, emphasis, row);
    layout->addWidget(symbolLabel(symbol, style, typography::foreground(emphasis, row->palette()), row));
    layout->addWidget(label, 1);
    return row;
}

QPushButton* wideButton(const QString& value, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(symbolIcon(symbol), value, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(button->sizeHint().height() + 8);
    return button;
}

QPushButton* linkButton(const QString& value, QWidget* parent)
{
    auto* button = new QPushButton(value, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(typography::font(TextStyle::callout));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // No frame, and only the padding the focus ring is drawn in (its lines are 3 points wide), so that the
    // ring keeps clear of the text at any scale.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 3px %1px; color: palette(link); text-align: left; }"
                       "QPushButton:focus { text-decoration: underline; }")
            .arg(linkInset));
    return button;
}

QFrame* roundedBox(const QColor& fill, QWidget* parent)
{
    return new RoundedBox(fill, parent);
}

QColor quaternaryFill(const QPalette& palette)
{
    QColor fill = typography::foreground(Emphasis::quaternary, palette);
    fill.setAlphaF(fill.alphaF() * 0.5F);
    return fill;
}

Slot::Slot(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    hide();
}

namespace {

// The widget of `content` (itself or one under it) to give the focus that a widget named `lost` had:
// the one of the same name, else the first that takes focus by tab; null for none.
QWidget* focusHeir(QWidget& content, const QString& lost)
{
    QList<QWidget*> candidates = content.findChildren<QWidget*>();
    candidates.prepend(&content);
    auto takesFocus = [](const QWidget* widget) { return (widget->focusPolicy() & Qt::TabFocus) != 0; };
    if (!lost.isEmpty()) {
        for (QWidget* widget : candidates) {
            if (widget->objectName() == lost && takesFocus(widget)) {
                return widget;
            }
        }
    }
    for (QWidget* widget : candidates) {
        if (takesFocus(widget) && !widget->isHidden()) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

void Slot::replace(const std::function<QWidget*(QWidget* parent)>& build)
{
    QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = focused != nullptr && content_ != nullptr && content_->isAncestorOf(focused);
    const QString focusedName = hadFocus ? focused->objectName() : QString();
    if (content_ != nullptr) {
        // A button of the old content may be the sender of this change: it goes once its handler is done.
        content_->hide();
        content_->deleteLater();
    }
    content_ = build(this);
    if (content_ == nullptr) {
        hide();
        return;
    }
    layout()->addWidget(content_);
    setSizePolicy(content_->sizePolicy());
    // Shown now rather than on the layout's next turn, so the focus can land in it at once.
    content_->show();
    show();
    if (hadFocus) {
        if (QWidget* heir = focusHeir(*content_, focusedName)) {
            heir->setFocus(Qt::OtherFocusReason);
        }
    }
}

} // namespace bytemere::inspector
