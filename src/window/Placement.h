#pragma once

#include <QPoint>
#include <QSize>

// Checks a saved window position against the virtual screen (taken to run from 0 to its
// width and height). The tests run in order, each failing one overwriting the code:
// 1 x < -width/2, 2 x > screen width - width/2, 3 y > screen height - height/2, 4 y < 0.
// Any failure moves the position to 0, 0. The bounds themselves pass. Answers the code.
int StartPositionCheck(QPoint& position, QSize window, QSize virtualScreen);
