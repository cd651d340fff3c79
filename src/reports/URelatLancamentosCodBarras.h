#pragma once

#include "reports/BatchReportWindow.h"

namespace orv {
struct SessionSettings;
}

namespace orv::reports {

// The bar-code receipts of one batch, each with its amount broken down.
class TfrmRelatLancamentosCodBarras : public BatchReportWindow
{
    Q_OBJECT

public:
    TfrmRelatLancamentosCodBarras(Database& db, const SessionSettings& session, QWidget* parent = nullptr);
};

} // namespace orv::reports
