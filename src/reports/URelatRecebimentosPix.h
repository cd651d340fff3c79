#pragma once

#include "reports/DateRangeReportWindow.h"

namespace orv::reports {

// The payments received by PIX in a period, with their identifiers, for the bank's statement.
class TfrmRelatRecebimentosPix : public DateRangeReportWindow
{
    Q_OBJECT

public:
    explicit TfrmRelatRecebimentosPix(Database& db, QWidget* parent = nullptr);
};

} // namespace orv::reports
