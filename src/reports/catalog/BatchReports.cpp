/*
 * Builds three printable reports for one cash batch, identified by desk, operator and date: the
 * list of its entries, the list of its bar-code entries, and a summary grouped by revenue. Each
 * public function reads the company heading and the batch row, and returns a failed result with
 * NoBatch when the batch row is missing. Otherwise it runs its sum and row queries with the three
 * parameters from batchParams, then fills a ReportDefinition with a title band, a page header, a
 * data section drawn row by row through a lambda, bands after the data and a page footer. finish
 * then hands the definition to prepare. The helpers share the page width and the column tables, so
 * titles, rows and footers line up.
 */
#include "reports/catalog/BatchReports.h"

#include "closing/summary/DrawerCountStore.h"
#include "data/Organization.h"
#include "pix/PixStore.h"
#include "reports/catalog/DrawerCountReports.h"
#include "reports/engine/ReportFormats.h"

#include <array>

namespace orv::reports {

namespace {

// Every band and row is laid out in the same millimetre coordinates from the left margin, so
// full-width rules, stripes and cells all end at this x.
constexpr double width = 190; // A4 portrait less 10 mm on each side
const QColor lightBlue(0xC1, 0xEB, 0xFF);
const QColor infoYellow(0xFF, 0xFF, 0xE1);   // the system's information background
const QColor normalGreen(0xEC, 0xFD, 0xEE);
const QColor registrationBlue(0xEA, 0xF1, 0xFD);
const QColor inactiveCaptionText(0xD4, 0xD0, 0xC8); // the system's inactive-caption text colour
const QColor moneyGreen(0xC0, 0xDC, 0xC0);

// Each statement in this file binds its batch with exactly these three names, so any new query
// must spell :p_caixa, :p_operador and :p_data the same way.
Params batchParams(const BatchKey& key)
{
    return {{"p_caixa", key.desk}, {"p_operador", key.operatorCode}, {"p_data", key.date}};
}

// The single amount a statement of one row and column answers; 0 without a row or with NULL.
Money sumOf(Database& db, const QString& sql, QStringView column, const Params& params)
{
    // The value is read back by the name given after AS in the statement, so callers pass the
    // alias they wrote into the SQL as `column`.
    const std::optional<Row> row = db.queryOne(sql, params);
    return row ? row->toMoney(column) : Money();
}

// These styles are shared by titles, rows and footers; other styles borrow `right.align` so
// captions and totals sit flush with the right-aligned amounts.
const TextStyle right = plain(8).withAlign(Qt::AlignRight | Qt::AlignVCenter);
const TextStyle centred = plain(8).withAlign(Qt::AlignCenter);
const TextStyle captionStyle = plain(8).withBold();

// ---------------------------------------------------------------------------------------------------------
// Entries of a batch

struct EntrySums
{
    // One amount per direction and movement letter, filled by readEntrySums; entriesFooter
    // combines each direction as normal minus estorno plus registro minus estRegistro.
    Money entNormal, entEstorno, entRegistro, entEstRegistro;
    Money saidaNormal, saidaEstorno, saidaRegistro, saidaEstRegistro;
};

EntrySums readEntrySums(Database& db, const BatchKey& key)
{
    // Each entry pairs the SQL alias with the revenue type letter, the movement letter and a
    // pointer to the field it fills, so one loop fills all eight fields.
    struct Sum
    {
        const char* alias;
        char tipo;
        char movimento;
        Money EntrySums::*field;
    };
    static constexpr std::array<Sum, 8> sums{{
        {"EntNormal", 'E', 'N', &EntrySums::entNormal},
        {"EntEstorno", 'E', 'E', &EntrySums::entEstorno},
        {"EntRegistro", 'E', 'R', &EntrySums::entRegistro},
        {"EntEstRegistro", 'E', 'S', &EntrySums::entEstRegistro},
        {"SaidaNormal", 'S', 'N', &EntrySums::saidaNormal},
        {"SaidaEstorno", 'S', 'E', &EntrySums::saidaEstorno},
        {"SaidaRegistro", 'S', 'R', &EntrySums::saidaRegistro},
        {"SaidaEstRegistro", 'S', 'S', &EntrySums::saidaEstRegistro},
    }};
    // Fields left untouched by a missing or NULL sum keep their default Money value.
    EntrySums result;
    for (const Sum& s : sums) {
        // The alias and the two letters are formatted into the text rather than bound, and they
        // come only from the fixed table above. This query does not test cla_estorno, so every row
        // of the batch with that type and movement is summed. The report costs eight round trips
        // for these sums.
        const QString sql = QStringLiteral("SELECT SUM(cla_vr_total) AS %1 FROM caixa_lancamentos cla, caixa_receitas cr "
                                           "WHERE \n"
                                           "cla.cla_caixa = :p_caixa AND cla.cla_operador = :p_operador AND "
                                           "cla.cla_data = :p_data AND cla.cla_receita = cr.cr_cod AND cr.cr_tipo = "
                                           "'%2' AND cla.cla_movimento = '%3'")
                                .arg(QLatin1String(s.alias), QChar::fromLatin1(s.tipo),
                                     QChar::fromLatin1(s.movimento));
        // The pointer to member writes the matching field. A SUM over no rows yields NULL, and
        // sumOf turns that into zero.
        result.*(s.field) = sumOf(db, sql, QString::fromLatin1(s.alias), batchParams(key));
    }
    return result;
}

// The organisation setting picks the source of the cash total: R_VRTOTCX from TOTAL_DISCRIMINADO
// when cash totals are itemised, otherwise R_VRCAIXA from CAIXA_RESUMO. Both take the same batch
// parameters.
Money readValorCaixa(Database& db, const QString& orgCode, const BatchKey& key)
{
    if (Organization(orgCode).itemisesCashTotals())
        return sumOf(db, QStringLiteral("SELECT R_VRTOTCX FROM TOTAL_DISCRIMINADO(:p_caixa, :p_operador, :p_data)"),
                     u"R_VRTOTCX", batchParams(key));
    return sumOf(db, QStringLiteral("SELECT R_VRCAIXA FROM CAIXA_RESUMO(:p_caixa, :p_operador, :p_data)"), u"R_VRCAIXA",
                 batchParams(key));
}

// Each add* call returns the height it used, so y accumulates and the next element starts below
// the previous one. The caption x positions (0, 15, 93, 135, 151.5) must match the cells drawn for
// each row in lancamentosCaixa.
Band entriesTitle(const CompanyHeading& company, const Row& batch)
{
    Band band;
    double y = addCompanyHeading(band, company, {25, 24}, width);
    y += addTitleBar(band, y, QStringLiteral("RELATÓRIO DE LANÇAMENTOS DO CAIXA"), plain(12).withBold().withItalic(),
                     lightBlue, width);
    y += addBatchBlock(band, y, batch);
    band.rule(QLineF(0, y, width, y), RuleStyle::DashDot);
    y += 0.5;
    band.text(QRectF(0, y, 15, 5), QStringLiteral("Seq."), captionStyle);
    band.text(QRectF(15, y, 78, 5), QStringLiteral("Receita"), captionStyle);
    band.text(QRectF(93, y, 42, 5), QStringLiteral("Tipo"), captionStyle);
    band.text(QRectF(135, y, 16.5, 5), QStringLiteral("Hora"), captionStyle);
    band.text(QRectF(151.5, y, 33, 5), QStringLiteral("Valor Total"), captionStyle.withAlign(right.align));
    y += 5.5;
    band.rule(QLineF(0, y, width, y), RuleStyle::DashDot);
    // The extra millimetre keeps the last dash-dot rule inside the band.
    band.setHeight(y + 1);
    return band;
}

// The band has a fixed height of 40 mm and holds the cash total followed by the two-line entry and
// exit blocks.
Band entriesFooter(Money valorCaixa, const EntrySums& s)
{
    Band band(40);
    const TextStyle bold = plain(8).withBold();
    // The short rule spans exactly the Valor Total column, from 151.5 to 151.5 + 33 = 184.5.
    band.rule(QLineF(151.5, 1, 184.5, 1));
    band.text(QRectF(90, 2, 60, 5), QStringLiteral("Total em Caixa:"), bold.withAlign(right.align));
    band.text(QRectF(151.5, 2, 33, 5), formatN(valorCaixa), bold.withAlign(right.align).withBackground(infoYellow));

    band.text(QRectF(0, 10, 60, 5), QStringLiteral("Resumo Entrada/Saída"), bold);
    band.rule(QLineF(0, 15.5, width, 15.5));
    const auto block = [&](double y, const QString& caption, Money normal, Money registro, Money estorno,
                           Money estRegistro) {
        const TextStyle green = right.withBackground(normalGreen);
        const TextStyle blue = right.withBackground(registrationBlue);
        band.text(QRectF(0, y, 20, 4.5), caption, plain(8));
        band.text(QRectF(21, y, 15, 4.5), QStringLiteral("Normal:"), plain(8));
        band.text(QRectF(36, y, 35, 4.5), formatM(normal), green);
        band.text(QRectF(75, y, 16, 4.5), QStringLiteral("Registro:"), plain(8));
        band.text(QRectF(91, y, 35, 4.5), formatM(registro), blue);
        band.text(QRectF(21, y + 4.5, 15, 4.5), QStringLiteral("Estorno:"), plain(8));
        band.text(QRectF(36, y + 4.5, 35, 4.5), formatM(estorno), green);
        band.text(QRectF(75, y + 4.5, 16, 4.5), QStringLiteral("Estorno:"), plain(8));
        band.text(QRectF(91, y + 4.5, 35, 4.5), formatM(estRegistro), blue);
        band.text(QRectF(132, y + 4.5, 14, 4.5), QStringLiteral("TOTAL:"), bold);
        band.text(QRectF(146, y + 4.5, 38.5, 4.5), formatM(normal - estorno + registro - estRegistro),
                  bold.withAlign(right.align));
    };
    // The parameter order is caption, normal, registro, estorno, estRegistro, which is not the
    // field order of EntrySums, so arguments must be passed in this order. The entry block covers
    // 16.5 to 25.5, leaving the rule at 27 between the two blocks.
    block(16.5, QStringLiteral("Entradas - "), s.entNormal, s.entRegistro, s.entEstorno, s.entEstRegistro);
    band.rule(QLineF(0, 27, width, 27));
    block(28, QStringLiteral("Saídas     - "), s.saidaNormal, s.saidaRegistro, s.saidaEstorno, s.saidaEstRegistro);
    return band;
}

// ---------------------------------------------------------------------------------------------------------
// Bar-code entries

struct BarcodeSums
{
    // Sums over the bar-code entries, one per amount column, in the order of barcodeAmountX.
    Money valor, correcao, multa, juros, desconto, total;
};

BarcodeSums readBarcodeSums(Database& db, const BatchKey& key)
{
    struct Sum
    {
        const char* column;
        const char* alias;
        Money BarcodeSums::*field;
    };
    // These sums count only bar-code rows whose cla_estorno is NULL. The listing in
    // lancamentosCodBarras shows every bar-code row, reversed or not.
    static constexpr std::array<Sum, 6> sums{{
        {"cla.cla_valor", "Valor", &BarcodeSums::valor},
        {"cla.cla_vr_corr", "Correcao", &BarcodeSums::correcao},
        {"cla.cla_vr_multa", "Multa", &BarcodeSums::multa},
        {"cla.cla_vr_juros", "Juros", &BarcodeSums::juros},
        {"cla.cla_vr_desc", "Desconto", &BarcodeSums::desconto},
        {"cla.cla_vr_total", "Total", &BarcodeSums::total},
    }};
    BarcodeSums result;
    for (const Sum& s : sums) {
        const QString sql =
            QStringLiteral("SELECT SUM(%1) AS %2 FROM caixa_lancamentos cla, caixa_receitas cr WHERE cla.cla_caixa = "
                           ":p_caixa AND \n"
                           "cla.cla_operador = :p_operador AND cla.cla_data = :p_data AND cla.cla_receita = "
                           "cr.cr_cod AND cla.cla_barra IS NOT NULL AND cla.cla_estorno IS NULL")
                .arg(QLatin1String(s.column), QLatin1String(s.alias));
        result.*(s.field) = sumOf(db, sql, QString::fromLatin1(s.alias), batchParams(key));
    }
    return result;
}

// Amount columns of the bar-code report: value, correction, fine, interest, discount, total.
constexpr std::array<double, 6> barcodeAmountX{60, 81, 102, 122, 142, 162};
// Each x plus its width gives the next x: 60+21=81, 81+21=102, 102+20=122, 122+20=142, 142+20=162,
// and 162+23=185, where the movement cell starts.
constexpr std::array<double, 6> barcodeAmountW{21, 21, 20, 20, 20, 23};

// The title bar is white on black. The captions take two lines to match the two-line data rows:
// sequence, revenue and amounts on the first line, installment and bar code on the second.
Band barcodeTitle(const CompanyHeading& company, const Row& batch)
{
    Band band;
    double y = addCompanyHeading(band, company, {25, 24}, width);
    y += addTitleBar(band, y, QStringLiteral("RELATÓRIO DE LANÇAMENTOS DE CÓDIGO DE BARRAS"),
                     plain(12).withBold().withItalic().withColour(Qt::white), Qt::black, width);
    y += addBatchBlock(band, y, batch);
    band.rule(QLineF(0, y, width, y), RuleStyle::DashDot);
    y += 0.5;
    band.text(QRectF(0, y, 12, 4.5), QStringLiteral("Seq."), captionStyle);
    band.text(QRectF(12, y, 48, 4.5), QStringLiteral("Receita"), captionStyle);
    const std::array<QString, 6> captions{QStringLiteral("Valor"), QStringLiteral("Correção"), QStringLiteral("Multa"),
                                          QStringLiteral("Juros"), QStringLiteral("Desconto"), QStringLiteral("Total")};
    // Captions, row amounts and footer totals all use the same x and width tables, so changing a
    // column means changing only these arrays.
    for (size_t i = 0; i < captions.size(); ++i)
        band.text(QRectF(barcodeAmountX[i], y, barcodeAmountW[i], 4.5), captions[i], captionStyle.withAlign(right.align));
    y += 4.5;
    band.text(QRectF(12, y, 48, 4.5), QStringLiteral("Parcela"), captionStyle);
    band.text(QRectF(95, y, 95, 4.5), QStringLiteral("Código de Barras"), captionStyle);
    y += 5;
    band.rule(QLineF(0, y, width, y), RuleStyle::DashDot);
    band.setHeight(y + 1);
    return band;
}

Band barcodeFooter(const BarcodeSums& s)
{
    // The rule runs from the first amount column at 60 to the end of the last one at 162 + 23 =
    // 185.
    Band band(7);
    const TextStyle bold = right.withBold().withBackground(inactiveCaptionText);
    band.rule(QLineF(barcodeAmountX[0], 0.5, barcodeAmountX[5] + barcodeAmountW[5], 0.5));
    band.text(QRectF(12, 1, 47, 5), QStringLiteral("Total:"), bold);
    const std::array<Money, 6> values{s.valor, s.correcao, s.multa, s.juros, s.desconto, s.total};
    for (size_t i = 0; i < values.size(); ++i)
        band.text(QRectF(barcodeAmountX[i], 1, barcodeAmountW[i], 5), formatN(values[i]), bold);
    return band;
}

// ---------------------------------------------------------------------------------------------------------
// Cash summary

struct SummaryColumn
{
    double x;
    double w;
};
// Código, Receita, E/S, Quant., Valor, Correção, Multa, Juros, Total, movement
constexpr std::array<SummaryColumn, 10> summaryCols{{{0, 12},
                                                     {12, 52},
                                                     {64, 8},
                                                     {72, 12},
                                                     {84, 20},
                                                     {104, 18},
                                                     {122, 17},
                                                     {139, 17},
                                                     {156, 27},
                                                     {184, 6}}};

// `column` indexes summaryCols and must be 0 to 9. The default height of 4.5 matches a data row;
// the caption row and the footer pass 5.
QRectF summaryCell(int column, double y, double h = 4.5)
{
    return {summaryCols[column].x, y, summaryCols[column].w, h};
}

struct PaymentForm
{
    qint64 quantity = 0;
    Money amount;
};

// The income receipts not reversed paid in cash ('D') or cheque ('C'), or by PIX (form 0) whatever kind they
// keep: a block's receipts paid by PIX are PIX's, not the kind they were recorded with.
PaymentForm readPaymentForm(Database& db, const BatchKey& key, char form)
{
    // For cash or cheque, the condition excludes PIX-paid rows, e.g. 'D' gives "l.cla_pagto = 'D'
    // AND NOT " followed by the PIX test. A zero form keeps only the PIX test, whatever cla_pagto
    // holds.
    const QString pix = pix::paidByPix(QStringLiteral("l"));
    const QString paidIn =
        form ? QStringLiteral("l.cla_pagto = '%1' AND NOT ").arg(QChar::fromLatin1(form)) + pix : pix;
    const QString sql =
        QStringLiteral("SELECT COUNT(*) As Qtd, SUM(l.cla_vr_total) AS Soma FROM caixa_lancamentos l, "
                       "caixa_receitas r WHERE \n"
                       "l.cla_caixa = :p_caixa AND l.cla_operador = :p_operador AND l.cla_data = "
                       ":p_data AND \n") +
        paidIn +
        QStringLiteral(" AND l.cla_estorno IS NULL AND l.cla_receita = r.cr_cod AND r.cr_tipo = 'E'");
    const std::optional<Row> row = db.queryOne(sql, batchParams(key));
    // Without a row the result is zero receipts and a default amount.
    if (!row)
        return {};
    return {row->toInt(u"Qtd"), row->toMoney(u"Soma")};
}

// Only nine captions are drawn; the tenth column, the movement letter, has none. Caption 2 (E/S)
// is centred, captions from 3 onward are right-aligned over the amounts, and the first two keep
// the caption style's alignment.
Band summaryTitle(const CompanyHeading& company, const Row& batch)
{
    Band band;
    double y = addCompanyHeading(band, company, {25, 24}, width);
    y += addTitleBar(band, y, QStringLiteral("RELATÓRIO DE RESUMO DO CAIXA"), plain(12).withBold().withItalic(),
                     moneyGreen, width);
    y += addBatchBlock(band, y, batch);
    band.rule(QLineF(0, y, width, y), RuleStyle::DashDot);
    y += 0.5;
    const std::array<QString, 9> captions{
        QStringLiteral("Código"), QStringLiteral("Receita"), QStringLiteral("E/S"),
        QStringLiteral("Quant."), QStringLiteral("Valor"),   QStringLiteral("Correção"),
        QStringLiteral("Multa"),  QStringLiteral("Juros"),   QStringLiteral("Total")};
    for (int i = 0; i < int(captions.size()); ++i) {
        const Qt::Alignment align = i == 2 ? Qt::AlignCenter : i >= 3 ? right.align : captionStyle.align;
        band.text(summaryCell(i, y, 5), captions[i], captionStyle.withAlign(align));
    }
    y += 5.5;
    band.rule(QLineF(0, y, width, y), RuleStyle::DashDot);
    band.setHeight(y + 1);
    return band;
}

// Totals of only the groups with movement N and type E, built in resumoCaixa and shown by
// summaryFooter.
struct InflowTotals
{
    qint64 quantity = 0;
    MoneyTotal valor, correcao, multa, juros, soma;
};

Band summaryFooter(const InflowTotals& t)
{
    Band band(7);
    const TextStyle bold = right.withBold();
    band.rule(QLineF(0, 0.5, width, 0.5));
    band.text(QRectF(0, 1, 70, 5), QStringLiteral("TOTAL LANÇAMENTOS:"), plain(8).withBold());
    band.text(summaryCell(3, 1, 5), QString::number(t.quantity), bold);
    band.text(summaryCell(4, 1, 5), formatN(t.valor.value()), bold);
    band.text(summaryCell(5, 1, 5), formatN(t.correcao.value()), bold);
    band.text(summaryCell(6, 1, 5), formatN(t.multa.value()), bold);
    band.text(summaryCell(7, 1, 5), formatN(t.juros.value()), bold);
    band.text(summaryCell(8, 1, 5), formatN(t.soma.value()), bold);
    return band;
}

// The CAIXA_RESUMO row may be absent, and then every R_QT* count reads 0 and every R_VR* amount an
// empty Money. The Lançamentos line is not taken from that row: it comes from the grouped rows
// added up in resumoCaixa.
Band summaryTotals(qint64 groupQuantity, const MoneyTotal& groupSum, const std::optional<Row>& totals,
                   const PaymentForm& cash, const PaymentForm& cheque, const PaymentForm& pix)
{
    const auto qt = [&](QStringView name) { return totals ? totals->toInt(name) : 0; };
    const auto vr = [&](QStringView name) { return totals ? totals->toMoney(name) : Money(); };
    Band band(44);
    const TextStyle label = plain(8);
    const TextStyle bold = plain(8).withBold();
    band.text(QRectF(0, 2, 40, 5), QStringLiteral("TOTAIS:"), bold);
    band.rule(QLineF(0, 7.5, width, 7.5));
    // Values are laid out in two columns at x 0 and 100. Each pair holds a 30 mm caption, a 15 mm
    // count and a 35 mm amount starting at x + 46.
    const auto pair = [&](double x, double y, const QString& caption, qint64 quantity,
                          const std::optional<Money>& amount, const TextStyle& style) {
        band.text(QRectF(x, y, 30, 4.5), caption, style);
        band.text(QRectF(x + 30, y, 15, 4.5), QString::number(quantity), style.withAlign(right.align));
        band.text(QRectF(x + 46, y, 35, 4.5), formatN(amount), style.withAlign(right.align));
    };
    pair(0, 8.5, QStringLiteral("Lançamentos:"), groupQuantity, groupSum.value(), label);
    pair(100, 8.5, QStringLiteral("Estornos:"), qt(u"R_QTESTORNO"), vr(u"R_VRESTORNO"), label);
    pair(0, 13, QStringLiteral("Registros:"), qt(u"R_QTREGISTRO"), vr(u"R_VRREGISTRO"), label);
    pair(100, 13, QStringLiteral("Saídas:"), qt(u"R_QTSAIDAS"), vr(u"R_VRSAIDAS"), label);
    band.rule(QLineF(0, 18, width, 18));
    pair(0, 19, QStringLiteral("Total Receitas:"), qt(u"R_QTRECEITAS"), vr(u"R_VRRECEITAS"),
         label);
    // Only Total em Caixa is drawn bold among the pairs.
    pair(100, 19, QStringLiteral("Total em Caixa:"), qt(u"R_QTCAIXA"), vr(u"R_VRCAIXA"), bold);
    band.text(QRectF(0, 27, 60, 5), QStringLiteral("PAGAMENTOS EM:"), bold);
    band.rule(QLineF(0, 32.5, width, 32.5));
    pair(0, 33.5, QStringLiteral("Dinheiro:"), cash.quantity, cash.amount, label);
    pair(100, 33.5, QStringLiteral("Cheque:"), cheque.quantity, cheque.amount, label);
    pair(0, 38, QStringLiteral("PIX:"), pix.quantity, pix.amount, label);
    return band;
}

// Only the title and the prepared pages are set; the outcome keeps its default.
ReportResult finish(ReportDefinition& report, const QDateTime& now)
{
    ReportResult result;
    result.title = report.title;
    result.prepared = prepare(report, now);
    return result;
}

// A failed result carries the outcome only, with no title and no prepared pages.
ReportResult failed(Outcome outcome)
{
    ReportResult result;
    result.outcome = outcome;
    return result;
}

} // namespace

// The batch row is checked before any sum is queried, so a missing batch costs no further queries.
// Every entry of the batch is listed in sequence order, reversed or not. An empty list still
// produces a report, with only the title and footer.
ReportResult lancamentosCaixa(Database& db, const QString& orgCode, const BatchKey& key, const QDateTime& now)
{
    const CompanyHeading company = readCompanyHeading(db);
    const std::optional<Row> batch = readBatch(db, key);
    if (!batch)
        return failed(Outcome::NoBatch);
    const EntrySums sums = readEntrySums(db, key);
    const Money valorCaixa = readValorCaixa(db, orgCode, key);
    const Rows receipts = db.query(
        QStringLiteral("SELECT cla.cla_sequencia, cla.cla_receita, cla.cla_movimento, cla.cla_vr_total, "
                       "cla.cla_vr_troco, cla.cla_hora_aut, cr.cr_cod, cr.cr_nome, cr.cr_tipo FROM caixa_lancamentos "
                       "cla, caixa_receitas cr WHERE \n"
                       "cla.cla_caixa = :p_caixa AND cla.cla_operador = :p_operador AND cla.cla_data = :p_data AND "
                       "cr.cr_cod = cla.cla_receita ORDER BY cla.cla_sequencia"),
        batchParams(key));

    ReportDefinition report;
    report.title = QStringLiteral("RELATÓRIO DE LANÇAMENTOS DO CAIXA");
    report.reportTitle = entriesTitle(company, *batch);
    report.pageHeader = simplePageHeader(width, QStringLiteral("Relatório de Lançamentos do Caixa"));
    // The data section gets its row height, its row count and a drawing lambda. The lambda
    // captures `receipts` by reference, which holds because finish prepares the report before this
    // function returns. Odd values of `line` get the stripe fill.
    report.data = {4.5, receipts.size(), [&](qsizetype i, int line, Canvas& c) {
                       const Row& r = receipts[i];
                       if (line % 2 == 1)
                           c.fill(QRectF(0, 0, width, 4.5), stripeColour);
                       c.text(QRectF(0, 0, 15, 4.5), r.toString(u"cla_sequencia"), plain(8));
                       c.text(QRectF(15, 0, 78, 4.5), nameCase(r.toString(u"cr_nome")), plain(8));
                       // Type E prints as Entrada; any other type prints as Saída.
                       c.text(QRectF(93, 0, 42, 4.5),
                              r.toString(u"cr_tipo") == u"E" ? QStringLiteral("Entrada") : QStringLiteral("Saída"),
                              plain(8));
                       c.text(QRectF(135, 0, 16.5, 4.5), r.toString(u"cla_hora_aut"), plain(8));
                       c.text(QRectF(151.5, 0, 33, 4.5), formatN(r.toMoney(u"cla_vr_total")), right);
                       // The movement letter goes in the 5 mm column at 185, right of Valor Total.
                       c.text(QRectF(185, 0, 5, 4.5), r.toString(u"cla_movimento"), centred);
                   }};
    report.afterData.push_back(entriesFooter(valorCaixa, sums));
    report.pageFooter = pageFooter(width, pageOfPages);
    return finish(report, now);
}

// The batch row is checked first. When the batch has no bar-code entries, the result is NoRows
// rather than an empty report.
ReportResult lancamentosCodBarras(Database& db, const BatchKey& key, const QDateTime& now)
{
    const CompanyHeading company = readCompanyHeading(db);
    const std::optional<Row> batch = readBatch(db, key);
    if (!batch)
        return failed(Outcome::NoBatch);
    const BarcodeSums sums = readBarcodeSums(db, key);
    const Rows receipts = db.query(
        QStringLiteral("SELECT cla.cla_sequencia, cla.cla_receita, cla.cla_movimento, cla.cla_barra, cla.cla_valor, "
                       "cla.cla_vr_corr, cla.cla_vr_multa, cla.cla_vr_juros, cla.cla_vr_desc, \n"
                       "cla.cla_vr_total, cla.cla_parcela, cla.cla_ano, cr.cr_cod, cr.cr_nome, cr.cr_tipo FROM "
                       "caixa_lancamentos cla, caixa_receitas cr WHERE cla.cla_caixa = :p_caixa AND \n"
                       "cla.cla_operador = :p_operador AND cla.cla_data = :p_data AND cla.cla_receita = cr.cr_cod "
                       "AND cla.cla_barra IS NOT NULL ORDER BY cla.cla_sequencia"),
        batchParams(key));
    if (receipts.isEmpty())
        return failed(Outcome::NoRows);

    ReportDefinition report;
    report.title = QStringLiteral("RELATÓRIO DE LANÇAMENTOS DE CÓDIGO DE BARRAS");
    report.reportTitle = barcodeTitle(company, *batch);
    report.pageHeader = simplePageHeader(width, QStringLiteral("Relatório de lançamentos de código de barras"));
    static constexpr std::array<const char16_t*, 6> amounts{u"cla_valor",    u"cla_vr_corr", u"cla_vr_multa",
                                                            u"cla_vr_juros", u"cla_vr_desc", u"cla_vr_total"};
    // Rows are 9 mm tall: amounts on the first 4.5 mm line, installment and bar code on the
    // second, with the stripe covering both lines.
    report.data = {9, receipts.size(), [&](qsizetype i, int line, Canvas& c) {
                       const Row& r = receipts[i];
                       if (line % 2 == 1)
                           c.fill(QRectF(0, 0, width, 9), stripeColour);
                       c.text(QRectF(0, 0, 12, 4.5), r.toString(u"cla_sequencia"), plain(8));
                       c.text(QRectF(12, 0, 48, 4.5), nameCase(r.toString(u"cr_nome")), plain(8));
                       for (size_t k = 0; k < amounts.size(); ++k)
                           c.text(QRectF(barcodeAmountX[k], 0, barcodeAmountW[k], 4.5),
                                  formatN(r.toMoney(amounts[k])), right);
                       c.text(QRectF(185, 0, 5, 4.5), r.toString(u"cla_movimento"), centred);
                       c.text(QRectF(12, 4.5, 48, 4.5), r.toString(u"cla_parcela"), plain(8));
                       c.text(QRectF(95, 4.5, 95, 4.5), r.toString(u"cla_barra"), plain(8));
                   }};
    report.afterData.push_back(barcodeFooter(sums));
    report.pageFooter = pageFooter(width, pageOfPages);
    return finish(report, now);
}

// Groups are made per revenue and movement letter, leave out reversed rows and are ordered by
// revenue code.
ReportResult resumoCaixa(Database& db, const BatchKey& key, const QDateTime& now)
{
    const CompanyHeading company = readCompanyHeading(db);
    const std::optional<Row> batch = readBatch(db, key);
    if (!batch)
        return failed(Outcome::NoBatch);
    const Rows groups = db.query(
        QStringLiteral("SELECT DISTINCT(b.cr_nome) AS receita, b.cr_cod AS cod_receita, b.cr_tipo AS tipo, "
                       "a.cla_movimento AS Movimento, COUNT(*) AS qtdade, \n"
                       "SUM(a.cla_valor) AS valor, SUM(a.cla_vr_corr) AS correcao, SUM(a.cla_vr_multa) AS multa, \n"
                       "SUM(a.cla_vr_juros) AS juros, SUM(a.cla_vr_total) AS soma \n"
                       "FROM caixa_lancamentos a, caixa_receitas b \n"
                       "WHERE a.cla_caixa = :p_caixa AND a.cla_operador = :p_operador AND a.cla_data = :p_data \n"
                       "AND a.cla_receita = b.cr_cod AND a.cla_estorno IS NULL\n"
                       "GROUP BY b.cr_nome, b.cr_cod, b.cr_tipo, a.cla_movimento ORDER BY b.cr_cod"),
        batchParams(key));
    InflowTotals inflow;
    qint64 groupQuantity = 0;
    MoneyTotal groupSum;
    // groupQuantity and groupSum count every group, entries and exits alike, while inflow keeps
    // only N/E groups. Example: groups (E, N, 3, 100) and (S, N, 1, 20) give Lançamentos 4 / 120
    // but a footer total of 3 / 100.
    for (const Row& g : groups) {
        groupQuantity += g.toInt(u"qtdade");
        groupSum += g.toMoney(u"soma");
        if (g.toString(u"movimento") == u"N" && g.toString(u"tipo") == u"E") {
            inflow.quantity += g.toInt(u"qtdade");
            inflow.valor += g.toMoney(u"valor");
            inflow.correcao += g.toMoney(u"correcao");
            inflow.multa += g.toMoney(u"multa");
            inflow.juros += g.toMoney(u"juros");
            inflow.soma += g.toMoney(u"soma");
        }
    }
    // One query per payment form; 0 asks for the PIX receipts.
    const PaymentForm cash = readPaymentForm(db, key, 'D');
    const PaymentForm cheque = readPaymentForm(db, key, 'C');
    const PaymentForm pix = readPaymentForm(db, key, 0);
    // SELECT * returns every output column, so summaryTotals can read the R_QT* and R_VR* fields
    // by name.
    const std::optional<Row> resumo =
        db.queryOne(QStringLiteral("SELECT * FROM CAIXA_RESUMO(:p_caixa, :p_operador, :p_data)"), batchParams(key));

    ReportDefinition report;
    report.title = QStringLiteral("RELATÓRIO DE RESUMO DO CAIXA");
    report.reportTitle = summaryTitle(company, *batch);
    report.pageHeader = simplePageHeader(width, QStringLiteral("Relatório de Resumo do Caixa"));
    static constexpr std::array<const char16_t*, 5> amounts{u"valor", u"correcao", u"multa", u"juros", u"soma"};
    // The line number is ignored, so this report draws no stripes.
    report.data = {4.5, groups.size(), [&](qsizetype i, int, Canvas& c) {
                       const Row& r = groups[i];
                       const QString move = r.toString(u"movimento");
                       // A group of reversal rows that lost its mark stands out in red.
                       const QColor ink = move == u"N" || move == u"R" ? QColor(Qt::black) : QColor(Qt::red);
                       c.text(summaryCell(0, 0), r.toString(u"cod_receita"), plain(8).withColour(ink));
                       c.text(summaryCell(1, 0), r.toString(u"receita"), plain(8).withColour(ink));
                       // The type column keeps the default colour whatever the movement.
                       c.text(summaryCell(2, 0), r.toString(u"tipo"), centred);
                       c.text(summaryCell(3, 0), r.toString(u"qtdade"), right.withColour(ink));
                       for (size_t k = 0; k < amounts.size(); ++k)
                           c.text(summaryCell(int(4 + k), 0), formatN(r.toMoney(amounts[k])), right.withColour(ink));
                       c.text(summaryCell(9, 0), move, centred.withColour(ink));
                   }};
    report.afterData.push_back(summaryFooter(inflow));
    report.afterData.push_back(summaryTotals(groupQuantity, groupSum, resumo, cash, cheque, pix));
    // The drawer count band is added after the totals only when a stored count exists for this
    // batch; the latest one is shown.
    if (const std::optional<closing::StoredCount> counted = closing::DrawerCountStore(db).latest(key))
        report.afterData.push_back(drawerCountBand(*counted));
    report.pageFooter = pageFooter(width, pageOfPages);
    return finish(report, now);
}

} // namespace orv::reports
