#pragma once

#include "closing/summary/CashSummary.h"
#include "common/PrinterPort.h"
#include "data/BatchKey.h"

#include <QDialog>

namespace orv {
class Database;
struct SessionSettings;
} // namespace orv

namespace orv::closing {

// F11 on the entry screen: what the batch has taken so far, revenue by revenue, with the batch totals, and
// the same summary printed on the receipt printer ("Imprimir"). Reads only; filled once, when shown.
class TfrmResumoCaixa : public QDialog
{
    Q_OBJECT
public:
    // `batch` is the entry screen's batch in use (incomplete: an empty window); `operatorName` and
    // `batchDateText` as the entry screen shows them. The printer is the session's port in `ports`.
    TfrmResumoCaixa(Database& db, const SessionSettings& session, PrinterPortMap ports, BatchKey batch,
                    QString operatorName, QWidget* parent = nullptr);

    // (members added by the implementation)
};

} // namespace orv::closing
