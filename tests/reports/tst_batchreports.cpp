/*
 * Tests of the batch reports lancamentosCaixa, lancamentosCodBarras and resumoCaixa over a fresh
 * demo database. Each test adds a batch (open or closed) and receipts with the ReportTesting
 * helpers, then calls a report with a fixed moment. It checks the outcome, page count and PDF
 * title, then reads a page back as folded text. Because folding joins all lines, each expectation
 * is one single-spaced string that may span several table cells.
 */
#include "TestDatabase.h"
#include "reports/ReportTesting.h"

#include "reports/catalog/BatchReports.h"

#include <QTest>

using namespace orv;
using namespace orv::reports;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// Fixed so the footer timestamp "02/05/2024 - 18:00:00" is predictable.
const QDateTime moment(QDate(2024, 5, 2), QTime(18, 0, 0));
// Stored on receipts and expected verbatim in the barcode report rows.
const QString barcode = u"81690000000100501234567890123456789012345678"_s;

struct Fixture
{
    TestDatabase t{TestDatabase::Content::Demo};
    // Bound after t is initialized, which needs t declared first.
    Database& db = t.db();
};

QString text(const ReportResult& result, int page = 0)
{
    // value() gives an empty string for a page that does not exist, so a missing page fails the
    // contains check instead of crashing.
    return folded(pdfPages(result.prepared.pdf).value(page));
}

// On failure the message quotes the searched string and the whole page.
#define QVERIFY_IN(needle, haystack)                                                                              \
    QVERIFY2((haystack).contains(needle), qPrintable(u"\"%1\" not in: %2"_s.arg(needle, haystack)))

} // namespace

class TstBatchReports : public QObject
{
    Q_OBJECT

private slots:
    void entriesOfAnEmptyBatch()
    {
        Fixture f;
        addBatch(f.db);
        const ReportResult r = lancamentosCaixa(f.db, u"9999"_s, reportBatch, moment);
        QCOMPARE(r.outcome, Outcome::Prepared);
        QCOMPARE(r.prepared.pageCount, 1);
        QCOMPARE(pdfTitle(r.prepared.pdf), u"RELATÓRIO DE LANÇAMENTOS DO CAIXA"_s);
        const QString page = text(r);
        for (const QString& expected :
             {u"PREFEITURA MUNICIPAL DE CORVELINA"_s, u"PRAÇA DA MATRIZ, 100"_s, u"CORVELINA MG 37999-000"_s,
              u"RELATÓRIO DE LANÇAMENTOS DO CAIXA"_s, u"Caixa: CAIXA 01 - TESOURARIA"_s,
              u"Abertura: 02/05/2024 08:00:00"_s, u"Situação: Aberto"_s, u"Operador: JOSÉ CARLOS PEREIRA"_s,
              u"Seq. Receita Tipo Hora Valor Total"_s, u"Total em Caixa: 0,00"_s, u"Resumo Entrada/Saída"_s,
              u"Sistema de Orvalis - ORV"_s, u"02/05/2024 - 18:00:00 - Página 1 de 1"_s})
            QVERIFY_IN(expected, page);
        // The summary has an inflow and an outflow line of five amounts each (Normal, Registro,
        // two Estorno, TOTAL), giving 10 zero amounts.
        QCOMPARE(page.count(u"R$ 0,00"_s), 10);
    }

    void onlyInflows()
    {
        Fixture f;
        addBatch(f.db);
        addReceipt(f.db, {.sequence = 1, .revenue = 2, .total = u"100.50"_s});
        // Movement "R" is a registration receipt.
        addReceipt(f.db, {.sequence = 2, .revenue = 8, .movement = u"R"_s, .total = u"7.00"_s});
        const QString page = text(lancamentosCaixa(f.db, u"9999"_s, reportBatch, moment));
        QVERIFY_IN(u"1 Iptu Entrada 09:15:00 100,50 N"_s, page);
        QVERIFY_IN(u"2 Taxa De Licença Entrada 09:15:00 7,00 R"_s, page);
        // The cash total leaves out the registration (100,50), while the inflow TOTAL adds it:
        // 100,50 + 7,00 = 107,50.
        QVERIFY_IN(u"Total em Caixa: 100,50"_s, page);
        QVERIFY_IN(u"Entradas - Normal: R$ 100,50 Registro: R$ 7,00 Estorno: R$ 0,00 Estorno: R$ 0,00 TOTAL: "
                   "R$ 107,50"_s,
                   page);
        QVERIFY_IN(u"Saídas - Normal: R$ 0,00 Registro: R$ 0,00 Estorno: R$ 0,00 Estorno: R$ 0,00 TOTAL: R$ 0,00"_s,
                   page);
    }

