#pragma once

#include "reports/ReportWindowParts.h"

#include <QDialog>

namespace orv::reports {

// Ferramentas > Verificar Integridade: the journal checked against the rows for the batches of a period
// (either date may be left blank), the result shown as a report.
class TfrmVerificarIntegridade : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmVerificarIntegridade(Database& db, QWidget* parent = nullptr);

private:
    void BtnVerificarClick();

    Database& m_db;
    DateEdit* DateEdtDataIni = nullptr;
    DateEdit* DateEdtDataFim = nullptr;
    QPushButton* BtnVerificar = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv::reports
