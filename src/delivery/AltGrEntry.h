#pragma once

class Program;

// The AltGr steps of one tick, in order:
// - the entry: the key events since the previous tick, in the order typed. In no entry, a tap of
//   AltGr (or of Ctrl and Alt together) with no other key pressed while it was down starts one;
//   then every press of a main-keyboard digit counts (keypad digits and auto-repeats never do).
//   One digit waits for the entry delay; a second digit completes the entry at once;
// - the deadline: delivery (to the CLIPBOARD and the PRIMARY selection), and the focus handed
//   back by asking the window manager to activate the editor;
// - the paste: Shift+Insert from the next tick on, as soon as the editor is in front. An editor
//   that is gone, unknown or does not come to the front in time gets no paste, and one
//   information line says why.
// Does nothing at all where global keys cannot be read.
void RunAltGrSteps(Program& program);

// Whether a Shift+Insert waits for its editor to come to the front.
bool AltGrPastePending(const Program& program);

// Between ticks, while a paste is pending: sends it as soon as the editor is in front, so the
// paste need not wait for the next tick. Harmless at any time.
void RunAltGrFollowUp(Program& program);

// The "AltGr" option was switched (the caller keeps the setting). Off: an entry in progress
// and a waiting paste are dropped and a taken focus is given back. On: keys typed while it was
// off are forgotten; where global keys cannot be read one info line gives the platform's reason
// (a fixed sentence if it has none).
void AltGrOptionChanged(Program& program, bool on);
