/*
 * Drives the administration command line in-process through admin(), which supplies arguments and
 * standard input and captures the exit status, standard output and standard error; each test then
 * inspects files, the station settings or the database. Every slot works in its own QTemporaryDir
 * and passes --config, and usually --database, inside it, so no run touches another test's files.
 * The tests expect status 0 on success, 1 when valid arguments meet a failing or refused
 * operation, and 2 for wrong usage, which is followed by the usage text. Each data-driven slot
 * pairs a _data method that builds rows with a body that fetches them by column name, so the names
 * and types must match.
 */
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

// QTest runs each private slot as a separate test, and a slot whose name ends in _data supplies
// the rows for the slot of the same name without that suffix.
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
    void failuresAreSaidInPortuguese_data();
    void failuresAreSaidInPortuguese();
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
        // Attaching inside the braces closes this connection before init-db runs a second time on
        // the same file.
        auto db = Database::attach({path, QStringLiteral("SYSDBA"), {}});
        // Without --demo, the schema is created with no rows: caixa_lancamentos counts 0 and
        // controle has no row at all.
        QCOMPARE(db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM caixa_lancamentos"))->toInt(u"n"), 0);
        QVERIFY(!db->queryOne(QStringLiteral("SELECT * FROM controle")));
        // This operator row is the marker that the refused second run must leave in place.
        db->exec(QStringLiteral("INSERT INTO operadores (ope_codigo, ope_nome) VALUES (1, 'KEEP ME')"));
    }
    // The modification time catches any write to the file, not only lost rows.
    const QDateTime modified = QFileInfo(path).lastModified();
    const Run again = admin({"--config", config, "--database", path, "init-db", "--demo"});
    // The arguments are valid, so this is status 1 rather than 2; the refusal comes from the file
    // already being there.
    QCOMPARE(again.status, 1);
    QCOMPARE(again.err,
             QStringLiteral("init-db: O banco de dados %1 já existe; nada foi feito.\n").arg(path));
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
    // --org is accepted only together with --demo, as the wrongUsage rows show.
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
    // MIN and MAX over tributos_receita both equal to 0442 means that no non-null code in that
    // table differs from the one given to --org.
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

    // No port is set for this computer beforehand, so init-db --demo writes LPT1 as its port, maps
    // LPT1 to impressora.prn in the scratch folder, and names that file on standard output.
    const Run created = admin({"--config", config, "--database", path, "init-db", "--demo"});

    QCOMPARE(created.status, 0);
    QVERIFY2(created.out.contains(printerFile), qPrintable(created.out));
    StationConfig station = StationConfig::forFile(config);
    // The station's port is stored under caixaIni::section, keyed by computerName(); readStartup
    // must report that same port together with the database path just created.
    QCOMPARE(station.file().value(caixaIni::section, computerName()), std::optional(QStringLiteral("LPT1")));
    const StationStartup startup = station.readStartup();
    QCOMPARE(startup.stationPort, QStringLiteral("LPT1"));
    QCOMPARE(startup.databasePath, path);
    QCOMPARE(station.printerPorts().path(QStringLiteral("LPT1")), printerFile);

    // Before any job has been written, print-view names the file and reports that nothing was
    // printed.
    const Run before = admin({"--config", config, "print-view"});
    QCOMPARE(before.status, 0);
    QCOMPARE(before.out, QStringLiteral("Nenhuma impressão em %1\n").arg(printerFile));
    // Each PrintJob writes one raw line through the station's port map and then closes, so the
    // file ends up holding two printouts.
    for (const char* line : {"\033a0PRIMEIRA\r\n", "\033a1AUTENTICADA\r\x03\033a0"}) {
        PrintJob job(station.printerPorts(), QStringLiteral("LPT1"));
        job.write(line);
        job.close();
    }
    // --last 1 shows only the newest printout, numbered 2 of 2; its 19 bytes are 3 for the leading
    // escape group, 11 for the word, 1 for the carriage return, 1 for the 0x03 byte and 3 for the
    // trailing escape group.
    const Run shown = admin({"--config", config, "print-view", "--last", "1"});
    QCOMPARE(shown.status, 0);
    // The printout is framed by a 48-column rule; its text is padded to 48 columns and followed by
    // the autenticação label.
    const QString rule = u'+' + QString(48, u'-') + u'+';
    QCOMPARE(shown.out, QStringLiteral("Impressão 2 de 2 (19 bytes)\n") + rule + QStringLiteral("\n|") +
                            QStringLiteral("AUTENTICADA").leftJustified(48) + QStringLiteral("| autenticação\n") + rule +
                            u'\n');
    // Given a file path instead of --config, print-view reads that file and lists both printouts.
    QCOMPARE(admin({"print-view", printerFile}).out.count(QStringLiteral("Impressão ")), 2);
}

