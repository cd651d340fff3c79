/*
 * A PeriodFilterWindow that adds two currency edits for a range of values. On produce it passes
 * both values, with the inherited period dates, as a ValueFilter to lancamentosPorValor.
 */
#include "reports/URelatLanctosCaixaValor.h"

#include "common/Clock.h"
#include "reports/catalog/PeriodReports.h"
#include "ui/Edits.h"
#include "ui/Widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace orv::reports {

TfrmRelatLanctosCaixaValor::TfrmRelatLanctosCaixaValor(Database& db, QWidget* parent)
    : PeriodFilterWindow(db, parent, QStringLiteral("frmRelatLanctosCaixaValor"),
                         QStringLiteral("Relatório de Lançamentos do Caixa por Valor"))
{
    // Both edits share one row labelled Inicial and Final, 12 pixels apart; the final edit ends
    // the tab chain and is the one handed to layOut.
    CurrencyEdtVrIni =
        createCurrencyEdit(this, QStringLiteral("CurrencyEdtVrIni"), QStringLiteral("Valor de pesquisa inicial"));
    CurrencyEdtVrFinal =
        createCurrencyEdit(this, QStringLiteral("CurrencyEdtVrFinal"), QStringLiteral("Valor de pesquisa final"));
    auto* values = new QGroupBox(QStringLiteral("Faixa de Valores Lançados"), this);
    auto* valuesRow = new QHBoxLayout(values);
    valuesRow->addWidget(new QLabel(QStringLiteral("Inicial:"), values));
    valuesRow->addWidget(CurrencyEdtVrIni);
    valuesRow->addSpacing(12);
    valuesRow->addWidget(new QLabel(QStringLiteral("Final:"), values));
    valuesRow->addWidget(CurrencyEdtVrFinal);
    setTabOrder(CurrencyEdtVrIni, CurrencyEdtVrFinal);
    layOut(values, CurrencyEdtVrFinal);
}

ReportResult TfrmRelatLanctosCaixaValor::produce()
{
    // The filter takes the start value, end value, start date and end date in that order, read
    // straight from the edits.
    const ValueFilter filter{CurrencyEdtVrIni->value(), CurrencyEdtVrFinal->value(), DateEdtDataIni->date(),
                             DateEdtDataFim->date()};
    return lancamentosPorValor(m_db, filter, Clock::now());
}

} // namespace orv::reports
