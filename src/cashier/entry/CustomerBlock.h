#pragma once

#include "cashier/entry/Accumulation.h"
#include "cashier/receipt/ReceiptStore.h"
#include "common/Money.h"

namespace orv::cashier {

// A customer block of the client-variant screen: the receipts of one customer, started by F9 (or by
// themselves), paid at once in cash and cheque. Outflow receipts take from the block's total. Each stored
// receipt carries the block's running count and total; the block-end slip gives the block's figures.
class CustomerBlock
{
public:
    bool open() const { return m_open; }
    int count() const { return m_count; }
    Money value() const { return m_value; }
    // The first receipt of the block is stored: ending it pays its receipts.
    bool firstStored() const { return m_firstStored; }
    // What the payment in hand is for: the block's total, or the receipt alone.
    Money owed(Money receiptTotal) const { return m_value != Money() ? m_value : receiptTotal; }
    bool payingAlone() const { return m_closedValue == Money() && m_value == Money(); }
    // The total the slip of an empty block gives: the block just paid, when a new one started by itself.
    Money closedValue() const { return m_closedValue; }
    AccumulationShown shown() const;

    void start();
    // The receipt columns of one about to be stored (its total signed: an outflow takes from the block).
    void fillColumns(NewReceipt& receipt, Money signedTotal);
    // The receipt whose columns were filled last is stored.
    void stored();
    // A receipt of the block reversed; entrance: the reversed receipt's revenue brings money in.
    void reversed(Money total, bool entrance);
    // F9 on an open block: closed, its receipts (if any) to be paid.
    void close();
    // The block (or receipt) paid: the next block starts by itself when `automatic`.
    void paid(bool automatic);

private:
    bool m_open = false;
    int m_count = 0;
    Money m_value;
    bool m_firstStored = false;
    Money m_closedValue;
    bool m_counted = false; // the box shows the block's figures once a block or a receipt came
    // What the receipt being recorded does to the block, applied once it is stored.
    int m_pendingCount = 0;
    Money m_pendingValue;
};

} // namespace orv::cashier
