#pragma once

#include "cashier/entry/EntryRules.h"
#include "cashier/receipt/BatchStore.h"
#include "data/BatchKey.h"

#include <optional>

namespace orv::cashier {

// The situation of the batch in use (clo_situacao "A" or "F").
enum class BatchSituation
{
    None,
    Open,
    Closed
};

// The batch totals panel.
struct BatchFigures
{
    qint64 count = 0;
    Money value;
    bool operator==(const BatchFigures&) const = default;
};

// The batch the entry screen shows: worked in here (marked in use by this station), or only viewed (closed,
// or reached by the batch query), with its totals. The batch marker this station wrote is the only one it
// ever removes.
class EntryBatch
{
public:
    explicit EntryBatch(Database& db) : m_store(db), m_db(db) {}

    BatchStore& store() { return m_store; }
    BatchKey key() const { return m_key; }
    BatchSituation situation() const { return m_situation; }
    // A batch is shown (desk and operator set), in use here or only viewed.
    bool isSet() const { return m_key.desk != 0 && m_key.operatorCode != 0; }
    // This station marked the batch shown in use (CAIXA_ABERTO written by it).
    bool held() const { return m_marked && *m_marked == m_key; }
    bool marks(const BatchKey& key) const { return m_marked == key; }
    // The batch receipts go into: open and held here.
    std::optional<BatchKey> inUse() const;

    // A batch shown for viewing: closed, or one of the query.
    void view(const BatchKey& key, BatchSituation situation);
    // Marked in use here and shown to work in; a batch this station held before is given back.
    void work(const BatchKey& key);
    // Nothing shown: the key's desk and operator cleared, the date kept.
    void forget();
    // Nothing shown before a batch is opened.
    void clear();
    // The batch held here was closed.
    void closed(const ClosingSeal& seal);
    const ClosingSeal& seal() const { return m_seal; }
    void unmarkOwn();

    // The totals panel; a failed read leaves the message to show (and the panel as it was).
    const std::optional<BatchFigures>& totals() const { return m_totals; }
    bool totalsFailed() const { return m_totalsFailed; }
    std::optional<QString> readTotals(closing::TotalsProcedure procedure);
    void clearTotals() { m_totals.reset(); }

    // The batch query (Ctrl+Alt+Shift+F10): the batches of a year, browsed one by one.
    bool query(int year);
    // The queried batch at `index`, now the one shown; nothing when outside the query.
    std::optional<Row> browse(int index);
    int browsed() const { return m_queryIndex; }
    bool browsing() const { return m_queryIndex >= 0; }
    bool hasPrevious() const { return m_queryIndex > 0; }
    bool hasNext() const { return m_queryIndex >= 0 && m_queryIndex < m_query.size() - 1; }
    void forgetQuery();

private:
    BatchStore m_store;
    Database& m_db;
    BatchKey m_key; // batchDesk, batchOperator, batchDate
    BatchSituation m_situation = BatchSituation::None;
    // The batch whose CAIXA_ABERTO row this station wrote. A batch browsed or reopened here may be marked by
    // another station.
    std::optional<BatchKey> m_marked;
    ClosingSeal m_seal; // the last closing's, for its printout
    std::optional<BatchFigures> m_totals;
    bool m_totalsFailed = false;
    Rows m_query;
    int m_queryIndex = -1;
};

} // namespace orv::cashier
