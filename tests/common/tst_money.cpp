/*
 * Drives Money through Qt data-driven tests: each *_data slot fills a table of rows, and the slot
 * of the same name fetches one row at a time and checks one operation, so a new case is a new row
 * rather than new code. The tables pin down several operations: parsing decimal text, converting
 * to and from integers that carry a given count of decimals, rounding, multiplying and dividing.
 * All of them round half to even at the fourth decimal that toPlainString prints. The last test
 * checks that checked arithmetic and MoneyTotal give an empty result, instead of a wrapped figure,
 * once a value passes Money::limit().
 */
#include "common/Money.h"

#include "TestMoney.h"

#include <QTest>

using orv::Money;

using orv::test::money;

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void parseRefuses_data();
    void parseRefuses();
    void toScaled_data();
    void toScaled();
    void fromScaled_data();
    void fromScaled();
    void scaledRoundTrip_data();
    void scaledRoundTrip();
    void rounded_data();
    void rounded();
    void product_data();
    void product();
    void quotient_data();
    void quotient();
    void divisionByZero();
    void checkedStopsAtTheLimit_data();
    void checkedStopsAtTheLimit();
};

// clang-format off
void TestMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");

    QTest::newRow("smallest unit") << "0.0001" << "0.0001";
    // Half-even rounding at the fourth decimal: 0.00005 is half a unit between 0 and 1 and goes to
    // the even 0, 0.00015 (1.5 units) goes up to 2, and 0.00025 (2.5 units) goes down to 2.
    QTest::newRow("half below smallest rounds to even zero") << "0.00005" << "0.0000";
    QTest::newRow("half rounds up to even") << "0.00015" << "0.0002";
    QTest::newRow("half rounds down to even") << "0.00025" << "0.0002";
    // Negatives round by magnitude the same way: -1.5 units becomes -2 and -2.5 units stays -2.
    QTest::newRow("negative half away to even") << "-0.00015" << "-0.0002";
    QTest::newRow("negative half towards even") << "-0.00025" << "-0.0002";
    // Any nonzero digit after the half digit makes the tail more than half, so it rounds up; the
    // long row checks that parse reads the whole tail rather than a fixed number of digits.
    QTest::newRow("just above half") << "0.000050001" << "0.0001";
    QTest::newRow("above half far in the tail")
        << "0.00005000000000000000000000000000000000001" << "0.0001";
    QTest::newRow("comma as decimal point") << "1234,5" << "1234.5000";
    QTest::newRow("no fraction") << "42" << "42.0000";
    QTest::newRow("no whole part") << ".5" << "0.5000";
    QTest::newRow("plus sign") << "+7.25" << "7.2500";
    // A minus sign on a zero value is dropped, so toPlainString prints no sign.
    QTest::newRow("negative zero is zero") << "-0.00" << "0.0000";
    QTest::newRow("1e14 reais") << "100000000000000.0001" << "100000000000000.0001";
    // These two rows are the qint64 extremes counted in ten-thousandths, so the whole qint64 range
    // of units parses.
    QTest::newRow("largest") << "922337203685477.5807" << "922337203685477.5807";
    QTest::newRow("smallest") << "-922337203685477.5808" << "-922337203685477.5808";
}
// clang-format on

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    const std::optional<Money> value = Money::parse(text);
    QVERIFY(value.has_value());
    QCOMPARE(value->toPlainString(), plain);
}

// clang-format off
void TestMoney::parseRefuses_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("sign only") << "-";
    QTest::newRow("point only") << ".";
    QTest::newRow("two points") << "1.2.3";
    // A dot followed by a comma is refused rather than read as a thousands separator, and so are
    // blanks anywhere, since no trimming is done.
    QTest::newRow("thousands separator") << "1.234,56";
    QTest::newRow("inner blank") << "1 000";
    QTest::newRow("leading blank") << " 1";
    QTest::newRow("exponent") << "1e5";
    QTest::newRow("letters") << "abc";
    // One unit past the qint64 maximum is refused, and so is a tail whose rounding carries past
    // it: 5807.5 units rounds half to even up to 5808.
    QTest::newRow("one unit beyond largest") << "922337203685477.5808";
    QTest::newRow("rounds beyond largest") << "922337203685477.58075";
}
// clang-format on

