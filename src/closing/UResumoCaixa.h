#pragma once

#include "closing/SummaryWindow.h"

namespace orv::closing {

// F11 on the entry screen: the cash summary with the totals of CAIXA_RESUMO, or of TOTAL_DISCRIMINADO for
// organization 0392.
class TfrmResumoCaixa : public SummaryWindow
{
    Q_OBJECT
public:
    TfrmResumoCaixa(Database& db, const SessionSettings& session, PrinterPortMap ports, BatchKey batch,
                    QString operatorName, QWidget* parent = nullptr);
};

} // namespace orv::closing
