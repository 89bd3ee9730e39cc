#pragma once

#include "platform/Clock.h"

// A clock that stands still at whatever a test sets; counts how often it was read.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))) : m_now(now) {}
    QDateTime localNow() const override
    {
        ++m_reads;
        return m_now;
    }
    void set(const QDateTime& now) { m_now = now; }
    int reads() const { return m_reads; }

private:
    QDateTime m_now;
    mutable int m_reads = 0;
};
