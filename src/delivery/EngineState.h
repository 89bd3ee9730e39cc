#pragma once

#include "platform/InputPlatform.h"

#include <QtGlobal>

#include <vector>

// Phases of a number entry, typed into the window (Ctrl) or anywhere (AltGr).
enum class EntryPhase { None = 0, AwaitFirstDigit = 1, AwaitSecondDigit = 2, TwoDigits = 3 };

// One number entry: phase, digits 0..9 once accepted, and the tick it completes on.
struct NumberEntry {
    EntryPhase phase = EntryPhase::None;
    int firstDigit = 0;
    int secondDigit = 0;
    quint64 deadline = 0;
    quint64 startTick = 0; // the tick the entry began on

    void reset()
    {
        phase = EntryPhase::None;
        firstDigit = 0;
        secondDigit = 0;
    } // the deadline keeps its value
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

// Debounce of the activity lamp.
enum class LampState { Idle = 0, TurningActive = 1, TurningIdle = 2, Active = 3 };

// The 500 ms engine's state: ticks, lamp, both entries and the AltGr paste.
struct EngineState {
    quint64 TickCount = 0;
    LampState lamp = LampState::Idle;
    bool mouseHookInstalled = false;

    NumberEntry WindowEntry;

    NumberEntry AltGrEntry;
    ModifierGesture AltGrGesture;
    WindowId EditorWindow = 0;
    WindowId PreviousActiveWindow = 0;
    bool FocusTaken = false;
    // A pending Shift+Insert waits for its editor to be in front again: PasteTarget is that editor
    // (0: nothing pending), PasteTick the first tick that may send it (follow-ups between ticks
    // may send it sooner), PasteGiveUpTick the tick on which the wait ends without a paste.
    WindowId PasteTarget = 0;
    quint64 PasteTick = 0;
    quint64 PasteGiveUpTick = 0;
};
