// The drawer counted at closing in the reports: the block of the batch summary, the period report of
// differences per cashier and day, and the administration command that writes it.

#include "TestDatabase.h"
#include "admin/AdminRun.h"
#include "reports/ReportTesting.h"

#include "closing/summary/DrawerCountStore.h"
#include "reports/catalog/BatchReports.h"
#include "reports/catalog/DrawerCountReports.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::reports;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// Fixed moment handed to every report call in this file, so output does not vary between runs.
const QDateTime moment(QDate(2024, 5, 6), QTime(8, 15, 0));

// Builds a count with only quantity key 1 set. The summary prints two of key 1 as "R$ 100,00: 2
// 200,00", so notesOf100 = 2 counts 200,00. The expected text is parsed with a dot as the decimal
// mark, and .value() takes the parse result as it is.
closing::DrawerCount counted(int notesOf100, const char* expected, const QString& reason = {})
{
    closing::DrawerCount count;
    count.quantities[1] = notesOf100;
    count.expected = Money::parse(QString::fromLatin1(expected)).value();
    count.reason = reason;
    return count;
}

// Counts of three cashiers over two days; batch 1-2 of 02/05 was counted twice (reopened), the last stands.
void storeCounts(Database& db)
{
    // Five inserts spread over two batch keys and three days. The differences report prints the
    // key's first field in the desk column and files the row under the operator coded by the
    // second field.
    closing::DrawerCountStore store(db);
    const QTime at(17, 40, 0);
    // First count of this batch, replaced by the next insert with the same key. Neither report may
    // show it or its reason; the 150,00 expectation must not appear either.
    store.insert({1, 2, QDate(2024, 5, 2)}, counted(1, "150.00", u"Conferido antes de reabrir"_s), u"ADMIN"_s,
                 QDate(2024, 5, 2), at);
    // The count that stands: 2 notes = 200,00 against 250,00, a difference of -50,00.
    store.insert({1, 2, QDate(2024, 5, 2)}, counted(2, "250.00", u"Nota falsa recolhida"_s), u"ADMIN"_s,
                 QDate(2024, 5, 2), at);
    // Counted equals expected (3 × 100 = 300,00), so the difference is 0,00 and the row ends
    // without a reason.
    store.insert({1, 2, QDate(2024, 5, 3)}, counted(3, "300.00"), u"ADMIN"_s, QDate(2024, 5, 3), at);
    // Other operator: 100,00 counted against 90,00, a surplus of +10,00.
    store.insert({2, 1, QDate(2024, 5, 3)}, counted(1, "90.00", u"Sobra sem explicação"_s), u"ADMIN"_s,
                 QDate(2024, 5, 3), at);
    // Dated after the five-day period the tests ask for, so its reason must never appear there.
    store.insert({2, 1, QDate(2024, 5, 9)}, counted(1, "1.00", u"Fora do período"_s), u"ADMIN"_s,
                 QDate(2024, 5, 9), at);
}

} // namespace

// Each slot builds its own demo database, so no slot depends on another's rows.
class TstDrawerCountReports : public QObject
{
    Q_OBJECT

private slots:
    void summaryShowsTheCount();
    void differencesPerCashierAndDay();
    void nothingCountedInThePeriod();
    void administrationCommandWritesIt();
    void totalsPastTheLimitSaySo();
    void longReasonWrapsWithinThePage_data();
    void longReasonWrapsWithinThePage();
};

