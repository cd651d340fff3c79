#include "AdminRun.h"
#include "common/Money.h"
#include "data/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// A slip of the demonstration and what it must read to on its organization's database, today.
struct DemoSlip
{
    QString code;
    int revenue = 0;
    QString revenueName;
    QString value;
    QString fine;           // pinned where the day does not change it; empty: any
    QString question;       // the one question or message it raises; empty: none
    bool corrected = false; // by the fiscal unit's growth since the month it was due
};

} // namespace

Q_DECLARE_METATYPE(QList<DemoSlip>)

class TestDemoOrganizations : public QObject
{
    Q_OBJECT

private slots:
    void demoSlipsReadOnTheirOrganization_data();
    void demoSlipsReadOnTheirOrganization();
};

void TestDemoOrganizations::demoSlipsReadOnTheirOrganization_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QList<DemoSlip>>("slips");

    QTest::newRow("3248: revenue by the code, index correction, slip register")
        << u"3248"_s
        << QList<DemoSlip>{
               // Property tax of an earlier year: corrected by the month's index, fine on the corrected sum.
               {u"81660000001500032482025031001234567801030025"_s, 2, u"IPTU"_s, u"150.00"_s, {}, {}, true},
               {u"81680000000450032482027031500123000040009526"_s,
                20,
                u"TAXAS DE PROTOCOLO"_s,
                u"45.00"_s,
                u"0.0000"_s,
                {}},
               // The water authority's bill, issued under its own code.
               {u"81600000000873507042030031000452101003003000"_s,
                1,
                u"TARIFA HULB"_s,
                u"87.35"_s,
                u"0.0000"_s,
                {}},
               {u"81640000000600032482027051000090000000250002"_s,
                76,
                u"TRIBUTOS MUNICIPAIS"_s,
                u"60.00"_s,
                {},
                u"ATENÇÃO:\r\rEsta parcela está CANCELADA. Deseja realmente prosseguir?"_s},
           };
    QTest::newRow("0392: guide code, tax code 51, amnesty")
        << u"0392"_s
        << QList<DemoSlip>{
               // Late since March: 5 % fine, half of it remitted by the programme in force.
               {u"81630000002000003922026031001234567801030026"_s,
                2,
                u"IPTU"_s,
                u"200.00"_s,
                u"5.0000"_s,
                {}},
               {u"81660000000355003922030123100432100005019626"_s,
                9,
                u"TAXA DE EXPEDIENTE"_s,
                u"35.50"_s,
                u"0.0000"_s,
                {}},
               {u"81690000000999003922027041505432100007051026"_s, 11, u"DÍVIDA ATIVA"_s, u"99.90"_s, {}, {}},
           };
    QTest::newRow("0777: guide code, the organization's fine")
        << u"0777"_s
        << QList<DemoSlip>{
               {u"81690000001800007772027031001234567801030027"_s, 2, u"IPTU"_s, u"180.00"_s, {}, {}},
               {u"81610000000355007772030123100432100005019626"_s,
                9,
                u"TAXA DE EXPEDIENTE"_s,
                u"35.50"_s,
                u"0.0000"_s,
                {}},
               // Late since June: the organization's 2 % fine.
               {u"81600000003200007772026061000077712302060026"_s,
                6,
                u"ISSQN"_s,
                u"320.00"_s,
                u"6.4000"_s,
                {}},
           };
}

// A new client-variant organization can take its demonstration slips at once: each reads to its revenue and
// amount, with no missing link, index or revenue in the way.
void TestDemoOrganizations::demoSlipsReadOnTheirOrganization()
{
    QFETCH(QString, org);
    QFETCH(QList<DemoSlip>, slips);

    QTemporaryDir dir;
    const QString config = dir.filePath(u"caixa.ini"_s);
    const QString path = dir.filePath(u"DEMO.FDB"_s);
    const test::AdminRun created =
        test::admin({"--config", config, "--database", path, "init-db", "--demo", "--org", org});
    QVERIFY2(created.status == 0, qPrintable(created.err));

    for (const DemoSlip& slip : slips) {
        const test::AdminRun run =
            test::admin({"--config", config, "--database", path, "barcode", slip.code});
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        const QByteArray where = slip.code.toLatin1();
        QVERIFY2(run.status == 0, where + ' ' + run.err.toUtf8());
        QCOMPARE(json.value("revenue").toObject(),
                 (QJsonObject{{"code", slip.revenue}, {"name", slip.revenueName}}));
        QCOMPARE(json.value("value").toString(), slip.value);
        const QJsonObject charges = json.value("charges").toObject();
        QCOMPARE(charges.value("charged").toString(), slip.value + u"00"_s);
        const Money correction = Money::parse(charges.value("correction").toString()).value();
        if (slip.corrected)
            QVERIFY2(correction > Money() && correction < Money::parse(slip.value).value(), where);
        else
            QCOMPARE(correction, Money());
        if (!slip.fine.isEmpty())
            QCOMPARE(charges.value("fine").toString(), slip.fine);
        QCOMPARE(json.value("questions").toArray(),
                 slip.question.isEmpty() ? QJsonArray() : QJsonArray{slip.question});
    }

    auto db = Database::attach({path, u"SYSDBA"_s, {}});
    QCOMPARE(db->queryOne(u"SELECT ct_codbarraspago FROM controle"_s)->toString(u"ct_codbarraspago"), u"S"_s);
}

QTEST_GUILESS_MAIN(TestDemoOrganizations)
#include "tst_demo_organizations.moc"
