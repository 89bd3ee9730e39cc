#pragma once

#include "platform/InputPlatform.h"

#include <QPoint>
#include <QtGlobal>

// Phases of a number entry, typed into the window (Ctrl) or anywhere (AltGr).
enum class EntryPhase { None = 0, AwaitFirstDigit = 1, AwaitSecondDigit = 2, TwoDigits = 3 };

// One number entry: phase, digits 0..9 once accepted, and the tick it completes on.
struct NumberEntry {
    EntryPhase phase = EntryPhase::None;
    int firstDigit = 0;
    int secondDigit = 0;
    quint64 deadline = 0;

    void reset()
    {
        phase = EntryPhase::None;
        firstDigit = 0;
        secondDigit = 0;
    } // the deadline keeps its value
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
    WindowId EditorWindow = 0;
    WindowId PreviousActiveWindow = 0;
    bool FocusTaken = false;
    QPoint EditorClickPoint{0, 0};
    quint64 PasteTick = 0;
};