void TstDrawerCountReports::summaryShowsTheCount()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // The summary is checked once before any count is stored, to capture the text the block must
    // leave unchanged.
    addBatch(t.db(), reportBatch, true);
    addReceipt(t.db(), {.sequence = 1, .revenue = 2, .total = u"250.00"_s, .payment = u"D"_s});
    const QString without =
        folded(pdfPages(resumoCaixa(t.db(), reportBatch, moment).prepared.pdf).join(u' '));
    // With no stored count the summary carries no drawer-count block at all.
    QVERIFY(!without.contains(u"CONFERÊNCIA DO CAIXA"_s));

    // reportBatch has to be the batch of the second insert, since the block shows that count's
    // 250,00 expectation and reason.
    storeCounts(t.db());
    const ReportResult r = resumoCaixa(t.db(), reportBatch, moment);
    QCOMPARE(r.outcome, Outcome::Prepared);
    const QString text = folded(pdfPages(r.prepared.pdf).join(u' '));
    // The block totals trace back to the stored count: 2 × 100,00 = 200,00 counted, 250,00
    // expected, 200,00 - 250,00 = -50,00. Cheques are 0,00 because no cheque quantity was set.
    for (const QString& expected :
         {u"CONFERÊNCIA DO CAIXA:"_s, u"R$ 100,00: 2 200,00"_s, u"Cheques: 0,00"_s,
          u"Total contado: 200,00"_s, u"Esperado: 250,00"_s, u"Diferença: -50,00"_s,
          u"Motivo: Nota falsa recolhida"_s, u"Conferido por: ADMIN em 02/05/2024 17:40:00"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n in: "_s + text));
    // Only the last count of a reopened batch is printed.
    QVERIFY(!text.contains(u"Conferido antes de reabrir"_s));
    // The summary itself is unchanged above the block.
    QVERIFY(text.startsWith(without.left(without.indexOf(u"Sistema de Orvalis"_s)).trimmed()));
}

void TstDrawerCountReports::differencesPerCashierAndDay()
{
    TestDatabase t(TestDatabase::Content::Demo);
    storeCounts(t.db());

    // A five-day period takes in both count days and leaves out the later count.
    const ReportResult r = diferencasCaixa(t.db(), QDate(2024, 5, 1), QDate(2024, 5, 5), moment);

    QCOMPARE(r.outcome, Outcome::Prepared);
    QCOMPARE(r.title, u"RELATÓRIO DE DIFERENÇAS DE CAIXA"_s);
    QCOMPARE(pdfTitle(r.prepared.pdf), r.title);
    const QString text = folded(pdfPages(r.prepared.pdf).join(u' '));
    // Operators come in ascending code order and their rows by date. Operator 002 adds up to 250 +
    // 300 = 550 expected, 200 + 300 = 500 counted, -50 difference. Adding operator 001's 90 / 100
    // / +10 gives a period of 640 / 600 / -40.
    const QStringList inOrder{
        u"RELATÓRIO DE DIFERENÇAS DE CAIXA"_s,
        u"Período: 01/05/2024 a 05/05/2024"_s,
        u"Data Caixa Esperado Contado Diferença Motivo"_s,
        u"Operador: 001 - MARIA APARECIDA SOUZA"_s,
        u"03/05/2024 002 90,00 100,00 10,00 Sobra sem explicação"_s,
        u"Total do operador: 90,00 100,00 10,00"_s,
        u"Operador: 002 - JOSÉ CARLOS PEREIRA"_s,
        u"02/05/2024 001 250,00 200,00 -50,00 Nota falsa recolhida"_s,
        u"03/05/2024 001 300,00 300,00 0,00"_s,
        u"Total do operador: 550,00 500,00 -50,00"_s,
        u"TOTAL DO PERÍODO: 640,00 600,00 -40,00"_s,
    };
    // The strings must appear in this order; an empty result means every one was found.
    const QString missing = missingInOrder(text, inOrder);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(!text.contains(u"Fora do período"_s));
    QVERIFY(!text.contains(u"Conferido antes de reabrir"_s));
}

void TstDrawerCountReports::nothingCountedInThePeriod()
{
    TestDatabase t(TestDatabase::Content::Demo);
    storeCounts(t.db());
    // A period without any count yields NoRows rather than a prepared empty document.
    QCOMPARE(diferencasCaixa(t.db(), QDate(2024, 6, 1), QDate(2024, 6, 30), moment).outcome, Outcome::NoRows);
    // A database whose count tables were never added has nothing counted.
    TestDatabase older(TestDatabase::Content::Demo);
    // With the count table dropped, the report must still answer NoRows instead of failing on the
    // missing table.
    older.db().exec(u"DROP TABLE caixa_conferencia"_s);
    QCOMPARE(diferencasCaixa(older.db(), QDate(2024, 5, 1), QDate(2024, 5, 5), moment).outcome,
             Outcome::NoRows);
}

void TstDrawerCountReports::administrationCommandWritesIt()
{
    TestDatabase t(TestDatabase::Content::Demo);
    storeCounts(t.db());
    // Committed so the stored counts are in the database file that the command opens through
    // t.path().
    t.db().commit();
    // The config path points inside the temporary directory; the command's output files are
    // written there too.
    QTemporaryDir dir;
    const QString out = dir.filePath(u"diferencas.pdf"_s);
    const QStringList base{
        u"--config"_s, dir.filePath(u"caixa.ini"_s), u"--database"_s, t.path(), u"report"_s, u"diferencas"_s};

    const AdminRun run =
        admin(base + QStringList{u"--from"_s, u"01/05/2024"_s, u"--to"_s, u"05/05/2024"_s, u"--out"_s, out});

    // On success the exit status is 0 and standard output holds JSON naming the report and its
    // title.
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value(u"report"_s).toString(), u"diferencas"_s);
    QCOMPARE(json.value(u"title"_s).toString(), u"RELATÓRIO DE DIFERENÇAS DE CAIXA"_s);
    // The written file is read back to check that it holds the same period total as the direct
    // call.
    QVERIFY(folded(pdfPages(fileBytes(out)).join(u' ')).contains(u"TOTAL DO PERÍODO: 640,00 600,00 -40,00"_s));

    const AdminRun withoutEnd =
        admin(base + QStringList{u"--from"_s, u"01/05/2024"_s, u"--out"_s, out + u"2"_s});
    // A missing --to is a usage error: status 2, with a message naming both options.
    QCOMPARE(withoutEnd.status, 2);
    QVERIFY2(withoutEnd.err.contains(u"O relatório diferencas precisa de --from e --to."_s),
             qPrintable(withoutEnd.err));
    const AdminRun nothing = admin(base + QStringList{u"--from"_s, u"01/06/2024"_s, u"--to"_s,
                                                      u"30/06/2024"_s, u"--out"_s, out + u"3"_s});
    // A period with nothing counted ends with status 1 and writes no file.
    QCOMPARE(nothing.status, 1);
    QVERIFY(!QFile::exists(out + u"3"_s));
}

