#pragma once

#include <QtGlobal>

// Phases of a number entry, typed into the window (Ctrl) or anywhere (AltGr).
enum class EntryPhase { None = 0, AwaitFirstDigit = 1, AwaitSecondDigit = 2, TwoDigits = 3 };

// One number entry: phase, and the digits 0..9 once accepted.
struct NumberEntry {
    EntryPhase phase = EntryPhase::None;
    int firstDigit = 0;
    int secondDigit = 0;

    void reset() { *this = NumberEntry{}; }
};
