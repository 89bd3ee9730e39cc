#pragma once

// A rectangle in screen pixels with exclusive right and bottom edges (right = left + width),
// as window managers report frames. Hit tests count all four edges as inside.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Edges included: left <= x <= right and top <= y <= bottom.
    bool containsInclusive(int x, int y, int margin = 0) const
    {
        return left - margin <= x && x <= right + margin && top - margin <= y && y <= bottom + margin;
    }
    bool operator==(const ScreenRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const ScreenRect& o) const { return !(*this == o); }
};
