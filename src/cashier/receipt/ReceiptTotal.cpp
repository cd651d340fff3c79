#include "cashier/receipt/ReceiptTotal.h"

namespace orv::cashier {

namespace {

Money positivePart(Money value)
{
    return value > Money() ? value : Money();
}

} // namespace

Money entryTotal(const ReceiptValues& values, const DiverseRevenues& diverseRevenues)
{
    Money total = values.launched + values.correction + values.fine + values.interest;
    // A discount or extra counts only when it is above zero; a negative one is ignored, not reversed.
    total -= positivePart(values.discount);
    total += positivePart(values.extra1) + positivePart(values.extra2) + positivePart(values.extra3);
    for (const DiverseRevenue& pair : diverseRevenues) {
        if (pair.code != 0)
            total += pair.value;
    }
    return total;
}

} // namespace orv::cashier
