/*
 * Exercises the report engine: money and name formatting, paging of a band-based ReportDefinition
 * into a PDF, literal text, and wrapped text growing its band. sample() builds a definition with a
 * title band for the first page, a page header for later pages, fixed-height data lines, a band
 * after the data and a page footer with [..] fields. prepare() lays the definition out at a given
 * moment and returns the PDF with its page count. The tests then read the pages back through
 * pdfPages and check where each band's text landed.
 */
#include "reports/ReportTesting.h"

#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportFormats.h"

#include <QTest>

using namespace orv;
using namespace orv::reports;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// Its date and time are what the footer's [Date] and [Time] fields print, "02/05/2024 - 14:05:09".
const QDateTime moment(QDate(2024, 5, 2), QTime(14, 5, 9));

// A report of `records` lines of 5 mm under a 60 mm title, with a 20 mm footer band after the data.
ReportDefinition sample(qsizetype records, double footerHeight = 20)
{
    ReportDefinition report;
    report.title = u"RELATÓRIO DE TESTE"_s;
    report.reportTitle.setHeight(60);
    report.reportTitle.text(QRectF(0, 0, 190, 6), u"TÍTULO DO RELATÓRIO"_s, TextStyle{});
    report.pageHeader.setHeight(8);
    report.pageHeader.text(QRectF(0, 0, 190, 6), u"Cabeçalho de página"_s, TextStyle{});
    // Each data line is 5 mm high; the drawer gets the zero-based record index and prints it
    // one-based.
    report.data = {5, records, [](qsizetype i, int line, Canvas& c) {
                       c.text(QRectF(0, 0, 100, 5), u"Registro %1 linha %2"_s.arg(i + 1).arg(line), TextStyle{});
                   }};
    Band footer(footerHeight);
    // Text at the top and at the bottom of the footer band, so a test can tell whether the band
    // was split across pages.
    footer.text(QRectF(0, 0, 190, 5), u"Início do rodapé"_s, TextStyle{});
    footer.text(QRectF(0, footerHeight - 5, 190, 5), u"Fim do rodapé"_s, TextStyle{});
    report.afterData.push_back(footer);
    report.pageFooter = Band(6);
    // The bracketed fields are filled at layout time; [TotalPages#] needs the final page count of
    // the whole report.
    report.pageFooter.expression(QRectF(0, 0, 190, 5), u"[Date] - [Time] - Página [Page#] de [TotalPages#]"_s,
                                 TextStyle{});
    return report;
}

} // namespace

