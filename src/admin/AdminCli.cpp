#include "admin/AdminCli.h"
#include "admin/AdminCommands.h"

#include "common/IniFile.h"
#include "common/PrinterPort.h"
#include "data/Database.h"
#include "data/Organization.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"
#include "data/StationConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <map>

namespace orv {

using namespace admin;

namespace {

const char usageText[] =
    "Usage: orv-caixa-admin [--config FILE] [--database DB] COMMAND [options]\n"
    "\n"
    "  --config FILE    the station's caixa.ini (default: caixa.ini in the program folder)\n"
    "  --database DB    database to use instead of the CaixaBD key: a plain path opens the file with\n"
    "                   the embedded engine; host:/path or host/port:/path uses a Firebird server\n"
    "\n"
    "Commands:\n"
    "  init-db [--demo [--org CODE]]\n"
    "                   create the database and its schema; refuses when it already exists.\n"
    "                   --demo adds a demonstration organization (FEBRABAN code CODE, 4 digits;\n"
    "                   3248, 0392 and 0777 get the data of their own entry screen)\n"
    "                   and sets the station up: its port LPT1 prints to impressora.prn beside caixa.ini\n"
    "  set-db-password  read the database administrator's password from standard input and keep it,\n"
    "                   scrambled, in the station's caixa.ini\n"
    "  add-user NAME (--admin | --group GROUP)\n"
    "                   add a user to the program's user file (RDusers.RDA beside caixa.ini); the\n"
    "                   password is read twice from standard input\n"
    "  barcode [--org CODE] [--current-year YYYY] [--today DD/MM/YYYY] [--bankslip] TEXT\n"
    "                   check and read one slip code as the entry screen would; prints JSON\n"
    "  febraban --date DD/MM/YYYY (--desk N --operator N | --unified) [--include-r] [--company-only]\n"
    "           [--today DD/MM/YYYY] [--yes] --out FILE\n"
    "                   write the day's FEBRABAN payment batch file; prints JSON\n"
    "  print-view [--last N] [FILE]\n"
    "                   show a printer file (a port mapped to a file) as the receipt printer prints it,\n"
    "                   one block per print job; without FILE, the file this station's port goes to\n"
    "  report NAME [options] [--yes] --out FILE.pdf\n"
    "                   write a report as the report windows prepare it; prints JSON. NAME and options:\n"
    "                     lancamentos | codigo-barras | resumo   --desk N --operator N --date DD/MM/YYYY\n"
    "                     valor          [--min AMOUNT] [--max AMOUNT] [--from DD/MM/YYYY] [--to DD/MM/YYYY]\n"
    "                     contribuinte   [--tax N] [--year YYYY] [--taxpayer N] [--from DD/MM/YYYY] [--to DD/MM/YYYY]\n"
    "                     hulb           --from DD/MM/YYYY --to DD/MM/YYYY\n"
    "                     diferencas     --from DD/MM/YYYY --to DD/MM/YYYY (drawer counts at closing)\n"
    "  backup --out DIR [--verbose]\n"
    "                   back the database up into DIR/ORV.FBK, which is replaced only by a complete\n"
    "                   backup; refused while users are logged in to the program; prints JSON\n"
    "  restore --from FILE --yes [--verbose]\n"
    "                   replace the database with the backup FILE; the database is left as it was\n"
    "                   unless the whole restore succeeds with nobody attached; prints JSON\n"
    "  upgrade-db [--backup-dir DIR]\n"
    "                   bring the database to the schema version this program needs, after a\n"
    "                   verified backup; refused while anyone else is attached; safe to run again\n"
    "  db-version       print the database's and the program's schema versions; prints JSON\n";

// The demonstration station starts without the port warning and prints where a newcomer can read it: its
// port goes to a file beside caixa.ini (print-view shows it). Keys already set are kept.
void setUpDemoStation(const Invocation& inv, const QString& database, AdminIo& io)
{
    using namespace caixaIni;
    StationConfig station = StationConfig::forFile(configFilePath(inv));
    IniFile& ini = station.file();
    ini.readOrCreate(section, databaseKey, database);
    ini.readOrCreate(section, febrabanFolderKey, QString());
    ini.readOrCreate(section, printerPortKey, QStringLiteral("LPT1"));
    QString port = ini.value(section, station.stationName()).value_or(QString());
    if (!isPrinterPortName(port)) {
        port = QStringLiteral("LPT1");
        ini.setValue(section, station.stationName(), port);
    }
    QString target = ini.value(PrinterPortMap::iniSection, port).value_or(QString());
    if (target.isEmpty()) {
        target = QFileInfo(ini.path()).absoluteDir().filePath(QStringLiteral("impressora.prn"));
        ini.setValue(PrinterPortMap::iniSection, port, target);
    }
    io.out << "Station " << station.stationName() << ": printer port " << port << " prints to " << target
           << Qt::endl;
}

int initDb(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.flags = {QStringLiteral("demo")}, .valued = {QStringLiteral("org")}});
    const bool demo = line.isSet(QStringLiteral("demo"));
    QString org = line.value(QStringLiteral("org"));
    if (!org.isEmpty() && !demo)
        line.fail(QStringLiteral("--org goes with --demo"));
    if (!org.isEmpty())
        org = line.fourDigits(QStringLiteral("org"));

