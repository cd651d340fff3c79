#pragma once

#include "cashier/receipt/ReceiptStore.h"

namespace orv::test {

// A plain receipt: a bar code ("CB") of one revenue, normal movement, in reais, launched and totalled at
// `total`; callers add the payment, the authentication or whatever else their case needs.
inline cashier::NewReceipt plainReceipt(const BatchKey& batch, int sequence, qint64 revenue, Money total)
{
    cashier::NewReceipt r;
    r.batch = batch;
    r.sequence = sequence;
    r.revenue = revenue;
    r.operation = QStringLiteral("CB");
    r.movement = QStringLiteral("N");
    r.currency = QStringLiteral("R");
    r.values.launched = total;
    r.total = total;
    return r;
}

} // namespace orv::test
