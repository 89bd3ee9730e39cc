#pragma once

#include "delivery/NumberEntryEngine.h"
#include "platform/ManualClock.h"

#include <functional>

class Delivery;
struct Settings;

// Ctrl and a number typed into the program's own window, timed by the window's tick.
class WindowEntry {
public:
    WindowEntry(Delivery& delivery, const Settings& settings);

    // A key press seen by the dialog or one of its controls (virtual-key code, see VirtualKeys.h),
    // on the given tick: Ctrl starts an entry, digits of the main keyboard fill it, Insert is
    // ignored, anything else resets it. The second digit delivers the number at once; Enter
    // after one digit delivers that digit at once. True when the key was the entry's Enter, which
    // then means nothing else; every other key goes on to the control as well.
    bool WindowEntryKeyDown(int virtualKey, quint64 tick);
    // The tick's part: once the entry's delay has run out, delivers the one digit typed (or nothing).
    void RunDeadline(quint64 tick);

    // Told whenever the entry starts, takes a digit or ends, so the window can show it.
    void setChangeObserver(std::function<void(const NumberEntry&)> observer)
    {
        m_observer = std::move(observer);
    }
    // Whether an entry waits for its digits (Ctrl pressed, the number not yet delivered).
    bool waiting() const
    {
        const EntryPhase phase = m_engine.entry().phase;
        return phase == EntryPhase::AwaitFirstDigit || phase == EntryPhase::AwaitSecondDigit;
    }

    const NumberEntry& entry() const { return m_engine.entry(); }

private:
    void end(EntryEnd how);
    void notifyChange(const NumberEntry& before);

    Delivery& m_delivery;
    ManualClock m_ticks; // the window's tick as time: TickMilliseconds a tick
    NumberEntryEngine m_engine;
    std::function<void(const NumberEntry&)> m_observer;
};
