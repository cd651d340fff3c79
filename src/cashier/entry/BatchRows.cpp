/*
 * Keeps the batch's grid rows, the grid's cursor and the set of sequences marked as paid by PIX.
 * It tells the listener how each change affects the grid: reset() means the whole grid was
 * replaced, and put(index) means one row was replaced or added. Rows are matched by their
 * cla_sequencia column.
 */
#include "cashier/entry/BatchRows.h"

namespace orv::cashier {

std::optional<Row> BatchRows::currentRow() const
{
    if (m_current < 0 || m_current >= m_rows.size())
        return std::nullopt;
    return m_rows[m_current];
}

void BatchRows::reset(Rows rows, bool bySequence)
{
    m_rows = std::move(rows);
    // A new set of rows leaves no current row until select() is called.
    m_current = -1;
    m_bySequence = bySequence;
    if (m_listener.reset)
        m_listener.reset();
}

int BatchRows::put(const Row& row)
{
    // With no rows loaded yet, the first row sets the columns from its own names and fires reset,
    // not put.
    if (!m_rows.columns) {
        reset(Rows{QSharedPointer<const Columns>::create(row.columns().names()), {row}}, m_bySequence);
        return 0;
    }
    const int sequence = int(row.toInt(u"cla_sequencia"));
    // A receipt just stored comes after every row of a grid in sequence order: nothing to search for.
    const bool after =
        m_bySequence && !m_rows.isEmpty() && sequence > m_rows.rows.constLast().toInt(u"cla_sequencia");
    int index = after ? -1 : find(sequence);
    if (index >= 0) {
        m_rows.rows[index] = row;
    } else {
        index = int(m_rows.size());
        m_rows.rows.append(row);
    }
    if (m_listener.put)
        m_listener.put(index);
    return index;
}

void BatchRows::setPaidByPix(QSet<int> sequences)
{
    // The changed rows are the symmetric difference of the old and new sets. With old {3,5} and
    // new {5,7}, rows 3 and 7 are put again and row 5 is not.
    QSet<int> both = sequences;
    both.intersect(m_paidByPix);
    QSet<int> changed = sequences;
    changed.unite(m_paidByPix).subtract(both);
    m_paidByPix = std::move(sequences);
    if (!m_listener.put)
        return;
    for (int sequence : std::as_const(changed))
        if (const int index = find(sequence); index >= 0)
            m_listener.put(index);
}

int BatchRows::find(int sequence) const
{
    if (!m_rows.columns)
        return -1;
    const int field = m_rows.columns->indexOf(u"cla_sequencia");
    if (field < 0)
        return -1;
    // Receipts just stored are at the end.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        if (m_rows[i].value(field).toInt() == sequence)
            return i;
    return -1;
}

void BatchRows::select(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_current = row;
}

} // namespace orv::cashier
