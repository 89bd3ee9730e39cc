/*
 * Wraps QTimer as a Timer whose action runs from the event loop, so it cannot fire before the
 * caller returns there.
 */
#include "platform/qt/QtMonotonicClock.h"

#include <QTimer>

namespace {

class QtTimer final : public Timer {
public:
    explicit QtTimer(std::function<void()> action)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [action = std::move(action)] { action(); });
    }
    void start(int milliseconds) override
    {
        // Set at every start, because the same timer may have run repeatedly before; starting an
        // active one begins its wait again.
        m_timer.setSingleShot(true);
        m_timer.start(milliseconds);
    }
    void startRepeating(int milliseconds) override
    {
        m_timer.setSingleShot(false);
        m_timer.start(milliseconds);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<Timer> QtMonotonicClock::createTimer(std::function<void()> action)
{
    return std::make_unique<QtTimer>(std::move(action));
}
