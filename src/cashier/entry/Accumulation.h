#pragma once

#include "cashier/receipt/ReceiptStore.h"
#include "common/Money.h"

#include <optional>

namespace orv::cashier {

// The accumulation box: its caption, and the two figures.
struct AccumulationShown
{
    bool on = false;
    std::optional<int> count;
    std::optional<Money> value;
    bool operator==(const AccumulationShown&) const = default;
};

// Accumulation (F9) on the standard screen: several receipts of one customer paid at once. The first
// receipt stored after it starts carries the mark "I"; ending it prints the total with the reversed receipts
// taken off, and the last stored receipt carries the count and total the payment that follows is made for.
class Accumulation
{
public:
    enum class Mark
    {
        None,
        Stored,  // "LA": the first accumulated receipt was stored
        Declined // "NA": it was declined
    };
    // What ending it comes to.
    struct Ending
    {
        Money total;          // printed with the end mark: the reversed total taken off when receipts came in
        int receipts = 0;     // accumulated since it started
        Mark mark = Mark::None;
        bool withReceipts() const { return receipts > 0; }
        // The receipts are paid at once: the first one was stored.
        bool paid() const { return withReceipts() && mark == Mark::Stored; }
    };

    bool on() const { return m_on; }
    bool started() const { return m_count > 0; }
    AccumulationShown shown() const;

    // The screen opened: none is running.
    void stop();
    void start();
    // The receipt columns (cla_qtd_acm, cla_vr_acm, cla_acumulo) of one about to be stored.
    void fillColumns(NewReceipt& receipt, Money receiptTotal) const;
    // A receipt stored, or declined at its confirmation, while it runs (or not).
    void recorded(bool stored, Money receiptTotal);
    void reversed(Money total);
    Ending ending() const;
    // Ended as `ending` says: its receipts, if paid, are what the next payment is for.
    void end(const Ending& ending);
    // What the payment in hand is worked out against: the receipts of the accumulation just ended, or the
    // receipt alone; nothing while one runs with receipts in it.
    std::optional<Money> owed(Money receiptTotal) const;
    // The total of the accumulation just ended that the next payment is for (0: none).
    Money closedValue() const { return m_closedValue; }
    bool blockBeingPaid() const { return m_closedValue > Money(); }
    bool payingAlone() const { return m_closedValue == Money() && m_value == Money(); }
    void paid();
    // A new receipt on the form: the figures of the one that ended are no longer shown.
    void formCleared();

private:
    bool m_on = false; // accumState "A"; off is "D"
    int m_count = 0;   // 1 right after it started, one more for every receipt since
    Money m_value;
    Mark m_mark = Mark::None;
    Money m_reversed;    // totals of receipts reversed while it was on
    Money m_closedValue; // the final total, kept for the change of the payment that follows
    // The accumulation that ended, shown until a new receipt comes on the form.
    std::optional<std::pair<int, Money>> m_ended;
};

} // namespace orv::cashier
