/*
 * Tracks a customer block, several receipts paid together. fillColumns() works out the count and
 * signed total a receipt would bring. stored() commits those figures, so it must follow
 * fillColumns() for the same receipt. A declined receipt's figures are simply overwritten by the
 * next fillColumns().
 */
#include "cashier/entry/CustomerBlock.h"

namespace orv::cashier {

AccumulationShown CustomerBlock::shown() const
{
    // Until a receipt is stored or a block is started, the box shows its caption only, with no
    // figures.
    if (!m_counted)
        return {m_open, std::nullopt, std::nullopt};
    return {m_open, m_count, m_value};
}

void CustomerBlock::start()
{
    m_closedValue = Money();
    m_open = true;
    m_counted = true;
}

void CustomerBlock::fillColumns(NewReceipt& receipt, Money signedTotal)
{
    if (!m_open) {
        receipt.accumCount = 0;
        receipt.accumValue = Money();
        receipt.accumMark = QStringLiteral("IF");
        return;
    }
    // Example: a count of 2 and a value of 100 with a signed total of 30 give 3 and 130, with the
    // empty mark.
    m_pendingCount = m_count + 1;
    m_pendingValue = m_value + signedTotal;
    receipt.accumCount = m_pendingCount;
    receipt.accumValue = m_pendingValue;
    receipt.accumMark = m_pendingCount == 1 ? QStringLiteral("I") : QStringLiteral(""); // empty, not NULL
}

void CustomerBlock::stored()
{
    // The figures become shown even when no block is open.
    m_counted = true;
    if (!m_open)
        return;
    m_count = m_pendingCount;
    m_value = m_pendingValue;
    if (m_count == 1)
        m_firstStored = true;
}

void CustomerBlock::reversed(Money total, bool entrance)
{
    if (!m_open || m_count <= 0)
        return;
    --m_count;
    // An entrance's total is taken off, and any other total is added back. The closed value
    // follows the new value.
    m_value = m_value + (entrance ? -total : total);
    m_closedValue = m_value;
}

void CustomerBlock::close()
{
    m_open = false;
    m_firstStored = false;
    // A block emptied by reversals forgets its totals on closing.
    if (m_count == 0) {
        m_value = Money();
        m_closedValue = Money();
    }
}

void CustomerBlock::paid(bool automatic)
{
    m_count = 0;
    if (automatic) {
        start();
    } else {
        m_value = Money();
        m_open = false;
        m_firstStored = false;
    }
    // Kept only when a new block started by itself: the total of the block just paid.
    m_closedValue = m_value;
    m_value = Money();
}

} // namespace orv::cashier
