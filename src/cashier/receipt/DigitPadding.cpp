/*
 * Pads a number with leading zeros to a minimum digit count.
 */
#include "cashier/receipt/DigitPadding.h"

namespace orv::cashier {

QString atLeastDigits(qint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

} // namespace orv::cashier
