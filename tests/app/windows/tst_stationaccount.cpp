// The main window's start-up on the treasury's server: a station attached with the owner's account is told
// so once, in a box and in the status bar; a station user starts without a word, and is refused in
// Portuguese, with nothing written, when the database needs an upgrade only the owner may run.

#include "Controls.h"
#include "StationUsers.h"
#include "TestServer.h"
#include "access/UserStore.h"
#include "app/UPrincipal.h"
#include "common/ComputerName.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "ui/Messages.h"

#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

// Each test builds a station folder whose caixa.ini points at ORV.FDB on a server started once in
// initTestCase. The folder uses either the owner's settings or a station user made by stationUser.
// It then builds the main window with ScriptedMessages catching the boxes and calls initialise().
// The owner gets one warning naming SYSDBA and station-user add, plus a StatusContaProprietario
// label in the status bar; a station user gets neither. The upgrade test lowers vb_versao by one
// through an owner connection, restored by a scope guard. It expects initialise() to fail with one
// error box, and the version and caixa_jornal count must be unchanged.
class TestStationAccount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theOwnersAccountIsSaidOnceAtStart_data();
    void theOwnersAccountIsSaidOnceAtStart();
    void anUpgradeIsRefusedToAStationUserAtStart();

private:
    // A station folder whose caixa.ini attaches to `file` on the server with `account`.
    void configure(StationConfig& config, const ConnectionSettings& account)
    {
        IniFile& ini = config.file();
        ini.setValue(caixaIni::section, caixaIni::databaseKey, account.database);
        ini.setValue(caixaIni::section, caixaIni::printerPortKey, u"LPT1"_s);
        ini.setValue(caixaIni::section, computerName(), u"LPT1"_s);
        // An account without a role is stored as the plain user key and password; one with a role
        // goes through setDatabaseAccount with all three.
        if (account.role.isEmpty()) {
            ini.setValue(caixaIni::section, caixaIni::databaseUserKey, account.user);
            config.setDatabasePassword(account.password);
        } else {
            config.setDatabaseAccount(account.user, account.password, account.role);
        }
    }

    std::unique_ptr<TestServer> m_server;
};

void TestStationAccount::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    // Without a server every test fails here, with the server's own error text.
    if (!m_server->isRunning())
        QFAIL(qPrintable(m_server->error()));
    // The owner creates the database, its schema for SERVIDOR and the demo data that every test
    // shares.
    auto owner = Database::create(m_server->settings(u"ORV.FDB"_s));
    schema::createSchema(*owner, u"SERVIDOR"_s);
    runSqlScript(*owner, builtInScript(u"demo"_s));
}

void TestStationAccount::theOwnersAccountIsSaidOnceAtStart_data()
{
    QTest::addColumn<bool>("owner");
    QTest::newRow("the owner's account") << true;
    QTest::newRow("a station user") << false;
}

void TestStationAccount::theOwnersAccountIsSaidOnceAtStart()
{
    QFETCH(bool, owner);
    const ConnectionSettings account =
        owner ? m_server->settings(u"ORV.FDB"_s)
              : stationUser(*m_server, u"ORV.FDB"_s, u"CX01"_s, u"CAIXA_OPERADOR"_s);
    QTemporaryDir folder;
    StationConfig config(folder.path());
    configure(config, account);
    access::UserStore users(folder.filePath(u"RDusers.RDA"_s));
    SessionSettings session;
    ScriptedMessages messages;
    TfrmPrincipal window(config, session, users);
    QVERIFY(window.initialise());
    // The label may be absent, so whether it exists is itself the check.
    auto* notice = window.statusBar()->findChild<QLabel*>(u"StatusContaProprietario"_s);
    if (owner) {
        QCOMPARE(messages.boxes().size(), 1);
        QCOMPARE(messages.boxes().first().icon, MsgIcon::Warning);
        QVERIFY2(messages.texts().first().contains(u"conta do proprietário (SYSDBA)"_s) &&
                     messages.texts().first().contains(u"station-user add"_s),
                 qPrintable(messages.texts().first()));
        QVERIFY(notice);
        QVERIFY(notice->text().contains(u"proprietário"_s));
    } else {
        QVERIFY2(messages.boxes().isEmpty(), qPrintable(messages.texts().join(u'\n')));
        QVERIFY(!notice);
    }
}

void TestStationAccount::anUpgradeIsRefusedToAStationUserAtStart()
{
    auto owner = Database::attach(m_server->settings(u"ORV.FDB"_s));
    // One version behind makes the database need an upgrade at start.
    owner->exec(u"UPDATE versao_banco SET vb_versao = vb_versao - 1"_s);
    const auto restore =
        qScopeGuard([&owner] { owner->exec(u"UPDATE versao_banco SET vb_versao = vb_versao + 1"_s); });
    const auto state = [&owner] {
        // The highest version and the journal row count; the same values at the end show nothing
        // was written.
        return owner
            ->queryOne(u"SELECT MAX(vb_versao) AS v, (SELECT COUNT(*) FROM caixa_jornal) AS e "
                       u"FROM versao_banco"_s)
            ->values();
    };
    const QList<SqlValue> before = state();
    QTemporaryDir folder;
    StationConfig config(folder.path());
    // Even the supervisor role is refused the upgrade.
    configure(config, stationUser(*m_server, u"ORV.FDB"_s, u"CX02"_s, u"CAIXA_SUPERVISOR"_s));
    access::UserStore users(folder.filePath(u"RDusers.RDA"_s));
    SessionSettings session;
    ScriptedMessages messages;
    TfrmPrincipal window(config, session, users);
    QVERIFY(!window.initialise());
    QCOMPARE(messages.boxes().size(), 1);
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    QVERIFY2(
        messages.texts().first().contains(u"Peça ao administrador que execute orv-caixa-admin upgrade-db"_s),
        qPrintable(messages.texts().first()));
    QCOMPARE(state(), before);
}

QTEST_MAIN(TestStationAccount)
#include "tst_stationaccount.moc"
