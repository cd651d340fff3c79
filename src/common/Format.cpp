/*
 * Turns amounts, dates and times into pt-BR text and back. formatMoney looks up the requested
 * format's mask and builds the text from a scaled integer, so no floating point is involved.
 * parseMoney turns a cashier's typing into a plain "1234.56" string, which Money::parse then
 * reads.
 */
#include "common/Format.h"

#include <algorithm>

namespace orv {

namespace {

// For each format: the number of digits after the comma, whether thousands get dots, and the text
// placed before a positive or a negative amount.
struct Mask
{
    int decimals;
    bool grouped;
    QStringView positivePrefix;
    QStringView negativePrefix;
};

Mask maskOf(MoneyFormat format)
{
    switch (format) {
    case MoneyFormat::Grouped:
        return {2, true, u"", u"-"};
    case MoneyFormat::Currency:
        return {2, true, u"R$ ", u"-R$ "};
    case MoneyFormat::Ungrouped:
        return {2, false, u"", u"-"};
    case MoneyFormat::GroupedSpacedSign:
        return {2, true, u"", u"- "};
    case MoneyFormat::FiscalUnits:
        return {4, true, u" ", u" "};
    case MoneyFormat::FourDecimals:
        return {4, true, u" ", u"- "};
    }
    Q_UNREACHABLE();
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

const QLocale& brazilianLocale()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

QString formatMoney(Money value, MoneyFormat format)
{
    const Mask mask = maskOf(format);
    const QLocale& locale = brazilianLocale();
    const qint64 scaled = value.toScaledAsStored(mask.decimals);
    // Negating through unsigned arithmetic gives the magnitude even for the most negative qint64,
    // whose signed negation would overflow.
    const quint64 magnitude = scaled < 0 ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    const quint64 unit = static_cast<quint64>(powerOfTen(mask.decimals));

    QString text = scaled < 0 ? mask.negativePrefix.toString() : mask.positivePrefix.toString();
    // Example with Currency and 1234.56: scaled is 123456 and unit is 100, so the text is "R$ ",
    // then "1.234", the comma, and "56" padded to two digits.
    text += mask.grouped ? locale.toString(static_cast<qulonglong>(magnitude / unit))
                         : QString::number(magnitude / unit);
    text += locale.decimalPoint();
    text += QStringLiteral("%1").arg(magnitude % unit, mask.decimals, 10, QLatin1Char('0'));
    return text;
}

QString formatGrouped(const std::optional<Money>& total)
{
    return total ? formatGrouped(*total) : QStringLiteral("acima do limite");
}

std::optional<Money> parseMoney(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    // The minus sign may come before or after "R$", so takeSign runs twice. The negative flag
    // keeps a second minus from being taken, so "--5" goes on to fail the digit check.
    const auto takeSign = [&] {
        if (!negative && text.startsWith(u'-')) {
            negative = true;
            text = text.mid(1).trimmed();
        }
    };
    takeSign();
    if (text.startsWith(u"R$"))
        text = text.mid(2).trimmed();
    takeSign();

    const QString group = brazilianLocale().groupSeparator();
    const QString decimal = brazilianLocale().decimalPoint();
    const qsizetype decimalAt = text.indexOf(decimal);
    const QStringView whole = decimalAt < 0 ? text : text.left(decimalAt);
    const QStringView fraction = decimalAt < 0 ? QStringView() : text.mid(decimalAt + decimal.size());

    QString plain;
    if (whole.contains(group)) {
        const auto groups = whole.split(group);
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const qsizetype size = groups[i].size();
            // The first group must hold one to three digits and each later group exactly three:
            // "1.234" passes, while "12.34" and ".234" fail.
            if ((i == 0 && (size < 1 || size > 3)) || (i > 0 && size != 3))
                return std::nullopt;
            plain += groups[i];
        }
    } else {
        plain = whole.toString();
    }
    if (!std::all_of(plain.cbegin(), plain.cend(), isAsciiDigit) ||
        !std::all_of(fraction.cbegin(), fraction.cend(), isAsciiDigit))
        return std::nullopt;
    if (decimalAt >= 0)
        plain += u'.' + fraction.toString();

    const std::optional<Money> value = Money::parse(plain);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

QString formatDate(QDate date)
{
    return date.isValid() ? date.toString(u"dd/MM/yyyy") : QStringLiteral("  /  /    ");
}

QDate parseDate(QStringView text)
{
    const auto parts = text.trimmed().split(u'/');
    if (parts.size() != 3)
        return {};
    // A part outside its length range or containing a non-digit gives -1, which the check below
    // turns into a null date; the year must have exactly four digits.
    const auto number = [](QStringView part, qsizetype minSize, qsizetype maxSize) {
        if (part.size() < minSize || part.size() > maxSize ||
            !std::all_of(part.cbegin(), part.cend(), isAsciiDigit))
            return -1;
        return part.toInt();
    };
    const int day = number(parts[0], 1, 2);
    const int month = number(parts[1], 1, 2);
    const int year = number(parts[2], 4, 4);
    if (day < 0 || month < 0 || year < 0)
        return {};
    return QDate(year, month, day); // invalid for 31/02 and the like
}

QString formatTime(QTime time)
{
    return time.isValid() ? time.toString(u"hh:mm:ss") : QString();
}

QString longDate(QDate date)
{
    return brazilianLocale().toString(date, u" dddd, dd 'de' MMMM 'de' yyyy");
}

} // namespace orv
