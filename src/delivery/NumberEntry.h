#pragma once

#include <QtGlobal>

#include <vector>

// Phases of a number entry, typed into the window (Ctrl) or anywhere (AltGr).
enum class EntryPhase { None = 0, AwaitFirstDigit = 1, AwaitSecondDigit = 2, TwoDigits = 3 };

// One number entry: phase, and the digits 0..9 once accepted.
struct NumberEntry {
    EntryPhase phase = EntryPhase::None;
    int firstDigit = 0;
    int secondDigit = 0;

    void reset() { *this = NumberEntry{}; }
};

// The modifier keys held together since all of them were last up (one gesture): which of Ctrl,
// Alt and AltGr took part, and whether any other key was pressed meanwhile.
struct ModifierGesture {
    std::vector<unsigned> held; // physical keys of the modifiers down now
    bool ctrl = false;
    bool alt = false;
    bool altGr = false;
    bool otherKey = false;
};