void TestMoney::parseRefuses()
{
    QFETCH(QString, text);
    QCOMPARE(Money::parse(text), std::optional<Money>());
}

// clang-format off
void TestMoney::toScaled_data()
{
    QTest::addColumn<Money>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("scaled");

    QTest::newRow("four decimals exact") << money("1.0050") << 4 << qint64(10050);
    // toScaled rounds to the requested decimals half to even: 1.0050 is 100.5 cents and becomes
    // 100, and 1.0150 is 101.5 cents and becomes 102.
    QTest::newRow("half cent to even below") << money("1.0050") << 2 << qint64(100);
    QTest::newRow("half cent to even above") << money("1.0150") << 2 << qint64(102);
    QTest::newRow("negative half cent below") << money("-1.0050") << 2 << qint64(-100);
    QTest::newRow("negative half cent above") << money("-1.0150") << 2 << qint64(-102);
    QTest::newRow("above half cent") << money("1.0051") << 2 << qint64(101);
    QTest::newRow("whole half to even down") << money("2.5") << 0 << qint64(2);
    QTest::newRow("whole half to even up") << money("3.5") << 0 << qint64(4);
    QTest::newRow("negative whole half") << money("-2.5") << 0 << qint64(-2);
    // 0.0005 at three decimals is 0.5 thousandths, exactly half, so it goes to the even 0.
    QTest::newRow("three decimals") << money("0.0005") << 3 << qint64(0);
    // 1e14 reais in cents is 1e16, still inside qint64; the half cent goes to the even 0.
    QTest::newRow("1e14 reais to cents") << money("100000000000000.0050") << 2 << qint64(10000000000000000);
}
// clang-format on

void TestMoney::toScaled()
{
    QFETCH(Money, value);
    QFETCH(int, decimals);
    QFETCH(qint64, scaled);
    QCOMPARE(value.toScaled(decimals), scaled);
}

// clang-format off
void TestMoney::fromScaled_data()
{
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("plain");

    // fromScaled reads the integer as carrying the given count of decimals and pads to four, e.g.
    // -123456 with 2 decimals is -1234.56.
    QTest::newRow("integer column") << qint64(123) << 0 << "123.0000";
    QTest::newRow("NUMERIC(18,2)") << qint64(-123456) << 2 << "-1234.5600";
    QTest::newRow("NUMERIC(18,4)") << qint64(1) << 4 << "0.0001";
    // Digits beyond the fourth are rounded half to even: 5 at five decimals is 0.5 units and goes
    // to 0, 15 is 1.5 units and goes to 2, and 25001 at eight decimals is just over 2.5 units and
    // goes to 3.
    QTest::newRow("five decimals half to even down") << qint64(5) << 5 << "0.0000";
    QTest::newRow("five decimals half to even up") << qint64(15) << 5 << "0.0002";
    QTest::newRow("eight decimals half to even") << qint64(25000) << 8 << "0.0002";
    QTest::newRow("eight decimals negative half") << qint64(-15000) << 8 << "-0.0002";
    QTest::newRow("eight decimals above half") << qint64(25001) << 8 << "0.0003";
    QTest::newRow("1e14 reais in cents") << qint64(10000000000000001) << 2 << "100000000000000.0100";
}
// clang-format on

void TestMoney::fromScaled()
{
    QFETCH(qint64, scaled);
    QFETCH(int, decimals);
    QFETCH(QString, plain);
    QCOMPARE(Money::fromScaled(scaled, decimals).toPlainString(), plain);
}

// clang-format off
void TestMoney::scaledRoundTrip_data()
{
    QTest::addColumn<qint64>("scaled");

    QTest::newRow("zero") << qint64(0);
    QTest::newRow("one") << qint64(1);
    QTest::newRow("minus one") << qint64(-1);
    QTest::newRow("odd") << qint64(123456789);
    QTest::newRow("1e14 reais less one") << qint64(99999999999999);
    QTest::newRow("minus 1e14 reais") << qint64(-100000000000000);
}
// clang-format on

void TestMoney::scaledRoundTrip()
{
    QFETCH(qint64, scaled);
    // For each count of decimals that fromScaled stores without rounding, the integer must come
    // back unchanged; e.g. 1 with 3 decimals is extended to 1321, so a dropped digit would show.
    for (int decimals = 0; decimals <= 4; ++decimals) {
        qint64 value = scaled;
        for (int i = decimals; i > 0; --i)
            value = value * 10 + (scaled < 0 ? -i : i); // fill the extra decimals with 1..4, never zeros
        QCOMPARE(Money::fromScaled(value, decimals).toScaled(decimals), value);
    }
}

