#include "reports/URelatLanctosCaixaValor.h"

#include "common/Clock.h"
#include "reports/ReportWindowParts.h"
#include "reports/catalog/PeriodReports.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::reports {

TfrmRelatLanctosCaixaValor::TfrmRelatLanctosCaixaValor(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setUpDialog(this, QStringLiteral("frmRelatLanctosCaixaValor"),
                QStringLiteral("Relatório de Lançamentos do Caixa por Valor"));
    CurrencyEdtVrIni = new CurrencyEdit(2, this);
    CurrencyEdtVrIni->setObjectName(QStringLiteral("CurrencyEdtVrIni"));
    CurrencyEdtVrIni->setToolTip(QStringLiteral("Valor de pesquisa inicial"));
    CurrencyEdtVrFinal = new CurrencyEdit(2, this);
    CurrencyEdtVrFinal->setObjectName(QStringLiteral("CurrencyEdtVrFinal"));
    CurrencyEdtVrFinal->setToolTip(QStringLiteral("Valor de pesquisa final"));
    auto* values = new QGroupBox(QStringLiteral("Faixa de Valores Lançados"), this);
    auto* valuesRow = new QHBoxLayout(values);
    valuesRow->addWidget(new QLabel(QStringLiteral("Inicial:"), values));
    valuesRow->addWidget(CurrencyEdtVrIni);
    valuesRow->addSpacing(12);
    valuesRow->addWidget(new QLabel(QStringLiteral("Final:"), values));
    valuesRow->addWidget(CurrencyEdtVrFinal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(values);
    layout->addWidget(periodGroup(this, DateEdtDataIni, DateEdtDataFim));
    layout->addWidget(barcodeNote(this));
    layout->addLayout(
        buttonRow(this, BtnEmitir, BtnFechar, QStringLiteral("BtnEmitir"), QStringLiteral("BtnFechar")));
    connect(BtnEmitir, &QPushButton::clicked, this,
            guarded(this, &TfrmRelatLanctosCaixaValor::BtnEmitirClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
    setTabOrder(CurrencyEdtVrIni, CurrencyEdtVrFinal);
    setTabOrder(CurrencyEdtVrFinal, DateEdtDataIni);
    setTabOrder(DateEdtDataIni, DateEdtDataFim);
    setTabOrder(DateEdtDataFim, BtnEmitir);
    setTabOrder(BtnEmitir, BtnFechar);
    installKeyRules(this);
    centerOnScreen(this);
}

void TfrmRelatLanctosCaixaValor::BtnEmitirClick()
{
    const ValueFilter filter{CurrencyEdtVrIni->value(), CurrencyEdtVrFinal->value(), DateEdtDataIni->date(),
                             DateEdtDataFim->date()};
    if (produceAndShow(this, [&] { return lancamentosPorValor(m_db, filter, Clock::now()); }) ==
        Outcome::Prepared)
        BtnFechar->setFocus();
}

} // namespace orv::reports
