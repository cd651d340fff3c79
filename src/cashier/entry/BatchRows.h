#pragma once

#include "data/Database.h"

#include <QSet>

#include <functional>
#include <optional>

namespace orv::cashier {

// The batch's receipts as the grid shows them, and the grid's current row. A receipt just stored is put in
// its place (or last) instead of reading the whole batch again: the thousandth receipt of the day costs what
// the first did. The grid is told of each change.
class BatchRows
{
public:
    struct Listener
    {
        std::function<void()> reset;
        std::function<void(int index)> put;
    };
    explicit BatchRows(Listener listener) : m_listener(std::move(listener)) {}

    const Rows& rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int current() const { return m_current; }
    std::optional<Row> currentRow() const;
    // In sequence order: a receipt just stored comes last.
    bool bySequence() const { return m_bySequence; }

    void reset(Rows rows, bool bySequence);
    // The receipts paid by PIX, alone or in a block: shown as such whatever kind they keep. The rows whose
    // mark changes are put again, so the grid shows them anew.
    bool paidByPix(int sequence) const { return m_paidByPix.contains(sequence); }
    void setPaidByPix(QSet<int> sequences);
    // A row fetched again takes the place of the row with its sequence, or comes last; its index.
    int put(const Row& row);
    int find(int sequence) const;
    // The grid's cursor on `row`; outside the rows it stays where it is.
    void select(int row);

private:
    Listener m_listener;
    Rows m_rows;
    QSet<int> m_paidByPix;
    int m_current = -1;
    bool m_bySequence = true;
};

} // namespace orv::cashier
