// The treasurer's panel on paper and in its chart: the receipts per hour each desk's bars stand for, the
// bars as painted, and the text of the PDF the report engine makes.
#include "PanelDay.h"
#include "TestDatabase.h"

#include "closing/panel/PanelReport.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTest>

#include <numeric>

using namespace orv;
using namespace orv::panel;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

QList<DeskRow> rowsOfTheDay()
{
    TestDatabase db(TestDatabase::Content::Demo);
    recordPanelDay(db.db());
    TreasuryPanel panel(db.db());
    panel.refresh(panelDay);
    return panel.rows();
}

// What the chart paints: its bars (fills other than the legend's small squares) and texts.
struct Recorder final : reports::Canvas
{
    QList<std::pair<QRectF, QColor>> fills;
    QStringList texts;
    void text(const QRectF&, const QString& text, const reports::TextStyle&) override { texts << text; }
    void rule(const QLineF&, reports::RuleStyle, double) override {}
    void fill(const QRectF& mm, const QColor& colour) override { fills.append({mm, colour}); }
    void picture(const QRectF&, const QImage&) override {}
};

QString pdfText(const QByteArray& pdf)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text() + u'\n';
    return text.simplified();
}

} // namespace

class TestPanelReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_rows = rowsOfTheDay(); }
    void receiptsPerHourOfEachDesk();
    void barsAsPainted();
    void pdfText();

private:
    QList<DeskRow> m_rows;
};

void TestPanelReport::receiptsPerHourOfEachDesk()
{
    const HourlyChart chart = hourlyChart(m_rows);
    QCOMPARE(chart.series, (QStringList{u"Caixa 1"_s, u"Caixa 2"_s, u"Caixa 3"_s}));
    QCOMPARE(chart.firstHour, 8);
    QCOMPARE(chart.lastHour, 17); // a working day at least, though the last receipt came at 13h
    QCOMPARE(chart.top, 3);
    QCOMPARE(chart.counts[0][8], 2);
    QCOMPARE(chart.counts[0][9], 1);
    QCOMPARE(chart.counts[0][10], 3);
    QCOMPARE(chart.counts[1][13], 3);
    QCOMPARE(std::accumulate(chart.counts[2].begin(), chart.counts[2].end(), qint64(0)), 0);

    DeskRow early = m_rows[0];
    early.perHour = {};
    early.perHour[6] = 5;
    early.perHour[20] = 1;
    const HourlyChart wide = hourlyChart({early});
    QCOMPARE(wide.firstHour, 6);
    QCOMPARE(wide.lastHour, 20);
    QCOMPARE(wide.top, 5);
}

void TestPanelReport::barsAsPainted()
{
    Recorder canvas;
    paintChart(canvas, QRectF(0, 0, 200, 80), hourlyChart(m_rows));
    // Four bars (desk 1 at 8, 9 and 10 h, desk 2 at 13 h) and three legend squares.
    QList<QRectF> bars;
    for (const auto& [rect, colour] : canvas.fills)
        if (rect.width() != 3 || rect.height() != 3)
            bars << rect;
    QCOMPARE(bars.size(), 4);
    const double full = bars[2].height(); // desk 1 at 10 h: the highest, 3 receipts
    QCOMPARE(qRound(bars[0].height() * 300 / full), 200); // 2 receipts
    QCOMPARE(qRound(bars[1].height() * 300 / full), 100);
    QCOMPARE(bars[3].height(), full);
    QVERIFY(bars[0].left() < bars[1].left() && bars[1].left() < bars[2].left() && bars[2].left() < bars[3].left());
    QVERIFY(canvas.texts.contains(u"13h"_s));
    QVERIFY(canvas.texts.contains(u"Caixa 2"_s));
}

void TestPanelReport::pdfText()
{
    const QDateTime at(panelDay, QTime(17, 45, 0));
    const reports::PreparedReport prepared = reports::prepare(panelReport(m_rows, panelDay, at), at);
    QCOMPARE(prepared.pageCount, 1);
    const QString text = ::pdfText(prepared.pdf);
    for (const QString& expected :
         {u"PAINEL DA TESOURARIA - 01/12/2026"_s, u"Atualizado às 17:45:00"_s, u"JOSÉ CARLOS PEREIRA"_s,
          u"Dinheiro esperado"_s, u"360,00"_s, u"310,00"_s, u"11:00:00"_s, u"Fechado"_s,
          u"Total"_s, u"415,00"_s, u"365,00"_s, u"Recibos por hora"_s, u"Caixa 3"_s, u"13h"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" not in: "_s + text));
}

QTEST_MAIN(TestPanelReport)
#include "tst_panelreport.moc"
