#pragma once

#include "reports/BatchReportWindow.h"

namespace orv {
struct SessionSettings;
}

namespace orv::reports {

// Every receipt of one batch, with the cash total and the inflows and outflows by movement.
class TfrmRelatLancamentosCaixa : public BatchReportWindow
{
    Q_OBJECT

public:
    TfrmRelatLancamentosCaixa(Database& db, const SessionSettings& session, QWidget* parent = nullptr);
};

} // namespace orv::reports