    void reversedReceiptAndItsReversal()
    {
        Fixture f;
        addBatch(f.db);
        addReceipt(f.db, {.sequence = 1, .revenue = 2, .total = u"20.25"_s, .reversal = 2});
        // Sequences 1 and 2 point at each other as reversal pairs; revenue 14 is listed as an
        // outflow.
        addReceipt(f.db, {.sequence = 2, .revenue = 2, .movement = u"E"_s, .total = u"20.25"_s, .reversal = 1});
        addReceipt(f.db, {.sequence = 3, .revenue = 14, .total = u"5.00"_s});
        const QString page = text(lancamentosCaixa(f.db, u"9999"_s, reportBatch, moment));
        QVERIFY_IN(u"1 Iptu Entrada 09:15:00 20,25 N 2 Iptu Entrada 09:15:00 20,25 E"_s, page);
        QVERIFY_IN(u"3 Pagamentos Diversos Saída 09:15:00 5,00 N"_s, page);
        // The reversal cancels the receipt: 20,25 normal minus 20,25 reversed gives TOTAL 0,00.
        QVERIFY_IN(u"Entradas - Normal: R$ 20,25 Registro: R$ 0,00 Estorno: R$ 20,25 Estorno: R$ 0,00 TOTAL: R$ 0,00"_s,
                   page);
        QVERIFY_IN(u"Saídas - Normal: R$ 5,00"_s, page);
        QVERIFY_IN(u"TOTAL: R$ 5,00"_s, page);
    }

    void closedBatch()
    {
        Fixture f;
        // A closed batch is stored with status "F" and a closing time of 17:30:00.
        addBatch(f.db, reportBatch, true);
        const QString page = text(lancamentosCaixa(f.db, u"9999"_s, reportBatch, moment));
        QVERIFY_IN(u"Situação: Fechado"_s, page);
        QVERIFY_IN(u"Fechamento: 02/05/2024 17:30:00"_s, page);
    }

    // The cash total comes from TOTAL_DISCRIMINADO for one organization: there the treasury's fund (revenue 12)
    // is not the desk's money.
    void cashTotalByOrganization_data()
    {
        QTest::addColumn<QString>("org");
        QTest::addColumn<QString>("total");
        // 100,00 from revenue 2 plus 50,00 from revenue 12.
        QTest::newRow("general rules: CAIXA_RESUMO") << u"9999"_s << u"150,00"_s;
        // Only revenue 2's 100,00 counts.
        QTest::newRow("0392: TOTAL_DISCRIMINADO") << u"0392"_s << u"100,00"_s;
    }
    void cashTotalByOrganization()
    {
        QFETCH(QString, org);
        Fixture f;
        addBatch(f.db);
        addReceipt(f.db, {.sequence = 1, .revenue = 2, .total = u"100.00"_s});
        addReceipt(f.db, {.sequence = 2, .revenue = 12, .total = u"50.00"_s});
        const QString page = text(lancamentosCaixa(f.db, org, reportBatch, moment));
        QFETCH(QString, total);
        QVERIFY_IN(u"Total em Caixa: "_s + total, page);
    }

    void secondPageStartsWithThePageHeader()
    {
        Fixture f;
        addBatch(f.db);
        // 80 receipts overflow one page, so the last receipt lands on page 2.
        for (int i = 1; i <= 80; ++i)
            addReceipt(f.db, {.sequence = i, .revenue = 2, .total = u"1.00"_s});
        const ReportResult r = lancamentosCaixa(f.db, u"9999"_s, reportBatch, moment);
        QCOMPARE(r.prepared.pageCount, 2);
        const QString second = text(r, 1);
        // Later pages begin with the short mixed-case title, without the company header of page 1.
        QVERIFY2(second.startsWith(u"Relatório de Lançamentos do Caixa"_s), qPrintable(second));
        QVERIFY(!second.contains(u"RELATÓRIO DE LANÇAMENTOS DO CAIXA"_s));
        QVERIFY(!second.contains(u"PREFEITURA"_s));
        QVERIFY_IN(u"80 Iptu Entrada"_s, second);
        QVERIFY_IN(u"Página 2 de 2"_s, second);
        QVERIFY_IN(u"Página 1 de 2"_s, text(r, 0));
    }

