/*
 * Checks the database at start and at every later attachment. The station's signing key must be
 * readable or creatable, and the schema version must be one this program may write into.
 * bringSchemaUpToDate sorts each version state into going on, stopping with a message, or
 * upgrading. The upgrade runs with this connection detached and under a wait window, and then
 * tells where its backup is. checkSchemaOnReattach installs a connect-wait hook that reads the
 * version again after each later attachment and stops on a program that is too old or on a
 * database that is older.
 */
#include "app/SchemaStart.h"

#include "data/Database.h"
#include "data/Journal.h"
#include "data/SchemaVersions.h"
#include "data/StationConfig.h"
#include "tools/backup/BackupRestore.h"
#include "ui/ConnectingWait.h"
#include "ui/Messages.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orv {

bool prepareStationKey(QWidget* parent, Database& db)
{
    // A key made anew is told on screen: the treasury has to certify it, and a key that was lost looked into.
    journal::setKeyNotice([window = QPointer<QWidget>(parent)](const QString& text) {
        showMessage(window, text, MsgIcon::Warning);
    });
    try {
        // Reading the key is what loads or creates it; the value itself is dropped, since only
        // success matters.
        db.journal().key();
        return true;
    } catch (const journal::KeyError& e) {
        showMessage(parent, e.message(), MsgIcon::Error);
        return false;
    }
}

bool bringSchemaUpToDate(QWidget* parent, Database& db, const StationConfig& station)
{
    const schema::Version version = schema::readVersion(db);
    switch (version.state) {
    case schema::State::Current:
    // A newer schema is treated like the current one: the program goes on without a message.
    case schema::State::Newer:
        return true;
    case schema::State::ProgramTooOld:
        showMessage(parent, schema::tooOldMessage(version), MsgIcon::Error);
        return false;
    case schema::State::Unrecognised:
        showMessage(parent, schema::unrecognisedMessage(db.settings().database, version), MsgIcon::Error);
        return false;
    case schema::State::Older:
        break;
    }

    schema::UpgradeOptions options;
    options.station = station.stationName();
    // The backup folder is derived from the database's path together with the default backup
    // folder.
    options.backupFolder = schema::upgradeBackupFolder(db.settings().database, tools::defaultBackupFolder());
    schema::UpgradeReport report;
    // The upgrade counts every attachment but its own: this one steps aside meanwhile.
    db.disconnect();
    try {
        waitWhileWorking(
            parent, u"FrmAtualizandoBanco"_s,
            u"Atualizando o banco de dados para a versão %1.\rAguarde: não desligue esta estação."_s.arg(
                schema::programSchemaVersion()),
            [&](const SayLine& say) {
                // The progress sink is set inside the worker, so the upgrade's lines show in the
                // wait window.
                options.progress = say;
                report = schema::upgrade(db.settings(), options);
            });
    } catch (const schema::UpgradeError& e) {
        showMessage(parent, e.message(), MsgIcon::Error);
        // On either error the connection stays detached and the caller ends the program.
        return false;
    } catch (const DatabaseError& e) {
        showMessage(parent,
                    u"Não foi possível atualizar o banco de dados.\r\rErro ocorrido:\r"_s + e.serverText(),
                    MsgIcon::Error);
        return false;
    }
    db.reconnect();
    // An upgrade that reports no backup file shows no message.
    if (!report.backupFile.isEmpty())
        showMessage(parent,
                    u"O banco de dados foi atualizado da versão %1 para a versão %2.\r\rA cópia de segurança "
                    u"feita antes da atualização está em:\r%3"_s.arg(report.from)
                        .arg(report.to)
                        .arg(report.backupFile),
                    MsgIcon::Information);
    return true;
}

void checkSchemaOnReattach(Database& db)
{
    // The settings are copied when the hook is installed; later changes to db.settings() are not
    // seen by it.
    db.setConnectWait([settings = db.settings()](const std::function<void()>& attach) {
        waitWhileConnecting(nullptr, [&] {
            attach();
            // The version is read through a separate attachment made from the copied settings.
            const schema::Version version = schema::readVersion(*Database::attach(settings));
            // The throw leaves the wait callback with a message the user can read.
            if (version.state == schema::State::ProgramTooOld)
                throw DatabaseError(schema::tooOldMessage(version), u"schema"_s);
            // An older copy restored meanwhile: written into as it is, it would take money without the
            // journal this version keeps. The upgrade runs at the next start.
            if (version.state == schema::State::Older)
                throw DatabaseError(
                    u"O banco de dados está agora na versão %1 (uma cópia de segurança mais antiga foi "
                    u"restaurada?) e precisa ser atualizado para a versão %2 antes de receber lançamentos.\r\r"
                    u"Feche o ORV - CAIXA e abra-o de novo: ele fará a atualização. Nada foi gravado."_s
                        .arg(version.version)
                        .arg(schema::programSchemaVersion()),
                    u"schema"_s);
        });
    });
}

} // namespace orv
