// The maps' widget tests run over a demonstration launch whose scan has finished.
#pragma once

#include "tests/support/Demonstration.h"

#include <QTest>

namespace bytemere::testing {

// A double click as the window system delivers it: press, release, double click, release.
inline void doubleClick(QWidget* widget, QPoint point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

} // namespace bytemere::testing
