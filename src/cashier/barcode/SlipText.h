#pragma once

// Reading a slip's digits by the 1-based, inclusive positions in which slip layouts are described.

#include "common/Money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace orv::cashier {

// A field's text as an integer, as the screens convert them; blanks around are ignored.
inline std::optional<qint64> integerOf(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

inline bool allDigits(const QString& text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

inline int digitValue(QChar digit)
{
    return digit.unicode() - u'0';
}

// Positions from..to (1-based, inclusive); the caller has checked the length.
inline QString slipDigits(const QString& code, int from, int to)
{
    return code.mid(from - 1, to - from + 1);
}

inline int slipDigit(const QString& code, int position)
{
    return digitValue(code.at(position - 1));
}

inline QChar slipChar(const QString& code, int position)
{
    return code.at(position - 1);
}

inline qint64 slipNumber(const QString& code, int from, int to)
{
    qint64 number = 0;
    for (int i = from; i <= to; ++i)
        number = number * 10 + slipDigit(code, i);
    return number;
}

// A slip amount printed in hundredths or in ten-thousandths, exact.
inline Money hundredths(qint64 printed)
{
    return Money::fromUnits(printed * 100);
}
inline Money tenThousandths(qint64 printed)
{
    return Money::fromUnits(printed);
}

// YYYYMMDD from the given position; digits that make no date give an invalid date.
inline QDate slipDate(const QString& code, int from)
{
    return QDate(int(slipNumber(code, from, from + 3)), int(slipNumber(code, from + 4, from + 5)),
                 int(slipNumber(code, from + 6, from + 7)));
}

} // namespace orv::cashier