    void noBatch()
    {
        Fixture f;
        addBatch(f.db);
        // One day after the only batch, so no batch matches this key.
        const BatchKey other{1, 2, QDate(2024, 5, 3)};
        QCOMPARE(lancamentosCaixa(f.db, u"9999"_s, other, moment).outcome, Outcome::NoBatch);
        QCOMPARE(lancamentosCodBarras(f.db, other, moment).outcome, Outcome::NoBatch);
        QCOMPARE(resumoCaixa(f.db, other, moment).outcome, Outcome::NoBatch);
    }

    void companyNameWithAnApostrophe()
    {
        Fixture f;
        // The doubled quote is SQL escaping; the report must show a single apostrophe.
        f.db.exec(u"UPDATE controle SET ct_razao = 'PREFEITURA DE SANTA BÁRBARA D''OESTE', ct_cep = NULL"_s);
        addBatch(f.db);
        const QString page = text(lancamentosCaixa(f.db, u"9999"_s, reportBatch, moment));
        QVERIFY_IN(u"PREFEITURA DE SANTA BÁRBARA D'OESTE"_s, page);
        // With the postal code null, the city line runs straight into the title.
        QVERIFY_IN(u"CORVELINA MG RELATÓRIO"_s, page); // an empty postal code is blank, not "-"
    }

    void barcodeReceiptReversed()
    {
        Fixture f;
        addBatch(f.db);
        // A barcode receipt and its reversal, both for instalment 3.
        addReceipt(f.db, {.sequence = 1, .revenue = 2, .total = u"30.00"_s, .reversal = 2, .barcode = barcode,
                          .instalment = 3});
        addReceipt(f.db, {.sequence = 2, .revenue = 2, .movement = u"E"_s, .total = u"30.00"_s, .reversal = 1,
                          .barcode = barcode, .instalment = 3});
        addReceipt(f.db, {.sequence = 3, .revenue = 9, .total = u"4.00"_s}); // keyed: never listed
        const ReportResult r = lancamentosCodBarras(f.db, reportBatch, moment);
        QCOMPARE(r.outcome, Outcome::Prepared);
        QCOMPARE(pdfTitle(r.prepared.pdf), u"RELATÓRIO DE LANÇAMENTOS DE CÓDIGO DE BARRAS"_s);
        const QString page = text(r);
        QVERIFY_IN(u"Seq. Receita Valor Correção Multa Juros Desconto Total Parcela Código de Barras"_s, page);
        // Each row ends with its movement, instalment and the full barcode.
        QVERIFY_IN(u"1 Iptu 30,00 0,00 0,00 0,00 0,00 30,00 N 3 "_s + barcode, page);
        QVERIFY_IN(u"2 Iptu 30,00 0,00 0,00 0,00 0,00 30,00 E 3 "_s + barcode, page);
        QVERIFY(!page.contains(u"Taxa De Expediente"_s));
        // The reversal offsets the receipt, so every column totals 0,00.
        QVERIFY_IN(u"Total: 0,00 0,00 0,00 0,00 0,00 0,00"_s, page);
    }

    void noBarcodeReceipts()
    {
        Fixture f;
        addBatch(f.db);
        addReceipt(f.db, {.sequence = 1, .revenue = 9, .total = u"4.00"_s});
        // Keyed receipts alone give NoRows, not an empty page.
        QCOMPARE(lancamentosCodBarras(f.db, reportBatch, moment).outcome, Outcome::NoRows);
    }

