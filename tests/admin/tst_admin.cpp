#include "AdminRun.h"
#include "common/ComputerName.h"
#include "common/PrinterPort.h"
#include "data/Database.h"
#include "data/StationConfig.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;

namespace {

using test::admin;
using Run = test::AdminRun;

} // namespace

class TestAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initDbCreatesTheSchemaAndRefusesAnExistingDatabase();
    void initDbDemoStoresTheOrganizationCode();
    void initDbDemoSetsTheStationUpToPrintToAFile();
    void initDbDemoKeepsTheStationsOwnPort();
    void initDbTakesTheDatabaseFromTheStationFile();
    void wrongUsage_data();
    void wrongUsage();
    void passwordIsReadFromStandardInputAndKeptScrambled();
};

void TestAdmin::initDbCreatesTheSchemaAndRefusesAnExistingDatabase()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("caixa.ini"));
    const QString path = dir.filePath(QStringLiteral("ORV.FDB"));
    const Run created = admin({"--config", config, "--database", path, "init-db"});
    QCOMPARE(created.status, 0);
    QVERIFY(created.out.contains(path));
    {
        auto db = Database::attach({path, QStringLiteral("SYSDBA"), {}});
        QCOMPARE(db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM caixa_lancamentos"))->toInt(u"n"), 0);
        QVERIFY(!db->queryOne(QStringLiteral("SELECT * FROM controle")));
        db->exec(QStringLiteral("INSERT INTO operadores (ope_codigo, ope_nome) VALUES (1, 'KEEP ME')"));
    }
    const QDateTime modified = QFileInfo(path).lastModified();
    const Run again = admin({"--config", config, "--database", path, "init-db", "--demo"});
    QCOMPARE(again.status, 1);
    QVERIFY2(again.err.contains(QStringLiteral("already exists")), qPrintable(again.err));
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    auto db = Database::attach({path, QStringLiteral("SYSDBA"), {}});
    QCOMPARE(db->queryOne(QStringLiteral("SELECT ope_nome FROM operadores"))->toString(u"ope_nome"),
             QStringLiteral("KEEP ME"));
    QVERIFY(!QFileInfo::exists(config)); // reading the station's settings never creates the file
}

void TestAdmin::initDbDemoStoresTheOrganizationCode()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DEMO.FDB"));
    QCOMPARE(admin({"--config", dir.filePath("caixa.ini"), "--database", path, "init-db", "--demo", "--org",
                    "0442"})
                 .status,
             0);
    auto db = Database::attach({path, QStringLiteral("SYSDBA"), {}});
    const auto org =
        db->queryOne(QStringLiteral("SELECT ct_cod_febraban, ct_sigla FROM controle WHERE ct_codigo = 1"));
    QVERIFY(org);
    QCOMPARE(org->toString(u"ct_cod_febraban"), QStringLiteral("0442"));
    QVERIFY(!org->toString(u"ct_sigla").isEmpty());
    QCOMPARE(
        db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM bancos WHERE bco_tipo = 'P'"))->toInt(u"n"),
        3);
    QCOMPARE(db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM operadores"))->toInt(u"n"), 3);
    const auto links = db->queryOne(QStringLiteral("SELECT COUNT(*) AS n, MIN(tr_cod_febraban) AS low, "
                                                   "MAX(tr_cod_febraban) AS high FROM tributos_receita"));
    QVERIFY(links->toInt(u"n") > 0);
    QCOMPARE(links->toString(u"low"), QStringLiteral("0442"));
    QCOMPARE(links->toString(u"high"), QStringLiteral("0442"));
}