// A station already set up keeps its port and where it goes; print-view then says it cannot read a device.
void TestAdmin::initDbDemoKeepsTheStationsOwnPort()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("caixa.ini"));
    {
        // This computer's port is preset to COM2 and mapped to a serial device, and the station
        // object goes out of scope before init-db runs.
        StationConfig station = StationConfig::forFile(config);
        station.file().setValue(caixaIni::section, computerName(), QStringLiteral("COM2"));
        station.file().setValue(PrinterPortMap::iniSection, QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB0"));
    }

    QCOMPARE(admin({"--config", config, "--database", dir.filePath("ORV.FDB"), "init-db", "--demo"}).status, 0);

    const StationConfig station = StationConfig::forFile(config);
    QCOMPARE(station.file().value(caixaIni::section, computerName()), std::optional(QStringLiteral("COM2")));
    QCOMPARE(station.printerPorts().path(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    // init-db --demo added no LPT1 mapping here, so the demo printer file is set up only for a
    // station that has no port of its own.
    QVERIFY(!station.file().hasKey(PrinterPortMap::iniSection, QStringLiteral("LPT1")));
    // print-view follows the COM2 mapping to a device path, refuses it with status 1, and names
    // that device on standard error.
    const Run view = admin({"--config", config, "print-view"});
    QCOMPARE(view.status, 1);
    QVERIFY2(view.err.contains(QStringLiteral("/dev/ttyUSB0")), qPrintable(view.err));
}

void TestAdmin::initDbTakesTheDatabaseFromTheStationFile()
{
    QTemporaryDir dir;
    // No --database is given, so the path must come from the CaixaBD key of the [Banco] section,
    // which points into a subfolder.
    const QString path = dir.filePath(QStringLiteral("dados/CAIXA.FDB"));
    QDir().mkpath(dir.filePath(QStringLiteral("dados")));
    QFile ini(dir.filePath(QStringLiteral("caixa.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The file is written with CRLF line endings, which the station file reader has to accept.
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
    // The trailing line break makes the code five characters long, so it is refused just like the
    // three-digit one.
    QTest::newRow("organization code with a trailing line break")
        << QStringList{"init-db", "--demo", "--org", "0442\n"};
    QTest::newRow("organization code without demo") << QStringList{"init-db", "--org", "0442"};
    QTest::newRow("unknown option") << QStringList{"--verbose", "init-db"};
    // set-db-password takes no positional argument; the password can come only from standard
    // input.
    QTest::newRow("password on the command line") << QStringList{"set-db-password", "segredo"};
}

void TestAdmin::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    // The shared --config and --database options go before each row's arguments, so an unknown
    // option placed before the command is still rejected.
    const Run run = admin(
        QStringList{"--config", dir.filePath("caixa.ini"), "--database", dir.filePath("X.FDB")} + arguments);
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains(QStringLiteral("\n\nUso: orv-caixa-admin ")));
    // Wrong usage is rejected before anything is written, so the file named by --database must not
    // exist afterwards.
    QVERIFY(!QFileInfo::exists(dir.filePath("X.FDB")));
}

// Each failure says in Portuguese what was not done (the words of Qt's parser included); a database that
// cannot be opened is named, with the engine's own words after the sentence. %1 stands for a scratch folder
// holding caixa.ini and, with `existing`, a file ORV.FDB; the database is %1/ORV.FDB.
void TestAdmin::failuresAreSaidInPortuguese_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");    // the first line of standard error
    QTest::addColumn<bool>("engineText"); // the line goes on with the engine's words
    // The options shared by the report rows; the body replaces %1 with the scratch folder.
    const QString report = QStringLiteral("--desk 1 --operator 1 --date 11/12/2026 --out %1/r.pdf");
    // Arguments are split on single spaces, so an empty string yields one empty argument; the body
    // skips it, which is how the no-command row passes no command at all.
    const auto row = [](const char* name, const QString& arguments, bool existing, int status,
                        const QString& line, bool engineText = false) {
        QTest::newRow(name) << arguments.split(u' ') << existing << status << line << engineText;
    };
    // With no database file present, these commands get as far as opening the database and fail
    // with status 1.
    row("missing database, report", QStringLiteral("report lancamentos ") + report, false, 1,
        QStringLiteral("report: Não foi possível abrir o banco de dados %1/ORV.FDB."), true);
    row("missing database, febraban", QStringLiteral("febraban --date 11/12/2026 --unified --out %1/f.txt"),
        false, 1, QStringLiteral("febraban: Não foi possível abrir o banco de dados %1/ORV.FDB."), true);
    row("missing database, backup", QStringLiteral("backup --out %1"), false, 1,
        QStringLiteral("backup: Não foi possível abrir o banco de dados %1/ORV.FDB."), true);
    row("unknown command", QStringLiteral("drop-everything"), false, 2,
        QStringLiteral("orv-caixa-admin: Comando desconhecido: drop-everything."));
    row("no command", QString(), false, 2, QStringLiteral("orv-caixa-admin: Falta o comando."));
    row("unknown option", QStringLiteral("barcode --fast 8163"), false, 2,
        QStringLiteral("orv-caixa-admin: barcode: Opção desconhecida: 'fast'."));
    row("unknown options", QStringLiteral("backup --out %1 --force --quiet"), false, 2,
        QStringLiteral("orv-caixa-admin: backup: Opções desconhecidas: force, quiet."));
    row("option without its value", QStringLiteral("init-db --demo --org"), false, 2,
        QStringLiteral("orv-caixa-admin: init-db: Falta o valor de '--org'."));
    row("value of a flag", QStringLiteral("init-db --demo=sim"), false, 2,
        QStringLiteral("orv-caixa-admin: init-db: A opção '--demo' não aceita valor."));
    row("missing required option", QStringLiteral("backup"), false, 2,
        QStringLiteral("orv-caixa-admin: backup: Falta a opção --out."));
    row("missing argument", QStringLiteral("report --out %1/r.pdf"), false, 2,
        QStringLiteral("orv-caixa-admin: report: Falta o nome do relatório."));
    // 31/02/2026 has the DD/MM/AAAA form but is not a real date, and it is refused as wrong usage.
    row("bad date", QStringLiteral("febraban --date 31/02/2026 --unified --out %1/f.txt"), false, 2,
        QStringLiteral("orv-caixa-admin: febraban: --date espera uma data DD/MM/AAAA."));
    // --desk 0 fails because the number has to be greater than zero.
    row("bad number", QStringLiteral("report resumo --desk 0 --operator 1 --date 11/12/2026 --out %1/r.pdf"),
        false, 2,
        QStringLiteral("orv-caixa-admin: report: --desk espera um número inteiro maior que zero."));
    row("report missing options", QStringLiteral("report resumo --desk 1 --out %1/r.pdf"), false, 2,
        QStringLiteral("orv-caixa-admin: report: O relatório resumo precisa de --desk, --operator e --date."));
    // In the rows with existing set, ORV.FDB is a four-byte text file, and the body checks that
    // the failure leaves it unchanged.
    row("refused backup folder", QStringLiteral("backup --out %1/nenhuma"), true, 1,
        QStringLiteral("backup: %1/nenhuma não é uma pasta em que este usuário possa gravar."));
    row("restore from a missing file", QStringLiteral("restore --from %1/sumiu.fbk --yes"), true, 1,
        QStringLiteral("restore: O arquivo de backup %1/sumiu.fbk não existe."));
    row("restore from a folder", QStringLiteral("restore --from %1 --yes"), true, 1,
        QStringLiteral("restore: %1 não é um arquivo de backup."));
    row("init-db of an existing file", QStringLiteral("init-db"), true, 1,
        QStringLiteral("init-db: O banco de dados %1/ORV.FDB já existe; nada foi feito."));
}

void TestAdmin::failuresAreSaidInPortuguese()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, existing);
    QFETCH(int, status);
    QFETCH(QString, line);
    QFETCH(bool, engineText);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("ORV.FDB"));
    if (existing) {
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    // The shared options come first, and each %1 in a row's arguments is replaced with the scratch
    // folder path.
    QStringList given{"--config", dir.filePath("caixa.ini"), "--database", database};
    for (const QString& argument : arguments)
        if (!argument.isEmpty())
            given.append(QString(argument).replace(QStringLiteral("%1"), dir.path()));

    const Run run = admin(given);

    QCOMPARE(run.status, status);
    QVERIFY(run.out.isEmpty());
    const QString expected = QString(line).replace(QStringLiteral("%1"), dir.path());
    // Only the first line of standard error is compared with the expected sentence; what may
    // follow depends on the status.
    const QString first = run.err.section(u'\n', 0, 0);
    if (engineText) {
        // The engine's words follow, naming the file it could not open.
        QVERIFY2(first.startsWith(expected + u' '), qPrintable(run.err));
        // The engine's text after the sentence must name the database path.
        QVERIFY2(first.mid(expected.size()).contains(database), qPrintable(run.err));
    } else {
        QCOMPARE(first, expected);
    }
    // Wrong usage is followed by the usage; anything else is the one line a scheduled job logs.
    if (status == 2)
        QVERIFY(run.err.mid(first.size()).startsWith(QStringLiteral("\n\nUso: orv-caixa-admin ")));
    else
        QCOMPARE(run.err, first + u'\n');
    // No failure may create the database or alter the file that was already there.
    if (existing) {
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    } else {
        QVERIFY(!QFileInfo::exists(database));
    }
}

void TestAdmin::passwordIsReadFromStandardInputAndKeptScrambled()
{
    QTemporaryDir dir;
    // The password contains a space and ends with a line break; the stored value keeps the space
    // and drops the line break.
    const Run run =
        admin({"--config", dir.filePath("caixa.ini"), "set-db-password"}, QStringLiteral("s3nh@ nova\n"));
    QCOMPARE(run.status, 0);
    QVERIFY(!run.out.contains(QStringLiteral("s3nh@")));
    QFile ini(dir.filePath("caixa.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The raw ini bytes must not contain the clear text, yet databasePassword() reads the password
    // back, so it is stored in a form that can be reversed.
    QVERIFY(!ini.readAll().contains("s3nh@"));
    QCOMPARE(StationConfig(dir.path()).databasePassword(), QStringLiteral("s3nh@ nova"));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
