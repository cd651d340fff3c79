// orv-caixa-admin painel: the treasurer's panel's rows and total for scripts, as the window shows them.
#include "AdminRun.h"

#include "TestMoney.h"
#include "closing/panel/PanelDay.h"
#include "closing/panel/TreasuryPanel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

class TestPanelCli : public QObject
{
    Q_OBJECT

private slots:
    // The demonstration database is made by init-db. The expected rows come from TreasuryPanel in
    // this process, so the command's JSON must equal what the window's model builds for the same
    // day.
    void printsTheRowsOfTheDate()
    {
        QTemporaryDir dir;
        const QStringList station{u"--config"_s, dir.filePath(u"caixa.ini"_s), u"--database"_s,
                                  dir.filePath(u"ORV.FDB"_s)};
        const AdminRun init = admin(station + QStringList{u"init-db"_s, u"--demo"_s});
        QVERIFY2(init.status == 0, qPrintable(init.err));
        QJsonArray expected;
        {
            // The connection lives only inside this block and is gone before the command runs.
            auto db = Database::attach(ConnectionSettings{dir.filePath(u"ORV.FDB"_s), u"SYSDBA"_s, {}});
            recordPanelDay(*db);
            panel::TreasuryPanel panel(*db);
            panel.refresh(panelDay);
            for (const panel::DeskRow& row : panel.rows())
                expected.append(panel::toJson(row));
        }

        const AdminRun run = admin(station + QStringList{u"painel"_s, u"--date"_s, u"01/12/2026"_s, u"--json"_s});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(json[u"data"_s].toString(), u"01/12/2026"_s);
        // The comparison is of whole arrays, so every field and the order of the desks must match.
        QCOMPARE(json[u"caixas"_s].toArray(), expected);
        const QJsonObject first = expected[0].toObject();
        QCOMPARE(first[u"caixa"_s].toInt(), 1);
        QCOMPARE(first[u"recebido"_s].toString(), u"360.00"_s);
        QCOMPARE(first[u"pix"_s].toString(), u"10.00"_s);
        const QJsonObject total = json[u"total"_s].toObject();
        // The total object is keyed like a desk row but carries no desk number.
        QVERIFY(!total.contains(u"caixa"_s));
        // A lower bound only, so receipts elsewhere in the demonstration data do not break the
        // check.
        QVERIFY(total[u"recibos"_s].toInt() >= 9);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("said");
        // Both refusals are usage errors, with status 2.
        QTest::newRow("no --json") << QStringList{} << u"--json é obrigatório"_s;
        QTest::newRow("bad date") << QStringList{u"--date"_s, u"31/02/2026"_s, u"--json"_s}
                                  << u"--date espera uma data DD/MM/AAAA"_s;
    }
    void refusals()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const AdminRun run = admin(QStringList{u"--config"_s, dir.filePath(u"caixa.ini"_s), u"--database"_s,
                                               dir.filePath(u"ORV.FDB"_s), u"painel"_s} +
                                   options);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestPanelCli)
#include "tst_panel_cli.moc"
