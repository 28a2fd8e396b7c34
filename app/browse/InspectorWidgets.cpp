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
#include <QStyleOption>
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

// Drawn by hand rather than styled with a sheet, whose polish of each new button holds the interface
// thread for milliseconds: no frame, the text in the link colour, underlined while the button holds the
// focus, and the style's focus frame (the ring, all around the button) while it shows the focus.
class LinkButton final : public QPushButton {
public:
    LinkButton(const QString& value, QWidget* parent)
        : QPushButton(value, parent)
    {
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        ensurePolished();
        const QSize label = fontMetrics().size(Qt::TextShowMnemonic, text());
        return {label.width() + 2 * linkInset, label.height() + 2 * padding};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        QPainter painter(this);
        QFont label = font();
        label.setUnderline(option.state.testFlag(QStyle::State_HasFocus));
        painter.setFont(label);
        int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        if (style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this) == 0) {
            flags |= Qt::TextHideMnemonic;
        }
        style()->drawItemText(&painter, rect().adjusted(linkInset, padding, -linkInset, -padding), flags,
            option.palette, isEnabled(), text(), QPalette::Link);
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            QStyleOptionFocusRect frame;
            frame.QStyleOption::operator=(option);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
        }
    }

private:
    // Room for the focus ring, whose lines are 3 points wide, above and below the text.
    static constexpr int padding = 3;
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
    auto* button = new LinkButton(value, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(typography::font(TextStyle::callout));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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
