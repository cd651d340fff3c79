#include "cashier/entry/Accumulation.h"

namespace orv::cashier {

AccumulationShown Accumulation::shown() const
{
    if (m_on)
        return {true, m_count - 1, m_value};
    if (m_ended)
        return {false, m_ended->first, m_ended->second};
    return {};
}

void Accumulation::stop()
{
    m_count = 0;
    m_on = false;
}

void Accumulation::start()
{
    m_count = 1;
    m_on = true;
    m_ended.reset();
}

void Accumulation::fillColumns(NewReceipt& receipt, Money receiptTotal) const
{
    if (!m_on) {
        receipt.accumMark = QStringLiteral("IF");
        return;
    }
    if (m_count == 1) {
        receipt.accumCount = 1;
        receipt.accumValue = receiptTotal;
        receipt.accumMark = QStringLiteral("I");
    } else {
        receipt.accumMark = QStringLiteral(""); // an empty text, not NULL
    }
}

void Accumulation::recorded(bool stored, Money receiptTotal)
{
    if (!m_on) {
        m_ended.reset();
        m_reversed = Money();
        return;
    }
    if (m_count == 1) {
        m_value = receiptTotal;
        m_mark = stored ? Mark::Stored : Mark::Declined;
    } else {
        m_value = m_value + receiptTotal;
    }
    ++m_count;
}

void Accumulation::reversed(Money total)
{
    m_reversed = m_on ? m_reversed + total : Money();
}

Accumulation::Ending Accumulation::ending() const
{
    const int receipts = m_count - 1;
    return {receipts > 0 ? m_value - m_reversed : m_value, receipts, m_mark};
}

void Accumulation::end(const Ending& ending)
{
    // An accumulation whose first receipt was declined is not paid here, and its total must not stand
    // against the next receipt.
    if (ending.paid())
        m_closedValue = ending.total;
    m_ended = std::pair{m_count - 1, m_value};
    m_count = 0;
    m_value = Money();
    m_reversed = Money();
    m_on = false;
    m_mark = Mark::None;
}

std::optional<Money> Accumulation::owed(Money receiptTotal) const
{
    if (m_closedValue > Money())
        return m_closedValue;
    if (m_value == Money())
        return receiptTotal;
    return std::nullopt;
}

void Accumulation::paid()
{
    // Off means nothing counted: one started while a receipt alone was paid ends with the payment, or F9
    // would find it off but counting and do nothing.
    m_count = 0;
    m_closedValue = Money();
    m_value = Money();
    m_reversed = Money();
    m_on = false;
}

void Accumulation::formCleared()
{
    if (m_count == 0)
        m_ended.reset();
}

} // namespace orv::cashier
