/*
 * A PeriodFilterWindow that adds tax, year and taxpayer-code edits in a grid. On produce it
 * gathers them, with the inherited period dates, into a TaxpayerFilter for
 * lancamentosPorContribuinte.
 */
#include "reports/URelatLanctosCaixaContribuinte.h"

#include "common/Clock.h"
#include "reports/ReportWindowParts.h"
#include "reports/catalog/PeriodReports.h"
#include "ui/Edits.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace orv::reports {

TfrmRelatLanctosCaixaContribuinte::TfrmRelatLanctosCaixaContribuinte(Database& db, QWidget* parent)
    : PeriodFilterWindow(db, parent, QStringLiteral("frmRelatLanctosCaixaContribuinte"),
                         QStringLiteral("Relatório de Lançamentos do Caixa por Contribuinte"))
{
    // The digit counts set each field's cap and width: 2 for the tax, 4 for the year, 9 for the
    // taxpayer code.
    CurrencyEdTTributo =
        wholeNumberEdit(this, QStringLiteral("CurrencyEdTTributo"), QStringLiteral("Tributo"), 2);
    CurrencyEdtAno = wholeNumberEdit(this, QStringLiteral("CurrencyEdtAno"), QStringLiteral("Tributo"), 4);
    CurrencyEdtCodContribuinte = wholeNumberEdit(this, QStringLiteral("CurrencyEdtCodContribuinte"),
                                                 QStringLiteral("Valor de pesquisa final"), 9);
    auto* filters = new QGroupBox(QStringLiteral("Filtro da Pesquisa"), this);
    auto* grid = new QGridLayout(filters);
    // Row 0 nests tax, slash and year in one row layout so all three share column 1; row 1 aligns
    // the code edit left so it keeps its fixed width instead of stretching.
    grid->addWidget(new QLabel(QStringLiteral("Tributo/Ano:"), filters), 0, 0);
    auto* taxYear = new QHBoxLayout;
    taxYear->addWidget(CurrencyEdTTributo);
    taxYear->addWidget(new QLabel(QStringLiteral("/"), filters));
    taxYear->addWidget(CurrencyEdtAno);
    taxYear->addStretch();
    grid->addLayout(taxYear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cód. Contribuinte:"), filters), 1, 0);
    grid->addWidget(CurrencyEdtCodContribuinte, 1, 1, Qt::AlignLeft);

    // The tab chain runs tax, year, code, and layOut is given the code edit, the last one in that
    // chain.
    setTabOrder(CurrencyEdTTributo, CurrencyEdtAno);
    setTabOrder(CurrencyEdtAno, CurrencyEdtCodContribuinte);
    layOut(filters, CurrencyEdtCodContribuinte);
}

ReportResult TfrmRelatLanctosCaixaContribuinte::produce()
{
    // Each number goes through wholeNumber, so an empty field reads 0: tax "07", year blank and
    // code "123" give 7, 0 and 123. The dates come from the period edits of the base window.
    const TaxpayerFilter filter{wholeNumber(CurrencyEdTTributo), wholeNumber(CurrencyEdtAno),
                                wholeNumber(CurrencyEdtCodContribuinte), DateEdtDataIni->date(),
                                DateEdtDataFim->date()};
    return lancamentosPorContribuinte(m_db, filter, Clock::now());
}

} // namespace orv::reports
