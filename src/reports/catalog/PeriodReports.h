#pragma once

// The reports over a period, across every cash desk: the entries by value, by taxpayer and the water
// authority's entries. UI-free.

#include "reports/catalog/ReportParts.h"

#include "common/Money.h"

#include <QDate>

namespace orv::reports {

// A bound left out (a zero amount, an empty date) leaves that end of the range open; the filter applies when
// either bound is given.
struct ValueFilter
{
    Money initial;
    Money final;
    QDate from;
    QDate to;
};

// Each filter applies when its field is not zero; the texts are the fields as shown, for the title line.
struct TaxpayerFilter
{
    qint64 tax = 0;
    qint64 year = 0;
    qint64 taxpayer = 0;
    QDate from;
    QDate to;
};

// The line describing the filters (`Titulo`).
QString valueTitle(const ValueFilter& filter);
QString taxpayerTitle(const TaxpayerFilter& filter);

// "RELATÓRIO DE LANÇAMENTOS DO CAIXA POR VALOR" / "... POR CONTRIBUINTE". NoRows when nothing matches.
ReportResult lancamentosPorValor(Database& db, const ValueFilter& filter, const QDateTime& now);
ReportResult lancamentosPorContribuinte(Database& db, const TaxpayerFilter& filter, const QDateTime& now);

// "RELATÓRIO DE LANÇAMENTOS DO HULB" from GERA_RELATORIO_HULB; NoRows when it returns nothing, NoCompany
// when the organization row is missing.
ReportResult lancamentosHulb(Database& db, const QDate& from, const QDate& to, const QDateTime& now);

} // namespace orv::reports
