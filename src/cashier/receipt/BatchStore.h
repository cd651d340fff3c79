#pragma once

#include "common/Money.h"
#include "data/BatchKey.h"
#include "data/Database.h"
#include "data/Journal.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

namespace orv::cashier {

// What a closing leaves for its printout and the heads file.
struct ClosingSeal
{
    bool recorded = false;     // the database keeps the journal: the other members are set
    journal::Head batchHead;   // the batch chain's last event, the closing's own
    Money perpetualTotal;      // the desk's running total over its closings
    QString fingerprint;       // the station key's, the first time it closes in this database; else empty
};

// What the entry screen reads and writes about batches (CAIXA_LOTES) and the batch-in-use marker
// (CAIXA_ABERTO). Every write commits at once with its journal events; database errors propagate.
class BatchStore
{
public:
    explicit BatchStore(Database& db) : m_db(db) {}

    // "SELECT * FROM caixa_aberto WHERE cab_caixa = :p_caixa AND cab_operador = :p_operador AND cab_data
    // = :p_data" has a row.
    bool inExecution(const BatchKey& key);
    // "select first 1 clo_data from caixa_lotes order by clo_data desc"; invalid when there is no batch.
    QDate latestBatchDate();
    // "SELECT * FROM caixa_lotes WHERE clo_caixa = :p_caixa AND clo_operador = :p_operador AND clo_data =
    // :p_data".
    std::optional<Row> batch(const BatchKey& key);

    enum class Marking
    {
        Marked,
        InUse // the CAIXA_ABERTO key (or the new batch's key) is taken: another station works in it
    };

    // A new batch: its CAIXA_ABERTO row first, then "INSERT INTO caixa_lotes VALUES (:p_caixa,
    // :p_operador, :p_data, :p_hora, 'A', null, null, null)", both in one write scope. Two stations
    // opening the same batch at once: the second fails on a key and gets InUse, with nothing stored.
    Marking openNew(const BatchKey& key, const QTime& openedAt);
    // Resuming an open batch: "INSERT INTO caixa_aberto VALUES (:p_caixa, :p_operador, :p_data)"; a row
    // already there (another station, or one that stopped without leaving) gives InUse.
    Marking markInUse(const BatchKey& key);
    // "DELETE FROM caixa_aberto WHERE cab_caixa = :p_caixa AND cab_operador = :p_operador AND cab_data =
    // :p_data".
    void unmark(const BatchKey& key);
    // Alt+F3: situation 'A', closing date and time null, clo_reaberto = the given day.
    void reopen(const BatchKey& key, const QDate& today);
    // Alt+F12: situation 'F' with the closing date and time (text), then the marker removed, then
    // `alsoStore` (the drawer count), then the closing's events: all in one write scope. `supervisor`: who
    // approved the count's difference, named in the batch's closing event.
    ClosingSeal close(const BatchKey& key, const QDate& today, const QTime& now,
                      const std::function<void()>& alsoStore = {}, const QString& supervisor = {});
    // The batch query of a year: "SELECT a.*, b.bco_nome Caixa, c.ope_nome Operador FROM caixa_lotes a,
    // bancos b, operadores c WHERE EXTRACT(YEAR FROM clo_data) = :p_exercicio AND ... ORDER BY clo_data".
    Rows batchesOfYear(int year);

    // The batch panel's look-ups: bco_nome of a 'P' desk, ope_nome of an operator.
    std::optional<QString> deskName(qint64 code);
    std::optional<QString> operatorName(qint64 code);

private:
    Database& m_db;
};

} // namespace orv::cashier
