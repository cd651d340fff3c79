/*
 * A plain QDialog that asks for a payment period and runs lancamentosHulb on it, built from the
 * shared parts: dialog set-up, two date edits without tips, the date-range layout and the button
 * row. Emit checks both dates, then produces and shows the report, and puts focus back on the
 * start date when nothing matched.
 */
#include "reports/URelatLanctosHULB.h"

#include "common/Clock.h"
#include "reports/ReportWindowParts.h"
#include "reports/catalog/PeriodReports.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"

#include <QPushButton>

namespace orv::reports {

TfrmRelatLanctosHULB::TfrmRelatLanctosHULB(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setUpDialog(this, QStringLiteral("frmRelatLanctosHULB"), QStringLiteral("Relatório de Lançtos do HULB"));
    JvDateEdtInicial = dateEdit(this, QStringLiteral("JvDateEdtInicial"), QString());
    JvDateEdtFinal = dateEdit(this, QStringLiteral("JvDateEdtFinal"), QString());
    // layOutDateRangeDialog fills BitBtnEmitirRelatorio and BitBtnFechar through its reference
    // parameters, so the connects below must come after it.
    layOutDateRangeDialog(
        this, dateRangeGroup(this, QStringLiteral("Período de Pagamento"), JvDateEdtInicial, JvDateEdtFinal),
        JvDateEdtInicial, JvDateEdtFinal, BitBtnEmitirRelatorio, BitBtnFechar,
        QStringLiteral("BitBtnEmitirRelatorio"), QStringLiteral("BitBtnFechar"));
    connect(BitBtnEmitirRelatorio, &QPushButton::clicked, this,
            guarded(this, &TfrmRelatLanctosHULB::BitBtnEmitirRelatorioClick));
    connect(BitBtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
}

void TfrmRelatLanctosHULB::BitBtnEmitirRelatorioClick()
{
    if (!requireDates(this, JvDateEdtInicial, JvDateEdtFinal))
        return;
    // The lambda captures by reference; produceAndShow calls it before returning, while from and
    // to are still in scope.
    const QDate from = JvDateEdtInicial->date();
    const QDate to = JvDateEdtFinal->date();
    if (produceAndShow(this, [&] { return lancamentosHulb(m_db, from, to, Clock::now()); }) ==
        Outcome::NoRows)
        JvDateEdtInicial->setFocus();
}

} // namespace orv::reports
