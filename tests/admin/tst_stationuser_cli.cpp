// station-user on a real Firebird server, as the administrators' guide sets a treasury up: an owner account
// that is not SYSDBA makes the database and the station users; a station's caixa.ini then holds only its
// own user, password and role, and whatever only the owner may do is refused to it in Portuguese with
// nothing written.

#include "AdminRun.h"
#include "TestFiles.h"
#include "TestServer.h"
#include "data/DatabaseAccount.h"
#include "data/StationConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orv;
using namespace Qt::StringLiterals;
using orv::test::AdminRun;
using orv::test::TestServer;
using orv::test::writeFile;

namespace {

const QString ownerUser = u"ORV_DONO"_s;
const QString ownerPassword = u"Dono-4f!q"_s;
// The owner's user and password, one per line, as the commands read them from standard input.
const QString ownerLines = ownerUser + u'\n' + ownerPassword + u'\n';

} // namespace

class TestStationUserCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aStationUserIsMadeListedGivenANewPasswordAndRemoved();
    void ownerOnlyActionsAreRefusedToAStationWithNothingWritten_data();
    void ownerOnlyActionsAreRefusedToAStationWithNothingWritten();
    void wrongOwnerCredentialsMakeNothing_data();
    void wrongOwnerCredentialsMakeNothing();
    void anEmbeddedDatabaseIsSaidToBeGuardedByItsFileAlone();

private:
    // Only --config is added; the database comes from the ini under test.
    AdminRun run(const QString& ini, QStringList arguments, const QString& input = {})
    {
        return test::admin(QStringList{u"--config"_s, ini} + arguments, input);
    }
    // Connects to ORV.FDB on the test server with the user, password and role the given ini holds.
    ConnectionSettings stationSettings(const QString& ini)
    {
        const StationConfig station = StationConfig::forFile(ini);
        return station.connectionSettings(m_server->databaseName(u"ORV.FDB"_s));
    }

    std::unique_ptr<TestServer> m_server;
    QTemporaryDir m_files;
    // Set in initTestCase; later tests attach with it as the owner to inspect or adjust the
    // database.
    QString m_ownerIni;
};

void TestStationUserCli::initTestCase()
{
    // As the guide configures the treasury's server.
    m_server = std::make_unique<TestServer>("AuthServer = Srp256\nWireCrypt = Required\n");
    if (!m_server->isRunning())
        QFAIL(qPrintable(m_server->error()));
    // The server's administrator makes the owner account, able to manage the server's users and to create
    // the database.
    {
        // A scratch database made as the server's administrator, used only to run the user and
        // privilege statements.
        auto scratch = Database::create(m_server->settings(u"SEGURANCA.FDB"_s));
        scratch->exec(u"CREATE USER %1 PASSWORD '%2' GRANT ADMIN ROLE USING PLUGIN Srp"_s.arg(ownerUser,
                                                                                              ownerPassword));
        scratch->exec(u"GRANT CREATE DATABASE TO USER %1"_s.arg(ownerUser));
    }
    // The administrator's own caixa.ini names the owner; init-db makes the database as the owner's.
    m_ownerIni = m_files.filePath(u"dono/caixa.ini"_s);
    QDir().mkpath(m_files.filePath(u"dono"_s));
    // The owner's ini names the user but no password; set-db-password then stores the password
    // read from standard input.
    writeFile(m_ownerIni, "[Banco]\nCaixaBD=" + m_server->databaseName(u"ORV.FDB"_s).toUtf8() +
                              "\nUsuarioBD=" + ownerUser.toUtf8() + "\n");
    QCOMPARE(run(m_ownerIni, {u"set-db-password"_s}, ownerPassword + u'\n').status, 0);
    const AdminRun created = run(m_ownerIni, {u"init-db"_s, u"--demo"_s});
    QVERIFY2(created.status == 0, qPrintable(created.err));
    auto db = Database::attach(stationSettings(m_ownerIni));
    // The journal table's owner must be the owner account, which shows init-db ran as that account
    // and not as SYSDBA.
    QCOMPARE(db->queryOne(u"SELECT TRIM(rdb$owner_name) AS dono FROM rdb$relations "
                          u"WHERE rdb$relation_name = 'CAIXA_JORNAL'"_s)
                 ->toString(u"dono"),
             ownerUser);
}

