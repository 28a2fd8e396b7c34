// The "Learn more" link of a recognizer's page and of a recommendation's header.
#pragma once

class QToolButton;
class QWidget;

namespace bytemere {

// A flat button drawn like a link, with an arrow out of the window; the caller connects its click.
[[nodiscard]] QToolButton* makeLearnMoreButton(QWidget* parent);

} // namespace bytemere
