#include "app/browse/PeekWidgets.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace bytemere {

namespace {

QFont scaled(double factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont peekCaptionFont()
{
    return scaled(10.0 / 13.0);
}

QFont peekHeadlineFont()
{
    return scaled(1.0, QFont::DemiBold);
}

QFont peekCalloutFont()
{
    return scaled(12.0 / 13.0);
}

QColor peekSecondaryColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55);
    return color;
}

QLabel* peekCaptionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(peekCaptionFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, peekSecondaryColor(palette));
    label->setPalette(palette);
    label->setContentsMargins(14, 6, 14, 6);
    label->setWordWrap(true);
    return label;
}

QFrame* peekDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QWidget* peekUnavailableWidget(const QString& title, const QIcon& icon, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* symbol = new QLabel(page);
    symbol->setPixmap(icon.pixmap(40, 40));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    auto* heading = new QLabel(title, page);
    heading->setObjectName(QStringLiteral("unavailableTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(scaled(17.0 / 13.0, QFont::Bold));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addStretch(1);
    return page;
}

QString peekToolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace bytemere