// clang-format off
void TestMoney::rounded_data()
{
    QTest::addColumn<Money>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<Money>("expected");

    // rounded returns a Money with the precision below the given decimals removed half to even, so
    // 10.0050 becomes 10.00 and 10.0150 becomes 10.02; at 4 decimals nothing changes.
    QTest::newRow("half cent stays even") << money("10.0050") << 2 << money("10.00");
    QTest::newRow("half cent goes even") << money("10.0150") << 2 << money("10.02");
    QTest::newRow("negative half cent") << money("-10.0250") << 2 << money("-10.02");
    QTest::newRow("above half cent") << money("10.0051") << 2 << money("10.01");
    QTest::newRow("to whole reais") << money("10.5") << 0 << money("10");
    QTest::newRow("four decimals unchanged") << money("10.0051") << 4 << money("10.0051");
}
// clang-format on

void TestMoney::rounded()
{
    QFETCH(Money, value);
    QFETCH(int, decimals);
    QFETCH(Money, expected);
    QCOMPARE(value.rounded(decimals), expected);
}

// clang-format off
void TestMoney::product_data()
{
    QTest::addColumn<Money>("left");
    QTest::addColumn<Money>("right");
    QTest::addColumn<QString>("plain");

    // Products are taken exactly and then rounded half to even at four decimals: 0.02 × 10.0025 =
    // 0.20005 goes down to 0.2000, 0.025 × 1234.5660 = 30.86415 goes up to 30.8642, and 0.025 ×
    // 1234.5700 = 30.86425 goes down to 30.8642.
    QTest::newRow("2% of 10.0050 exact") << money("0.02") << money("10.0050") << "0.2001";
    QTest::newRow("2% of 10.0025 half to even down") << money("0.02") << money("10.0025") << "0.2000";
    QTest::newRow("2% of 10.0075 half to even up") << money("0.02") << money("10.0075") << "0.2002";
    QTest::newRow("2.5% of 1234.5650 below half") << money("0.025") << money("1234.5650") << "30.8641";
    QTest::newRow("2.5% of 1234.5660 half up to even") << money("0.025") << money("1234.5660") << "30.8642";
    QTest::newRow("2.5% of 1234.5700 half down to even") << money("0.025") << money("1234.5700") << "30.8642";
    // 3.4567 × 12.3456 = 42.67503552, below half, so the product rounds down to 42.6750.
    QTest::newRow("UF value times UF amount") << money("3.4567") << money("12.3456") << "42.6750";
    QTest::newRow("UF value times whole UF") << money("148.23") << money("2.5") << "370.5750";
    QTest::newRow("negative half") << money("-0.0003") << money("0.5") << "-0.0002";
    QTest::newRow("smallest half to zero") << money("0.0001") << money("0.5") << "0.0000";
    // The product of the two unit counts, 1e18 × 10001, is far beyond qint64, yet the result must
    // come out whole.
    QTest::newRow("correction of 1e14 reais")
        << money("100000000000000") << money("1.0001") << "100010000000000.0000";
}
// clang-format on

void TestMoney::product()
{
    QFETCH(Money, left);
    QFETCH(Money, right);
    QFETCH(QString, plain);
    // Both operand orders are checked, so multiplication must give the same rounding whichever
    // operand is on the left.
    QCOMPARE((left * right).toPlainString(), plain);
    QCOMPARE((right * left).toPlainString(), plain);
}

// clang-format off
void TestMoney::quotient_data()
{
    QTest::addColumn<Money>("dividend");
    QTest::addColumn<Money>("divisor");
    QTest::addColumn<QString>("plain");

    QTest::newRow("a third") << money("10") << money("3") << "3.3333";
    // 1 / 0.0003 = 3333.333…, so the divisor's fraction takes part in the division and the
    // quotient is rounded to four decimals.
    QTest::newRow("by a small index") << money("1") << money("0.0003") << "3333.3333";
    QTest::newRow("by an index") << money("1234.56") << money("1.0123") << "1219.5594";
    QTest::newRow("half to even down") << money("0.0005") << money("2") << "0.0002";
    // -0.0007 / 2 = -0.00035, which is 3.5 units in magnitude, so half-even gives -0.0004; the
    // next row moves the sign to the divisor and expects the same result.
    QTest::newRow("negative half to even up") << money("-0.0007") << money("2") << "-0.0004";
    QTest::newRow("negative divisor") << money("0.0007") << money("-2") << "-0.0004";
    QTest::newRow("1e14 reais by 100") << money("100000000000000") << money("100") << "1000000000000.0000";
}
// clang-format on

