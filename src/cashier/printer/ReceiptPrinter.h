#pragma once

#include "common/PrinterPort.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace orv::cashier {

// The station's receipt printer: every printout is one print job on the session's port (open, write, flush,
// close); nothing stays open between printouts. A port that cannot be opened or written throws PrinterError,
// which the caller reports; the printout stops there and nothing is retried.
class ReceiptPrinter
{
public:
    ReceiptPrinter(PrinterPortMap ports, QString port);

    // An empty printout (an unknown authentication mode, a transfer receipt without rows) sends nothing.
    void print(const QByteArray& printout) const;

    // The authentication steps in the order given, each its own print job: "CF" a copy of a receipt or of a
    // normal reversal, "FC" a copy of a registration's reversal, "A" the final feed, "CFA" a reprint.
    void authenticate(const QString& authLine, QStringView modes) const;

private:
    PrinterPortMap m_ports;
    QString m_port;
};

} // namespace orv::cashier
