/*
 * Maps button indexes to control ids and face colours by range checks, holding no state.
 * ArrowButtonSlot inverts the arrow ranges of ButtonControlId, so both must change together. An
 * index or id outside the ranges yields 0 or a value-initialised Rgb.
 */
#include "window/ButtonMap.h"

int ButtonControlId(int i)
{
    if (i == 1)
        return 1001;
    if (i >= 2 && i <= 20)
        return i + 1001;
    if (i == 21)
        return 1002;
    if (i >= 22 && i <= 25)
        return i + 1000;
    if (i >= 26 && i <= 50)
        return i + 1051;
    if (i >= 51 && i <= 67)
        return i + 975;
    // Steps over 1043, which the info list holds: index 67 gives 1042, index 68 gives 1044.
    if (i >= 68 && i <= 100)
        return i + 976;
    static constexpr int functions[] = {ctl::Up,   ctl::Down,   ctl::Insert,    ctl::Replace,
                                        ctl::Save, ctl::Select, ctl::ClearInfo, ctl::Language};
    if (i >= FirstFunctionButton && i <= ButtonCount)
        return functions[i - FirstFunctionButton];
    return 0;
}

int ArrowButtonSlot(int id)
{
    if (id >= 1026 && id <= 1042)
        return id - 1025;
    // Slot 18 is index 68 with id 1044, and 1044 - 1026 returns 18.
    if (id >= 1044 && id <= 1076)
        return id - 1026;
    return 0;
}

Rgb StandardFaceColour(int i)
{
    if (i >= 1 && i <= 50)
        return {255, 239, 213};
    if (i >= 51 && i <= 100)
        return {230, 230, 250};
    // Must keep the order of the id array in ButtonControlId, as both are indexed from 101.
    static constexpr Rgb functions[] = {{202, 255, 112}, {255, 225, 255}, {240, 255, 240}, {171, 130, 255},
                                        {255, 255, 0},   {230, 230, 250}, {202, 255, 112}, {255, 127, 36}};
    if (i >= FirstFunctionButton && i <= ButtonCount)
        return functions[i - FirstFunctionButton];
    return {};
}
