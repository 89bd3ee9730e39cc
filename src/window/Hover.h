#pragma once

#include <QPoint>

struct DialogState;

// Lowest button index whose kept rectangle, widened by 4 pixels with its edges included,
// holds the point; 0 when none does (or the map is not built yet).
int HoverHitTest(const DialogState& dialog, QPoint point);

// Gives the highlighted button back its face colour and clears the highlight.
void ClearHoverHighlight(DialogState& dialog);
// Gives all 108 buttons their face colours again.
void RepaintAllButtonFaces(DialogState& dialog);

// The pointer moved over the dialog's own surface: highlight off, tracking resumes.
void HoverMouseMove(DialogState& dialog);
// The pointer left the dialog's surface (onto a control, say): highlight the button there.
void HoverMouseLeave(DialogState& dialog, QPoint pointer);
// The pointer went straight onto a button from another one, with no move over the dialog's
// surface in between: the button under the pointer takes the highlight from the one it left.
void HoverEnterButton(DialogState& dialog, int controlId);
// The tick's part: track the button under the pointer, clear the highlight over the bare
// dialog, and outside the window restore every button and stop tracking.
void HoverCleanUp(DialogState& dialog, QPoint pointer);
