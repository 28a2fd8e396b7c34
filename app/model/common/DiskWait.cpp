/*
 * Shows a waiting message only once a one-shot timer of `patience` runs out: start arms the timer
 * once, the timeout writes the text for the current place, and stop disarms it and clears the
 * text.
 */
#include "app/model/common/DiskWait.h"

namespace bytemere {
namespace {

QString waitingText(const QString& place)
{
    return QStringLiteral("Waiting for \u201C%1\u201D to answer").arg(place);
}

} // namespace

DiskWait::DiskWait(QObject* parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(patience);
    connect(&timer_, &QTimer::timeout, this, [this] { setText(waitingText(place_)); });
}

void DiskWait::start(const QString& place)
{
    place_ = place;
    if (!waiting_) {
        waiting_ = true;
        timer_.start();
    } else if (!text_.isEmpty()) {
        setText(waitingText(place_));
    }
}

void DiskWait::stop()
{
    waiting_ = false;
    timer_.stop();
    place_.clear();
    setText({});
}

void DiskWait::setText(const QString& text)
{
    if (text_ == text) {
        return;
    }
    text_ = text;
    emit textChanged();
}

} // namespace bytemere