    const ConnectionSettings settings = connectionSettings(inv);
    // A database left half-built (a full disk, a failed script) would be refused by the next init-db as
    // "already exists": what this run created goes again when it fails.
    const bool existed = QFileInfo::exists(settings.database);
    auto removeWhatWasCreated = [&] {
        const QFileInfo left(settings.database);
        if (!existed && left.isFile() && !left.isSymLink() && !QFile::remove(settings.database))
            io.err << "init-db: the half-built " << settings.database << " could not be removed" << Qt::endl;
    };
    std::unique_ptr<Database> db;
    try {
        db = Database::create(settings);
    } catch (const DatabaseError& e) {
        io.err << "init-db: " << settings.database << " was not created: " << e.serverText() << Qt::endl;
        removeWhatWasCreated();
        return 1;
    }
    try {
        schema::createSchema(*db, StationConfig::forFile(configFilePath(inv)).stationName());
        if (demo) {
            runSqlScript(*db, builtInScript(QStringLiteral("demo")));
            if (!org.isEmpty()) {
                // The demonstration's tax-code links belong to the demonstration organization.
                WriteScope scope(*db);
                const QString demoOrg = db->queryOne(QStringLiteral("SELECT ct_cod_febraban FROM controle "
                                                                    "WHERE ct_codigo = 1"))
                                            ->toString(u"ct_cod_febraban");
                db->exec(QStringLiteral("UPDATE controle SET ct_cod_febraban = :p_org WHERE ct_codigo = 1"),
                         {{"p_org", org}});
                db->exec(QStringLiteral("UPDATE tributos_receita SET tr_cod_febraban = :p_org "
                                        "WHERE tr_cod_febraban = :p_demo"),
                         {{"p_org", org}, {"p_demo", demoOrg}});
                scope.commit();
                // The client-variant organizations read their slips and work out their charges from data
                // of their own: revenues, links by guide code, indices, amnesties.
                if (Organization(org).isClientVariant())
                    runSqlScript(*db, builtInScript(QStringLiteral("demo_") + org));
            }
        }
    } catch (const std::exception& e) {
        if (const auto* error = dynamic_cast<const DatabaseError*>(&e))
            io.err << "init-db: " << error->serverText() << "\n  in: " << error->where() << Qt::endl;
        else
            io.err << "init-db: " << e.what() << Qt::endl;
        try {
            db->drop();
        } catch (const DatabaseError&) {
        }
        db.reset();
        removeWhatWasCreated();
        return 1;
    }
    io.out << "Database created: " << settings.database << (demo ? " (with demonstration data)" : "")
           << Qt::endl;
    if (demo)
        setUpDemoStation(inv, settings.database, io);
    return 0;
}

int setDbPassword(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.extraArguments = passwordNotOnCommandLine});
    const QString password = io.in.readLine();
    if (password.isEmpty()) {
        io.err << "set-db-password: no password on standard input" << Qt::endl;
        return 1;
    }
    StationConfig station = StationConfig::forFile(configFilePath(inv));
    station.setDatabasePassword(password);
    io.out << "Password kept in " << QFileInfo(configFilePath(inv)).absoluteFilePath() << Qt::endl;
    return 0;
}

} // namespace

int runAdmin(const QStringList& arguments, AdminIo io)
{
    using Command = std::function<int(const Invocation&, AdminIo&)>;
    static const std::map<QString, Command> commands = {
        {QStringLiteral("init-db"), initDb},           {QStringLiteral("set-db-password"), setDbPassword},
        {QStringLiteral("add-user"), addUserCommand},  {QStringLiteral("barcode"), barcodeCommand},
        {QStringLiteral("febraban"), febrabanCommand}, {QStringLiteral("print-view"), printViewCommand},
        {QStringLiteral("report"), reportCommand},
        {QStringLiteral("backup"), backupCommand},
        {QStringLiteral("restore"), restoreCommand},
        {QStringLiteral("upgrade-db"), upgradeDbCommand},
        {QStringLiteral("db-version"), dbVersionCommand},
    };
    try {
        if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
            io.out << usageText;
            return 0;
        }
        const CommandLine line(QString(), arguments,
                               {.valued = {QStringLiteral("config"), QStringLiteral("database")},
                                .arguments = {QStringLiteral("command")},
                                .required = 1,
                                .rest = true});
        const Invocation inv{line.value(QStringLiteral("config")), line.value(QStringLiteral("database")),
                             line.argument(0), line.arguments().mid(1)};
        const auto it = commands.find(inv.command);
        if (it == commands.end())
            line.fail(QStringLiteral("unknown command %1").arg(inv.command));
        return it->second(inv, io);
    } catch (const UsageError& e) {
        io.err << "orv-caixa-admin: " << e.what() << "\n\n" << usageText;
        io.err.flush();
        return 2;
    } catch (const std::exception& e) {
        io.err << "orv-caixa-admin: " << QString::fromStdString(e.what()) << Qt::endl;
        return 1;
    }
}

} // namespace orv
