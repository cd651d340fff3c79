/*
 * Sends each printout to the receipt printer as its own job on the given port, and prints
 * authentication steps one job per mode.
 */
#include "cashier/printer/ReceiptPrinter.h"

#include "cashier/printer/Printouts.h"

#include <utility>

namespace orv::cashier {

ReceiptPrinter::ReceiptPrinter(PrinterPortMap ports, QString port)
    : m_ports(std::move(ports)), m_port(std::move(port))
{
}

void ReceiptPrinter::print(const QByteArray& printout) const
{
    if (printout.isEmpty())
        return;
    // The job exists only for this call and is closed before it returns.
    PrintJob job(m_ports, m_port);
    job.write(printout);
    job.flush();
    job.close();
}

void ReceiptPrinter::authenticate(const QString& authLine, QStringView modes) const
{
    // An unknown mode makes an empty printout, which print skips.
    for (const QChar mode : modes)
        print(authenticationStep(mode, authLine));
}

} // namespace orv::cashier
