#pragma once

#include "common/Money.h"
#include "data/BatchKey.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace orv {
class Database;
}

namespace orv::panel {

// One desk's batch as the treasurer follows it. Amounts are those the rest of the program gives: the
// receipts and what they took are the cash summary's "Total em Caixa" (normal receipts not reversed,
// income less outflow), split by how each was paid; the expected cash is the drawer count's own rule.
struct DeskRow
{
    BatchKey batch;
    QString operatorName;
    QString situation; // "Aberto", "Reaberto", "Fechado"
    QString openedAt;  // clo_hora
    qint64 receipts = 0;
    Money received; // cash + cheque + pix + other
    Money cash;
    Money cheque;
    Money pix; // from the PIX payments received (caixa_pix)
    Money other;
    qint64 reversals = 0;
    Money reversed;
    Money expectedCash;
    QString lastReceiptAt; // hh:mm:ss; empty before the first receipt
    // A closed batch's last drawer count.
    std::optional<Money> counted;
    std::optional<Money> difference;
    // Normal receipts not reversed, by the hour they were authenticated (0 to 23).
    std::array<qint64, 24> perHour{};

    bool closed() const { return situation == QStringLiteral("Fechado"); }
};

// The sum of the rows: counts and amounts added, the counted cash and difference of the closed rows.
DeskRow totalsOf(const QList<DeskRow>& rows);

// One row for scripts: names and amounts as plain text ("1234.50"), times as shown.
QJsonObject toJson(const DeskRow& row);

// The batches of a date, and every batch still open whatever its date, by desk, operator and date. Each
// refresh reads a fingerprint of every batch (its row, and the count, last sequence, payments, reversals,
// PIX payments and drawer counts of what it holds) and reads in full only the batches whose fingerprint
// changed since the last refresh.
class TreasuryPanel
{
public:
    explicit TreasuryPanel(Database& db) : m_db(db) {}

    // True when anything shown changed. Ends its read transaction: nothing stays held between refreshes.
    bool refresh(const QDate& date);
    const QList<DeskRow>& rows() const { return m_rows; }
    QDate date() const { return m_date; }
    // Batches read in full by the last refresh.
    int lastReadInFull() const { return m_readInFull; }

private:
    DeskRow readBatch(const BatchKey& key, const QString& situation, const QString& openedAt,
                      const QString& operatorName);

    Database& m_db;
    QDate m_date;
    QList<DeskRow> m_rows;
    QHash<QString, QString> m_fingerprints; // by batch
    int m_readInFull = 0;
};

} // namespace orv::panel