// Two counts each expecting nearly the most an amount may be: their total says so instead of wrapping.
void TstDrawerCountReports::totalsPastTheLimitSaySo()
{
    TestDatabase t(TestDatabase::Content::Demo);
    // One 100 note is counted each day, so each row shows 100,00 counted.
    closing::DrawerCount count = counted(1, "0.00");
    count.expected = Money::limit() - Money::fromReais(1000);
    count.reason = u"Teste"_s;
    // Two days under one operator make both the operator total and the period total add the two
    // huge expectations.
    for (int day : {2, 3})
        closing::DrawerCountStore(t.db()).insert({1, 2, QDate(2024, 5, day)}, count, u"ADMIN"_s,
                                                 QDate(2024, 5, day), QTime(17, 40, 0));
    const QString text =
        folded(pdfPages(diferencasCaixa(t.db(), QDate(2024, 5, 1), QDate(2024, 5, 5), moment).prepared.pdf)
                   .join(u' '));
    QVERIFY2(text.contains(u"02/05/2024 001 999.999.998.999,99 100,00 -999.999.998.899,99 Teste"_s),
             qPrintable(text));
    QVERIFY2(text.contains(u"Total do operador: acima do limite 200,00 acima do limite"_s), qPrintable(text));
    QVERIFY2(text.contains(u"TOTAL DO PERÍODO: acima do limite 200,00 acima do limite"_s), qPrintable(text));
}

// A reason of the 200 characters the column keeps, in 20 words.
QString longReason()
{
    // Each word is "palavra" plus a two-digit number, 9 characters. Twenty words with 19 spaces
    // make 199 characters, and the final period brings it to 200.
    QStringList words;
    for (int word = 1; word <= 20; ++word)
        words << u"palavra%1"_s.arg(word, 2, 10, QLatin1Char('0'));
    return words.join(u' ') + u'.';
}

// Strips all whitespace so that text broken across lines compares equal to the unbroken reason.
QString withoutBlanks(QString text)
{
    return text.remove(QRegularExpression(u"\\s"_s));
}

