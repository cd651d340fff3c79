#include "cashier/entry/EntryOutput.h"

#include "cashier/entry/EntryTexts.h"
#include "cashier/printer/ReceiptPrinter.h"
#include "data/SessionSettings.h"

#include <algorithm>

namespace orv::cashier {

EntryOutput::EntryOutput(PrinterPortMap ports, SessionSettings& session, Prompter& prompter, LogLayout layout)
    : m_ports(std::move(ports)), m_session(session), m_prompter(prompter), m_layout(layout)
{
}

void EntryOutput::print(const QByteArray& printout)
{
    try {
        ReceiptPrinter(m_ports, m_session.printerPort).print(printout);
    } catch (const PrinterError& error) {
        reportPrinterFailure(error, false);
    }
}

bool EntryOutput::authenticate(const QString& line, QStringView modes)
{
    try {
        ReceiptPrinter(m_ports, m_session.printerPort).authenticate(line, modes);
        return true;
    } catch (const PrinterError& error) {
        reportPrinterFailure(error, true);
        return false;
    }
}

bool EntryOutput::printSummary(const closing::PrintoutHeading& heading, const closing::CashSummary& summary)
{
    try {
        closing::printSummary(m_ports, m_session.printerPort, heading, summary);
        return true;
    } catch (const PrinterError& error) {
        reportPrinterFailure(error, false);
        return false;
    }
}

void EntryOutput::reportPrinterFailure(const std::exception& error, bool receiptStored)
{
    m_prompter.error(printFailureText(error) + (receiptStored ? entryText::receiptKept : QString()));
}

void EntryOutput::log(const Row& receipt)
{
    if (m_session.logFilePath.isEmpty())
        return;
    const LogResult result = appendLogLine(m_session.logFilePath, LogEntry::fromRow(receipt), m_layout);
    if (result.failed())
        m_prompter.error(result.message());
}

// The program can end between a receipt's commit and its log line: when the batch is next worked in here,
// the receipts after the last one logged get their lines, marked late. A batch with no line in this file is
// left alone: its receipts may have been logged in another station's folder.
void EntryOutput::logMissed(const BatchKey& batch, const Rows& receipts)
{
    if (m_session.logFilePath.isEmpty())
        return;
    const QSet<int> logged =
        loggedSequences(m_session.logFilePath, m_layout, batch.desk, batch.operatorCode, batch.date);
    if (logged.isEmpty())
        return;
    const int lastLogged = *std::max_element(logged.cbegin(), logged.cend());
    QList<const Row*> missed;
    for (const Row& row : receipts)
        if (row.toInt(u"cla_sequencia") > lastLogged)
            missed.append(&row);
    std::sort(missed.begin(), missed.end(), [](const Row* a, const Row* b) {
        return a->toInt(u"cla_sequencia") < b->toInt(u"cla_sequencia");
    });
    for (const Row* row : std::as_const(missed)) {
        const LogResult result = appendLateLogLine(m_session.logFilePath, LogEntry::fromRow(*row), m_layout);
        if (result.failed())
            return m_prompter.error(result.message());
    }
}

// The closing's seal goes beside the daily log as well, whatever becomes of its printout.
void EntryOutput::keepSeal(const BatchKey& batch, const ClosingSeal& seal,
                           const std::optional<journal::Checkpoint>& checkpoint, const QString& sealPath)
{
    if (!seal.recorded)
        return;
    const QString path = sealPath.isEmpty() ? sealFilePath(m_session.logFilePath) : sealPath;
    if (path.isEmpty())
        return;
    const LogResult result = appendSealLines(
        path, {batch.desk, batch.operatorCode, batch.date, seal.batchHead.number, seal.batchHead.short16(),
               seal.perpetualTotal, seal.fingerprint, checkpoint ? checkpoint->number : 0,
               checkpoint ? checkpoint->hash.left(16).toUpper() : QString()});
    if (result.failed())
        m_prompter.error(result.message());
}

} // namespace orv::cashier
