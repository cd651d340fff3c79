/*
 * Tests the process-wide Clock, which reads time from a replaceable source. ScopedFixedClock pins
 * that source to one moment, can advance it, and on leaving scope restores whatever source was
 * there before, even when scopes are nested. setSource installs a function that is called on each
 * read until reset returns to the real time. time() drops the milliseconds of now().
 */
#include "common/Clock.h"

#include <QTest>

using orv::Clock;
using orv::ScopedFixedClock;

class tst_Clock : public QObject
{
    Q_OBJECT

private slots:
    void fixedClockGivesDateAndWholeSecondTime()
    {
        const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 58, 750));
        ScopedFixedClock clock(moment);
        QCOMPARE(Clock::now(), moment);
        QCOMPARE(Clock::today(), QDate(2024, 2, 29));
        QCOMPARE(Clock::time(), QTime(23, 59, 58));

        // Two seconds after 23:59:58 on a leap day crosses midnight, so the date rolls to 1 March
        // and the time to 00:00:00.
        clock.advanceSeconds(2);
        QCOMPARE(Clock::today(), QDate(2024, 3, 1));
        QCOMPARE(Clock::time(), QTime(0, 0, 0));
    }

    void scopesRestoreWhatWasThereBefore()
    {
        const QDateTime outer(QDate(2001, 1, 1), QTime(8, 0));
        const QDateTime inner(QDate(2002, 2, 2), QTime(9, 0));
        {
            ScopedFixedClock outerClock(outer);
            {
                ScopedFixedClock innerClock(inner);
                QCOMPARE(Clock::now(), inner);
            }
            QCOMPARE(Clock::now(), outer);
        }
        // With both scopes gone the real clock is back, which the year check tells apart from
        // either pinned moment.
        QVERIFY(Clock::today().year() > 2002);
    }

    void sourceIsAskedOnEveryCall()
    {
        int calls = 0;
        Clock::setSource([&calls] { return QDateTime(QDate(2020, 1, 1), QTime(10, 0)).addSecs(++calls); });
        QCOMPARE(Clock::time(), QTime(10, 0, 1));
        QCOMPARE(Clock::time(), QTime(10, 0, 2));
        Clock::reset();
        QCOMPARE(calls, 2);
        QVERIFY(Clock::today().year() > 2020);
    }
};

QTEST_GUILESS_MAIN(tst_Clock)
#include "tst_clock.moc"
