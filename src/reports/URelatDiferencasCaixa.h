#pragma once

#include "reports/DateRangeReportWindow.h"

namespace orv::reports {

// The drawer counts of a period: the differences per cashier and day, with totals.
class TfrmRelatDiferencasCaixa : public DateRangeReportWindow
{
    Q_OBJECT

public:
    explicit TfrmRelatDiferencasCaixa(Database& db, QWidget* parent = nullptr);
};

} // namespace orv::reports
