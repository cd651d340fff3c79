#pragma once

#include "reports/ReportWindowParts.h"

#include <QDialog>

namespace orv::reports {

// The water authority's entries of a period, day by day and revenue by revenue.
class TfrmRelatLanctosHULB : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRelatLanctosHULB(Database& db, QWidget* parent = nullptr);

private:
    void BitBtnEmitirRelatorioClick();

    Database& m_db;
    DateEdit* JvDateEdtInicial = nullptr;
    DateEdit* JvDateEdtFinal = nullptr;
    QPushButton* BitBtnEmitirRelatorio = nullptr;
    QPushButton* BitBtnFechar = nullptr;
};

} // namespace orv::reports
