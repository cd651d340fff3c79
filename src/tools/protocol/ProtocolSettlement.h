#pragma once

#include "common/Money.h"
#include "data/Database.h"

#include <QDate>
#include <QString>

#include <memory>

namespace orv {

struct SettlementTotals
{
    bool receiptsFound = false; // paid protocol receipts on that day, whether or not their slips exist
    int count = 0;              // slips settled
    Money total;
};

// When the protocol database's connection lacks a setting, the message that names it (which field of
// the system parameters to fill in); empty when every part is there. Said before any connection is tried.
QString missingProtocolSetting(const QString& protocolDatabase);

// Copies the protocol slips paid at the desk on one day into the protocol system's database, after
// clearing there the slips of that day's reversed receipts. The main database is only read; the protocol
// database is written slip by slip, each update committed on its own. The connection lives as long as the
// object.
class ProtocolSettlement
{
public:
    // Connects to the protocol database; throws DatabaseError.
    ProtocolSettlement(Database& main, const ConnectionSettings& protocol);
    ~ProtocolSettlement();

    // The year's two-character protocol code of the protocol database's CONTROLE; empty without a row.
    QString protocolCode(int year);
    // Empties the payment columns of the slips of the day's reversed protocol receipts.
    void clearReversed(QDate day, const QString& protocolCode);
    // Settles the slips of the day's paid protocol receipts, in desk, operator and sequence order.
    SettlementTotals settlePaid(QDate day, const QString& protocolCode);

    // The name the protocol database gives the slips' credit-date column (gr_dtcredito or gr_dt_credito).
    QString creditDateColumn();

private:
    Rows protocolReceipts(QDate day, const QString& protocolCode, bool reversed);
    Database& m_main;
    std::unique_ptr<Database> m_protocol;
    QString m_creditDateColumn;
};

} // namespace orv
