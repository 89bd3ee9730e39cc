#pragma once

#include <QPoint>

class Program;

// Lowest button index whose kept rectangle, widened by 4 pixels with its edges included,
// holds the point; 0 when none does (or the map is not built yet).
int HoverHitTest(const Program& program, QPoint point);

// Gives the highlighted button back its face colour and clears the highlight.
void ClearHoverHighlight(Program& program);
// Gives all 108 buttons their face colours again.
void RepaintAllButtonFaces(Program& program);

// The pointer moved over the dialog's own surface: highlight off, tracking resumes.
void HoverMouseMove(Program& program);
// The pointer left the dialog's surface (onto a control, say): highlight the button there.
void HoverMouseLeave(Program& program, QPoint pointer);
// The tick's part: track the button under the pointer, clear the highlight over the bare
// dialog, and outside the window restore every button and stop tracking.
void HoverCleanUp(Program& program, QPoint pointer);
