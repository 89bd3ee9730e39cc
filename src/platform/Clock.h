#pragma once

#include <QDateTime>

// The local wall clock. Callers read it once per operation and use that one reading.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime localNow() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime localNow() const override { return QDateTime::currentDateTime(); }
};
