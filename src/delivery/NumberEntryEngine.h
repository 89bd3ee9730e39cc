#pragma once

#include "delivery/NumberEntry.h"

#include <functional>
#include <memory>
#include <optional>

class MonotonicClock;
class Timer;

// How a number entry ends.
enum class EntryEnd {
    Deliver,  // the number is complete: two digits, one digit and Enter, or one when the delay ran out
    Cancel,   // Escape, or the delay ran out before any digit
    OtherKey, // a key that is no part of a number, Enter before any digit too: the caller decides
              // whether it goes on to where it was typed
};

// The number entry's own rules, the same wherever the keys come from (the program's window, the
// entry window, any program's): digits of the main keyboard build the number, the second one
// completes it; Enter completes one digit; Escape cancels; any other key ends the entry; the
// delay, counted again from the first digit, ends it too, with the one digit typed or none.
// The caller filters what its keys mean before (modifiers, key releases, auto-repeats) and, once
// told the entry ends, ends it with end() and delivers.
class NumberEntryEngine {
public:
    // `delayMilliseconds` is asked at the start and at the first digit (a setting may have changed
    // meanwhile). `delayOver` is told when the delay ran out with how the entry ends; the entry
    // runs on until the caller ends it.
    NumberEntryEngine(MonotonicClock& clock, std::function<int()> delayMilliseconds,
                      std::function<void(EntryEnd)> delayOver);
    ~NumberEntryEngine();
    NumberEntryEngine(const NumberEntryEngine&) = delete;
    NumberEntryEngine& operator=(const NumberEntryEngine&) = delete;

    // Starts an entry with no digit, its delay counted from now; one running starts over.
    void start();
    // A key pressed during the entry (virtual key, see VirtualKeys.h): how it ends the entry, if it
    // does. The entry is left as the key made it (both digits in, for a delivery) until end().
    // Nothing while no entry runs.
    std::optional<EntryEnd> keyDown(int virtualKey);
    // Ends the entry and its delay; answers the entry as it stood, for the delivery.
    NumberEntry end();

    bool running() const { return m_entry.phase != EntryPhase::None; }
    const NumberEntry& entry() const { return m_entry; }

private:
    std::function<int()> m_delayMilliseconds;
    std::function<void(EntryEnd)> m_delayOver;
    std::unique_ptr<Timer> m_delay;
    NumberEntry m_entry;
};
