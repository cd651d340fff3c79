#include "reports/URelatLanctosCaixaContribuinte.h"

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

TfrmRelatLanctosCaixaContribuinte::TfrmRelatLanctosCaixaContribuinte(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setUpDialog(this, QStringLiteral("frmRelatLanctosCaixaContribuinte"),
                QStringLiteral("Relatório de Lançamentos do Caixa por Contribuinte"));
    CurrencyEdTTributo =
        wholeNumberEdit(this, QStringLiteral("CurrencyEdTTributo"), QStringLiteral("Tributo"), 2);
    CurrencyEdtAno = wholeNumberEdit(this, QStringLiteral("CurrencyEdtAno"), QStringLiteral("Tributo"), 4);
    CurrencyEdtCodContribuinte = wholeNumberEdit(this, QStringLiteral("CurrencyEdtCodContribuinte"),
                                                 QStringLiteral("Valor de pesquisa final"), 9);
    auto* filters = new QGroupBox(QStringLiteral("Filtro da Pesquisa"), this);
    auto* grid = new QGridLayout(filters);
    grid->addWidget(new QLabel(QStringLiteral("Tributo/Ano:"), filters), 0, 0);
    auto* taxYear = new QHBoxLayout;
    taxYear->addWidget(CurrencyEdTTributo);
    taxYear->addWidget(new QLabel(QStringLiteral("/"), filters));
    taxYear->addWidget(CurrencyEdtAno);
    taxYear->addStretch();
    grid->addLayout(taxYear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cód. Contribuinte:"), filters), 1, 0);
    grid->addWidget(CurrencyEdtCodContribuinte, 1, 1, Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(periodGroup(this, DateEdtDataIni, DateEdtDataFim));
    layout->addWidget(barcodeNote(this));
    layout->addLayout(
        buttonRow(this, BtnEmitir, BtnFechar, QStringLiteral("BtnEmitir"), QStringLiteral("BtnFechar")));
    connect(BtnEmitir, &QPushButton::clicked, this,
            guarded(this, &TfrmRelatLanctosCaixaContribuinte::BtnEmitirClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
    setTabOrder(CurrencyEdTTributo, CurrencyEdtAno);
    setTabOrder(CurrencyEdtAno, CurrencyEdtCodContribuinte);
    setTabOrder(CurrencyEdtCodContribuinte, DateEdtDataIni);
    setTabOrder(DateEdtDataIni, DateEdtDataFim);
    setTabOrder(DateEdtDataFim, BtnEmitir);
    setTabOrder(BtnEmitir, BtnFechar);
    installKeyRules(this);
    centerOnScreen(this);
}

void TfrmRelatLanctosCaixaContribuinte::BtnEmitirClick()
{
    const TaxpayerFilter filter{wholeNumber(CurrencyEdTTributo), wholeNumber(CurrencyEdtAno),
                                wholeNumber(CurrencyEdtCodContribuinte), DateEdtDataIni->date(),
                                DateEdtDataFim->date()};
    if (produceAndShow(this, [&] { return lancamentosPorContribuinte(m_db, filter, Clock::now()); }) ==
        Outcome::Prepared)
        BtnFechar->setFocus();
}

} // namespace orv::reports
