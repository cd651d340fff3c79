#pragma once

#include "closing/SummaryWindow.h"

namespace orv::closing {

// F11 on the client-variant entry screen of organization 3248: the cash summary with the totals of
// RESUMO_KVL, the protocol slips on a line of their own.
class TfrmResumoCaixaKVL : public SummaryWindow
{
    Q_OBJECT
public:
    TfrmResumoCaixaKVL(Database& db, const SessionSettings& session, PrinterPortMap ports, BatchKey batch,
                       QString operatorName, QWidget* parent = nullptr);
};

} // namespace orv::closing
