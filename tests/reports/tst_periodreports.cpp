/*
 * Tests three lists of receipts. lancamentosPorValor filters by amount bounds and dates,
 * lancamentosPorContribuinte by tax, year and taxpayer code, and lancamentosHulb sums per day and
 * revenue and adds a fee. Fixture fills a demo database with two slip rows and seven receipts over
 * two days in two batches; most tests read back the folded first page of the PDF and look for
 * exact runs of text. The title helpers valueTitle and taxpayerTitle are checked alone and again
 * on the printed page.
 */
#include "TestDatabase.h"
#include "reports/ReportTesting.h"

#include "reports/catalog/PeriodReports.h"

#include <QTest>

using namespace orv;
using namespace orv::reports;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

const QDateTime moment(QDate(2024, 6, 1), QTime(9, 30, 0));
const QDate day1(2024, 3, 4);
const QDate day2(2024, 3, 5);

// Both the needle and the haystack must be QStrings, since they go through arg into the failure
// message.
#define QVERIFY_IN(needle, haystack)                                                                              \
    QVERIFY2((haystack).contains(needle), qPrintable(u"\"%1\" not in: %2"_s.arg(needle, haystack)))

// Two slips in the slip register, receipts on two days of two desks: one paid slip of each, one keyed
// receipt, one reversed receipt, one outflow and one registration that the lists leave out.
struct Fixture
{
    TestDatabase t{TestDatabase::Content::Demo};
    Database& db = t.db();

    Fixture()
    {
        // Slip 1001 carries tax 01, year 2024, installment 03 and taxpayer 4711; receipts name a
        // slip through slipNumber to get these columns.
        db.exec(u"INSERT INTO caixa_arrec (carr_arrec, carr_tributo, carr_ano, carr_parcela, carr_ident_proc) "
                "VALUES (1001, '01', '2024', '03', 4711)"_s);
        db.exec(u"INSERT INTO caixa_arrec (carr_arrec, carr_tributo, carr_ano, carr_parcela, carr_ident_proc) "
                "VALUES (1002, '02', '2023', '01', 815)"_s);
        // A second batch on the second day holds the receipt of 300,00.
        const BatchKey other{2, 1, day2};
        // A paid slip: 110,00 launched and 120,00 total, both printed on its row.
        addReceipt(db, {.sequence = 1, .revenue = 2, .total = u"120.00"_s, .slipNumber = u"1001"_s, .date = day1,
                        .value = u"110.00"_s});
        // The receipt without a slip, listed as TAXA DE EXPEDIENTE with empty slip columns.
        addReceipt(db, {.sequence = 2, .revenue = 9, .total = u"15.00"_s, .date = day1});
        // Sequences 3 and 4 point at each other through reversal; neither is listed, so 99,00
        // never appears.
        addReceipt(db, {.sequence = 3, .revenue = 2, .total = u"99.00"_s, .reversal = 4, .slipNumber = u"1002"_s,
                        .date = day1});
        addReceipt(db, {.sequence = 4, .revenue = 2, .movement = u"E"_s, .total = u"99.00"_s, .reversal = 3,
                        .date = day1});
        // The 40,00 and 8,00 receipts are left out of the lists.
        addReceipt(db, {.sequence = 5, .revenue = 14, .total = u"40.00"_s, .date = day1});
        addReceipt(db, {.sequence = 6, .revenue = 6, .movement = u"R"_s, .total = u"8.00"_s, .date = day1});
        addReceipt(db, {.sequence = 1, .revenue = 6, .total = u"300.00"_s, .slipNumber = u"1002"_s}, other);
    }
};

// value(0) yields an empty string when the PDF has no pages, so the checks fail instead of
// indexing out of range.
QString onlyPage(const ReportResult& r)
{
    return folded(pdfPages(r.prepared.pdf).value(0));
}

} // namespace

