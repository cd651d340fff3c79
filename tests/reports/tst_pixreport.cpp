// The payments received by PIX over a period, for the bank's statement: the report and the administration
// command that writes it.

#include "TestDatabase.h"
#include "admin/AdminRun.h"
#include "reports/ReportTesting.h"

#include "cashier/receipt/ReceiptStore.h"
#include "pix/PixStore.h"
#include "reports/catalog/PixReports.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::reports;
using namespace orv::test;
using namespace orv::pix;
using namespace Qt::StringLiterals;

namespace {

// A fixed moment passed to every recebimentosPix call in place of the current time, so the report
// does not depend on when the test runs.
const QDateTime moment(QDate(2024, 5, 6), QTime(8, 15, 0));
// Desk 2, operator 1, on 3 May: inside the 1–5 May period, so it shows as "03/05/2024 002 001"
// with identifier C02O01D240503S0001.
const BatchKey otherBatch{2, 1, QDate(2024, 5, 3)};
// Same desk and operator on 9 May: outside the 1–5 May period but inside the whole of May, which
// is why the command test counts 4 payments while the period test counts 3.
const BatchKey laterBatch{2, 1, QDate(2024, 5, 9)};

// Three payments in the period (the second one's receipt reversed since) and one after it.
void storePayments(Database& db)
{
    // The settings are saved before any payment, and the report's "Recebedor" line shows the name,
    // city and key taken from them.
    PixStore store(db);
    const PixSettings settings{KeyKind::Cnpj, u"12345678000195"_s, u"PREF MUN DE CORVELINA"_s,
                               u"CORVELINA"_s};
    store.saveSettings(settings);
    cashier::ReceiptStore receipts(db);
    // Each call adds the batch, a receipt of the given sequence and total paid with "D", and the
    // PIX payment for that charge, received on the batch's date at the given time.
    const auto paid = [&](const BatchKey& batch, int sequence, const QString& total, const QTime& at) {
        addBatch(db, batch);
        addReceipt(db, {.sequence = sequence, .total = total, .payment = u"D"_s}, batch);
        store.storePayment(receipts, counterCharge(settings, batch, sequence, Money::parse(total).value()),
                           QDateTime(batch.date, at));
    };
    // reportBatch (2 May, desk 1, operator 2) gets its first payment: 50.00 at 10:00, listed as
    // C01O02D240502S0001.
    paid(reportBatch, 1, u"50.00"_s, QTime(10, 0, 0));
    // reportBatch already exists from the call above, so only the second receipt is added here;
    // Money::fromReais(30) is the same amount as its total of 30.00.
    addReceipt(db, {.sequence = 2, .total = u"30.00"_s, .payment = u"D"_s}, reportBatch);
    store.storePayment(receipts, counterCharge(settings, reportBatch, 2, Money::fromReais(30)),
                       QDateTime(reportBatch.date, QTime(11, 30, 0)));
    // Marks the second receipt of 2 May as reversed after the payment was stored; sequence 1 of
    // the other dates is not touched because the date is part of the filter.
    db.exec(u"UPDATE caixa_lancamentos SET cla_estorno = 3 WHERE cla_sequencia = 2 AND cla_data = :p_data"_s,
            {{"p_data", reportBatch.date}});
    paid(otherBatch, 1, u"12.34"_s, QTime(9, 5, 7));
    paid(laterBatch, 1, u"99.00"_s, QTime(9, 0, 0));
}

} // namespace

class TstPixReport : public QObject
{
    Q_OBJECT

private slots:
    void paymentsOfThePeriodWithTheirIdentifiers();
    void nothingReceivedInThePeriod();
    void administrationCommandWritesIt();
};

