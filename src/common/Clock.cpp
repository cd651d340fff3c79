/*
 * Keeps a process-wide, replaceable source of the current time behind a mutex. Clock reads that
 * source and falls back to the system clock when none is set. ScopedFixedClock installs its own
 * source for its lifetime and then puts the replaced one back.
 */
#include "common/Clock.h"

#include <mutex>

namespace orv {

namespace {

std::mutex& sourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> current;
    return current;
}

std::function<QDateTime()> exchangeSource(std::function<QDateTime()> next)
{
    std::lock_guard lock(sourceMutex());
    // The swap hands back the previous source so the caller can restore it later.
    std::swap(source(), next);
    return next;
}

} // namespace

QDateTime Clock::now()
{
    // The source is copied under the lock and called only after the lock is released, so a slow
    // source, or one that calls Clock itself, neither holds nor deadlocks the mutex.
    std::function<QDateTime()> current;
    {
        std::lock_guard lock(sourceMutex());
        current = source();
    }
    return current ? current() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

QTime Clock::time()
{
    const QTime t = now().time();
    // Rebuilding the time from hour, minute and second drops the milliseconds: 10:15:30.750
    // becomes 10:15:30.
    return QTime(t.hour(), t.minute(), t.second());
}

void Clock::setFixed(const QDateTime& moment)
{
    setSource([moment] { return moment; });
}

void Clock::setSource(std::function<QDateTime()> source)
{
    exchangeSource(std::move(source));
}

void Clock::reset()
{
    exchangeSource({});
}

ScopedFixedClock::ScopedFixedClock(const QDateTime& moment) : m_moment(moment)
{
    // The source reads m_moment through this, so set and advanceSeconds change what Clock::now
    // returns while the object lives.
    m_previous = exchangeSource([this] { return m_moment; });
}

ScopedFixedClock::~ScopedFixedClock()
{
    // Puts back the source replaced at construction, so nested scopes must end in the reverse
    // order of their creation.
    exchangeSource(std::move(m_previous));
}

void ScopedFixedClock::set(const QDateTime& moment)
{
    m_moment = moment;
}

void ScopedFixedClock::advanceSeconds(qint64 seconds)
{
    m_moment = m_moment.addSecs(seconds);
}

} // namespace orv