void TestMoney::quotient()
{
    QFETCH(Money, dividend);
    QFETCH(Money, divisor);
    QFETCH(QString, plain);

    const std::optional<Money> byAmount = dividend.dividedBy(divisor);
    QVERIFY(byAmount.has_value());
    QCOMPARE(byAmount->toPlainString(), plain);

    // When the divisor has no fractional units, the integer overload of dividedBy must agree with
    // dividing by the Money; 3 and 100 qualify, while 0.0003 and 1.0123 do not.
    if (divisor.units() % Money::Scale == 0) {
        const std::optional<Money> byInteger = dividend.dividedBy(divisor.units() / Money::Scale);
        QVERIFY(byInteger.has_value());
        QCOMPARE(byInteger->toPlainString(), plain);
    }
}

void TestMoney::divisionByZero()
{
    // Both overloads report a zero divisor with an empty optional, including zero divided by zero.
    QCOMPARE(money("10").dividedBy(Money()), std::optional<Money>());
    QCOMPARE(money("10").dividedBy(qint64(0)), std::optional<Money>());
    QCOMPARE(Money().dividedBy(Money()), std::optional<Money>());
}

// clang-format off
void TestMoney::checkedStopsAtTheLimit_data()
{
    QTest::addColumn<Money>("left");
    QTest::addColumn<Money>("right");
    QTest::addColumn<QString>("sum");   // empty: past the limit
    QTest::addColumn<QString>("times"); // left times 3
    // By these rows Money::limit() is 999999999999.99 and inclusive: reaching it is allowed, one
    // cent past it is empty, and three times a third of it lands exactly on it.
    const Money limit = Money::limit();
    QTest::newRow("small") << money("1.5") << money("2.25") << "3.7500" << "4.5000";
    QTest::newRow("up to the limit") << limit - money("1") << money("1") << "999999999999.9900" << "";
    QTest::newRow("a cent past it") << limit << money("0.01") << "" << "";
    QTest::newRow("down to minus the limit") << -limit << money("0") << "-999999999999.9900" << "";
    // The sum of these units passes the qint64 range, so an unchecked integer sum would wrap; the
    // checked forms must report empty instead.
    QTest::newRow("where qint64 wraps") << money("922337203685477") << money("199999800") << "" << "";
    QTest::newRow("a third of it") << money("333333333333.33") << money("0") << "333333333333.3300"
                                   << "999999999999.9900";
}
// clang-format on

void TestMoney::checkedStopsAtTheLimit()
{
    QFETCH(Money, left);
    QFETCH(Money, right);
    QFETCH(QString, sum);
    QFETCH(QString, times);
    // Turns an empty optional into an empty string, so the sum and times columns can mark a
    // refusal with empty text.
    const auto plain = [](std::optional<Money> m) { return m ? m->toPlainString() : QString(); };
    QCOMPARE(plain(left.checkedPlus(right)), sum);
    // Subtracting the negated term must match adding it, at both ends of the range.
    QCOMPARE(plain(left.checkedMinus(-right)), sum);
    QCOMPARE(plain(left.checkedTimes(3)), times);
    // MoneyTotal accumulates with += and -=, and its value() is empty once the running figure has
    // passed the limit.
    orv::MoneyTotal total;
    total += left;
    total += right;
    QCOMPARE(plain(total.value()), sum);
    // Once past the limit a total stays empty: a later term never brings back a wrapped figure.
    total -= left;
    // The remaining figure must be present exactly when the sum column is non-empty.
    QCOMPARE(total.value().has_value(), !sum.isEmpty());
    // withinLimit is inclusive: the limit itself passes and one unit above it fails.
    QCOMPARE(Money::limit().withinLimit(), true);
    QCOMPARE((Money::limit() + money("0.0001")).withinLimit(), false);
}

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
