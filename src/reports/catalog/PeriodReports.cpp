/*
 * Builds three period reports over every cash desk. The value and taxpayer reports both start from
 * listSelect, append a clause and a named parameter only for each filter given, add listOrder and
 * hand the SQL to listReport. listReport queries the rows, lays out the heading, print date, title
 * and captions, and paints eight columns per row. The water authority report reads
 * gera_relatorio_hulb over the range and sums the quantity, received and fee columns. It then adds
 * a totals and signature band after the data, using its own margins, width and columns. Open ends
 * of a range are filled with far bounds, so one BETWEEN serves both one-bound and two-bound
 * ranges.
 */
#include "reports/catalog/PeriodReports.h"

#include "common/Format.h"
#include "reports/engine/ReportFormats.h"

#include <array>

namespace orv::reports {

namespace {

const TextStyle right = plain(8).withAlign(Qt::AlignRight | Qt::AlignVCenter);
const TextStyle centred = plain(8).withAlign(Qt::AlignCenter);
const TextStyle caption = plain(8).withBold();

// The open ends of a range with one bound: beyond any amount or date a receipt can hold.
const Money highestAmount = Money::fromReais(100'000'000'000'000);
const QDate earliestDate(1899, 12, 30);
const QDate latestDate(9999, 12, 31);

// A range with one bound is open at the other end, and its title says so.
QString periodPart(const QDate& from, const QDate& to)
{
    // Callers reach this only when at least one bound is valid; a missing to gives "a partir de",
    // and a missing from gives "até".
    if (!to.isValid())
        return QStringLiteral("Período a partir de ") + formatDate(from);
    if (!from.isValid())
        return QStringLiteral("Período até ") + formatDate(to);
    return QStringLiteral("Período: ") + formatDate(from) + QStringLiteral(" a ") + formatDate(to);
}

// ---------------------------------------------------------------------------------------------------------
// By value and by taxpayer

constexpr double width = 190;

// Data, Trib., Ano, Parc., Cód. Contr., Receita, Valor Lançado, Valor Total
const std::array<ListColumn, 8> listColumns{{{0, 18, Qt::AlignLeft | Qt::AlignVCenter},
                                             {18, 10, Qt::AlignCenter},
                                             {28, 12, Qt::AlignCenter},
                                             {40, 10, Qt::AlignCenter},
                                             {51, 20, Qt::AlignLeft | Qt::AlignVCenter},
                                             {72, 60, Qt::AlignLeft | Qt::AlignVCenter},
                                             {132, 28, Qt::AlignRight | Qt::AlignVCenter},
                                             {160, 30, Qt::AlignRight | Qt::AlignVCenter}}};

// Same caption layout in the title band and the page header, so both match the data columns.
double addListCaptions(Band& band, double y)
{
    const std::array<QString, 8> captions{QStringLiteral("Data"),        QStringLiteral("Trib."),
                                          QStringLiteral("Ano"),         QStringLiteral("Parc."),
                                          QStringLiteral("Cód. Contr."), QStringLiteral("Receita"),
                                          QStringLiteral("Valor Lançado"), QStringLiteral("Valor Total")};
    return addColumnCaptions(band, y, listColumns, captions, caption, width);
}

const TextStyle dateTimeStyle = plain(8).withAlign(Qt::AlignRight | Qt::AlignVCenter);

// When the query returns no rows, the result comes back as NoRows with no title and nothing
// prepared. Otherwise title and headerCaption name the report, and titulo is the filter line under
// the title.
ReportResult listReport(Database& db, const QString& sql, const Params& params, const QString& title,
                        const QString& headerCaption, const QString& titulo, const QDateTime& now)
{
    const Rows rows = db.query(sql, params);
    ReportResult result;
    if (rows.isEmpty()) {
        result.outcome = Outcome::NoRows;
        return result;
    }
    const CompanyHeading company = readCompanyHeading(db, false);

    ReportDefinition report;
    report.title = title;
    Band& head = report.reportTitle;
    double y = addCompanyHeading(head, company, {0, 0}, width);
    // The printing date stands on the city's line, the heading's last.
    head.expression(QRectF(width - 60, y - 6, 60, 4.5), QStringLiteral("[Date] - [Time]"), dateTimeStyle);
    y = addListTitle(head, y, title, titulo, width);
    head.rule(QLineF(0, y, width, y), RuleStyle::Solid, 0.3);
    y += 1;
    y += addListCaptions(head, y);
    head.setHeight(y + 0.5);

    Band& header = report.pageHeader;
    header.text(QRectF(0, 0, 130, 5.5), headerCaption, plain(10).withBold().withItalic());
    header.expression(QRectF(width - 60, 0, 60, 5.5), QStringLiteral("[Date] - [Time]"), dateTimeStyle);
    header.rule(QLineF(0, 6, width, 6));
    header.setHeight(7 + addListCaptions(header, 7) + 0.5);

    // cols[k] feeds listColumns[k]: index 0 is a date, 6 and 7 are money, and the rest are shown
    // as text.
    static constexpr std::array<const char16_t*, 8> cols{u"cla_data",        u"carr_tributo", u"carr_ano",
                                                         u"carr_parcela",    u"carr_ident_proc", u"cr_nome",
                                                         u"cla_valor",       u"cla_vr_total"};
    report.data = {4.5, rows.size(), [&](qsizetype i, int, Canvas& c) {
                       const Row& r = rows[i];
                       for (size_t k = 0; k < cols.size(); ++k) {
                           // Column 0 is the date, columns 6 and 7 are the launched and total
                           // values, and the rest are printed as text.
                           const QString text = k == 0   ? dateText(r.toDate(cols[k]))
                                                : k >= 6 ? formatN(r.toMoney(cols[k]))
                                                         : r.toString(cols[k]);
                           paintCell(c, listColumns[k], text, plain(8));
                       }
                   }};
    report.pageFooter = pageFooter(width, shortPageOfPages);
    result.title = title;
    result.prepared = prepare(report, now);
    return result;
}

// Keeps only entries with movement 'N', revenue type 'E' and no reversal. The left join keeps
// entries that have no caixa_arrec row. Every filter appended later begins with "and" and ends
// with a newline, so it continues this where clause.
const QString listSelect = QStringLiteral(
    "select cxcl.cla_data, cxcl.cla_sequencia, cxcl.cla_receita, cxcl.cla_operacao,\n"
    "cxcl.cla_movimento, cxcl.cla_barra, cxcl.cla_valor, cxcl.cla_vr_total, cxrec.cr_nome,\n"
    "cxarr.carr_ident_proc, cxarr.carr_tributo, cxarr.carr_ano, cxarr.carr_parcela\n"
    "from caixa_lancamentos cxcl\n"
    "join caixa_receitas cxrec on cxcl.cla_receita = cxrec.cr_cod\n"
    "left join caixa_arrec cxarr on cast(cxcl.cla_nossonro as integer) = cxarr.carr_arrec\n"
    "where cxcl.cla_movimento = 'N' and cxrec.cr_tipo = 'E' and cxcl.cla_estorno is null\n");
// The installment is cast to integer so that, for example, 10 sorts after 2 within the same date
// and value.
const QString listOrder = QStringLiteral("order by cxcl.cla_data, cxcl.cla_valor, cast(cxarr.carr_parcela as integer)");

bool hasPeriod(const QDate& from, const QDate& to)
{
    return from.isValid() || to.isValid();
}

// The parameter names are passed in so each caller avoids its own names: the value report uses p3
// and p4 after p1 and p2, and the taxpayer report uses p4 and p5.
void addPeriod(QString& sql, Params& params, const QDate& from, const QDate& to, const char* p1, const char* p2)
{
    sql += QStringLiteral("and cxcl.cla_data between :%1 and :%2\n").arg(QLatin1String(p1), QLatin1String(p2));
    // An invalid bound is replaced by the far date, e.g. giving only to becomes "between
    // earliestDate and to".
    params.append({p1, from.isValid() ? from : earliestDate});
    params.append({p2, to.isValid() ? to : latestDate});
}

// ---------------------------------------------------------------------------------------------------------
// Water authority

constexpr double hulbWidth = 185; // margins of 15 mm at the left and 10 mm at the right

// The five columns end at 184 mm, inside the 185 mm line.
const std::array<ListColumn, 5> hulbColumns{{{0, 22, Qt::AlignLeft | Qt::AlignVCenter},
                                             {22, 70, Qt::AlignLeft | Qt::AlignVCenter},
                                             {92, 20, Qt::AlignCenter},
                                             {112, 36, Qt::AlignRight | Qt::AlignVCenter},
                                             {148, 36, Qt::AlignRight | Qt::AlignVCenter}}};

// Draws a rule above and below the captions and always returns 7 mm: the 6 mm caption row plus a 1
// mm gap.
double addHulbCaptions(Band& band, double y)
{
    const std::array<QString, 5> captions{QStringLiteral("Data"), QStringLiteral("Receita"), QStringLiteral("Qtd."),
                                          QStringLiteral("Vr. Recebido"), QStringLiteral("Vr. Tarifa")};
    band.rule(QLineF(0, y, hulbWidth, y));
    for (size_t i = 0; i < captions.size(); ++i)
        band.text(QRectF(hulbColumns[i].x, y + 0.5, hulbColumns[i].w, 5), captions[i],
                  caption.withAlign(hulbColumns[i].align));
    band.rule(QLineF(0, y + 6, hulbWidth, y + 6));
    return 7;
}

} // namespace

// A zero amount counts as not given. With initial 50 and final 0, only "a partir de" is shown. The
// three-space gap is always added, even when a part is empty.
QString valueTitle(const ValueFilter& f)
{
    QString values;
    if (!f.initial.isZero() && !f.final.isZero())
        values = QStringLiteral("Valores entre: R$ ") + formatN(f.initial) + QStringLiteral(" a R$ ") + formatN(f.final);
    else if (!f.initial.isZero())
        values = QStringLiteral("Valores a partir de R$ ") + formatN(f.initial);
    else if (!f.final.isZero())
        values = QStringLiteral("Valores até R$ ") + formatN(f.final);
    const QString period = hasPeriod(f.from, f.to) ? periodPart(f.from, f.to) : QString();
    return values + QStringLiteral("   ") + period;
}

// Each part that is absent leaves an empty string but keeps its gap, so the spacing between the
// parts stays fixed.
QString taxpayerTitle(const TaxpayerFilter& f)
{
    const QString tax = f.tax != 0 ? QStringLiteral("Trib.: ") + QString::number(f.tax) : QString();
    const QString year = f.year != 0 ? QStringLiteral("Ano: ") + QString::number(f.year) : QString();
    const QString taxpayer =
        f.taxpayer != 0 ? QStringLiteral("Cód. Contr.: ") + QString::number(f.taxpayer) : QString();
    const QString period = hasPeriod(f.from, f.to) ? periodPart(f.from, f.to) : QString();
    const QString gap = QStringLiteral("   ");
    return tax + gap + year + gap + taxpayer + gap + period;
}

ReportResult lancamentosPorValor(Database& db, const ValueFilter& f, const QDateTime& now)
{
    QString sql = listSelect;
    Params params;
    // A zero final is replaced by highestAmount, while a zero initial stays as the lower bound.
    // Example: initial 50 and final 0 search between 50 and highestAmount.
    if (!f.initial.isZero() || !f.final.isZero()) {
        sql += QStringLiteral("and cxcl.cla_valor between :p1 and :p2\n");
        params.append({"p1", f.initial});
        params.append({"p2", f.final.isZero() ? highestAmount : f.final});
    }
    if (hasPeriod(f.from, f.to))
        addPeriod(sql, params, f.from, f.to, "p3", "p4");
    sql += listOrder;
    return listReport(db, sql, params, QStringLiteral("RELATÓRIO DE LANÇAMENTOS DO CAIXA POR VALOR"),
                      QStringLiteral("Relatório de Lançamentos do Caixa por Valor"), valueTitle(f), now);
}

ReportResult lancamentosPorContribuinte(Database& db, const TaxpayerFilter& f, const QDateTime& now)
{
    QString sql = listSelect;
    Params params;
    // tax and year are compared after casting the column to integer, and taxpayer is compared
    // directly. These compare caixa_arrec columns, so an entry without a caixa_arrec row fails any
    // of these filters.
    if (f.tax != 0) {
        sql += QStringLiteral("and cast(cxarr.carr_tributo as integer) = :p1\n");
        params.append({"p1", f.tax});
    }
    if (f.year != 0) {
        sql += QStringLiteral("and cast(cxarr.carr_ano as integer) = :p2\n");
        params.append({"p2", f.year});
    }
    if (f.taxpayer != 0) {
        sql += QStringLiteral("and cxarr.carr_ident_proc = :p3\n");
        params.append({"p3", f.taxpayer});
    }
    if (hasPeriod(f.from, f.to))
        addPeriod(sql, params, f.from, f.to, "p4", "p5");
    sql += listOrder;
    return listReport(db, sql, params, QStringLiteral("RELATÓRIO DE LANÇAMENTOS DO CAIXA POR CONTRIBUINTE"),
                      QStringLiteral("Relatório de Lançamentos do Caixa por Contribuinte"), taxpayerTitle(f), now);
}

// from and to go to the procedure as given; this report fills no open end.
ReportResult lancamentosHulb(Database& db, const QDate& from, const QDate& to, const QDateTime& now)
{
    ReportResult result;
    const Rows rows = db.query(QStringLiteral("select r_data, r_codreceita, r_receita, r_qtdade, r_vroriginal, "
                                              "r_vratualizado, r_vrtaxas from gera_relatorio_hulb(:p1, :p2) order by "
                                              "r_data, r_codreceita"),
                               {{"p1", from}, {"p2", to}});
    if (rows.isEmpty()) {
        result.outcome = Outcome::NoRows;
        return result;
    }
    // An empty period is reported as NoRows before the company is checked, so NoCompany appears
    // only when rows exist.
    const CompanyHeading company = readCompanyHeading(db);
    if (!company.found) {
        result.outcome = Outcome::NoCompany;
        return result;
    }
    const QString periodo = formatDate(from) + QStringLiteral(" à ") + formatDate(to);

    ReportDefinition report;
    report.title = QStringLiteral("RELATÓRIO DE LANÇAMENTOS DO HULB");
    report.page.marginsMm = QMarginsF(15, 10, 10, 10);
    Band& head = report.reportTitle;
    double y = addCompanyHeading(head, company, {19, 16}, hulbWidth);
    head.text(QRectF(0, y, hulbWidth, 6), report.title, plain(12).withBold().withAlign(Qt::AlignCenter));
    y += 7;
    head.text(QRectF(0, y, 120, 5), QStringLiteral("Período: ") + periodo, plain(9).withBold());
    head.expression(QRectF(hulbWidth - 60, y, 60, 5), QStringLiteral("[Date] - [Time]"), dateTimeStyle);
    y += 6;
    y += addHulbCaptions(head, y);
    head.setHeight(y + 0.5);

    Band& header = report.pageHeader;
    header.text(QRectF(0, 0, 130, 5.5), QStringLiteral("Relatório de Lançamentos do HULB - ") + periodo,
                plain(9).withBold());
    header.expression(QRectF(hulbWidth - 60, 0, 60, 5.5), QStringLiteral("[Date] - [Time]"), dateTimeStyle);
    header.setHeight(6.5 + addHulbCaptions(header, 6.5) + 0.5);

    // The totals are summed once before painting, because the summary band needs them as fixed
    // text.
    qint64 totalQuantity = 0;
    MoneyTotal totalOriginal;
    MoneyTotal totalTaxas;
    for (const Row& r : rows) {
        totalQuantity += r.toInt(u"r_qtdade");
        totalOriginal += r.toMoney(u"r_vroriginal");
        totalTaxas += r.toMoney(u"r_vrtaxas");
    }
    // Maps a column index to its rectangle at height y, defaulting to one 4.5 mm row.
    const auto cell = [](int k, double y, double h = 4.5) {
        return QRectF(hulbColumns[k].x, y, hulbColumns[k].w, h);
    };
    report.data = {4.5, rows.size(), [&](qsizetype i, int, Canvas& c) {
                       const Row& r = rows[i];
                       c.text(cell(0, 0), dateText(r.toDate(u"r_data")), plain(8));
                       c.text(cell(1, 0), r.toString(u"r_receita"), plain(8));
                       c.text(cell(2, 0), r.toString(u"r_qtdade"), centred);
                       c.text(cell(3, 0), formatN(r.toMoney(u"r_vroriginal")), right);
                       c.text(cell(4, 0), formatN(r.toMoney(u"r_vrtaxas")), right);
                   }};

    // The 32 mm band holds the totals row near its top and, at 25 mm, a signature rule with
    // "Tesouraria" under it.
    Band summary(32);
    const TextStyle bold = plain(8).withBold();
    summary.rule(QLineF(hulbColumns[2].x, 0.5, hulbWidth, 0.5));
    summary.text(QRectF(22, 1, 68, 5), QStringLiteral("TOTAIS:"), bold.withAlign(Qt::AlignRight | Qt::AlignVCenter));
    summary.text(cell(2, 1, 5), QString::number(totalQuantity), bold.withAlign(Qt::AlignCenter));
    summary.text(cell(3, 1, 5), formatN(totalOriginal.value()), bold.withAlign(Qt::AlignRight | Qt::AlignVCenter));
    summary.text(cell(4, 1, 5), formatN(totalTaxas.value()), bold.withAlign(Qt::AlignRight | Qt::AlignVCenter));
    summary.rule(QLineF(0, 25, 70, 25));
    summary.text(QRectF(0, 25.5, 70, 5), QStringLiteral("Tesouraria"), plain(9).withAlign(Qt::AlignCenter));
    // afterData is printed once, after the last data row.
    report.afterData.push_back(summary);
    report.pageFooter = pageFooter(hulbWidth, shortPageOfPages);

    result.title = report.title;
    result.prepared = prepare(report, now);
    return result;
}

} // namespace orv::reports
