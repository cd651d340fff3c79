// The treasurer's panel below its window: every desk's figures for a recorded day against what the cash
// summary, the drawer count and the PIX store compute, the batches it lists, and that a refresh reads again
// only the batch that changed.
#include "PanelDay.h"
#include "TestDatabase.h"

#include "closing/panel/TreasuryPanel.h"
#include "closing/summary/DrawerCountStore.h"
#include "closing/summary/SummaryReader.h"
#include "pix/PixStore.h"

#include <QJsonDocument>
#include <QTest>

#include <numeric>

using namespace orv;
using namespace orv::panel;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

struct Expected
{
    const char* situation;
    qint64 receipts;
    const char* received;
    const char* cash;
    const char* cheque;
    const char* pix;
    const char* other;
    qint64 reversals;
    const char* reversed;
    const char* expectedCash;
    const char* lastReceipt;
    std::optional<const char*> counted;
    std::optional<const char*> difference;
};

void compare(const DeskRow& row, const Expected& e)
{
    QCOMPARE(row.situation, QString::fromLatin1(e.situation));
    QCOMPARE(row.receipts, e.receipts);
    QCOMPARE(row.received, money(e.received));
    QCOMPARE(row.cash, money(e.cash));
    QCOMPARE(row.cheque, money(e.cheque));
    QCOMPARE(row.pix, money(e.pix));
    QCOMPARE(row.other, money(e.other));
    QCOMPARE(row.reversals, e.reversals);
    QCOMPARE(row.reversed, money(e.reversed));
    QCOMPARE(row.expectedCash, money(e.expectedCash));
    QCOMPARE(row.lastReceiptAt, QString::fromLatin1(e.lastReceipt));
    QCOMPARE(row.counted.has_value(), e.counted.has_value());
    if (e.counted)
        QCOMPARE(*row.counted, money(*e.counted));
    QCOMPARE(row.difference.has_value(), e.difference.has_value());
    if (e.difference)
        QCOMPARE(*row.difference, money(*e.difference));
}

} // namespace

class TestTreasuryPanel : public QObject
{
    Q_OBJECT
private slots:
    void figuresOfARecordedDay();
    void figuresAgreeWithTheSummaryTheCountAndPix();
    void aRefreshReadsOnlyTheBatchThatChanged();
    void receiptsPerHourAndJson();
};

void TestTreasuryPanel::figuresOfARecordedDay()
{
    TestDatabase db(TestDatabase::Content::Demo);
    recordPanelDay(db.db());
    TreasuryPanel panel(db.db());
    QVERIFY(panel.refresh(panelDay));

    // The day's batches and the one still open from the day before; the day before's closed one is not.
    QCOMPARE(panel.rows().size(), 3);
    QCOMPARE(panel.rows()[0].batch, deskOne);
    QCOMPARE(panel.rows()[1].batch, deskTwo);
    QCOMPARE(panel.rows()[2].batch, deskThree);
    QCOMPARE(panel.rows()[0].operatorName, u"JOSÉ CARLOS PEREIRA"_s);
    QCOMPARE(panel.rows()[0].openedAt, u"08:00:00"_s);

    // Desk 1: 100 + 80 + 150 + 40 + 10 less the outflow of 20; the receipt of 60 reversed. Cheques: the
    // cheque of 100 (its change of 20 out of the cash) and 50 of the paid-values lines; the drawer holds
    // cash and cheques but neither the 40 paid another way nor the 10 by PIX.
    compare(panel.rows()[0], {"Aberto", 6, "360.00", "160.00", "150.00", "10.00", "40.00", 1, "60.00", "310.00",
                              "11:00:00", std::nullopt, std::nullopt});
    // Desk 2: a block of 50 and 25 less an outflow of 20, paid 40 in cash and a cheque of 20 less 5 of
    // change; closed short, reopened and closed again: its last count is the one shown.
    compare(panel.rows()[1], {"Fechado", 3, "55.00", "35.00", "20.00", "0", "0", 0, "0", "55.00", "13:02:00",
                              "55.00", "0"});
    compare(panel.rows()[2], {"Aberto", 0, "0", "0", "0", "0", "0", 0, "0", "0", "", std::nullopt, std::nullopt});
    compare(totalsOf(panel.rows()), {"", 9, "415.00", "195.00", "170.00", "10.00", "40.00", 1, "60.00", "365.00",
                                     "13:02:00", "55.00", "0"});
}

