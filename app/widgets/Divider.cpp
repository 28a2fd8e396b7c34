/*
 * Makes a horizontal-line frame owned by `parent` and styles its line by the chosen DividerLine;
 * the caller places it in a layout.
 */
#include "app/widgets/Divider.h"

#include "app/widgets/Typography.h"

#include <QFrame>
#include <QPalette>

namespace bytemere {

QFrame* divider(QWidget* parent, DividerLine line)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    switch (line) {
    case DividerLine::sunken: frame->setFrameShadow(QFrame::Sunken); break;
    case DividerLine::mid:
        frame->setFrameShadow(QFrame::Plain);
        // A plain line is drawn in the frame's foreground role, so Mid recolours it.
        frame->setForegroundRole(QPalette::Mid);
        break;
    case DividerLine::faint: {
        frame->setFrameShadow(QFrame::Plain);
        QPalette palette = frame->palette();
        // A plain line's default foreground role is WindowText, so overriding that colour sets the
        // line's.
        palette.setColor(QPalette::WindowText, typography::foreground(Emphasis::quaternary, frame->palette()));
        frame->setPalette(palette);
        break;
    }
    }
    return frame;
}

} // namespace bytemere
