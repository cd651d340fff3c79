#include "reports/URelatDiferencasCaixa.h"

#include "common/Clock.h"
#include "reports/ReportWindowParts.h"
#include "reports/catalog/DrawerCountReports.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"

#include <QPushButton>

namespace orv::reports {

TfrmRelatDiferencasCaixa::TfrmRelatDiferencasCaixa(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setUpDialog(this, QStringLiteral("frmRelatDiferencasCaixa"),
                QStringLiteral("ORV - Relatório [Diferenças de Caixa]"));
    DateEdtInicial =
        dateEdit(this, QStringLiteral("DateEdtInicial"), QStringLiteral("Data inicial dos lotes"));
    DateEdtFinal = dateEdit(this, QStringLiteral("DateEdtFinal"), QStringLiteral("Data final dos lotes"));
    layOutDateRangeDialog(
        this, dateRangeGroup(this, QStringLiteral("Período dos Lotes"), DateEdtInicial, DateEdtFinal),
        DateEdtInicial, DateEdtFinal, BtnEmitir, BtnFechar, QStringLiteral("BtnEmitir"),
        QStringLiteral("BtnFechar"));
    connect(BtnEmitir, &QPushButton::clicked, this, guarded(this, &TfrmRelatDiferencasCaixa::BtnEmitirClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
}

void TfrmRelatDiferencasCaixa::BtnEmitirClick()
{
    if (!requireDates(this, DateEdtInicial, DateEdtFinal))
        return;
    const QDate from = DateEdtInicial->date();
    const QDate to = DateEdtFinal->date();
    if (produceAndShow(this, [&] { return diferencasCaixa(m_db, from, to, Clock::now()); }) ==
        Outcome::NoRows)
        DateEdtInicial->setFocus();
}

} // namespace orv::reports
