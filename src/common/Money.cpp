/*
 * Exact fixed-point arithmetic for Money: parsing decimal text, converting to and from scaled
 * integers of 0..8 decimals, products, quotients and limit-checked sums. Products, quotients and
 * parsed values are worked out in __int128 and brought back to ten-thousandths through
 * roundedDivision, which rounds half to even. The checked operations go through limited, which
 * refuses anything past LimitUnits. toScaledAsStored is the one conversion that rounds half away
 * from zero instead.
 */
#include "common/Money.h"

#include <QtGlobal>

#include <limits>

namespace orv {

namespace {

bool fitsInt64(__int128 value)
{
    return value >= std::numeric_limits<qint64>::min() && value <= std::numeric_limits<qint64>::max();
}

} // namespace

// C++ division truncates toward zero, so the quotient moves one step away from zero when the
// remainder is over half the divisor, or exactly half with an odd quotient: 25/10 stays 2, 35/10
// becomes 4, -35/10 becomes -4.
qint64 roundedDivision(__int128 a, __int128 b)
{
    Q_ASSERT(b != 0);
    __int128 quotient = a / b;
    const __int128 remainder = a % b;
    if (remainder != 0) {
        const __int128 twiceRemainder = remainder < 0 ? -2 * remainder : 2 * remainder;
        const __int128 divisor = b < 0 ? -b : b;
        const bool oddQuotient = (quotient % 2) != 0;
        if (twiceRemainder > divisor || (twiceRemainder == divisor && oddQuotient))
            quotient += ((a < 0) != (b < 0)) ? -1 : 1;
    }
    return static_cast<qint64>(quotient);
}

std::optional<Money> Money::parse(QStringView text)
{
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
        negative = text[pos] == u'-';
        ++pos;
    }

    __int128 whole = 0;
    int wholeDigits = 0;
    for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos, ++wholeDigits) {
        whole = whole * 10 + (text[pos].unicode() - u'0');
        // Stopping as soon as the whole part passes qint64 keeps the later multiplication by Scale
        // inside __int128.
        if (whole > std::numeric_limits<qint64>::max())
            return std::nullopt;
    }

    __int128 fraction = 0;
    __int128 fractionScale = 1;
    int fractionDigits = 0;
    bool nonZeroTail = false;
    if (pos < text.size() && (text[pos] == u'.' || text[pos] == u',')) {
        ++pos;
        for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos, ++fractionDigits) {
            const int digit = text[pos].unicode() - u'0';
            // Only 30 decimals enter the fraction, which keeps fraction * Scale within __int128;
            // later digits only record whether any of them is non-zero.
            if (fractionDigits < 30) {
                fraction = fraction * 10 + digit;
                fractionScale *= 10;
            } else if (digit != 0) {
                nonZeroTail = true;
            }
        }
    }
    if (nonZeroTail) {
        // Only matters to tell an exact half from a little above it.
        fraction = fraction * 10 + 1;
        fractionScale *= 10;
    }
    // A bare sign, a lone separator or any trailing character (a blank, a second separator) is
    // refused; "5." and ",5" pass because one digit is enough.
    if (pos != text.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;

    // Rounding the fraction may carry into the whole part: "0.99995" gives 9999.5 units, rounded
    // to the even 10000, that is 1.0000.
    __int128 units = whole * Scale + roundedDivision(fraction * Scale, fractionScale);
    if (negative)
        units = -units;
    // The bound here is qint64, not LimitUnits, so parsed text may exceed the column limit.
    if (!fitsInt64(units))
        return std::nullopt;
    return Money(static_cast<qint64>(units));
}

qint64 Money::toScaled(int decimals) const
{
    Q_ASSERT(decimals >= 0 && decimals <= 4);
    // 12345 units to 2 decimals: 12345/100 is 123 remainder 45, giving 123; 12350 gives 124,
    // because 123 is odd.
    return roundedDivision(m_units, powerOfTen(4 - decimals));
}

qint64 Money::toScaledAsStored(int decimals) const
{
    Q_ASSERT(decimals >= 0 && decimals <= 4);
    const qint64 unit = powerOfTen(4 - decimals);
    const qint64 magnitude = (m_units < 0 ? -m_units : m_units);
    // Rounding the magnitude and restoring the sign sends halves away from zero: 12250 gives 123
    // where toScaled gives 122, and -12250 gives -123.
    const qint64 scaled = magnitude / unit + (2 * (magnitude % unit) >= unit ? 1 : 0);
    return m_units < 0 ? -scaled : scaled;
}

Money Money::fromScaled(qint64 value, int decimals)
{
    Q_ASSERT(decimals >= 0 && decimals <= 8);
    if (decimals <= 4)
        return Money(value * powerOfTen(4 - decimals));
    // Beyond four decimals the value is divided and rounded half to even: 123456 at 6 decimals
    // gives 1234 remainder 56, so 1235 units.
    return Money(roundedDivision(value, powerOfTen(decimals - 4)));
}

Money Money::rounded(int decimals) const
{
    // 1.2350 rounded to 2 decimals goes through 124 and back to 12400 units.
    return fromScaled(toScaled(decimals), decimals);
}

QString Money::toPlainString() const
{
    // The magnitude is taken in quint64 because negating the smallest qint64 would overflow.
    const quint64 magnitude = m_units < 0 ? 0 - static_cast<quint64>(m_units) : static_cast<quint64>(m_units);
    // The fraction is padded to four digits: 5 units prints as "0.0005".
    QString text = QString::number(magnitude / Scale) + u'.' +
                   QStringLiteral("%1").arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
    return m_units < 0 ? u'-' + text : text;
}

Money Money::operator*(Money factor) const
{
    // Two ten-thousandths multiply to eight decimals, so one division by Scale brings them back:
    // 15000 × 20000 / 10000 = 30000, that is 1.5 × 2 = 3.
    return Money(roundedDivision(static_cast<__int128>(m_units) * factor.m_units, Scale));
}

std::optional<Money> Money::dividedBy(Money divisor) const
{
    if (divisor.m_units == 0)
        return std::nullopt;
    // The dividend is scaled by Scale first to keep four decimals: 10000 × 10000 / 30000 gives
    // 3333, that is 1/3 = 0.3333.
    return Money(roundedDivision(static_cast<__int128>(m_units) * Scale, divisor.m_units));
}

std::optional<Money> Money::dividedBy(qint64 divisor) const
{
    if (divisor == 0)
        return std::nullopt;
    return Money(roundedDivision(m_units, divisor));
}

namespace {

std::optional<Money> limited(__int128 units)
{
    // Two qint64 values summed or multiplied always fit __int128, so the check sees the true
    // result before it is narrowed.
    if (units < -Money::LimitUnits || units > Money::LimitUnits)
        return std::nullopt;
    return Money::fromUnits(static_cast<qint64>(units));
}

} // namespace

std::optional<Money> Money::checkedPlus(Money o) const
{
    return limited(static_cast<__int128>(m_units) + o.m_units);
}

std::optional<Money> Money::checkedMinus(Money o) const
{
    return limited(static_cast<__int128>(m_units) - o.m_units);
}

std::optional<Money> Money::checkedTimes(qint64 factor) const
{
    return limited(static_cast<__int128>(m_units) * factor);
}

char* toString(const Money& money)
{
    // qstrdup allocates with new[]; QTest deletes the string after printing it.
    return qstrdup(money.toPlainString().toLatin1().constData());
}

} // namespace orv
