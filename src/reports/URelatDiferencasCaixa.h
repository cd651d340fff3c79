#pragma once

#include "reports/ReportWindowParts.h"

#include <QDialog>

namespace orv::reports {

// The drawer counts of a period: the differences per cashier and day, with totals.
class TfrmRelatDiferencasCaixa : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRelatDiferencasCaixa(Database& db, QWidget* parent = nullptr);

private:
    void BtnEmitirClick();

    Database& m_db;
    DateEdit* DateEdtInicial = nullptr;
    DateEdit* DateEdtFinal = nullptr;
    QPushButton* BtnEmitir = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv::reports
