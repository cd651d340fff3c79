/*
 * Turns money values and names into the text the report templates print; the money overloads hand
 * the value to the shared formatter with a grouped or currency style.
 */
#include "reports/engine/ReportFormats.h"

#include "common/Format.h"

namespace orv::reports {

QString formatN(Money value)
{
    return formatMoney(value, MoneyFormat::Grouped);
}

QString formatN(const std::optional<Money>& total)
{
    return formatGrouped(total);
}

QString formatM(Money value)
{
    return formatMoney(value, MoneyFormat::Currency);
}

QString nameCase(const QString& text)
{
    QString result = text;
    // wordStart begins true, so the first letter is upper case; digits count as non-letters too,
    // so "abc1def" gives "Abc1Def".
    bool wordStart = true;
    for (QChar& c : result) {
        if (c.isLetter()) {
            c = wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return result;
}

} // namespace orv::reports
