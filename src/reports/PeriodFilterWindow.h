#pragma once

#include "reports/catalog/ReportParts.h"

#include <QDialog>

class QPushButton;
class QVBoxLayout;

namespace orv {
class Database;
class DateEdit;
} // namespace orv

namespace orv::reports {

// A report window of filters over the payment period: the filters, "Período de Pagamento", the bar-code
// note, "&Emitir Relatório" and "&Fechar". Emitir produces the report with the filters as typed; once a
// report is shown the focus goes to Fechar.
class PeriodFilterWindow : public QDialog
{
    Q_OBJECT

protected:
    PeriodFilterWindow(Database& db, QWidget* parent, const QString& name, const QString& caption);

    // Lays the window out under `filters`; the tab order runs through the filters to `lastFilter`, then the
    // dates and the buttons.
    void layOut(QWidget* filters, QWidget* lastFilter);
    virtual ReportResult produce() = 0;

    Database& m_db;
    DateEdit* DateEdtDataIni = nullptr;
    DateEdit* DateEdtDataFim = nullptr;
    QPushButton* BtnEmitir = nullptr;
    QPushButton* BtnFechar = nullptr;

private:
    void BtnEmitirClick();
};

} // namespace orv::reports
