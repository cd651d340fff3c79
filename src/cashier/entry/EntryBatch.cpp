/*
 * Keeps two things apart: the batch the screen shows (key and situation) and the batch this
 * station marked in use. Only work() sets the mark, giving back any other batch it held through
 * the store, and closed() drops it. The query and browse calls load a year's batches and move the
 * shown key from row to row without touching the mark. readTotals fills the totals panel from the
 * summary reader for the key shown.
 */
#include "cashier/entry/EntryBatch.h"

#include "closing/summary/SummaryReader.h"

namespace orv::cashier {

namespace {

// "A" is open and "F" closed; any other letter, an empty one included, reads as None.
BatchSituation situationOf(QStringView letter)
{
    if (letter == u"A")
        return BatchSituation::Open;
    if (letter == u"F")
        return BatchSituation::Closed;
    return BatchSituation::None;
}

} // namespace

std::optional<BatchKey> EntryBatch::inUse() const
{
    // A browsed or viewed batch that another station marked gives nothing here, even when it is
    // open.
    if (!isSet() || m_situation != BatchSituation::Open || !held())
        return std::nullopt;
    return m_key;
}

void EntryBatch::view(const BatchKey& key, BatchSituation situation)
{
    m_key = key;
    m_situation = situation;
}

void EntryBatch::work(const BatchKey& key)
{
    // One batch at a time: a batch this station left behind (browsing past it) is given back now.
    if (m_marked != key)
        unmarkOwn();
    m_marked = key;
    m_key = key;
    m_situation = BatchSituation::Open;
    // Working ends browsing: the query is dropped, so browsing(), hasPrevious() and hasNext() all
    // turn false.
    forgetQuery();
}

void EntryBatch::forget()
{
    m_key.desk = 0;
    m_key.operatorCode = 0;
    m_situation = BatchSituation::None;
}

void EntryBatch::clear()
{
    m_key = {};
    m_situation = BatchSituation::None;
    m_queryIndex = -1;
}

void EntryBatch::closed(const ClosingSeal& seal)
{
    m_seal = seal;
    // The mark goes only when it is on the batch shown; a mark on another batch stays until
    // unmarkOwn().
    if (m_marked == m_key)
        m_marked.reset();
    m_situation = BatchSituation::Closed;
}

void EntryBatch::unmarkOwn()
{
    if (m_marked)
        m_store.unmark(*m_marked);
    m_marked.reset();
}

std::optional<QString> EntryBatch::readTotals(closing::TotalsProcedure procedure)
{
    m_totalsFailed = false;
    try {
        const closing::BatchTotals totals = closing::SummaryReader(m_db).totals(m_key, procedure);
        // TotalDiscriminado takes count and value from the one R_VRTOTCX figure; any other
        // procedure takes the count from R_VRRECEITAS and the value from R_VRCAIXA.
        if (procedure == closing::TotalsProcedure::TotalDiscriminado) {
            const closing::Figure cash = totals.figure(QStringLiteral("R_VRTOTCX"));
            m_totals = BatchFigures{cash.quantity, cash.value};
        } else {
            m_totals = BatchFigures{totals.figure(QStringLiteral("R_VRRECEITAS")).quantity,
                                    totals.figure(QStringLiteral("R_VRCAIXA")).value};
        }
        return std::nullopt;
    } catch (const DatabaseError& error) {
        // m_totals is left as it was, so the panel keeps its last figures beside the message.
        m_totalsFailed = true;
        return error.message();
    }
}

bool EntryBatch::query(int year)
{
    m_query = m_store.batchesOfYear(year);
    if (m_query.isEmpty()) {
        m_queryIndex = -1;
        return false;
    }
    return true;
}

std::optional<Row> EntryBatch::browse(int index)
{
    // An index outside the query leaves the shown key, situation and index as they were.
    if (index < 0 || index >= m_query.size())
        return std::nullopt;
    m_queryIndex = index;
    const Row& batch = m_query[index];
    m_key = {int(batch.toInt(u"clo_caixa")), int(batch.toInt(u"clo_operador")), batch.toDate(u"clo_data")};
    m_situation = situationOf(batch.toString(u"clo_situacao"));
    return batch;
}

void EntryBatch::forgetQuery()
{
    m_query = {};
    m_queryIndex = -1;
}

} // namespace orv::cashier