void TestStationUserCli::aStationUserIsMadeListedGivenANewPasswordAndRemoved()
{
    const QString ini = m_files.filePath(u"caixa1/caixa.ini"_s);
    QDir().mkpath(m_files.filePath(u"caixa1"_s));
    writeFile(ini, "[Banco]\nCaixaBD=" + m_server->databaseName(u"ORV.FDB"_s).toUtf8() + "\n");

    const AdminRun added =
        run(ini, {u"station-user"_s, u"add"_s, u"cx01"_s, u"--role"_s, u"operador"_s}, ownerLines);
    QVERIFY2(added.status == 0, qPrintable(added.err));
    const StationConfig station = StationConfig::forFile(ini);
    QCOMPARE(station.databaseUser(), u"CX01"_s);
    QCOMPARE(station.databaseRole(), u"CAIXA_OPERADOR"_s);
    const QString firstPassword = station.databasePassword();
    // The station's password is generated by the command; at least 20 characters are expected.
    QVERIFY(firstPassword.size() >= 20);
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The plain password must not appear anywhere in the ini's bytes, and neither may the owner's
    // password.
    QVERIFY2(!text.contains(firstPassword.toUtf8()), "the password is kept only scrambled");
    QVERIFY(!text.contains(ownerPassword.toUtf8()));
    file.close();
    {
        auto db = Database::attach(stationSettings(ini));
        const account::Account who = account::accountOf(*db);
        QCOMPARE(who.user, u"CX01"_s);
        QCOMPARE(who.role, u"CAIXA_OPERADOR"_s);
        QVERIFY(!who.owner);
        // The station's session must have logged in with Srp256 and run over an encrypted
        // connection, as the server's settings demand.
        QCOMPARE(
            db->queryOne(u"SELECT TRIM(mon$auth_method) AS m, RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') "
                         u"AS c FROM mon$attachments WHERE mon$attachment_id = CURRENT_CONNECTION"_s)
                ->values(),
            (QList<SqlValue>{u"Srp256"_s, u"TRUE"_s}));
    }

    // No password reaches the database's record of DDL statements, which a supervisor's station reads.
    const auto logged = [this](const QString& password) {
        // Counts, as the owner, the DDL records whose SQL contains the given password.
        return Database::attach(stationSettings(m_ownerIni))
            ->queryOne(u"SELECT COUNT(*) AS n FROM caixa_jornal_ddl WHERE cjd_sql CONTAINING :p_senha"_s,
                       {{"p_senha", password}})
            ->toInt(u"n");
    };
    QCOMPARE(logged(firstPassword), 0);

    // The same name in another case and with another role is refused as existing, and the
    // station's stored password stays as it was.
    const AdminRun again =
        run(ini, {u"station-user"_s, u"add"_s, u"CX01"_s, u"--role"_s, u"supervisor"_s}, ownerLines);
    QCOMPARE(again.status, 1);
    QVERIFY2(again.err.contains(u"já existe"_s), qPrintable(again.err));
    QCOMPARE(StationConfig::forFile(ini).databasePassword(), firstPassword);

    const AdminRun listed = run(ini, {u"station-user"_s, u"list"_s}, ownerLines);
    QVERIFY2(listed.status == 0, qPrintable(listed.err));
    const QJsonArray users = QJsonDocument::fromJson(listed.out.toUtf8()).array();
    QCOMPARE(users.size(), 1);
    QCOMPARE(users[0].toObject().value(u"user"_s).toString(), u"CX01"_s);
    QCOMPARE(users[0].toObject().value(u"role"_s).toString(), u"CAIXA_OPERADOR"_s);

    // A new password: the station's file has it, the old one no longer opens the database.
    const QString ownerFile = m_files.filePath(u"dono/credenciais"_s);
    // The owner's credentials are read from a file this time. Its owner-only permissions are what
    // --owner-file accepts; wrongOwnerCredentialsMakeNothing shows a readable file refused.
    writeFile(ownerFile, ownerLines.toUtf8());
    QFile::setPermissions(ownerFile, QFile::ReadOwner | QFile::WriteOwner);
    const AdminRun renewed =
        run(ini, {u"station-user"_s, u"password"_s, u"CX01"_s, u"--owner-file"_s, ownerFile});
    QVERIFY2(renewed.status == 0, qPrintable(renewed.err));
    QVERIFY(StationConfig::forFile(ini).databasePassword() != firstPassword);
    QCOMPARE(logged(StationConfig::forFile(ini).databasePassword()), 0);
    QVERIFY(Database::attach(stationSettings(ini)));
    ConnectionSettings old = stationSettings(ini);
    old.password = firstPassword;
    // After the change, the first password no longer opens the database.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, Database::attach(old));

    const AdminRun removed =
        run(ini, {u"station-user"_s, u"remove"_s, u"CX01"_s, u"--owner-file"_s, ownerFile});
    QVERIFY2(removed.status == 0, qPrintable(removed.err));
    // Removing the user makes the station's stored credentials fail to attach.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, Database::attach(stationSettings(ini)));
    const AdminRun empty = run(ini, {u"station-user"_s, u"list"_s}, ownerLines);
    QCOMPARE(QJsonDocument::fromJson(empty.out.toUtf8()).array().size(), 0);
    // Neither SYSDBA nor the owner is a station user to remove.
    const AdminRun notStation = run(ini, {u"station-user"_s, u"remove"_s, ownerUser}, ownerLines);
    QCOMPARE(notStation.status, 1);
    QVERIFY2(notStation.err.contains(u"não é um usuário de estação"_s), qPrintable(notStation.err));
}

