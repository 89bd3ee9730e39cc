#pragma once

class Program;

// One 500 ms tick, in its fixed order: count, activity lamp, first-tick work (start-position
// message, then the mouse hook), hover clean-up, the AltGr steps while the option is on,
// and the window entry's deadline.
void RunTick(Program& program);

// A key press seen by the dialog or one of its controls (virtual-key code, see VirtualKeys.h):
// Ctrl starts an entry, digits of the main keyboard fill it, Insert is ignored, anything
// else resets it. Never consumes the key.
void WindowEntryKeyDown(Program& program, int virtualKey);
