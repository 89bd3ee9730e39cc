/*
 * Corrects a saved start position that lies too far off the screen, and computes the scale that
 * fits the window into the available area.
 */
#include "window/Placement.h"

#include <algorithm>

int StartPositionCheck(QPoint& position, QSize window, QSize virtualScreen)
{
    const int halfWidth = window.width() / 2;
    const int halfHeight = window.height() / 2;
    const int x = position.x();
    const int y = position.y();
    int code = 0;
    // A window 800 wide on a screen 1920 wide passes with x from -400 to 1520.
    if (x < -halfWidth)
        code = 1;
    if (x > virtualScreen.width() - halfWidth)
        code = 2;
    if (y > virtualScreen.height() - halfHeight)
        code = 3;
    if (y < 0)
        code = 4;
    if (code != 0)
        position = QPoint(0, 0);
    return code;
}

double WindowFitScale(QSize naturalClient, QSize frameExtra, QRect available)
{
    // This also keeps the divisions below from a zero divisor.
    if (available.isEmpty() || naturalClient.isEmpty())
        return 1.0;
    const double byHeight = double(available.height() - frameExtra.height()) / naturalClient.height();
    const double byWidth = double(available.width() - frameExtra.width()) / naturalClient.width();
    return std::clamp(std::min(byHeight, byWidth), MinimumWindowScale, 1.0);
}
