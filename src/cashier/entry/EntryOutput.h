#pragma once

#include "cashier/dailylog/DailyLog.h"
#include "cashier/receipt/BatchStore.h"
#include "closing/summary/CashSummary.h"
#include "common/PrinterPort.h"
#include "common/Prompter.h"
#include "data/Checkpoints.h"
#include "data/Database.h"

namespace orv {
struct SessionSettings;
}

namespace orv::cashier {

// What the entry screen hands outside the database: printouts on the station's receipt printer, lines of
// the daily log and, at a closing, its seal beside the log. A failure is told to the cashier and never
// undoes what was stored.
class EntryOutput
{
public:
    EntryOutput(PrinterPortMap ports, SessionSettings& session, Prompter& prompter, LogLayout layout);

    void print(const QByteArray& printout);
    // An authentication line in the printing modes given; false when the printer failed (reported).
    bool authenticate(const QString& line, QStringView modes);
    // The closing summary; false when the printer failed (reported).
    bool printSummary(const closing::PrintoutHeading& heading, const closing::CashSummary& summary);
    void reportPrinterFailure(const std::exception& error, bool receiptStored);

    void log(const Row& receipt);
    // The receipts of `batch` after the last one the log holds, marked late.
    void logMissed(const BatchKey& batch, const Rows& receipts);
    // Into `sealPath`, or beside the daily log when it is empty (and nowhere without one).
    void keepSeal(const BatchKey& batch, const ClosingSeal& seal,
                  const std::optional<journal::Checkpoint>& checkpoint, const QString& sealPath = {});

private:
    PrinterPortMap m_ports;
    SessionSettings& m_session;
    Prompter& m_prompter;
    LogLayout m_layout;
};

} // namespace orv::cashier
