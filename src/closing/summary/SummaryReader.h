#pragma once

#include "closing/summary/CashSummary.h"

#include <QList>

namespace orv {
class Database;
}

namespace orv::closing {

// What the cash summary reads from the database for one batch; it writes nothing.
class SummaryReader
{
public:
    explicit SummaryReader(Database& db) : m_db(db) {}

    // The batch's CAIXA_RESUMO_LANCTOS rows of registered revenues, by revenue and movement order.
    QList<SummaryRow> rows(const BatchKey& key);
    // The one row of the totals procedure.
    BatchTotals totals(const BatchKey& key, TotalsProcedure procedure);
    // Both, as the summary window keeps them from the moment it is shown.
    CashSummary summary(const BatchKey& key, TotalsProcedure procedure);
    // clo_situacao is 'F'.
    bool isBatchClosed(const BatchKey& key);

private:
    Database& m_db;
};

} // namespace orv::closing
