#pragma once

#include "common/Money.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

namespace orv {

// pt-BR, set explicitly: the machine's locale never decides how an amount or a date looks.
const QLocale& brazilianLocale();

// The display masks of the screens, slips and reports. Amounts are rounded as a NUMERIC column keeps them
// (halves away from zero), so what is shown is what is stored;
// a negative amount that rounds to zero shows without a sign.
enum class MoneyFormat
{
    Grouped,           // ",#0.00", "#,#0.00", "#,0.00" and the reports' "%2.2n": "1.234,56", "-1.234,56"
    Currency,          // "R$ ,0.00;-R$ ,0.00" and "%2.2m": "R$ 1.234,56", "-R$ 1.234,56"
    Ungrouped,         // "#########0.00" of the daily log: "1234,56", "-1234,56"
    GroupedSpacedSign, // ",0.00;- ,0.00" of the amount edits: "1.234,56", "- 1.234,56"
    FiscalUnits,       // " ,0.0000; ,0.0000": " 1.234,5678" whatever the sign, that mask has no minus
    FourDecimals,      // " ,0.0000;- ,0.0000" of index and UF edits: " 1.234,5678", "- 1.234,5678"
};

QString formatMoney(Money value, MoneyFormat format);
inline QString formatCurrency(Money value)
{
    return formatMoney(value, MoneyFormat::Currency);
}
inline QString formatGrouped(Money value)
{
    return formatMoney(value, MoneyFormat::Grouped);
}
// A checked sum (Money::checkedPlus, MoneyTotal) as the screens and reports show it: "acima do limite"
// when it went past Money::limit().
QString formatGrouped(const std::optional<Money>& total);

// A cashier's typing in pt-BR: "1.234,56", "1234,5", "0,01", "-3,00", "R$ 10,00". Dots must group thousands
// correctly ("12.34" is refused); decimals beyond four are rounded half to even. Anything else gives nullopt.
std::optional<Money> parseMoney(QStringView text);

// "dd/mm/yyyy"; a null or invalid date gives the empty field "  /  /    ".
QString formatDate(QDate date);
// "d/m/yyyy" or "dd/mm/yyyy", blanks around allowed; anything else (the empty field too) gives a null QDate.
QDate parseDate(QStringView text);
// "hh:mm:ss"; a null or invalid time gives an empty text.
QString formatTime(QTime time);
// The status bar's " dddd, dd \"de\" mmmm \"de\" yyyy": " sábado, 12 de dezembro de 2026".
QString longDate(QDate date);

} // namespace orv
