#pragma once

#include "reports/BatchReportWindow.h"

namespace orv {
struct SessionSettings;
}

namespace orv::reports {

// One batch summed by revenue and movement, with the batch totals and the payment forms.
class TfrmRelatResumoCaixa : public BatchReportWindow
{
    Q_OBJECT

public:
    TfrmRelatResumoCaixa(Database& db, const SessionSettings& session, QWidget* parent = nullptr);
};

} // namespace orv::reports