void TestStationUserCli::ownerOnlyActionsAreRefusedToAStationWithNothingWritten_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("backup") << u"backup"_s;
    QTest::newRow("restore") << u"restore"_s;
    QTest::newRow("upgrade-db") << u"upgrade-db"_s;
    QTest::newRow("station-user, as the station") << u"station-user"_s;
}

void TestStationUserCli::ownerOnlyActionsAreRefusedToAStationWithNothingWritten()
{
    QFETCH(QString, command);
    // Every row shares caixa2: the first row adds CX02 as supervisor, and later rows reuse it.
    const QString ini = m_files.filePath(u"caixa2/caixa.ini"_s);
    if (!QFile::exists(ini)) {
        QDir().mkpath(m_files.filePath(u"caixa2"_s));
        writeFile(ini, "[Banco]\nCaixaBD=" + m_server->databaseName(u"ORV.FDB"_s).toUtf8() + "\n");
        const AdminRun added =
            run(ini, {u"station-user"_s, u"add"_s, u"CX02"_s, u"--role"_s, u"supervisor"_s}, ownerLines);
        QVERIFY2(added.status == 0, qPrintable(added.err));
    }
    auto owner = Database::attach(stationSettings(m_ownerIni));
    // One step behind, so that the upgrade has something to do.
    owner->exec(u"UPDATE versao_banco SET vb_versao = vb_versao - 1 WHERE vb_versao = "
                u"(SELECT MAX(vb_versao) FROM versao_banco)"_s);
    // The latest version, the journal's event count and the privilege count together must be the
    // same after the refused command.
    const auto state = [&owner] {
        return owner
            ->queryOne(u"SELECT MAX(vb_versao) AS v, (SELECT COUNT(*) FROM caixa_jornal) AS e, "
                       u"(SELECT COUNT(*) FROM rdb$user_privileges) AS d FROM versao_banco"_s)
            ->values();
    };
    const QList<SqlValue> before = state();
    QTemporaryDir out;
    const QString backupFile = QDir(out.path()).filePath(u"ORV.FBK"_s);
    // A placeholder backup for restore. The output folder must still hold only this file
    // afterwards, so backup and upgrade-db wrote nothing there.
    writeFile(backupFile, "not a backup, never read");

    AdminRun result;
    if (command == u"backup"_s)
        result = run(ini, {command, u"--out"_s, out.path()});
    else if (command == u"restore"_s)
        result = run(ini, {command, u"--from"_s, backupFile, u"--yes"_s});
    else if (command == u"upgrade-db"_s)
        result = run(ini, {command, u"--backup-dir"_s, out.path()});
    else // the station's own credentials given as the owner's
        result = run(ini, {command, u"add"_s, u"CX09"_s, u"--role"_s, u"supervisor"_s},
                     StationConfig::forFile(ini).databaseUser() + u'\n' +
                         StationConfig::forFile(ini).databasePassword() + u'\n');

    QCOMPARE(result.status, 1);
    if (command == u"station-user"_s)
        QVERIFY2(result.err.contains(u"não é o proprietário do banco de dados"_s), qPrintable(result.err));
    else
        QVERIFY2(result.err.contains(u"Peça ao administrador que execute orv-caixa-admin "_s + command),
                 qPrintable(result.err));
    QVERIFY2(result.err.contains(u"Nada foi gravado"_s), qPrintable(result.err));
    // The server's raw English text must not reach the user.
    QVERIFY2(!result.err.contains(u"no permission"_s), qPrintable(result.err));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{u"ORV.FBK"_s});
    QCOMPARE(state(), before);
    owner->exec(u"UPDATE versao_banco SET vb_versao = vb_versao + 1 WHERE vb_versao = "
                u"(SELECT MAX(vb_versao) FROM versao_banco)"_s);
}

