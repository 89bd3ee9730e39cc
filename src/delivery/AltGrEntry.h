#pragma once

class Program;

// The AltGr steps of one tick, in order: watch for AltGr / poll digits, the entry's deadline
// (delivery, focus handed back, the editor clicked), and the paste (Shift+Insert) one tick
// later. An editor that is unknown or gone at the deadline gets the activation back but no
// click and no paste. Does nothing at all where global keys cannot be read.
void RunAltGrSteps(Program& program);

// The "AltGr" option was switched (the caller keeps the setting). Off: an entry in progress
// is reset and a taken focus is given back, without click or paste. On, where global keys
// cannot be read: one info line gives the platform's reason (a fixed sentence if it has none).
void AltGrOptionChanged(Program& program, bool on);
