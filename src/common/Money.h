#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace orv {

// An amount in ten-thousandths (four decimal places), exact. Every product or quotient that yields an
// amount is rounded half to even to 1/10000; nothing here passes through double.
class Money
{
public:
    static constexpr qint64 Scale = 10000;
    // The largest amount a field takes and a total reaches, either sign: 999.999.999.999,99. It fits the
    // NUMERIC(18,2) columns, and hundreds of amounts of that size still add up far below where ten-thousandths
    // in a qint64 would wrap.
    static constexpr qint64 LimitUnits = 999'999'999'999'99 * 100;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromReais(qint64 reais) { return Money(reais * Scale); }

    // Exact decimal text: optional sign, digits, optional '.' or ',' and up to four decimals more are
    // rounded half to even. No thousands separators. Empty or malformed text gives nullopt.
    static std::optional<Money> parse(QStringView text);

    constexpr qint64 units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }
    static constexpr Money limit() { return Money(LimitUnits); }
    constexpr bool withinLimit() const { return m_units >= -LimitUnits && m_units <= LimitUnits; }

    // Value with the given number of decimals (0..4), rounded half to even: scaled integer for NUMERIC(p,s).
    qint64 toScaled(int decimals) const;
    // The same rounded half away from zero: what a NUMERIC(p,s) column keeps of a longer value, so what is
    // shown and printed matches what is stored.
    qint64 toScaledAsStored(int decimals) const;
    static Money fromScaled(qint64 value, int decimals);

    // Rounded half to even to the given number of decimals (0..4), still in ten-thousandths.
    Money rounded(int decimals) const;

    // Plain text with '.' and four decimals ("-1234.5000"): for logs and tests, never for the user.
    QString toPlainString() const;

    constexpr Money operator-() const { return Money(-m_units); }
    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money& operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    constexpr Money& operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }

    Money operator*(qint64 factor) const { return Money(m_units * factor); }

    // Sums, differences and multiples that may not pass the limit (either sign): nullopt when they would, so
    // a total never wraps nor grows past what a column keeps.
    std::optional<Money> checkedPlus(Money o) const;
    std::optional<Money> checkedMinus(Money o) const;
    std::optional<Money> checkedTimes(qint64 factor) const;
    // Product of two amounts (a rate times a value, a fiscal unit times its value), rounded half to even.
    Money operator*(Money factor) const;
    // Quotient of two amounts (a value divided by an index or by 100), rounded half to even.
    // Division by zero gives nullopt: callers decide what a missing divisor means.
    std::optional<Money> dividedBy(Money divisor) const;
    std::optional<Money> dividedBy(qint64 divisor) const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

// A running sum of amounts that stops at the limit: once a term takes it past Money::limit() (either sign),
// it holds nothing, so no total can wrap or show a figure a column cannot keep.
class MoneyTotal
{
public:
    MoneyTotal& operator+=(Money term)
    {
        m_sum = m_sum ? m_sum->checkedPlus(term) : std::nullopt;
        return *this;
    }
    MoneyTotal& operator-=(Money term)
    {
        m_sum = m_sum ? m_sum->checkedMinus(term) : std::nullopt;
        return *this;
    }
    // nullopt past the limit.
    std::optional<Money> value() const { return m_sum; }

private:
    std::optional<Money> m_sum = Money();
};

// 10 to the given power (0..18).
constexpr qint64 powerOfTen(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// Integer division of a by b rounded half to even (b != 0).
qint64 roundedDivision(__int128 a, __int128 b);

// Lets QCOMPARE print both amounts when they differ.
char* toString(const Money& money);

} // namespace orv

Q_DECLARE_METATYPE(orv::Money)