class TstPeriodReports : public QObject
{
    Q_OBJECT

private slots:
    void byValueWithoutFilters()
    {
        Fixture f;
        const ReportResult r = lancamentosPorValor(f.db, {}, moment);
        QCOMPARE(r.outcome, Outcome::Prepared);
        QCOMPARE(pdfTitle(r.prepared.pdf), u"RELATÓRIO DE LANÇAMENTOS DO CAIXA POR VALOR"_s);
        const QString page = onlyPage(r);
        QVERIFY_IN(u"CORVELINA MG 37999-000 01/06/2024 - 09:30:00"_s, page);
        QVERIFY_IN(u"Data Trib. Ano Parc. Cód. Contr. Receita Valor Lançado Valor Total"_s, page);
        // Ordered by date and value; the keyed receipt has no slip columns.
        QVERIFY_IN(u"04/03/2024 TAXA DE EXPEDIENTE 15,00 15,00 04/03/2024 01 2024 03 4711 IPTU 110,00 120,00 "
                   "05/03/2024 02 2023 01 815 ISSQN 300,00 300,00"_s,
                   page);
        QVERIFY(!page.contains(u"99,00"_s));
        QVERIFY(!page.contains(u"40,00"_s));
        QVERIFY(!page.contains(u"8,00"_s));
        QVERIFY_IN(u"Pág. 1/1"_s, page);
        // With no filter both halves of the title are empty, leaving only the three-space
        // separator.
        QCOMPARE(valueTitle({}), u"   "_s);
    }

