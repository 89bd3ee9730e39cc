#include "platform/ManualClock.h"

#include <algorithm>

class ManualClock::ManualTimer final : public Timer {
public:
    ManualTimer(ManualClock& clock, std::function<void()> action) : m_clock(clock), m_action(std::move(action))
    {
        m_clock.m_timers.push_back(this);
    }
    ~ManualTimer() override
    {
        auto& timers = m_clock.m_timers;
        timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }

    void start(int milliseconds) override { arm(milliseconds, 0); }
    // A zero period would run forever within one move of the clock.
    void startRepeating(int milliseconds) override { arm(milliseconds, std::max(milliseconds, 1)); }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    qint64 due() const { return m_due; }
    quint64 order() const { return m_order; }
    // Takes the timer's turn: a repeating one is due again a period later.
    void fire()
    {
        if (m_period > 0) {
            m_due += m_period;
            m_order = ++m_clock.m_starts;
        } else {
            m_active = false;
        }
        // A copy: the action may start this timer again with another action's state.
        const std::function<void()> action = m_action;
        action();
    }

private:
    void arm(int milliseconds, qint64 period)
    {
        m_due = m_clock.m_now + std::max(milliseconds, 0);
        m_period = period;
        m_order = ++m_clock.m_starts;
        m_active = true;
    }

    ManualClock& m_clock;
    std::function<void()> m_action;
    qint64 m_due = 0;
    qint64 m_period = 0;
    quint64 m_order = 0;
    bool m_active = false;
};

ManualClock::~ManualClock() = default;

std::unique_ptr<Timer> ManualClock::createTimer(std::function<void()> action)
{
    return std::make_unique<ManualTimer>(*this, std::move(action));
}

bool ManualClock::runNext(qint64 until)
{
    ManualTimer* next = nullptr;
    for (ManualTimer* timer : m_timers) {
        if (!timer->isActive() || timer->due() > until)
            continue;
        if (!next || timer->due() < next->due() || (timer->due() == next->due() && timer->order() < next->order()))
            next = timer;
    }
    if (!next)
        return false;
    m_now = std::max(m_now, next->due());
    next->fire();
    return true;
}

void ManualClock::advanceTo(qint64 milliseconds)
{
    // Looked up afresh each time: an action may have started, stopped or destroyed timers.
    while (runNext(milliseconds)) {
    }
    m_now = std::max(m_now, milliseconds);
}

void ManualClock::moveTo(qint64 milliseconds)
{
    m_now = std::max(m_now, milliseconds);
}

int ManualClock::runDue()
{
    int ran = 0;
    while (runNext(m_now))
        ++ran;
    return ran;
}