// Whether every character of every page stands inside the page; the first one outside, otherwise.
QString textOutsideThePage(const QByteArray& pdf)
{
    // Copied because QBuffer needs a non-const byte array.
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    for (int page = 0; page < document.pageCount(); ++page) {
        const QSizeF size = document.pagePointSize(page);
        const QString text = document.getAllText(page).text();
        // Walks the page text one character at a time, using the text index as the selection
        // index.
        for (int i = 0; i < text.size(); ++i) {
            // Whitespace is skipped, so only visible characters are checked.
            if (text[i].isSpace())
                continue;
            const QRectF box = document.getSelectionAtIndex(page, i, 1).boundingRectangle();
            // Only the right and bottom edges are compared with the page's point size. The
            // returned excerpt starts up to 20 characters before the offending one.
            if (box.right() > size.width() || box.bottom() > size.height())
                return text.mid(std::max(0, i - 20), 40);
        }
    }
    // An empty string means no character fell outside any page.
    return {};
}

// A long reason is written whole in both reports, in lines that stay inside the page; what follows it
// moves down.
void TstDrawerCountReports::longReasonWrapsWithinThePage_data()
{
    QTest::addColumn<QString>("reason");
    // Words let the wrap break between them; a single 200-letter run forces breaks inside it.
    QTest::newRow("words") << longReason();
    QTest::newRow("one run of letters") << QString(200, u'X');
}

void TstDrawerCountReports::longReasonWrapsWithinThePage()
{
    QFETCH(QString, reason);
    TestDatabase t(TestDatabase::Content::Demo);
    addBatch(t.db(), reportBatch, true);
    addReceipt(t.db(), {.sequence = 1, .revenue = 2, .total = u"250.00"_s, .payment = u"D"_s});
    // Guards the premise that the reason fills the whole 200 characters.
    QCOMPARE(reason.size(), 200);
    // The long reason goes on reportBatch, so it is printed in the summary as well as in the
    // differences list.
    closing::DrawerCountStore(t.db()).insert(reportBatch, counted(2, "250.00", reason), u"ADMIN"_s,
                                             reportBatch.date, QTime(17, 40, 0));
    // A later row in the differences list; it must come out intact after the wrapped reason
    // instead of being overwritten.
    closing::DrawerCountStore(t.db()).insert({1, 2, QDate(2024, 5, 3)}, counted(3, "300.00"), u"ADMIN"_s,
                                             QDate(2024, 5, 3), QTime(17, 40, 0));

    const ReportResult summary = resumoCaixa(t.db(), reportBatch, moment);
    const ReportResult differences = diferencasCaixa(t.db(), QDate(2024, 5, 1), QDate(2024, 5, 5), moment);
    for (const ReportResult* r : {&summary, &differences}) {
        QCOMPARE(r->outcome, Outcome::Prepared);
        const QString text = pdfPages(r->prepared.pdf).join(u' ');
        // Whitespace is ignored here because wrapping adds line breaks inside the reason.
        QVERIFY2(withoutBlanks(text).contains(withoutBlanks(reason)), qPrintable(text));
        // Words are broken between them; only a word longer than the column is broken inside.
        if (reason.contains(u' '))
            QVERIFY2(folded(text).contains(reason), qPrintable(text));
        const QString outside = textOutsideThePage(r->prepared.pdf);
        QVERIFY2(outside.isEmpty(), qPrintable(r->title + u": "_s + outside));
    }
    const QString summaryText = withoutBlanks(pdfPages(summary.prepared.pdf).join(u' '));
    // In the summary the reason is followed directly by the "Conferido por" line, which must still
    // be there after the wrap.
    QVERIFY(summaryText.contains(
        withoutBlanks(u"Motivo: "_s + reason + u" Conferido por: ADMIN em 02/05/2024 17:40:00"_s)));
    const QString differencesText = folded(pdfPages(differences.prepared.pdf).join(u' '));
    QVERIFY2(differencesText.contains(u"03/05/2024 001 300,00 300,00 0,00"_s), qPrintable(differencesText));
}

QTEST_MAIN(TstDrawerCountReports)
#include "tst_drawercountreports.moc"
