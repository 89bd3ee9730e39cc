#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Checks a saved window position against the virtual screen (taken to run from 0 to its
// width and height). The tests run in order, each failing one overwriting the code:
// 1 x < -width/2, 2 x > screen width - width/2, 3 y > screen height - height/2, 4 y < 0.
// Any failure moves the position to 0, 0. The bounds themselves pass. Answers the code.
int StartPositionCheck(QPoint& position, QSize window, QSize virtualScreen);

// The smallest scale the window is drawn at: below it the template's controls get too small to
// hit and read, and a screen that small gets a window that runs off it rather than a useless one.
constexpr double MinimumWindowScale = 0.5;

// The scale that fits a window of the natural client size, with its frame (the frame's width
// and height beyond the client area), into the available area of a screen: 1 where it fits as
// it is, never above 1, never below MinimumWindowScale. An empty area answers 1.
double WindowFitScale(QSize naturalClient, QSize frameExtra, QRect available);
