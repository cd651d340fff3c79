/*
 * Backs the schema commands. upgrade-db runs schema::upgrade with a backup folder and reports in
 * words; db-version prints the database's schema state and recorded history as one JSON line;
 * refuseWhenProgramTooOld lets commands that write stop early. Each reads the version through
 * schema::readVersion on a connection of its own. Texts from the schema code use "\r" as their
 * line break and pass through lines before printing.
 */
#include "admin/AdminCommands.h"

#include "data/SchemaVersions.h"
#include "data/StationConfig.h"
#include "tools/backup/BackupRestore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace orv::admin {

namespace {

// The boxes' line breaks ("\r") as the terminal's.
QString lines(QString text)
{
    return text.replace(u'\r', u'\n');
}

// Any state outside the four named ones, Unrecognised included, is reported as unrecognised.
QString stateName(schema::State state)
{
    switch (state) {
    case schema::State::Current:
        return u"current"_s;
    case schema::State::Older:
        return u"older"_s;
    case schema::State::Newer:
        return u"newer"_s;
    case schema::State::ProgramTooOld:
        return u"program-too-old"_s;
    case schema::State::Unrecognised:
        break;
    }
    return u"unrecognised"_s;
}

} // namespace

bool refuseWhenProgramTooOld(const ConnectionSettings& settings, const QString& command, AdminIo& io)
{
    // Attaches its own connection, released as soon as the version is read; a DatabaseError from
    // attaching reaches the caller.
    const schema::Version version = schema::readVersion(*Database::attach(settings));
    // Every other state, Older, Newer and Unrecognised included, lets the command go on.
    if (version.state != schema::State::ProgramTooOld)
        return false;
    io.err << command << ": " << lines(schema::tooOldMessage(version)) << Qt::endl;
    return true;
}

int upgradeDbCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.valued = {u"backup-dir"_s}});
    const ConnectionSettings settings = connectionSettings(inv);
    // An empty --backup-dir counts as not given.
    const QString given = line.value(u"backup-dir"_s);
    // Without --backup-dir, schema::upgradeBackupFolder derives the folder from the database and
    // the default backup folder.
    const QString folder = given.isEmpty()
                               ? schema::upgradeBackupFolder(settings.database, tools::defaultBackupFolder())
                               : QFileInfo(given).absoluteFilePath();
    // The folder is checked only for a local database, and before anything changes, so a missing
    // or unwritable folder stops the upgrade with nothing altered.
    if (!Database::isRemote(settings.database) && !tools::folderReady(folder, true)) {
        io.err << "upgrade-db: a pasta " << folder
               << " não existe ou não aceita arquivos deste usuário; a cópia de segurança tomada antes da "
                  "atualização vai para ela (--backup-dir escolhe outra). Nada foi alterado."
               << Qt::endl;
        return 1;
    }
    schema::UpgradeOptions options;
    // The station name from caixa.ini goes to the upgrade along with the folder.
    options.station = StationConfig::forFile(configFilePath(inv)).stationName();
    options.backupFolder = folder;
    // Each progress text is printed as it comes, with its line breaks made the terminal's.
    options.progress = [&io](const QString& text) { io.out << lines(text) << Qt::endl; };
    try {
        const schema::UpgradeReport report = schema::upgrade(settings, options);
        // No backup file means nothing was upgraded: the version was only recorded now, the
        // database is newer than this program, or it was already current.
        if (report.backupFile.isEmpty()) {
            if (report.recordedNow)
                io.out << "O banco de dados estava na versão " << report.to
                       << ", agora registrada; nada mais a fazer." << Qt::endl;
            else if (report.to > schema::programSchemaVersion())
                io.out << "O banco de dados está na versão " << report.to
                       << ", mais nova que a deste programa (" << schema::programSchemaVersion()
                       << "); nada a fazer." << Qt::endl;
            else
                io.out << "O banco de dados já está na versão " << report.to << "; nada a fazer." << Qt::endl;
        } else {
            io.out << "Banco de dados atualizado da versão " << report.from << " para a versão " << report.to
                   << ". Cópia de segurança de antes: " << report.backupFile << Qt::endl;
        }
        return 0;
    } catch (const schema::UpgradeError& e) {
        io.err << "upgrade-db: " << lines(e.message()) << Qt::endl;
    } catch (const DatabaseError& e) {
        io.err << "upgrade-db: Não foi possível abrir o banco de dados " << settings.database << ".\n"
               << e.serverText().trimmed() << Qt::endl;
    }
    return 1;
}

int dbVersionCommand(const Invocation& inv, AdminIo& io)
{
    // An empty syntax, so any option or argument after db-version is wrong usage.
    const CommandLine line(inv, {});
    const ConnectionSettings settings = connectionSettings(inv);
    try {
        const std::unique_ptr<Database> db = Database::attach(settings);
        const schema::Version version = schema::readVersion(*db);
        QJsonArray history;
        // versao_banco is read only when the version is recorded; otherwise history is an empty
        // array.
        if (version.recorded) {
            for (const Row& row : db->query(u"SELECT vb_versao, vb_data, vb_programa, vb_estacao, "
                                            u"vb_programa_minimo, vb_descricao FROM versao_banco "
                                            u"ORDER BY vb_versao"_s))
                history.append(QJsonObject{
                    {u"version"_s, row.toInt(u"vb_versao")},
                    {u"when"_s, row.value(u"vb_data").toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)},
                    {u"program"_s, row.toString(u"vb_programa").trimmed()},
                    {u"station"_s, row.toString(u"vb_estacao").trimmed()},
                    {u"minimumProgram"_s, row.toString(u"vb_programa_minimo").trimmed()},
                    {u"description"_s, row.toString(u"vb_descricao").trimmed()}});
        }
        QJsonObject json{{u"database"_s, settings.database},
                         {u"version"_s, version.version},
                         {u"recorded"_s, version.recorded},
                         {u"minimumProgram"_s, version.minimumProgram},
                         {u"state"_s, stateName(version.state)},
                         {u"program"_s, schema::programVersion()},
                         {u"programSchema"_s, schema::programSchemaVersion()},
                         {u"history"_s, history}};
        // The missing key appears only when readVersion listed something; otherwise it is left
        // out.
        if (!version.missing.isEmpty())
            json.insert(u"missing"_s, QJsonArray::fromStringList(version.missing));
        io.out << QJsonDocument(json).toJson(QJsonDocument::Compact) << Qt::endl;
        return 0;
    } catch (const DatabaseError& e) {
        io.err << "db-version: Não foi possível abrir o banco de dados " << settings.database << ".\n"
               << e.serverText().trimmed() << Qt::endl;
    }
    return 1;
}

} // namespace orv::admin
