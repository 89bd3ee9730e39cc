#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// A timer made by a MonotonicClock: it runs its action when due, on the clock's time.
class Timer {
public:
    virtual ~Timer() = default;
    // Runs the action once, `milliseconds` from now; a timer already running starts over.
    virtual void start(int milliseconds) = 0;
    // Runs the action every `milliseconds` from now on, until stopped.
    virtual void startRepeating(int milliseconds) = 0;
    // Nothing runs until the timer is started again; stopping a stopped timer does nothing.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Time that only moves forward, and timers on it: the event loop's real time, or time that moves
// only when told (the window's tick, a test).
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    // Milliseconds since some fixed point; never less than an earlier reading.
    virtual qint64 nowMilliseconds() const = 0;
    // A stopped timer that runs `action` when due. It must not outlive the clock.
    virtual std::unique_ptr<Timer> createTimer(std::function<void()> action) = 0;
};
