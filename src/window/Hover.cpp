/*
 * Moves the hover highlight between buttons, with hoveredButton as the record of which one has it.
 * Mouse events shift the highlight, while the tick's HoverCleanUp follows the pointer in
 * pointerOverButton and parks that at -2 once the pointer is outside; HoverMouseMove sets it back
 * to 0.
 */
#include "window/Hover.h"

#include "window/DialogState.h"

namespace {
constexpr int HoverMargin = 4;
}

int HoverHitTest(const DialogState& d, QPoint p)
{
    if (!d.buttonMapBuilt)
        return 0;
    for (int i = 1; i <= ButtonCount; ++i) {
        // A right edge at 100 still holds x 104, not 105. Where widened neighbours overlap, the
        // lower index wins.
        if (d.buttons[size_t(i)].rect.containsInclusive(p.x(), p.y(), HoverMargin))
            return i;
    }
    return 0;
}

void ClearHoverHighlight(DialogState& d)
{
    if (d.hoveredButton > 0 && d.buttonMapBuilt && d.view)
        d.view->paintButton(d.hoveredButton, d.buttons[size_t(d.hoveredButton)].face);
    d.hoveredButton = 0;
}

void RepaintAllButtonFaces(DialogState& d)
{
    if (!d.buttonMapBuilt || !d.view)
        return;
    for (int i = 1; i <= ButtonCount; ++i)
        d.view->paintButton(i, d.buttons[size_t(i)].face);
}

void HoverMouseMove(DialogState& d)
{
    if (d.hoveredButton > 0)
        ClearHoverHighlight(d);
    d.pointerOverButton = 0;
}

void HoverMouseLeave(DialogState& d, QPoint pointer)
{
    const int hit = HoverHitTest(d, pointer);
    if (hit == 0)
        return;
    ClearHoverHighlight(d);
    if (d.view)
        d.view->paintButton(hit, d.buttons[size_t(hit)].hover);
    d.hoveredButton = hit;
}

void HoverEnterButton(DialogState& d, int controlId)
{
    if (!d.buttonMapBuilt)
        return;
    for (int i = 1; i <= ButtonCount; ++i) {
        if (d.buttons[size_t(i)].controlId != controlId)
            continue;
        // Going on would paint the button in its face colour and straight back again.
        if (i == d.hoveredButton)
            return;
        ClearHoverHighlight(d);
        if (d.view)
            d.view->paintButton(i, d.buttons[size_t(i)].hover);
        d.hoveredButton = i;
        return;
    }
}

void HoverCleanUp(DialogState& d, QPoint pointer)
{
    if (d.pointerOverButton <= -2)
        return;
    // Buttons are tested before the window, whose rectangle would otherwise claim their points as
    // bare surface.
    const int hit = HoverHitTest(d, pointer);
    if (hit > 0) {
        d.pointerOverButton = hit;
        return;
    }
    if (d.mainRect.containsInclusive(pointer.x(), pointer.y())) {
        ClearHoverHighlight(d);
        return;
    }
    RepaintAllButtonFaces(d);
    d.hoveredButton = 0;
    d.pointerOverButton = -2;
}
