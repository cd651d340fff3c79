#pragma once

#include "reports/PeriodFilterWindow.h"

namespace orv {
class CurrencyEdit;
} // namespace orv

namespace orv::reports {

// The entries of a period by a range of launched values.
class TfrmRelatLanctosCaixaValor : public PeriodFilterWindow
{
    Q_OBJECT

public:
    explicit TfrmRelatLanctosCaixaValor(Database& db, QWidget* parent = nullptr);

private:
    ReportResult produce() override;

    CurrencyEdit* CurrencyEdtVrIni = nullptr;
    CurrencyEdit* CurrencyEdtVrFinal = nullptr;
};

} // namespace orv::reports
