#pragma once

#include "platform/MonotonicClock.h"

#include <QElapsedTimer>

// The event loop's real time: QTimer timers, read on the system's monotonic clock.
class QtMonotonicClock final : public MonotonicClock {
public:
    QtMonotonicClock() { m_elapsed.start(); }
    qint64 nowMilliseconds() const override { return m_elapsed.elapsed(); }
    std::unique_ptr<Timer> createTimer(std::function<void()> action) override;

private:
    QElapsedTimer m_elapsed;
};