    void byValueRange_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("final");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("both bounds") << u"100"_s << u"200"_s << QStringList{u"110,00"_s};
        // A zero bound counts as absent, so 100 to 0 lists everything from 100 up.
        QTest::newRow("initial bound alone is open above") << u"100"_s << u"0"_s
                                                           << QStringList{u"110,00"_s, u"300,00"_s};
        QTest::newRow("final bound alone") << u"0"_s << u"100"_s << QStringList{u"15,00"_s};
    }
    void byValueRange()
    {
        QFETCH(QString, initial);
        QFETCH(QString, final);
        QFETCH(QStringList, listed);
        Fixture f;
        // The last two fields are the dates, left out here.
        const ValueFilter filter{Money::parse(initial).value(), Money::parse(final).value(), {}, {}};
        const QString page = onlyPage(lancamentosPorValor(f.db, filter, moment));
        for (const QString& amount : {u"15,00"_s, u"110,00"_s, u"300,00"_s})
            QCOMPARE(page.contains(amount + u' '), listed.contains(amount));
    }

    // A bound left out leaves that end open, and the title says what the list holds.
    void byValueTitle_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("final");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("title");
        QTest::newRow("both amounts, both dates")
            << u"1000"_s << u"2500.5"_s << day1 << day2
            << u"Valores entre: R$ 1.000,00 a R$ 2.500,50   Período: 04/03/2024 a 05/03/2024"_s;
        QTest::newRow("initial amount alone")
            << u"30"_s << u"0"_s << QDate() << QDate() << u"Valores a partir de R$ 30,00   "_s;
        QTest::newRow("final amount alone")
            << u"0"_s << u"500"_s << QDate() << QDate() << u"Valores até R$ 500,00   "_s;
        QTest::newRow("initial date alone")
            << u"0"_s << u"0"_s << day1 << QDate() << u"   Período a partir de 04/03/2024"_s;
        QTest::newRow("final date alone") << u"30"_s << u"0"_s << QDate() << day2
                                          << u"Valores a partir de R$ 30,00   Período até 05/03/2024"_s;
    }
    void byValueTitle()
    {
        QFETCH(QString, initial);
        QFETCH(QString, final);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const ValueFilter filter{Money::parse(initial).value(), Money::parse(final).value(), from, to};
        QTEST(valueTitle(filter), "title");
        Fixture f;
        const ReportResult r = lancamentosPorValor(f.db, filter, moment);
        // The page is checked only when the filter matched something; the printed title is
        // compared folded.
        if (r.outcome == Outcome::Prepared)
            QVERIFY_IN(folded(valueTitle(filter)), onlyPage(r));
    }

    void byPeriod()
    {
        Fixture f;
        // Both dates on the second day: only the 300,00 receipt of the other batch is listed.
        const QString page = onlyPage(lancamentosPorValor(f.db, {{}, {}, day2, day2}, moment));
        QVERIFY_IN(u"Período: 05/03/2024 a 05/03/2024"_s, page);
        QVERIFY_IN(u"300,00"_s, page);
        QVERIFY(!page.contains(u"110,00"_s));
    }

    void byTaxpayer_data()
    {
        QTest::addColumn<qint64>("tax");
        QTest::addColumn<qint64>("year");
        QTest::addColumn<qint64>("taxpayer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("no filter: nine blanks, keyed receipt listed")
            << qint64(0) << qint64(0) << qint64(0) << u"         "_s
            << QStringList{u"15,00"_s, u"120,00"_s, u"300,00"_s};
        // The tax code matches slip 1001's '01' as a number; the receipt without a slip has no
        // tax, so any tax filter drops it.
        QTest::newRow("tax: keyed receipt gone") << qint64(1) << qint64(0) << qint64(0) << u"Trib.: 1         "_s
                                                 << QStringList{u"120,00"_s};
        QTest::newRow("year") << qint64(0) << qint64(2023) << qint64(0) << u"   Ano: 2023      "_s
                              << QStringList{u"300,00"_s};
        QTest::newRow("taxpayer") << qint64(0) << qint64(0) << qint64(4711) << u"      Cód. Contr.: 4711   "_s
                                  << QStringList{u"120,00"_s};
    }
    void byTaxpayer()
    {
        QFETCH(qint64, tax);
        QFETCH(qint64, year);
        QFETCH(qint64, taxpayer);
        QFETCH(QStringList, listed);
        const TaxpayerFilter filter{tax, year, taxpayer, {}, {}};
        QTEST(taxpayerTitle(filter), "title");
        Fixture f;
        const ReportResult r = lancamentosPorContribuinte(f.db, filter, moment);
        QCOMPARE(pdfTitle(r.prepared.pdf), u"RELATÓRIO DE LANÇAMENTOS DO CAIXA POR CONTRIBUINTE"_s);
        const QString page = onlyPage(r);
        for (const QString& amount : {u"15,00"_s, u"120,00"_s, u"300,00"_s})
            QCOMPARE(page.contains(amount), listed.contains(amount));
    }

    void taxpayerNotFound()
    {
        Fixture f;
        // A taxpayer code that no slip carries gives NoRows.
        QCOMPARE(lancamentosPorContribuinte(f.db, {0, 0, 99, {}, {}}, moment).outcome, Outcome::NoRows);
    }

    void hulbTotalsAcrossDaysAndRevenues()
    {
        Fixture f;
        // All receipts are replaced, so only the five below are counted.
        f.db.exec(u"DELETE FROM caixa_lancamentos"_s);
        addReceipt(f.db, {.sequence = 1, .revenue = 1, .total = u"10.00"_s, .date = day1});
        addReceipt(f.db, {.sequence = 2, .revenue = 1, .total = u"12.50"_s, .date = day1});
        addReceipt(f.db, {.sequence = 3, .revenue = 10, .total = u"100.00"_s, .date = day1});
        addReceipt(f.db, {.sequence = 1, .revenue = 1, .total = u"7.00"_s, .date = day2});
        addReceipt(f.db, {.sequence = 2, .revenue = 2, .total = u"55.00"_s, .date = day2}); // not the authority's
        const ReportResult r = lancamentosHulb(f.db, day1, day2, moment);
        QCOMPARE(r.outcome, Outcome::Prepared);
        QCOMPARE(pdfTitle(r.prepared.pdf), u"RELATÓRIO DE LANÇAMENTOS DO HULB"_s);
        const QString page = onlyPage(r);
        QVERIFY_IN(u"Período: 04/03/2024 à 05/03/2024 01/06/2024 - 09:30:00"_s, page);
        QVERIFY_IN(u"Data Receita Qtd. Vr. Recebido Vr. Tarifa"_s, page);
        // The fee of the demonstration organization is 1,50 per tariff received.
        QVERIFY_IN(u"04/03/2024 TARIFA HULB 2 22,50 3,00 04/03/2024 TRANSFERENCIA HULB 1 100,00 0,00 05/03/2024 "
                   "TARIFA HULB 1 7,00 1,50"_s,
                   page);
        QVERIFY_IN(u"TOTAIS: 4 129,50 4,50"_s, page);
        QVERIFY_IN(u"Tesouraria"_s, page);
        QVERIFY_IN(u"Pág. 1/1"_s, page);
        QVERIFY(!page.contains(u"55,00"_s));
    }

    void hulbNothingInThePeriod()
    {
        Fixture f;
        // An initial date after the final one goes to the procedure as it is.
        QCOMPARE(lancamentosHulb(f.db, day2, day1, moment).outcome, Outcome::NoRows);
    }

    void hulbWithoutTheOrganizationRow()
    {
        Fixture f;
        addReceipt(f.db, {.sequence = 9, .revenue = 1, .total = u"10.00"_s, .date = day1});
        f.db.exec(u"DELETE FROM controle"_s);
        // Without the controle row the report answers NoCompany even though a receipt falls in the
        // period.
        QCOMPARE(lancamentosHulb(f.db, day1, day2, moment).outcome, Outcome::NoCompany);
    }
};

QTEST_MAIN(TstPeriodReports)
#include "tst_periodreports.moc"
