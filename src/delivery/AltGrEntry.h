#pragma once

class Program;

// The AltGr steps of one tick, in order: watch for AltGr / poll digits, the entry's deadline
// (delivery, focus handed back, the editor clicked), and the paste (Shift+Insert).
void RunAltGrSteps(Program& program);

// The "AltGr" option was switched. Off: an entry in progress is reset and a taken focus is
// given back. On, where global keys cannot be read: one info line says AltGr is unavailable.
void AltGrOptionChanged(Program& program, bool on);
