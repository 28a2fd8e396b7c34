/*
 * Stacks a header above a list in one pane that scrolls by its own bar. Bar values from zero to
 * the header's height scroll the header away, and values past that scroll the list, whose own bar
 * is hidden. relayout places both widgets from the bar's value and the list's content height.
 * followList maps the list's own scrolling back onto the bar, and wheel events go to the bar.
 * placing_ stops relayout's own scroll changes from re-entering it.
 */
#include "app/widgets/HeaderedListScroller.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace bytemere {

namespace {

// Room kept above a control of the header scrolled into view, for its focus ring.
constexpr int focusMargin = 12;

} // namespace

HeaderedListScroller::HeaderedListScroller(
    QWidget& header, QAbstractScrollArea& list, std::function<int()> contentHeight, QWidget* parent)
    : QWidget(parent)
    , header_(header)
    , list_(list)
    , contentHeight_(std::move(contentHeight))
    , bar_(new QScrollBar(Qt::Vertical, this))
{
    header_.setParent(this);
    list_.setParent(this);
    // The list's hidden bar still scrolls it: relayout sets its value, and followList follows it.
    list_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar_->hide();
    header_.installEventFilter(this);
    list_.viewport()->installEventFilter(this);
    connect(bar_, &QScrollBar::valueChanged, this, &HeaderedListScroller::relayout);
    connect(list_.verticalScrollBar(), &QScrollBar::valueChanged, this, &HeaderedListScroller::followList);
    // A control of the header taking the keyboard comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == nullptr || !header_.isAncestorOf(now)) {
            return;
        }
        // Take a 30-pixel control 300 pixels into the header, with the pane 200 tall and the bar
        // at 0: 300+30+12 exceeds 200, so the bar moves to 142.
        const int top = now->mapTo(&header_, QPoint()).y();
        if (bar_->value() > top - focusMargin) {
            bar_->setValue(std::max(0, top - focusMargin));
        } else if (top + now->height() + focusMargin > bar_->value() + height()) {
            bar_->setValue(top + now->height() + focusMargin - height());
        }
    });
}

int HeaderedListScroller::headerHeight(int width) const
{
    // The height never drops below the header's minimum, so its controls are not squeezed.
    const int wanted = header_.hasHeightForWidth() ? header_.heightForWidth(width) : header_.sizeHint().height();
    return std::max(wanted, header_.minimumSizeHint().height());
}

void HeaderedListScroller::relayout()
{
    if (placing_) {
        return;
    }
    placing_ = true;
    const int content = std::max(0, contentHeight_());
    int width = this->width();
    int headerTall = headerHeight(width);
    // The bar's width is taken from the header and the list. The header is then measured again,
    // since a narrower header may be taller.
    const bool needsBar = headerTall + content > height();
    if (needsBar) {
        width -= bar_->sizeHint().width();
        headerTall = headerHeight(width);
        bar_->setGeometry(width, 0, this->width() - width, height());
    }
    shownHeaderHeight_ = headerTall;
    // With a header of 100, content of 500 and a pane 400 tall, the range is 0 to 200.
    bar_->setRange(0, std::max(0, headerTall + content - height()));
    bar_->setPageStep(height());
    bar_->setSingleStep(20);
    bar_->setVisible(needsBar);
    const int scrolled = bar_->value();
    header_.setGeometry(0, -scrolled, width, headerTall);
    // At a bar value of 150 with a 100-pixel header, the header sits at -150, out of view. The
    // list then starts at the top and is scrolled by 50.
    const int listTop = std::max(0, headerTall - scrolled);
    list_.setGeometry(0, listTop, width, height() - listTop);
    list_.verticalScrollBar()->setValue(std::max(0, scrolled - headerTall));
    placing_ = false;
}

void HeaderedListScroller::followList(int listValue)
{
    if (placing_) {
        return;
    }
    // Scrolled down inside the list: the header has gone; scrolled back to its top: the header stays as
    // far away as it was, at most just out of sight.
    const int wanted = listValue > 0 ? shownHeaderHeight_ + listValue : std::min(bar_->value(), shownHeaderHeight_);
    if (wanted > bar_->maximum()) {
        // Rows the pane did not know of yet: its range first.
        relayout();
    }
    // An unchanged value emits no valueChanged, so relayout must be called directly.
    if (wanted != bar_->value()) {
        bar_->setValue(wanted);
    } else {
        relayout();
    }
}

bool HeaderedListScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_.viewport() && event->type() == QEvent::Wheel) {
        // The pane scrolls, header and rows together.
        QApplication::sendEvent(bar_, event);
        return true;
    }
    if (watched == &header_
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ShowToParent
            || event->type() == QEvent::HideToParent)) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void HeaderedListScroller::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void HeaderedListScroller::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayout();
}

void HeaderedListScroller::wheelEvent(QWheelEvent* event)
{
    QApplication::sendEvent(bar_, event);
}

} // namespace bytemere
