// The treasurer's panel following two stations on a server on 127.0.0.1: each commit is brought by the
// event it posts, the panel reading as a supervisor's station user; with the subscription's connection cut
// the poll still brings every change, and after the server restarts the subscription is made again.
#include "PanelDay.h"
#include "StationUsers.h"
#include "TcpRelay.h"
#include "TestServer.h"

#include "closing/panel/PanelFeed.h"
#include "data/SchemaVersions.h"

#include <QSignalSpy>
#include <QTest>

using namespace orv;
using namespace orv::panel;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

const BatchKey firstDesk{1, 2, panelDay};
const BatchKey secondDesk{2, 3, panelDay};

qint64 receiptsOf(const PanelFeed& feed, const BatchKey& batch)
{
    for (const DeskRow& row : feed.panel().rows())
        if (row.batch == batch)
            return row.receipts;
    return -1; // not listed
}

// Until the panel shows `receipts` for the batch: every wait is on the feed's signal, with room to spare.
bool shows(PanelFeed& feed, const BatchKey& batch, qint64 receipts)
{
    QSignalSpy updated(&feed, &PanelFeed::updated);
    for (int waits = 0; receiptsOf(feed, batch) != receipts; ++waits)
        if (waits == 20 || !updated.wait(15000))
            return false;
    return true;
}

// A write the server's restart may cut: the station attaches again and writes it.
template <typename Write> void retried(Write write)
{
    try {
        write();
    } catch (const DatabaseError& e) {
        if (!e.isConnectionLost())
            throw;
        write();
    }
}

} // namespace

class TestPanelFeed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void eachCommitOfTwoStationsIsBroughtByItsEvent();
    void withTheEventConnectionCutThePollBringsTheChange();
    void afterARestartTheSubscriptionIsMadeAgain();

private:
    std::unique_ptr<TestServer> m_server;
    ConnectionSettings m_supervisor;
    std::unique_ptr<Database> m_stations[2];
};

void TestPanelFeed::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    if (!m_server->isRunning())
        QFAIL(qPrintable(m_server->error()));
    {
        auto owner = Database::create(m_server->settings(u"ORV.FDB"_s));
        schema::createSchema(*owner, u"TESTE"_s);
    }
    m_stations[0] = Database::attach(stationUser(*m_server, u"ORV.FDB"_s, u"CX01"_s, u"CAIXA_OPERADOR"_s));
    m_stations[1] = Database::attach(stationUser(*m_server, u"ORV.FDB"_s, u"CX02"_s, u"CAIXA_OPERADOR"_s));
    m_supervisor = stationUser(*m_server, u"ORV.FDB"_s, u"TES01"_s, u"CAIXA_SUPERVISOR"_s);
    openBatch(*m_stations[0], firstDesk);
    openBatch(*m_stations[1], secondDesk);
}

void TestPanelFeed::eachCommitOfTwoStationsIsBroughtByItsEvent()
{
    PanelFeed feed(m_supervisor);
    feed.setPollInterval(std::chrono::hours(1)); // no poll: only the events bring the commits
    feed.start(panelDay);
    QVERIFY(feed.subscribed());
    QCOMPARE(receiptsOf(feed, firstDesk), 0);
    QCOMPARE(receiptsOf(feed, secondDesk), 0);
    for (int sequence = 1; sequence <= 3; ++sequence) {
        record(*m_stations[0], firstDesk, {.sequence = sequence, .total = "10.00", .time = "09:00:00"});
        QVERIFY2(shows(feed, firstDesk, sequence), "the first station's commit was not brought");
        record(*m_stations[1], secondDesk, {.sequence = sequence, .total = "20.00", .time = "09:30:00"});
        QVERIFY2(shows(feed, secondDesk, sequence), "the second station's commit was not brought");
    }
    // A drawer count and the closing, written together, are one commit and one event.
    closeWithCount(*m_stations[1], secondDesk, "60.00", "60.00");
    QSignalSpy updated(&feed, &PanelFeed::updated);
    while (feed.panel().rows().size() != 2 || !feed.panel().rows()[1].closed())
        QVERIFY(updated.wait(15000));
    QCOMPARE(*feed.panel().rows()[1].counted, money("60.00"));
}

void TestPanelFeed::withTheEventConnectionCutThePollBringsTheChange()
{
    auto relay = std::make_unique<TcpRelay>(m_server->port());
    ConnectionSettings viaRelay = m_supervisor;
    viaRelay.database.replace(u"/%1:"_s.arg(m_server->port()), u"/%1:"_s.arg(relay->port()));
    PanelFeed feed(m_supervisor);
    feed.setEventSettings(viaRelay);
    feed.setPollInterval(std::chrono::milliseconds(500));
    feed.start(panelDay);
    QVERIFY(feed.subscribed());
    const qint64 before = receiptsOf(feed, firstDesk);

    relay.reset(); // the subscription's connection dropped, silently for all the server can tell
    record(*m_stations[0], firstDesk, {.sequence = int(before) + 1, .total = "5.00", .time = "10:00:00"});
    QVERIFY2(shows(feed, firstDesk, before + 1), "the poll did not bring the change");
    QVERIFY(!feed.subscribed());
}

void TestPanelFeed::afterARestartTheSubscriptionIsMadeAgain()
{
    PanelFeed feed(m_supervisor);
    feed.setPollInterval(std::chrono::milliseconds(500));
    feed.start(panelDay);
    QSignalSpy resubscribed(&feed, &PanelFeed::updated);
    QVERIFY(m_server->restart());
    // The poll finds the subscription gone and makes it again; the reads attach again by themselves.
    QTRY_VERIFY_WITH_TIMEOUT(feed.subscribed() && feed.updatedAt().isValid() && resubscribed.size() >= 2, 30000);
    feed.setPollInterval(std::chrono::hours(1));

    const qint64 before = receiptsOf(feed, firstDesk);
    retried([&] {
        record(*m_stations[0], firstDesk, {.sequence = int(before) + 1, .total = "5.00", .time = "11:00:00"});
    });
    QVERIFY2(shows(feed, firstDesk, before + 1), "the new subscription did not bring the commit");
}

QTEST_GUILESS_MAIN(TestPanelFeed)
#include "tst_panelfeed.moc"
