#include "reports/URelatDiferencasCaixa.h"

#include "common/Clock.h"
#include "reports/ReportWindowParts.h"
#include "reports/catalog/DrawerCountReports.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::reports {

TfrmRelatDiferencasCaixa::TfrmRelatDiferencasCaixa(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setUpDialog(this, QStringLiteral("frmRelatDiferencasCaixa"),
                QStringLiteral("ORV - Relatório [Diferenças de Caixa]"));
    DateEdtInicial =
        dateEdit(this, QStringLiteral("DateEdtInicial"), QStringLiteral("Data inicial dos lotes"));
    DateEdtFinal = dateEdit(this, QStringLiteral("DateEdtFinal"), QStringLiteral("Data final dos lotes"));
    auto* period = new QGroupBox(QStringLiteral("Período dos Lotes"), this);
    auto* row = new QHBoxLayout(period);
    row->addWidget(new QLabel(QStringLiteral("Inicial"), period));
    row->addWidget(DateEdtInicial);
    row->addWidget(new QLabel(QStringLiteral("à"), period));
    row->addWidget(new QLabel(QStringLiteral("Final"), period));
    row->addWidget(DateEdtFinal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(period);
    layout->addLayout(
        buttonRow(this, BtnEmitir, BtnFechar, QStringLiteral("BtnEmitir"), QStringLiteral("BtnFechar")));
    connect(BtnEmitir, &QPushButton::clicked, this, guarded(this, &TfrmRelatDiferencasCaixa::BtnEmitirClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
    setTabOrder(DateEdtInicial, DateEdtFinal);
    setTabOrder(DateEdtFinal, BtnEmitir);
    setTabOrder(BtnEmitir, BtnFechar);
    installKeyRules(this);
    centerOnScreen(this);
}

void TfrmRelatDiferencasCaixa::BtnEmitirClick()
{
    if (!DateEdtInicial->date().isValid()) {
        showMessage(this, QStringLiteral("Informe a data inicial."), MsgIcon::Error, atencao);
        DateEdtInicial->setFocus();
        return;
    }
    if (!DateEdtFinal->date().isValid()) {
        showMessage(this, QStringLiteral("Informe a data final."), MsgIcon::Error, atencao);
        DateEdtFinal->setFocus();
        return;
    }
    const QDate from = DateEdtInicial->date();
    const QDate to = DateEdtFinal->date();
    if (produceAndShow(this, [&] { return diferencasCaixa(m_db, from, to, Clock::now()); }) ==
        Outcome::NoRows)
        DateEdtInicial->setFocus();
}

} // namespace orv::reports
