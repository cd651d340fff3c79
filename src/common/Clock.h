#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

namespace orv {

// The one source of "now" for charges, batch dates, logs and the status bar. Tests fix it; production reads
// the system clock in local time.
class Clock
{
public:
    // Local date and time, with milliseconds.
    static QDateTime now();
    static QDate today();
    // Local time cut to whole seconds: times are stored and printed as "hh:mm:ss".
    static QTime time();

    static void setFixed(const QDateTime& moment);
    static void setSource(std::function<QDateTime()> source);
    static void reset();
};

// Fixes the clock for the life of the object, then puts back whatever was there before.
class ScopedFixedClock
{
public:
    explicit ScopedFixedClock(const QDateTime& moment);
    ~ScopedFixedClock();
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;

    void set(const QDateTime& moment);
    void advanceSeconds(qint64 seconds);

private:
    QDateTime m_moment;
    std::function<QDateTime()> m_previous;
};

} // namespace orv