// The demonstration starts without the port warning, and its printouts land in a file that print-view shows
// as printed.
void TestAdmin::initDbDemoSetsTheStationUpToPrintToAFile()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("caixa.ini"));
    const QString path = dir.filePath(QStringLiteral("ORV.FDB"));
    const QString printerFile = dir.filePath(QStringLiteral("impressora.prn"));

    const Run created = admin({"--config", config, "--database", path, "init-db", "--demo"});

    QCOMPARE(created.status, 0);
    QVERIFY2(created.out.contains(printerFile), qPrintable(created.out));
    StationConfig station = StationConfig::forFile(config);
    QCOMPARE(station.file().value(caixaIni::section, computerName()), std::optional(QStringLiteral("LPT1")));
    const StationStartup startup = station.readStartup();
    QCOMPARE(startup.stationPort, QStringLiteral("LPT1"));
    QCOMPARE(startup.databasePath, path);
    QCOMPARE(station.printerPorts().path(QStringLiteral("LPT1")), printerFile);

    const Run before = admin({"--config", config, "print-view"});
    QCOMPARE(before.status, 0);
    QCOMPARE(before.out, QStringLiteral("Nenhuma impressão em %1\n").arg(printerFile));
    for (const char* line : {"\033a0PRIMEIRA\r\n", "\033a1AUTENTICADA\r\x03\033a0"}) {
        PrintJob job(station.printerPorts(), QStringLiteral("LPT1"));
        job.write(line);
        job.close();
    }
    const Run shown = admin({"--config", config, "print-view", "--last", "1"});
    QCOMPARE(shown.status, 0);
    const QString rule = u'+' + QString(48, u'-') + u'+';
    QCOMPARE(shown.out, QStringLiteral("Impressão 2 de 2 (19 bytes)\n") + rule + QStringLiteral("\n|") +
                            QStringLiteral("AUTENTICADA").leftJustified(48) + QStringLiteral("| autenticação\n") + rule +
                            u'\n');
    QCOMPARE(admin({"print-view", printerFile}).out.count(QStringLiteral("Impressão ")), 2);
}

// A station already set up keeps its port and where it goes; print-view then says it cannot read a device.
void TestAdmin::initDbDemoKeepsTheStationsOwnPort()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("caixa.ini"));
    {
        StationConfig station = StationConfig::forFile(config);
        station.file().setValue(caixaIni::section, computerName(), QStringLiteral("COM2"));
        station.file().setValue(PrinterPortMap::iniSection, QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB0"));
    }

    QCOMPARE(admin({"--config", config, "--database", dir.filePath("ORV.FDB"), "init-db", "--demo"}).status, 0);

    const StationConfig station = StationConfig::forFile(config);
    QCOMPARE(station.file().value(caixaIni::section, computerName()), std::optional(QStringLiteral("COM2")));
    QCOMPARE(station.printerPorts().path(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(!station.file().hasKey(PrinterPortMap::iniSection, QStringLiteral("LPT1")));
    const Run view = admin({"--config", config, "print-view"});
    QCOMPARE(view.status, 1);
    QVERIFY2(view.err.contains(QStringLiteral("/dev/ttyUSB0")), qPrintable(view.err));
}

void TestAdmin::initDbTakesTheDatabaseFromTheStationFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dados/CAIXA.FDB"));
    QDir().mkpath(dir.filePath(QStringLiteral("dados")));
    QFile ini(dir.filePath(QStringLiteral("caixa.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Banco]\r\nCaixaBD=" + path.toUtf8() + "\r\nPorta=LPT1\r\n");
    ini.close();
    QCOMPARE(admin({"--config", ini.fileName(), "init-db"}).status, 0);
    QVERIFY(QFileInfo::exists(path));
}

void TestAdmin::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"drop-everything"};
    QTest::newRow("organization code of three digits") << QStringList{"init-db", "--demo", "--org", "442"};
    QTest::newRow("organization code with a trailing line break")
        << QStringList{"init-db", "--demo", "--org", "0442\n"};
    QTest::newRow("organization code without demo") << QStringList{"init-db", "--org", "0442"};
    QTest::newRow("unknown option") << QStringList{"--verbose", "init-db"};
    QTest::newRow("password on the command line") << QStringList{"set-db-password", "segredo"};
}

void TestAdmin::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const Run run = admin(
        QStringList{"--config", dir.filePath("caixa.ini"), "--database", dir.filePath("X.FDB")} + arguments);
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains(QStringLiteral("Usage:")));
    QVERIFY(!QFileInfo::exists(dir.filePath("X.FDB")));
}

void TestAdmin::passwordIsReadFromStandardInputAndKeptScrambled()
{
    QTemporaryDir dir;
    const Run run =
        admin({"--config", dir.filePath("caixa.ini"), "set-db-password"}, QStringLiteral("s3nh@ nova\n"));
    QCOMPARE(run.status, 0);
    QVERIFY(!run.out.contains(QStringLiteral("s3nh@")));
    QFile ini(dir.filePath("caixa.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("s3nh@"));
    QCOMPARE(StationConfig(dir.path()).databasePassword(), QStringLiteral("s3nh@ nova"));
}

QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