class TstEngine : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("m");
        // The "n" column is the plain number and "m" adds the currency sign. A minus sign goes
        // before "R$", and 0.125 prints 0,13, rounding the half up.
        QTest::newRow("zero") << u"0"_s << u"0,00"_s << u"R$ 0,00"_s;
        QTest::newRow("thousands") << u"1234.56"_s << u"1.234,56"_s << u"R$ 1.234,56"_s;
        QTest::newRow("millions") << u"1234567.8"_s << u"1.234.567,80"_s << u"R$ 1.234.567,80"_s;
        QTest::newRow("negative") << u"-20.25"_s << u"-20,25"_s << u"-R$ 20,25"_s;
        QTest::newRow("third decimal rounds as stored") << u"0.125"_s << u"0,13"_s << u"R$ 0,13"_s;
    }
    void formats()
    {
        QFETCH(QString, amount);
        const Money value = Money::parse(amount).value();
        QTEST(formatN(value), "n");
        QTEST(formatM(value), "m");
    }

    void nameCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The first letter of each word is upper case and the rest lower, a letter after an
        // apostrophe also starts a word, a letter after a digit stays as given ("2A"), and an
        // empty string stays empty.
        QTest::newRow("upper case words") << u"TAXA DE LICENÇA"_s << u"Taxa De Licença"_s;
        QTest::newRow("accented") << u"CORREÇÃO MONETÁRIA"_s << u"Correção Monetária"_s;
        QTest::newRow("apostrophe starts a word") << u"SANTA BÁRBARA D'OESTE"_s << u"Santa Bárbara D'Oeste"_s;
        QTest::newRow("lower case") << u"dívida ativa"_s << u"Dívida Ativa"_s;
        QTest::newRow("digits and slash") << u"IPTU/2024 2A VIA"_s << u"Iptu/2024 2A Via"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void nameCase()
    {
        QFETCH(QString, text);
        QTEST(reports::nameCase(text), "expected");
    }

    // Lines of 5 mm: 42 on the first page (297 - 20 margins - 6 page footer - 60 title = 211 mm), 52 on the
    // next ones (297 - 20 - 6 - 8 header = 263 mm).
    void pagination_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastOnFirstPage");
        // With no records the single page still carries the footer band. 38 records take 190 mm,
        // plus the 20 mm band is 210 ≤ 211, so one page. 40 records take 200 mm, plus 20 is 220 >
        // 211, so the band moves to page 2 even though the records fit. 120 records fill 42 + 52
        // lines and put the remaining 26 lines and the band on page 3.
        QTest::newRow("no records") << 0 << 1 << 0;
        QTest::newRow("one page of records, the footer on it") << 38 << 1 << 38;
        QTest::newRow("records fill the first page: the footer moves on whole") << 40 << 2 << 40;
        QTest::newRow("exactly one page of records") << 42 << 2 << 42;
        QTest::newRow("records over three pages") << 120 << 3 << 42;
    }
    void pagination()
    {
        QFETCH(int, records);
        QFETCH(int, pages);
        QFETCH(int, lastOnFirstPage);
        const PreparedReport prepared = prepare(sample(records), moment);
        QCOMPARE(prepared.pageCount, pages);
        const QStringList texts = pdfPages(prepared.pdf);
        QCOMPARE(texts.size(), pages);
        for (int p = 0; p < pages; ++p) {
            const QString text = texts[p];
            // Every page's footer must show its own number and the total count.
            QVERIFY2(text.contains(u"02/05/2024 - 14:05:09 - Página %1 de %2"_s.arg(p + 1).arg(pages)), qPrintable(text));
            QCOMPARE(text.contains(u"TÍTULO DO RELATÓRIO"_s), p == 0);
            QCOMPARE(text.contains(u"Cabeçalho de página"_s), p > 0);
            // The band after the data is never cut: both its ends are on one page, the last.
            QCOMPARE(text.contains(u"Início do rodapé"_s), p == pages - 1);
            QCOMPARE(text.contains(u"Fim do rodapé"_s), p == pages - 1);
        }
        // Checks the exact break: the last record on page 1 is there and the next one is not.
        if (lastOnFirstPage > 0) {
            QVERIFY(texts[0].contains(u"Registro %1 linha %1"_s.arg(lastOnFirstPage)));
            QVERIFY(!texts[0].contains(u"Registro %1 linha"_s.arg(lastOnFirstPage + 1)));
        }
    }

    void valuesArriveUnchanged()
    {
        ReportDefinition report = sample(0);
        const QString name = u"PREFEITURA DE SANTA BÁRBARA D'OESTE [Page#] 'X'"_s;
        // Text set through text() is printed literally: the [Page#] inside it is not replaced and
        // the quotes pass through.
        report.reportTitle.text(QRectF(0, 10, 190, 6), name, TextStyle{});
        const PreparedReport prepared = prepare(report, moment);
        const QString text = pdfPages(prepared.pdf).value(0);
        QVERIFY2(text.contains(name), qPrintable(text));
        // The PDF title comes from the definition's title, not from any band text.
        QCOMPARE(pdfTitle(prepared.pdf), u"RELATÓRIO DE TESTE"_s);
    }

    void wrappedTextGrows()
    {
        const TextStyle style = TextStyle{}.withSize(12).withBold().withWrap();
        const double one = textHeight(u"PREFEITURA"_s, style, 160);
        const double three = textHeight(QString(u"PREFEITURA MUNICIPAL "_s).repeated(12), style, 160);
        // One line of 12-point text measures between 3 and 7. Twelve repetitions in a width of 160
        // need at least three such lines.
        QVERIFY(one > 3 && one < 7);
        QVERIFY2(three > 2.5 * one, qPrintable(u"%1 %2"_s.arg(one).arg(three)));
    }

    // A wrapped text takes the lines it needs and its band grows by them; a record of its own height moves
    // on to the next page whole.
    void wrappedTextGrowsItsBand()
    {
        Band band(10);
        // The return is the height the text took. Text that fits returns the rectangle's 4.5 and
        // leaves the band at 10.
        QCOMPARE(band.wrappedText(QRectF(0, 2, 50, 4.5), u"Curto"_s, TextStyle{}), 4.5);
        QCOMPARE(band.height(), 10.0);
        const double taken = band.wrappedText(QRectF(0, 6.5, 50, 4.5), QString(u"motivo longo "_s).repeated(12),
                                              TextStyle{});
        QVERIFY2(taken > 2 * 4.5, qPrintable(QString::number(taken)));
        // The band grows only by the height taken beyond the rectangle's own 4.5.
        QCOMPARE(band.height(), 10 + taken - 4.5);
        // A word wider than the rectangle is broken inside: it grows too.
        QVERIFY(Band().wrappedText(QRectF(0, 0, 20, 4.5), QString(60, u'X'), TextStyle{}) > 2 * 4.5);

        ReportDefinition report = sample(5);
        // With records of 100 mm, 211 mm on page 1 holds two, 263 mm on page 2 holds two more, and
        // the fifth goes with the 20 mm band onto page 3.
        report.data.heightOf = [](qsizetype) { return 100.0; };
        const PreparedReport prepared = prepare(report, moment);
        QCOMPARE(prepared.pageCount, 3);
        const QStringList texts = pdfPages(prepared.pdf);
        QVERIFY(texts[0].contains(u"Registro 2 linha 2"_s));
        QVERIFY(!texts[0].contains(u"Registro 3 linha 3"_s));
        QVERIFY(texts[2].contains(u"Registro 5 linha 5"_s));
    }
};

QTEST_MAIN(TstEngine)
#include "tst_engine.moc"
