#pragma once

#include "platform/MonotonicClock.h"

#include <vector>

// Time that moves only when told: the window's tick moves it for the entries it drives, and a
// test moves it by hand instead of waiting. Due timers run while it moves, one at a time, in the
// order they fall due (the same moment: in the order they were started), each seeing the clock
// at its own moment. A timer's action may start or stop timers and move the clock again.
class ManualClock final : public MonotonicClock {
public:
    explicit ManualClock(qint64 startMilliseconds = 0) : m_now(startMilliseconds) {}
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    qint64 nowMilliseconds() const override { return m_now; }
    std::unique_ptr<Timer> createTimer(std::function<void()> action) override;

    // Moves the time on to `milliseconds`, running every timer due by then. A time before the
    // clock's own changes nothing (time never runs back).
    void advanceTo(qint64 milliseconds);
    void advanceBy(qint64 milliseconds) { advanceTo(m_now + milliseconds); }
    // Moves the time on without running anything yet: runDue() runs what fell due.
    void moveTo(qint64 milliseconds);
    // Runs the timers due now; answers how many actions ran.
    int runDue();

private:
    class ManualTimer;
    friend class ManualTimer;

    // Runs the earliest timer due by `until`, if any; answers whether one ran.
    bool runNext(qint64 until);

    qint64 m_now;
    quint64 m_starts = 0; // orders timers that fall due at the same moment
    std::vector<ManualTimer*> m_timers;
};
