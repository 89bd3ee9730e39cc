/*
 * Moves the hover highlight between the dialog's buttons, painting with the face and hover colours
 * kept in program.dialog. hoveredButton holds the highlighted index, 0 for none. pointerOverButton
 * holds the tracked index, and its value -2 means stopped: HoverCleanUp sets that once the pointer
 * is outside, and HoverMouseMove ends it.
 */
#include "common/Hover.h"

#include "common/Program.h"

namespace {
constexpr int HoverMargin = 4;
}

int HoverHitTest(const Program& program, QPoint p)
{
    if (!program.dialog.buttonMapBuilt)
        return 0;
    for (int i = 1; i <= ButtonCount; ++i) {
        // With the margin of 4, a rectangle from left 10 to right 30 takes x from 6 to 34.
        if (program.dialog.buttons[size_t(i)].rect.containsInclusive(p.x(), p.y(), HoverMargin))
            return i;
    }
    return 0;
}

void ClearHoverHighlight(Program& program)
{
    DialogState& d = program.dialog;
    if (d.hoveredButton > 0 && d.buttonMapBuilt && program.dialogView)
        program.dialogView->paintButton(d.hoveredButton, d.buttons[size_t(d.hoveredButton)].face);
    d.hoveredButton = 0;
}

void RepaintAllButtonFaces(Program& program)
{
    if (!program.dialog.buttonMapBuilt || !program.dialogView)
        return;
    for (int i = 1; i <= ButtonCount; ++i)
        program.dialogView->paintButton(i, program.dialog.buttons[size_t(i)].face);
}

void HoverMouseMove(Program& program)
{
    if (program.dialog.hoveredButton > 0)
        ClearHoverHighlight(program);
    program.dialog.pointerOverButton = 0;
}

void HoverMouseLeave(Program& program, QPoint pointer)
{
    const int hit = HoverHitTest(program, pointer);
    if (hit == 0)
        return;
    // Must come before hoveredButton is overwritten, since that index alone tells which button to
    // repaint.
    ClearHoverHighlight(program);
    if (program.dialogView)
        program.dialogView->paintButton(hit, program.dialog.buttons[size_t(hit)].hover);
    program.dialog.hoveredButton = hit;
}

void HoverCleanUp(Program& program, QPoint pointer)
{
    DialogState& d = program.dialog;
    // Already stopped, so further ticks outside the window don't repaint every button again.
    if (d.pointerOverButton <= -2)
        return;
    const int hit = HoverHitTest(program, pointer);
    if (hit > 0) {
        d.pointerOverButton = hit;
        return;
    }
    if (d.mainRect.containsInclusive(pointer.x(), pointer.y())) {
        ClearHoverHighlight(program);
        return;
    }
    RepaintAllButtonFaces(program);
    d.hoveredButton = 0;
    d.pointerOverButton = -2;
}
