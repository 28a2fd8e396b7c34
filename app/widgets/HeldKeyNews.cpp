#include "app/widgets/HeldKeyNews.h"

#include <QAccessibleValueInterface>
#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <utility>

namespace bytemere {

namespace {

HeldKeyNews* watcher = nullptr;

// A repeat may come late on a loaded machine; the key counts as let go after this long without one.
constexpr std::chrono::milliseconds repeatsEnd {600};
// A key let go may be a repeat the window system told as the key let go and pressed again: the press
// follows within this time.
constexpr std::chrono::milliseconds letGo {50};

} // namespace

HeldKeyNews::HeldKeyNews(QObject* parent)
    : QObject(parent)
{
    watcher = this;
    turn_.setSingleShot(true);
    connect(&turn_, &QTimer::timeout, this, &HeldKeyNews::tellHeld);
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, &HeldKeyNews::end);
    QCoreApplication::instance()->installEventFilter(this);
}

HeldKeyNews::~HeldKeyNews()
{
    end();
    if (watcher == this) {
        watcher = nullptr;
    }
}

HeldKeyNews* HeldKeyNews::holding()
{
    return watcher != nullptr && watcher->capturing_ ? watcher : nullptr;
}

bool HeldKeyNews::eventFilter(QObject* watched, QEvent* event)
{
    // A key as a widget gets it: what reaches a window first may still be held for the screen reader.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWidgetType()) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->isAutoRepeat()) {
        if (event->type() == QEvent::KeyPress) {
            begin();
            quiet_.start(repeatsEnd);
        }
    } else if (capturing_ && event->type() == QEvent::KeyRelease) {
        // Let go, unless a repeat follows at once: then the news of the repeats is told.
        quiet_.start(letGo);
    } else if (capturing_) {
        // Another key pressed: the news of the repeats is told now, before the key's own.
        end();
    }
    return false;
}

void HeldKeyNews::begin()
{
    if (capturing_) {
        return;
    }
    capturing_ = true;
    previous_ = QAccessible::installUpdateHandler(&HeldKeyNews::capture);
}

void HeldKeyNews::end()
{
    quiet_.stop();
    if (!capturing_) {
        return;
    }
    tellHeld();
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(previous_);
    if (current != &HeldKeyNews::capture) {
        // Another handler stands above this one (a mute still alive): it gives back what it found.
        QAccessible::installUpdateHandler(current);
    }
    capturing_ = false;
    previous_ = nullptr;
}

void HeldKeyNews::passOn(QAccessibleEvent& event) const
{
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(previous_);
    QAccessible::updateAccessibility(&event);
    QAccessible::installUpdateHandler(current);
}

void HeldKeyNews::capture(QAccessibleEvent* event)
{
    HeldKeyNews* self = watcher;
    QAccessibleInterface* about = event->accessibleInterface();
    if (self == nullptr || about == nullptr) {
        return;
    }
    News news;
    news.about = reinterpret_cast<const void*>(static_cast<quintptr>(QAccessible::uniqueId(about)));
    news.type = event->type();
    switch (event->type()) {
    case QAccessible::Focus: news.kind = Kind::focus; break;
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
        news.kind = Kind::selection;
        news.on = event->type() == QAccessible::SelectionAdd;
        break;
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
        news.kind = Kind::shown;
        news.on = event->type() == QAccessible::ObjectShow;
        break;
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::Selection:
    case QAccessible::SelectionWithin:
    case QAccessible::ValueChanged: news.kind = Kind::other; break;
    default:
        // News of any other kind (text typed, a state, an object made or gone) goes at once.
        self->passOn(*event);
        return;
    }
    // Told again as the object stands when its turn comes, if it is still there.
    news.tell = [self, id = QAccessible::uniqueId(about), type = event->type()] {
        QAccessibleInterface* object = QAccessible::accessibleInterface(id);
        if (object == nullptr || !object->isValid()) {
            return;
        }
        // A selection or show is told as it stands (the bridge tells the state of the moment): a row
        // selected and left again before its turn is not told.
        const QAccessible::State state = object->state();
        if ((type == QAccessible::SelectionAdd && !state.selected)
            || (type == QAccessible::SelectionRemove && state.selected)
            || (type == QAccessible::ObjectShow && state.invisible)
            || (type == QAccessible::ObjectHide && !state.invisible)) {
            return;
        }
        if (type == QAccessible::ValueChanged) {
            const QAccessibleValueInterface* value = object->valueInterface();
            QAccessibleValueChangeEvent told(object, value != nullptr ? value->currentValue() : QVariant());
            self->passOn(told);
        } else {
            QAccessibleEvent told(object, type);
            self->passOn(told);
        }
    };
    self->hold(std::move(news));
}

void HeldKeyNews::holdFocus(std::function<void()> tell)
{
    News news;
    news.kind = Kind::focus;
    news.tell = std::move(tell);
    hold(std::move(news));
}

void HeldKeyNews::hold(News news)
{
    held_.push_back(std::move(news));
    if (!turn_.isActive()) {
        const auto since = std::chrono::milliseconds(sinceTold_.isValid() ? sinceTold_.elapsed() : interval.count());
        turn_.start(std::max(interval - since, std::chrono::milliseconds(0)));
    }
}

void HeldKeyNews::tellHeld()
{
    turn_.stop();
    sinceTold_.restart();
    const std::vector<News> held = std::exchange(held_, {});
    const auto same = [](const News& a, const News& b) {
        return a.kind == b.kind && (a.kind == Kind::focus || (a.about == b.about && a.type == b.type)
                   || ((a.kind == Kind::selection || a.kind == Kind::shown) && a.about == b.about));
    };
    for (std::size_t i = 0; i < held.size(); ++i) {
        const News& news = held[i];
        // Only the last news of its subject is told, in the order of the last news.
        if (std::any_of(held.begin() + static_cast<std::ptrdiff_t>(i) + 1, held.end(),
                [&](const News& later) { return same(news, later); })) {
            continue;
        }
        if (news.kind == Kind::selection || news.kind == Kind::shown) {
            // What stands now against what stood before the first news of it: a row selected and left
            // again while held was never told selected, and is not told left.
            const News& first = *std::find_if(held.begin(), held.end(), [&](const News& n) { return same(n, news); });
            const bool wasOn = !first.on;
            if (wasOn == news.on) {
                continue;
            }
        }
        news.tell();
    }
}

} // namespace bytemere