void TstPixReport::paymentsOfThePeriodWithTheirIdentifiers()
{
    TestDatabase t(TestDatabase::Content::Demo);
    storePayments(t.db());

    // 1–5 May takes in the payments of 2 and 3 May and leaves out the one of 9 May.
    const ReportResult r = recebimentosPix(t.db(), QDate(2024, 5, 1), QDate(2024, 5, 5), moment);

    QCOMPARE(r.outcome, Outcome::Prepared);
    QCOMPARE(pdfTitle(r.prepared.pdf), u"RELATÓRIO DE RECEBIMENTOS POR PIX"_s);
    // All pages are joined and folded so that lines can be matched in order whatever the page
    // breaks.
    const QString text = folded(pdfPages(r.prepared.pdf).join(u' '));
    // The reversed payment still counts in the total (50.00 + 30.00 + 12.34 = 92.34 over 3
    // payments) and is counted again on its own in the "Estornados depois" line.
    const QStringList inOrder{
        u"RELATÓRIO DE RECEBIMENTOS POR PIX"_s,
        u"Período: 01/05/2024 a 05/05/2024"_s,
        u"Recebedor: PREF MUN DE CORVELINA - CORVELINA - Chave: 12345678000195"_s,
        u"Data Caixa Operador Seq. Identificador Recebido em Valor Situação"_s,
        u"02/05/2024 001 002 1 C01O02D240502S0001 02/05/2024 10:00:00 50,00"_s,
        u"02/05/2024 001 002 2 C01O02D240502S0002 02/05/2024 11:30:00 30,00 Estornado"_s,
        u"03/05/2024 002 001 1 C02O01D240503S0001 03/05/2024 09:05:07 12,34"_s,
        u"TOTAL RECEBIDO: 3 92,34"_s,
        u"Estornados depois: 1 30,00"_s,
    };
    const QString missing = missingInOrder(text, inOrder);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // The 9 May payment lies after the period and must not appear anywhere.
    QVERIFY(!text.contains(u"C02O01D240509S0001"_s));
}

void TstPixReport::nothingReceivedInThePeriod()
{
    TestDatabase t(TestDatabase::Content::Demo);
    storePayments(t.db());
    // June holds no payments, so the report is not prepared at all.
    QCOMPARE(recebimentosPix(t.db(), QDate(2024, 6, 1), QDate(2024, 6, 30), moment).outcome, Outcome::NoRows);
}

void TstPixReport::administrationCommandWritesIt()
{
    TestDatabase t(TestDatabase::Content::Demo);
    storePayments(t.db());
    // The command opens the database by its path, so the rows stored above must be committed to be
    // seen by it.
    t.db().commit();
    QTemporaryDir dir;
    const QString out = dir.filePath(u"pix.pdf"_s);
    const QStringList base{
        u"--config"_s, dir.filePath(u"caixa.ini"_s), u"--database"_s, t.path(), u"report"_s, u"pix"_s};

    // The whole of May takes in all four payments: 50.00 + 30.00 + 12.34 + 99.00 = 191.34.
    const AdminRun run =
        admin(base + QStringList{u"--from"_s, u"01/05/2024"_s, u"--to"_s, u"31/05/2024"_s, u"--out"_s, out});

    QVERIFY2(run.status == 0, qPrintable(run.err));
    // On success the command prints a JSON object on standard output naming the report and its
    // title.
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"report"_s).toString(), u"pix"_s);
    QCOMPARE(json.value(u"title"_s).toString(), u"RELATÓRIO DE RECEBIMENTOS POR PIX"_s);
    QVERIFY(folded(pdfPages(fileBytes(out)).join(u' ')).contains(u"TOTAL RECEBIDO: 4 191,34"_s));

    const AdminRun nothing = admin(base + QStringList{u"--from"_s, u"01/06/2024"_s, u"--to"_s,
                                                      u"30/06/2024"_s, u"--out"_s, out + u"2"_s});
    // An empty period ends with status 1 and the "no records" message, and no output file is
    // written.
    QCOMPARE(nothing.status, 1);
    QVERIFY2(nothing.err.contains(u"Nenhum registro encontrado."_s), qPrintable(nothing.err));
    QVERIFY(!QFile::exists(out + u"2"_s));
}

QTEST_MAIN(TstPixReport)
#include "tst_pixreport.moc"
