#pragma once

#include "reports/PeriodFilterWindow.h"

class QLineEdit;

namespace orv::reports {

// The entries of a period by tax, year and taxpayer code.
class TfrmRelatLanctosCaixaContribuinte : public PeriodFilterWindow
{
    Q_OBJECT

public:
    explicit TfrmRelatLanctosCaixaContribuinte(Database& db, QWidget* parent = nullptr);

private:
    ReportResult produce() override;

    QLineEdit* CurrencyEdTTributo = nullptr;
    QLineEdit* CurrencyEdtAno = nullptr;
    QLineEdit* CurrencyEdtCodContribuinte = nullptr;
};

} // namespace orv::reports