void TestTreasuryPanel::figuresAgreeWithTheSummaryTheCountAndPix()
{
    TestDatabase db(TestDatabase::Content::Demo);
    recordPanelDay(db.db());
    TreasuryPanel panel(db.db());
    panel.refresh(panelDay);
    for (const DeskRow& row : panel.rows()) {
        const closing::BatchTotals totals =
            closing::SummaryReader(db.db()).totals(row.batch, closing::TotalsProcedure::CaixaResumo);
        QCOMPARE(row.received, totals.figure(u"R_VRCAIXA"_s).value);
        QCOMPARE(row.receipts, totals.figure(u"R_VRCAIXA"_s).quantity);
        QCOMPARE(row.reversed, totals.figure(u"R_VRESTORNO"_s).value);
        QCOMPARE(row.expectedCash, closing::DrawerCountStore(db.db()).expected(row.batch));
        QCOMPARE(row.pix, pix::PixStore(db.db()).batchTotal(row.batch).value);
        QCOMPARE(row.cash + row.cheque + row.pix + row.other, row.received);
    }
}

void TestTreasuryPanel::aRefreshReadsOnlyTheBatchThatChanged()
{
    TestDatabase db(TestDatabase::Content::Demo);
    recordPanelDay(db.db());
    TreasuryPanel panel(db.db());
    panel.refresh(panelDay);
    QCOMPARE(panel.lastReadInFull(), 3);
    QVERIFY(!panel.refresh(panelDay));
    QCOMPARE(panel.lastReadInFull(), 0);

    // A payment changed on desk 1: the cash receipt of 100 was a cheque after all.
    db.db().exec(u"UPDATE caixa_lancamentos SET cla_pagto = 'C' WHERE cla_caixa = 1 AND cla_sequencia = 1"_s);
    QVERIFY(panel.refresh(panelDay));
    QCOMPARE(panel.lastReadInFull(), 1);
    QCOMPARE(panel.rows()[0].cheque, money("250.00"));
    QCOMPARE(panel.rows()[0].cash, money("60.00"));

    // A receipt, a PIX payment, a count: each is seen, in its batch alone.
    record(db.db(), deskThree, {.sequence = 1, .total = "5.00", .time = "14:00:00"});
    QVERIFY(panel.refresh(panelDay));
    QCOMPARE(panel.lastReadInFull(), 1);
    QCOMPARE(panel.rows()[2].receipts, 1);
    record(db.db(), deskThree,
           {.sequence = 2, .total = "7.00", .kind = "O", .time = "14:05:00", .paid = "7.00", .pix = true});
    QVERIFY(panel.refresh(panelDay));
    QCOMPARE(panel.lastReadInFull(), 1);
    QCOMPARE(panel.rows()[2].pix, money("7.00"));
    closeWithCount(db.db(), deskOne, "310.00", "300.00");
    QVERIFY(panel.refresh(panelDay));
    QCOMPARE(panel.lastReadInFull(), 1);
    QCOMPARE(panel.rows()[0].situation, u"Fechado"_s);
    QCOMPARE(*panel.rows()[0].difference, money("-10.00"));
    // The day before's batch, closed, leaves the list.
    closeWithCount(db.db(), deskThree, "5.00", "5.00");
    QVERIFY(panel.refresh(panelDay));
    QCOMPARE(panel.rows().size(), 2);
    panel.refresh(panelDay.addDays(1));
    QCOMPARE(panel.rows().size(), 0);
}

void TestTreasuryPanel::receiptsPerHourAndJson()
{
    TestDatabase db(TestDatabase::Content::Demo);
    recordPanelDay(db.db());
    TreasuryPanel panel(db.db());
    panel.refresh(panelDay);
    const DeskRow& one = panel.rows()[0];
    QCOMPARE(one.perHour[8], 2);
    QCOMPARE(one.perHour[9], 1); // the receipt reversed is not counted, nor its reversal
    QCOMPARE(one.perHour[10], 3);
    QCOMPARE(one.perHour[11], 0); // a registration moves no money
    QCOMPARE(std::accumulate(one.perHour.begin(), one.perHour.end(), qint64(0)), one.receipts);
    QCOMPARE(panel.rows()[1].perHour[13], 3);

    const QJsonObject json = toJson(one);
    QCOMPARE(json[u"caixa"_s].toInt(), 1);
    QCOMPARE(json[u"data"_s].toString(), u"01/12/2026"_s);
    QCOMPARE(json[u"recebido"_s].toString(), u"360.00"_s);
    QCOMPARE(json[u"dinheiro_esperado"_s].toString(), u"310.00"_s);
    QVERIFY(json[u"contado"_s].isNull());
    QCOMPARE(toJson(panel.rows()[1])[u"diferenca"_s].toString(), u"0.00"_s);
}

QTEST_GUILESS_MAIN(TestTreasuryPanel)
#include "tst_treasurypanel.moc"
