/*
 * Builds the authentication line printed on receipts and reversals. The line is dash-separated
 * fields (batch date, time, sequence, desk and the rest), then the movement letter and an
 * 18-column amount-and-acronym tail that both forms share. The KVL form starts with a fixed prefix
 * instead of the organization acronym, writes the date with formatDate and leaves out the
 * operator. The client-variant entry chooses between the two forms by organization.
 */
#include "cashier/receipt/AuthText.h"

#include "common/Format.h"
#include "common/U_Funcoes.h"
#include "data/Organization.h"

namespace orv::cashier {

namespace {

// The last 18 columns: the amount right-aligned in 13, a blank and the revenue acronym in 4, the whole
// right-aligned in 18 and cut there (a longer acronym loses its tail, never the amount).
QString amountAndAcronym(const AuthFields& fields, AmountGrouping grouping)
{
    // Only Thousands gives the grouped form; None writes the amount without separators.
    const QString amount = formatMoney(
        fields.total, grouping == AmountGrouping::Thousands ? MoneyFormat::Grouped : MoneyFormat::Ungrouped);
    return rightAlignCut(fixedField(amount, u'S', 13) + u' ' + fixedField(fields.revenueAcronym, u'C', 4),
                         18);
}

QString hoursAndMinutes(QTime time)
{
    // Only the first five characters of the formatted time are kept.
    return formatTime(time).left(5);
}

} // namespace

QString authText(const AuthFields& fields, AmountGrouping grouping)
{
    const QChar dash = u'-';
    // The sequence takes at least four digits, and the desk and operator at least two each. Longer
    // numbers keep all their digits, so the line then grows past its usual width.
    return fixedField(fields.orgAcronym, u'C', 4) + dash + fields.batch.date.toString(u"ddMMyy") + dash +
           hoursAndMinutes(fields.authTime) + dash + atLeastDigits(fields.sequence, 4) + dash +
           atLeastDigits(fields.batch.desk, 2) + dash + atLeastDigits(fields.batch.operatorCode, 2) + dash +
           fields.movementLetter + amountAndAcronym(fields, grouping);
}

QString kvlAuthText(const AuthFields& fields)
{
    const QChar dash = u'-';
    // Unlike authText, the date comes from formatDate, and the amount is grouped in every case.
    return QStringLiteral("KVL-") + formatDate(fields.batch.date) + dash + hoursAndMinutes(fields.authTime) +
           dash + atLeastDigits(fields.sequence, 4) + dash + atLeastDigits(fields.batch.desk, 2) + dash +
           fields.movementLetter + amountAndAcronym(fields, AmountGrouping::Thousands);
}

QString clientVariantAuthText(QStringView orgCode, const AuthFields& fields, AuthPurpose purpose)
{
    // The grouping depends on the purpose only on this branch; the KVL form has one fixed layout.
    if (Organization(orgCode).authenticatesAsStandardScreen()) {
        return authText(fields,
                        purpose == AuthPurpose::Recording ? AmountGrouping::Thousands : AmountGrouping::None);
    }
    return kvlAuthText(fields);
}

} // namespace orv::cashier