    void summaryGroups()
    {
        Fixture f;
        addBatch(f.db);
        addReceipt(f.db, {.sequence = 1, .revenue = 2, .total = u"100.50"_s, .payment = u"D"_s});
        addReceipt(f.db, {.sequence = 2, .revenue = 2, .total = u"20.25"_s, .reversal = 3, .payment = u"D"_s});
        addReceipt(f.db, {.sequence = 3, .revenue = 2, .movement = u"E"_s, .total = u"20.25"_s, .reversal = 2});
        addReceipt(f.db, {.sequence = 4, .revenue = 6, .movement = u"R"_s, .total = u"7.00"_s});
        // Movement "S" with no reversal link.
        addReceipt(f.db, {.sequence = 5, .revenue = 7, .movement = u"S"_s, .total = u"3.00"_s}); // lost its mark
        const ReportResult r = resumoCaixa(f.db, reportBatch, moment);
        QCOMPARE(r.outcome, Outcome::Prepared);
        QCOMPARE(pdfTitle(r.prepared.pdf), u"RELATÓRIO DE RESUMO DO CAIXA"_s);
        const QString page = text(r);
        QVERIFY_IN(u"Código Receita E/S Quant. Valor Correção Multa Juros Total"_s, page);
        // The reversed receipt (sequence 2) gets no line of its own, as the check on "20,25 N"
        // below confirms.
        QVERIFY_IN(u"2 IPTU E 1 100,50 0,00 0,00 0,00 100,50 N"_s, page);
        QVERIFY_IN(u"6 ISSQN E 1 7,00 0,00 0,00 0,00 7,00 R"_s, page);
        QVERIFY_IN(u"7 ITBI E 1 3,00 0,00 0,00 0,00 3,00 S"_s, page);
        QVERIFY(!page.contains(u"20,25 N"_s));
        // Only the normal inflows count; the registration and the stray reversal do not.
        QVERIFY_IN(u"TOTAL LANÇAMENTOS: 1 100,50 0,00 0,00 0,00 100,50"_s, page);
        // 100,50 + 7,00 + 3,00 = 110,50 over three receipts.
        QVERIFY_IN(u"Lançamentos: 3 110,50"_s, page);
        // 20,25 + 3,00 = 23,25.
        QVERIFY_IN(u"Estornos: 2 23,25"_s, page); // the reversal rows E and S, as CAIXA_RESUMO counts them
        // Sequence 2 was also paid with "D" but was reversed, so cash counts only sequence 1.
        QVERIFY_IN(u"Dinheiro: 1 100,50"_s, page);
        QVERIFY_IN(u"Cheque: 0 0,00"_s, page);
    }

    // A customer's block paid by PIX keeps the kind its receipts were recorded with; the report counts them
    // as PIX, not as cash, as the drawer count does.
    void summaryCountsABlockPaidByPixAsPix()
    {
        Fixture f;
        addBatch(f.db);
        addReceipt(f.db, {.sequence = 1, .revenue = 2, .total = u"17.35"_s, .payment = u"D"_s});
        addReceipt(f.db, {.sequence = 2, .revenue = 2, .total = u"250.40"_s, .payment = u"O"_s});
        addReceipt(f.db, {.sequence = 3, .revenue = 2, .total = u"7.00"_s, .payment = u"D"_s});
        addReceipt(f.db, {.sequence = 4, .revenue = 2, .total = u"3.00"_s, .payment = u"C"_s});
        // addReceipt has no field for cla_acumulo, so the marks are set afterwards by sequence.
        for (const auto& [sequence, mark] : {std::pair{1, u"I"_s}, {2, u"F"_s}, {3, u"IF"_s}, {4, u"IF"_s}})
            f.db.exec(u"UPDATE caixa_lancamentos SET cla_acumulo = :p_acumulo WHERE cla_sequencia = :p_seq"_s,
                      {{"p_acumulo", mark}, {"p_seq", sequence}});
        // The PIX record for sequence 2 carries 267,75 = 17,35 + 250,40, the two receipts of the
        // block.
        f.db.exec(
            u"INSERT INTO caixa_pix (cpx_caixa, cpx_operador, cpx_data, cpx_sequencia, cpx_txid, cpx_valor, "
            u"cpx_recebido) VALUES (:p_caixa, :p_operador, :p_data, 2, 'C01O02S0002', 267.75, "
            u"'2026-12-01 10:00:00')"_s,
            {{"p_caixa", reportBatch.desk},
             {"p_operador", reportBatch.operatorCode},
             {"p_data", reportBatch.date}});
        const QString page = text(resumoCaixa(f.db, reportBatch, moment));
        // Cash keeps only sequence 3; sequence 1 moves into the PIX count.
        QVERIFY_IN(u"Dinheiro: 1 7,00"_s, page);
        QVERIFY_IN(u"Cheque: 1 3,00"_s, page);
        QVERIFY_IN(u"PIX: 2 267,75"_s, page);
    }

    void summaryOfAnEmptyBatch()
    {
        Fixture f;
        addBatch(f.db);
        const QString page = text(resumoCaixa(f.db, reportBatch, moment));
        QVERIFY_IN(u"TOTAL LANÇAMENTOS: 0 0,00 0,00 0,00 0,00 0,00"_s, page);
        // An empty batch still prepares a summary with zero counts and amounts.
        QVERIFY_IN(u"Total em Caixa: 0 0,00"_s, page);
    }
};

// Creates the application and runs each slot; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TstBatchReports)
#include "tst_batchreports.moc"