void TestStationUserCli::wrongOwnerCredentialsMakeNothing_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("said");
    QTest::newRow("wrong password") << ownerUser + u"\nerrada\n"_s << u"Não foi possível abrir"_s;
    QTest::newRow("no password") << ownerUser + u"\n"_s << u"Faltam o usuário e a senha"_s;
    QTest::newRow("nothing") << QString() << u"Faltam o usuário e a senha"_s;
}

void TestStationUserCli::wrongOwnerCredentialsMakeNothing()
{
    QFETCH(QString, input);
    QFETCH(QString, said);
    // Each row writes caixa3 afresh, with only the database named in it.
    const QString ini = m_files.filePath(u"caixa3/caixa.ini"_s);
    QDir().mkpath(m_files.filePath(u"caixa3"_s));
    writeFile(ini, "[Banco]\nCaixaBD=" + m_server->databaseName(u"ORV.FDB"_s).toUtf8() + "\n");
    const AdminRun result =
        run(ini, {u"station-user"_s, u"add"_s, u"CX03"_s, u"--role"_s, u"operador"_s}, input);
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    // The wrong password given on standard input must not be echoed in the error.
    QVERIFY(!result.err.contains(u"errada"_s));
    // An empty role shows that no station credentials were written to the ini.
    QVERIFY(StationConfig::forFile(ini).databaseRole().isEmpty());
    const AdminRun listed = run(ini, {u"station-user"_s, u"list"_s}, ownerLines);
    QVERIFY(!listed.out.contains(u"CX03"_s));

    // An owner file others can read is refused before it is read.
    const QString ownerFile = m_files.filePath(u"caixa3/credenciais"_s);
    writeFile(ownerFile, ownerLines.toUtf8());
    // Group and others may read this file, so it is refused before the credentials in it are used.
    QFile::setPermissions(ownerFile,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const AdminRun open = run(ini, {u"station-user"_s, u"add"_s, u"CX03"_s, u"--role"_s, u"operador"_s,
                                    u"--owner-file"_s, ownerFile});
    QCOMPARE(open.status, 1);
    QVERIFY2(open.err.contains(u"chmod 600"_s), qPrintable(open.err));
}

void TestStationUserCli::anEmbeddedDatabaseIsSaidToBeGuardedByItsFileAlone()
{
    QTemporaryDir folder;
    const QString ini = folder.filePath(u"caixa.ini"_s);
    // CaixaBD names a local file, so the database is embedded and has no server users to manage.
    writeFile(ini, "[Banco]\nCaixaBD=" + folder.filePath(u"ORV.FDB"_s).toUtf8() + "\n");
    // The ini's bytes before the command, compared at the end to prove it was not rewritten.
    const QByteArray before = [&ini] {
        QFile file(ini);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const AdminRun result =
        run(ini, {u"station-user"_s, u"add"_s, u"CX01"_s, u"--role"_s, u"operador"_s}, ownerLines);
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(u"Firebird embarcado"_s), qPrintable(result.err));
    QVERIFY2(result.err.contains(u"permissões do arquivo"_s), qPrintable(result.err));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

QTEST_GUILESS_MAIN(TestStationUserCli)
#include "tst_stationuser_cli.moc"
