// Start-up, login and the main window, on a fresh embedded database and a station folder of their own.

#include "Controls.h"

#include "TestDatabase.h"
#include "app/EntryMenu.h"
#include "app/MailProtocolMenu.h"
#include "app/RegisterMenu.h"
#include "app/SchemaStart.h"
#include "app/ReportMenu.h"
#include "app/ULogin.h"
#include "app/ToolsMenu.h"
#include "app/UPrincipal.h"
#include "access/UserStore.h"
#include "common/Clock.h"
#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "common/U_Funcoes.h"
#include "data/Journal.h"
#include "data/SchemaVersions.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "ui/Messages.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

using namespace orv;
using orv::test::child;
using orv::test::TestDatabase;

namespace {

// The user file with one cashier, written once per run: hashing a password is slow by design.
QString userFileTemplate()
{
    // Static, so the folder and the file written into it last for the whole test run. Each station
    // then copies this one file instead of hashing the password again.
    static QTemporaryDir folder;
    // The lambda runs once, on the first call; later calls return the same path.
    static const QString path = [] {
        const QString file = QDir(folder.path()).filePath(QString::fromUtf16(access::userFileName));
        access::UserStore users(file);
        // Level 0 on both rights is what the menu tests later see as no right: "Lancamentos" ends
        // up hidden and "Receitas" disabled.
        users.addGroup(QStringLiteral("CAIXAS"), 1);
        users.setRight(QStringLiteral("CAIXAS"), QStringLiteral("Receitas"), 0);
        users.setRight(QStringLiteral("CAIXAS"), QStringLiteral("Lancamentos"), 0);
        // Other tests type this user and password in lower case, or with a leading space, and
        // still expect the login to pass.
        users.addUser(QStringLiteral("MARIA"), QStringLiteral("CAIXAS"), QStringLiteral("SEGREDO"));
        users.save();
        return file;
    }();
    return path;
}

// Gives each station its own user file beside its own caixa.ini, so nothing a test does reaches
// the shared template. The path is returned whether or not the copy succeeded.
QString copiedUserFile(const QString& folder)
{
    const QString file = QDir(folder).filePath(QString::fromUtf16(access::userFileName));
    // The destination folder is new for each station, so no older file stands in the way of the
    // copy.
    QFile::copy(userFileTemplate(), file);
    return file;
}

// A configured station: caixa.ini naming the test database, this station's port, and one cashier.
struct Station
{
    // Members are built in declaration order. `folder` must come before `config` and `users`,
    // because both of their initialisers read `folder.path()`.
    TestDatabase data{TestDatabase::Content::Demo};
    QTemporaryDir folder;
    StationConfig config;
    access::UserStore users;
    SessionSettings session;

    // The user store is opened on the copied file, not on the template.
    Station() : config(folder.path()), users(copiedUserFile(folder.path()))
    {
        IniFile& ini = config.file();
        // Points the station at this test's own embedded database, not at an ORV.FDB beside the
        // program.
        ini.setValue(caixaIni::section, caixaIni::databaseKey, data.path());
        // The general port is LPT1. The key named after this computer holds LPT2, and the login
        // dialog shows LPT2 in its port field.
        ini.setValue(caixaIni::section, caixaIni::printerPortKey, QStringLiteral("LPT1"));
        ini.setValue(caixaIni::section, computerName(), QStringLiteral("LPT2"));
    }

    // Every query passed here names its single column `n`. The result of `queryOne` is
    // dereferenced without a check, so the query must return a row.
    qint64 count(const QString& sql) { return data.db().queryOne(sql)->toInt(u"n"); }
};

// Fills the three login fields by simulated typing, so any input handling of the fields
// (upper-casing, trimming) applies as it would for a user.
void typeLogin(TfrmLogin& login, const QString& user, const QString& password, const QString& port)
{
    const QList<QLineEdit*> fields{child<QLineEdit>(&login, "EdtNomeUsuario"),
                                   child<QLineEdit>(&login, "EdtSenha"),
                                   child<QLineEdit>(&login, "EdtPorta")};
    // The dialog can open with fields already filled (the port comes from the station key), so
    // each field is emptied before typing.
    for (QLineEdit* edit : fields)
        edit->clear();
    QTest::keyClicks(fields[0], user);
    QTest::keyClicks(fields[1], password);
    QTest::keyClicks(fields[2], port);
}

// Answers the modal login dialog that the main window opens.
void loginWhenShown(const QString& user, const QString& password)
{
    // A zero-delay timer fires once the event loop runs. That happens inside the modal login
    // dialog, so this must be queued before the call that opens it.
    QTimer::singleShot(0, [user, password] {
        auto* login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        // A failing QVERIFY here only leaves the lambda; the test still records the failure.
        QVERIFY(login);
        // Types the port the dialog already shows back into its field, so the station's configured
        // port is kept.
        typeLogin(*login, user, password, child<QLineEdit>(login, "EdtPorta")->text());
        child<QPushButton>(login, "BtnOk")->click();
    });
}

// The station's main window, past start-up and login.
std::unique_ptr<TfrmPrincipal> loggedInWindow(Station& station)
{
    // Returns an empty pointer if start-up or login fails, so callers only need to check the
    // pointer.
    auto window = std::make_unique<TfrmPrincipal>(station.config, station.session, station.users);
    if (!window->initialise())
        return {};
    // Queued before `login()`, because `login()` blocks in the modal dialog until the timer
    // answers it.
    loginWhenShown(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
    if (!window->login())
        return {};
    return window;
}

// The menus whose items open a window, each wired to its windows by its own function.
enum class Menu
{
    // Selects which of the `connect…` functions wires the item under test in
    // `menuItemsOpenTheirWindows`.
    Registers,
    Reports,
    Tools,
    MailAndProtocol
};

// Triggers a menu item and tells the modal window it opened, read with `read`, closing it at once. The item is
// enabled first: the wiring is under test there, not the user's rights.
QString modalOpenedBy(TfrmPrincipal& window, const QString& item, QString (QWidget::*read)() const)
{
    // Stays empty when no modal window is active as the timer fires, which fails the comparison in
    // the caller.
    QString opened;
    // Queued first: the item's slot opens its window modally and runs that window's event loop,
    // and the timer fires inside it.
    QTimer::singleShot(0, [&opened, read] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = (modal->*read)();
            modal->close();
        }
    });
    // Items may be disabled by the user's rights; enabling them keeps this check about the wiring
    // only.
    child<QAction>(window.menuBar(), item)->setEnabled(true);
    child<QAction>(window.menuBar(), item)->trigger();
    return opened;
}

// Reads the file's inode. If the file can be replaced by a new one, an unchanged inode shows it
// was not. When `stat` fails, the zeroed struct makes the result 0.
ino_t inodeOf(const QString& path)
{
    // Zero-initialised so that a failed `stat` yields 0 rather than garbage.
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

// Shown when the control table has no organization row; the parameters window is offered next.
const QString noCompanyText = QStringLiteral("Não há nenhuma empresa cadastrada. Efetue o cadastro.");
// Shown after `noCompanyText` when the organization is still missing once the parameters window
// closes.
const QString endingText = QStringLiteral("Não há nenhuma empresa cadastrada. O sistema será finalizado.");

} // namespace

// Needed so `Menu` can be a data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Menu)

class TestPrincipal : public QObject
{
    Q_OBJECT

private slots:
    // Each private slot runs as one test; a slot ending in `_data` supplies the rows for the slot
    // of the same name.
    void firstStartWritesTheDefaultsAndStops();
    void unreadableDatabasePasswordIsAConnectionFailure();
    void aServerThatNeverAnswersShowsConnectingThenGivesUp();
    void missingOrganizationOpensTheParameters_data();
    void missingOrganizationOpensTheParameters();
    void loginRefusals_data();
    void loginRefusals();
    void loginRecordsTheUserAndFillsTheSession();
    void loginByKeyboard();
    void aSecondLoginReplacesThePresenceRow();
    void theServerYearRollsTheOrganizationYear();
    void accessRowTakesDateAndTimeFromOneReading();
    void menuItemsInOrder();
    void rightsAndOrganizationShapeTheMenu_data();
    void rightsAndOrganizationShapeTheMenu();
    void ldamFolderIsChecked_data();
    void ldamFolderIsChecked();
    void startUpWithoutOrganizationOpensTheParametersWindow();
    void startUpUpgradesAnOlderDatabase_data();
    void startUpUpgradesAnOlderDatabase();
    void startUpRefusesADatabaseThatNeedsANewerProgram();
    void startUpTellsOfAStationKeyMadeAnew();
    void aReattachRefusesADatabaseNoLongerItsVersion_data();
    void aReattachRefusesADatabaseNoLongerItsVersion();
    void menuItemsOpenTheirWindows_data();
    void menuItemsOpenTheirWindows();
    void entryItemOpensTheEntryScreen_data();
    void entryItemOpensTheEntryScreen();
    void statusBarShowsTheLongDateAndTheUser();
    void leavingAsksAndRecordsTheExit();
    void leavingAfterADatabaseErrorStillRemovesThePresenceRow();
};

// A folder with no caixa.ini and no user file: start-up must write the default settings and then
// fail to connect.
void TestPrincipal::firstStartWritesTheDefaultsAndStops()
{
    QTemporaryDir folder;
    StationConfig config(folder.path());
    access::UserStore users(QDir(folder.path()).filePath(QString::fromUtf16(access::userFileName)));
    SessionSettings session;
    // Built before the window so every message box is recorded and answered instead of shown.
    ScriptedMessages messages;
    TfrmPrincipal window(config, session, users);

    // False ends start-up; the program would stop here.
    QVERIFY(!window.initialise()); // no ORV.FDB beside the program yet

    // First the missing port, then the failed connection, in that order.
    QCOMPARE(messages.texts().size(), 2);
    QCOMPARE(messages.boxes()[0].text, QStringLiteral("Porta de comunicação não configurada."));
    // Only the start is fixed; the database driver's own error text follows it.
    QVERIFY(messages.boxes()[1].text.startsWith(QStringLiteral(
        "Não foi possível conectar ao banco de dados.\r\rVerifique as configurações do banco de "
        "dados no arquivo 'CAIXA.INI' localizado na pasta do aplicativo.\r\rErro ocorrido:\r")));
    QCOMPARE(messages.boxes()[1].icon, MsgIcon::Error);

    // The file start-up wrote as defaults, read back as raw text.
    QFile ini(QDir(folder.path()).filePath(QStringLiteral("caixa.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // Splits on both CRLF and LF so either line ending passes; blank lines are dropped.
    const QStringList lines = QString::fromUtf8(ini.readAll())
                                  .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // The database defaults to ORV.FDB inside the station folder. The FEBRABAN folder is empty,
    // the port is LPT1, and this computer's key is written empty.
    const QStringList expected{
        QStringLiteral("[Banco]"),
        QStringLiteral("CaixaBD=") + QDir(folder.path()).filePath(QStringLiteral("ORV.FDB")),
        QStringLiteral("DirFebraban="), QStringLiteral("Porta=LPT1"), computerName() + u'='};
    QCOMPARE(lines, expected);
}

// A connection that is accepted but never answered must show the connecting window, then give up
// after the configured timeout with one error box.
void TestPrincipal::aServerThatNeverAnswersShowsConnectingThenGivesUp()
{
    // The system accepts the connection into the backlog; nobody ever answers on it.
    QTcpServer silent;
    // Port 0 lets the system choose a free port. `nextPendingConnection` is never called, so the
    // peer never speaks.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    Station station;
    // The database string is built as host/port:path, with the silent server's port in it.
    station.config.file().setValue(caixaIni::section, caixaIni::databaseKey,
                                   QStringLiteral("127.0.0.1/%1:/nowhere/ORV.FDB").arg(silent.serverPort()));
    // A short connect timeout so the test does not wait long before the failure.
    station.config.file().setValue(caixaIni::section, caixaIni::connectTimeoutKey, QStringLiteral("2"));
    ScriptedMessages messages;
    TfrmPrincipal window(station.config, station.session, station.users);
    QStringList shown;
    // Polls while `initialise()` blocks. This works only because the connection attempt keeps the
    // event loop running.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        // Records the label text of every visible connecting window found on each tick.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == u"FrmConectando" && top->isVisible())
                if (auto* label = top->findChild<QLabel*>(QStringLiteral("LblConectando")))
                    shown << label->text();
    });
    // A 50 ms tick gives several readings within the two-unit timeout.
    watch.start(50);

    QVERIFY(!window.initialise());

    // At least one tick must have caught the connecting window on screen.
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.first(), QStringLiteral("Conectando..."));
    QCOMPARE(messages.boxes().size(), 1);
    QVERIFY(
        messages.boxes()[0].text.startsWith(QStringLiteral("Não foi possível conectar ao banco de dados.")));
}

// A database password that cannot be read back must be reported as a connection failure that names
// the key but never echoes the value.
void TestPrincipal::unreadableDatabasePasswordIsAConnectionFailure()
{
    Station station;
    // A value the station cannot turn back into a password.
    station.config.file().setValue(caixaIni::section, caixaIni::databasePasswordKey, QStringLiteral("zz"));
    ScriptedMessages messages;
    TfrmPrincipal window(station.config, station.session, station.users);

    QVERIFY(!window.initialise());

    QCOMPARE(messages.boxes().size(), 1);
    QVERIFY(
        messages.boxes()[0].text.startsWith(QStringLiteral("Não foi possível conectar ao banco de dados.")));
    // The message names the key so the operator knows which setting to correct.
    QVERIFY(messages.boxes()[0].text.contains(caixaIni::databasePasswordKey));
    // The raw value itself must not appear in the text.
    QVERIFY(!messages.boxes()[0].text.contains(QStringLiteral("zz")));
    QCOMPARE(messages.boxes()[0].icon, MsgIcon::Error);
}

// Four rows: start-up or login, each with the organization entered in the parameters window or
// still missing.
void TestPrincipal::missingOrganizationOpensTheParameters_data()
{
    QTest::addColumn<bool>("atLogin");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<QStringList>("texts");

    // Each pass adds the same two cases, one for each of the two places that check the
    // organization.
    for (const bool atLogin : {false, true}) {
        const char* when = atLogin ? "login" : "start-up";
        QTest::addRow("%s, entered in the parameters window: goes on", when)
            << atLogin << true << QStringList{noCompanyText};
        QTest::addRow("%s, still missing: the program ends", when)
            << atLogin << false << QStringList{noCompanyText, endingText};
    }
}

// Whether the program goes on depends on what the parameters window leaves in the control table.
// The window must open exactly once in every case.
void TestPrincipal::missingOrganizationOpensTheParameters()
{
    QFETCH(bool, atLogin);
    QFETCH(bool, entered);
    QFETCH(QStringList, texts);

    Station station;
    // Removing every control row leaves no organization to read.
    station.data.db().exec(QStringLiteral("DELETE FROM controle"));
    ScriptedMessages messages;
    int opened = 0;
    // Stands in for the real parameters window. It counts its openings and inserts the
    // organization when the row says it was entered.
    const auto parameters = [&](QWidget*) {
        ++opened;
        if (entered)
            station.data.db().exec(
                QStringLiteral("INSERT INTO controle (ct_codigo, ct_cod_febraban) VALUES (1, '0392')"));
    };

    bool wentOn = false;
    if (atLogin) {
        // `show()` rather than `exec()`, so the OK click below runs the whole check synchronously
        // and `result()` can be read afterwards.
        TfrmLogin login(station.data.db(), station.session, station.config, station.users);
        login.setParametersWindow(parameters);
        login.show();
        typeLogin(login, QStringLiteral("MARIA"), QStringLiteral("SEGREDO"), QStringLiteral("LPT1"));
        child<QPushButton>(&login, "BtnOk")->click();
        // Accepted only when the login went through.
        wentOn = login.result() == QDialog::Accepted;
    } else {
        TfrmPrincipal window(station.config, station.session, station.users);
        window.setParametersWindow(parameters);
        // On start-up the return value of `initialise()` tells whether the program goes on.
        wentOn = window.initialise();
    }

    QCOMPARE(wentOn, entered);
    QCOMPARE(opened, 1);
    // One message when the row was entered, two when the program ends; every box is an error.
    QCOMPARE(messages.texts(), texts);
    for (const ScriptedMessages::Box& box : messages.boxes())
        QCOMPARE(box.icon, MsgIcon::Error);
    // The session's organization code comes from the inserted row, so it is "0392" when entered
    // and empty otherwise.
    QCOMPARE(station.session.orgCode, QString(entered ? QStringLiteral("0392") : QString()));
}

// Each row gives the typed fields, the one expected message with its title, and the field that
// must hold focus afterwards.
void TestPrincipal::loginRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");

    // The dialog's own field checks use this title; the access check uses "Controle de Acesso".
    const QString orvalis = QStringLiteral("Orvalis");
    QTest::newRow("no user") << ""
                             << "segredo"
                             << "LPT1"
                             << "É necessário informar o nome do usuário." << orvalis << "EdtNomeUsuario";
    QTest::newRow("no password") << "maria"
                                 << ""
                                 << "LPT1"
                                 << "É necessário informar a senha de acesso." << orvalis << "EdtSenha";
    QTest::newRow("no port") << "maria"
                             << "segredo"
                             << ""
                             << "É necessário informar a porta de comunicação." << orvalis << "EdtPorta";
    // LPT6 is refused with "Porta inexistente".
    QTest::newRow("LPT6") << "maria"
                          << "segredo"
                          << "LPT6"
                          << "Porta de impressora errada."
                          << "Porta inexistente"
                          << "EdtPorta";
    // Typed in lower case; "com10" is refused the same way as LPT6.
    QTest::newRow("COM10") << "maria"
                           << "segredo"
                           << "com10"
                           << "Porta de impressora errada."
                           << "Porta inexistente"
                           << "EdtPorta";
    // A wrong password and an unknown user give the same text, so the message does not tell which
    // of the two was wrong.
    QTest::newRow("wrong password") << "maria"
                                    << "outra"
                                    << "LPT1"
                                    << "Acesso Negado !\r\rUsuário/Senha inválidos"
                                    << "Controle de Acesso"
                                    << "EdtSenha";
    // "joao" is not in the user file, which holds only MARIA.
    QTest::newRow("unknown user") << "joao"
                                  << "segredo"
                                  << "LPT1"
                                  << "Acesso Negado !\r\rUsuário/Senha inválidos"
                                  << "Controle de Acesso"
                                  << "EdtSenha";
}

// After a refusal the dialog stays open and rejected, focus goes to the field to correct, and no
// presence row is written.
void TestPrincipal::loginRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, port);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, focus);

    Station station;
    ScriptedMessages messages;
    TfrmLogin login(station.data.db(), station.session, station.config, station.users);
    login.show();
    // The dialog must be exposed before typing, so that focus can move between its fields.
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    typeLogin(login, user, password, port);
    child<QPushButton>(&login, "BtnOk")->click();

    QCOMPARE(messages.texts(), QStringList{text});
    QCOMPARE(messages.boxes()[0].title, title);
    // The access check warns; the dialog's own checks are validation failures.
    QCOMPARE(messages.boxes()[0].icon, title == u"Controle de Acesso" ? MsgIcon::Warning : MsgIcon::Error);
    QVERIFY(login.isVisible());
    QCOMPARE(login.result(), int(QDialog::Rejected));
    // The dialog moves focus to the field the message concerns.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A refused login leaves the active-users table empty.
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos")), 0);
}

// A successful login copies the control row's settings into the session, writes the chosen port
// back to caixa.ini, and records the entry in both the access log and the active users.
void TestPrincipal::loginRecordsTheUserAndFillsTheSession()
{
    Station station;
    // The protocol password is stored scrambled. The session expects it back in plain text, so the
    // login must unscramble it.
    station.data.db().exec(
        QStringLiteral("UPDATE controle SET ct_juros = 1.5, ct_multa = 2, ct_uf_atual = 3.1234, "
                       "ct_tipo_juros = 'D', ct_multa_juros = 'S', ct_sigla = 'PMC', ct_codbarraspago = 'S', "
                       "ct_dirarquivosalvar = '/srv/orv/logs', ct_mascarasalvar = 'CX', ct_protprotocolo = 'R', "
                       "ct_protip = '10.0.0.5', ct_protporta = '3050', ct_protbd = '/dados/prot.fdb', "
                       "ct_protusuario = 'PROT', ct_protsenha = :p_senha"),
        {{"p_senha", scramble(QStringLiteral("C"), QStringLiteral("vrd5817"), QStringLiteral("s3nh4"))}});
    ScriptedMessages messages;
    TfrmLogin login(station.data.db(), station.session, station.config, station.users);
    login.show();
    // Before any typing, the port field shows the value of this computer's own key.
    QCOMPARE(child<QLineEdit>(&login, "EdtPorta")->text(), QStringLiteral("LPT2")); // this station's key
    // A leading space and lower case: the session below expects "MARIA" and "LPT3".
    typeLogin(login, QStringLiteral(" maria"), QStringLiteral("segredo"), QStringLiteral("lpt3"));
    // The port field upper-cases what is typed.
    QCOMPARE(child<QLineEdit>(&login, "EdtPorta")->text(), QStringLiteral("LPT3"));
    // Seven characters typed, seven asterisks shown: the password field masks its input.
    QCOMPARE(child<QLineEdit>(&login, "EdtSenha")->displayText(), QStringLiteral("*******"));
    child<QPushButton>(&login, "BtnOk")->click();

    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(station.session.loggedUser, QStringLiteral("MARIA"));
    QCOMPARE(station.session.printerPort, QStringLiteral("LPT3"));
    QCOMPARE(station.session.orgCode, QStringLiteral("9999"));
    // `fromUnits` counts ten-thousandths, as 3.1234 becoming 31234 shows. The rates are also
    // divided by 100: 1.5 becomes 0.015, that is 150 units, and 2 becomes 200.
    QCOMPARE(station.session.interestRate, Money::fromUnits(150)); // 1.5 % as 0.015
    QCOMPARE(station.session.fineRate, Money::fromUnits(200));
    QCOMPARE(station.session.ufValue, Money::fromUnits(31234));
    QCOMPARE(station.session.interestType, QStringLiteral("D"));
    QCOMPARE(station.session.fineInterestFlag, QStringLiteral("S"));
    QCOMPARE(station.session.orgAcronym, QStringLiteral("PMC"));
    QCOMPARE(station.session.paidBarcodeFlag, QStringLiteral("S"));
    // A trailing slash is added to the stored folder.
    QCOMPARE(station.session.logFolder, QStringLiteral("/srv/orv/logs/"));
    QCOMPARE(station.session.logFileMask, QStringLiteral("CX"));
    // The protocol database is joined from IP, port and path as ip/port:path.
    QCOMPARE(station.session.protocolDatabase, QStringLiteral("10.0.0.5/3050:/dados/prot.fdb"));
    QCOMPARE(station.session.protocolUser, QStringLiteral("PROT"));
    QCOMPARE(station.session.protocolPassword, QStringLiteral("s3nh4"));
    QCOMPARE(login.outcome().companyName, QStringLiteral("PREFEITURA MUNICIPAL DE CORVELINA"));
    // The typed port replaces LPT2 under this computer's key.
    QCOMPARE(station.config.file().value(caixaIni::section, computerName()), QStringLiteral("LPT3"));

    // The demo database starts with no access rows, so exactly one row must be there.
    const Row access = *station.data.db().queryOne(QStringLiteral("SELECT * FROM acessos"));
    QCOMPARE(access.toInt(u"ace_seq"), 1); // an empty log starts at 1
    QCOMPARE(access.toString(u"ace_usuario"), QStringLiteral("MARIA"));
    QCOMPARE(access.toString(u"ace_evento"), QStringLiteral("ENTRADA"));
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos WHERE ati_usuario = 'MARIA'")),
             1);
}

// Return or Enter on a field moves to the next one. Return on the port field submits. Escape
// closes the dialog as rejected.
void TestPrincipal::loginByKeyboard()
{
    Station station;
    ScriptedMessages messages;
    TfrmLogin login(station.data.db(), station.session, station.config, station.users);
    login.show();
    // Waiting until the window is active ensures `focusWidget()` reports the dialog's field.
    QVERIFY(QTest::qWaitForWindowActive(&login));

    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&login, "EdtNomeUsuario"));
    QTest::keyClicks(child<QLineEdit>(&login, "EdtNomeUsuario"), QStringLiteral("maria"));
    QTest::keyClick(child<QLineEdit>(&login, "EdtNomeUsuario"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&login, "EdtSenha"));
    QTest::keyClicks(child<QLineEdit>(&login, "EdtSenha"), QStringLiteral("segredo"));
    // Enter on the keypad behaves like Return.
    QTest::keyClick(child<QLineEdit>(&login, "EdtSenha"), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&login, "EdtPorta"));
    QCOMPARE(login.result(), int(QDialog::Rejected)); // nothing pressed yet
    QTest::keyClick(child<QLineEdit>(&login, "EdtPorta"), Qt::Key_Return);

    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(station.session.loggedUser, QStringLiteral("MARIA"));

    // A second dialog, to check Escape on its own.
    TfrmLogin again(station.data.db(), station.session, station.config, station.users);
    again.show();
    QVERIFY(QTest::qWaitForWindowActive(&again));
    QTest::keyClick(child<QLineEdit>(&again, "EdtNomeUsuario"), Qt::Key_Escape);
    QVERIFY(!again.isVisible());
    QCOMPARE(again.result(), int(QDialog::Rejected));
}

// Two logins in a row must leave one active-user row, two entry records with sequence numbers 1
// and 2, and caixa.ini untouched by the second login.
void TestPrincipal::aSecondLoginReplacesThePresenceRow()
{
    Station station;
    ScriptedMessages messages;
    ino_t written = 0;
    for (int i = 0; i < 2; ++i) {
        TfrmLogin login(station.data.db(), station.session, station.config, station.users);
        login.show();
        typeLogin(login, QStringLiteral("MARIA"), QStringLiteral("SEGREDO"), QStringLiteral("LPT1"));
        child<QPushButton>(&login, "BtnOk")->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        // Taken after the first login, which already changed the port; the second login must not
        // replace the file again.
        if (i == 0)
            written = inodeOf(station.config.file().path());
    }
    // The first login changed the station's port (LPT2 to LPT1); the second left the file alone.
    QCOMPARE(station.config.file().value(caixaIni::section, computerName()), QStringLiteral("LPT1"));
    // The same inode shows the second login did not write a new file.
    QCOMPARE(inodeOf(station.config.file().path()), written);
    // The second login replaced the presence row instead of adding one.
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos")), 1);
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM acessos WHERE ace_evento = 'ENTRADA'")),
             2);
    QCOMPARE(station.count(QStringLiteral("SELECT MAX(ace_seq) AS n FROM acessos")), 2);
}

// The organization year follows the database server's date, not the workstation's clock.
void TestPrincipal::theServerYearRollsTheOrganizationYear()
{
    Station station;
    // Read from the server so the test holds whatever year the server reports.
    const int serverYear = station.data.db().serverDate().year();
    // One year behind, so the login must move it forward.
    station.data.db().exec(QStringLiteral("UPDATE controle SET ct_ano = :p_ano"),
                           {{"p_ano", serverYear - 1}});
    // The workstation's clock does not decide the year; the server's does.
    ScopedFixedClock clock(QDateTime(QDate(serverYear - 3, 6, 1), QTime(10, 0)));
    ScriptedMessages messages;
    TfrmLogin login(station.data.db(), station.session, station.config, station.users);
    login.show();
    typeLogin(login, QStringLiteral("MARIA"), QStringLiteral("SEGREDO"), QStringLiteral("LPT1"));
    child<QPushButton>(&login, "BtnOk")->click();

    QCOMPARE(station.session.currentYear, serverYear);
    // The new year is also written back to the control row.
    QCOMPARE(station.count(QStringLiteral("SELECT ct_ano AS n FROM controle")), serverYear);
}

// The date and the time of the access row must come from a single clock reading.
void TestPrincipal::accessRowTakesDateAndTimeFromOneReading()
{
    Station station;
    // Every reading of the clock falls on the other side of midnight: a date and a time taken from two
    // readings name a moment that never happened.
    const QDateTime before(QDate(2026, 12, 12), QTime(23, 59, 59, 900));
    const QDateTime after(QDate(2026, 12, 13), QTime(0, 0, 0, 100));
    // Sets the fixed clock and restores it when the test ends, after the source below has replaced
    // it.
    ScopedFixedClock restore(before);
    int readings = 0;
    // Odd readings return `before` and even ones return `after`, so any two consecutive readings
    // fall on opposite sides of midnight.
    Clock::setSource([&] { return ++readings % 2 ? before : after; });
    ScriptedMessages messages;
    TfrmLogin login(station.data.db(), station.session, station.config, station.users);
    login.show();
    typeLogin(login, QStringLiteral("MARIA"), QStringLiteral("SEGREDO"), QStringLiteral("LPT1"));
    child<QPushButton>(&login, "BtnOk")->click();
    QCOMPARE(login.result(), int(QDialog::Accepted));

    const Row access = *station.data.db().queryOne(QStringLiteral("SELECT * FROM acessos"));
    const QDateTime recorded(access.toDate(u"ace_data"), access.toTime(u"ace_hora"));
    // Only whole seconds are stored. A single reading gives either the last second of the first
    // day (`before` minus 900 ms) or the first second of the next (`after` minus 100 ms). Mixed
    // readings would give a date from one day with a time from the other.
    QVERIFY2(recorded == before.addMSecs(-900) || recorded == after.addMSecs(-100),
             qPrintable(recorded.toString(Qt::ISODate)));
}

namespace {

// One line per entry: caption, then shortcut and hint when it has them; a separator is "-" and its name.
QStringList menuLines(const QList<QAction*>& actions, const QString& indent = {})
{
    QStringList lines;
    for (const QAction* a : actions) {
        if (a->isSeparator()) {
            lines << indent + u'-' + a->objectName();
            continue;
        }
        QString line = indent + a->text();
        // The shortcut goes in brackets, using the text form of the key sequence.
        if (!a->shortcut().isEmpty())
            line += QStringLiteral(" [%1]").arg(a->shortcut().toString());
        // The status tip goes in parentheses.
        if (!a->statusTip().isEmpty())
            line += QStringLiteral(" (%1)").arg(a->statusTip());
        lines << line;
        if (a->menu())
            lines << menuLines(a->menu()->actions(), indent + QStringLiteral("  "));
    }
    return lines;
}

} // namespace

// The menu bar is complete as soon as the window is built, before start-up or login, so no
// connection is needed here.
void TestPrincipal::menuItemsInOrder()
{
    Station station;
    TfrmPrincipal window(station.config, station.session, station.users);
    const QStringList expected{
        "&Cadastro",
        "  &Caixas (Cadastro de Caixas)",
        "  &Operadores (Cadastro de Operadores do Caixa)",
        "  -",
        "  &Indicadores Econômicos",
        "  &Receitas",
        "  -",
        "  &Feriados",
        "  Controle de Anistias",
        "  -",
        "  &Sair [Ctrl+S]",
        "&Movimento",
        "  &Lançamentos [Ctrl+L]",
        "  &Painel da Tesouraria (Os lotes de todos os caixas, atualizados ao vivo)",
        "&Relatório",
        "  &Lançamentos do Caixa",
        "  Lançamentos de &Código de Barras",
        "  Lançamentos do HULB",
        "  -N8",
        "  Lançamentos do Caixa por Valor",
        "  Lançamentos do Caixa por Contribuinte",
        "  -N6",
        "  &Resumo do Caixa",
        "  &Diferenças de Caixa",
        "  Recebimentos por &PIX",
        "&Ferramentas",
        "  &Gerar Lote de Pagamentos FEBRABAN",
        "  Baixar Lançamentos do Protocolo",
        "  &Enviar E-mail",
        "  -",
        "  &Usuários Ativos (Mostra Usuários Ativos no Sistema)",
        "  -",
        "  &Verificar Integridade (Confere o diário de eventos com os lançamentos, pagamentos e fechamentos)",
        "  E&xportar para Auditoria (Grava os registros de um período num pacote que o auditor confere sem o "
        "programa)",
        "  &Cópia de Segurança",
        "    &Efetuar Cópia de Segurança",
        "    &Restaurar Cópia de Segurança",
        "C&onfigurações",
        "  &Parâmetros do Sistema",
        "  &Alterar vinculação de receitas com código de barras",
        "  -",
        "  &Usuários",
        "&Ajuda",
        "  &Sobre o Sistema",
    };
    // Compares every caption, separator, shortcut and hint in menu order, submenus included.
    QCOMPARE(menuLines(window.menuBar()->actions()), expected);
    // The toolbar buttons carry their own captions and tips.
    QCOMPARE(child<QToolButton>(&window, "RDSpBtnLancamentos")->text(), QStringLiteral("&Lançamentos"));
    QCOMPARE(child<QToolButton>(&window, "RDSpBtnLancamentos")->toolTip(),
             QStringLiteral("Cadastrar/Consultar Lançamentos"));
    QCOMPARE(child<QToolButton>(&window, "RDSpBtnSair")->text(), QStringLiteral("&Sair"));
}

// For each organization code, the items that must be visible and those that must be hidden after
// login.
void TestPrincipal::rightsAndOrganizationShapeTheMenu_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    // Under "9999" the organization-specific reports and protocol settlement are hidden, and
    // "Receitas" is hidden as well.
    QTest::newRow("general") << "9999" << QStringList{"ControledeAnistias1", "Caixas", "N8"}
                             << QStringList{"Receitas",
                                            "LanamentosdoHULB1",
                                            "BaixarLanctosProtocolo",
                                            "LanamentosdoCaixaporValor1",
                                            "LanamentosdoCaixaporContribuinte1",
                                            "N6"};
    QTest::newRow("0392") << "0392"
                          << QStringList{"LanamentosdoCaixaporValor1", "LanamentosdoCaixaporContribuinte1",
                                         "N8", "N6", "ControledeAnistias1"}
                          << QStringList{"Receitas", "LanamentosdoHULB1"};
    QTest::newRow("3248") << "3248" << QStringList{"LanamentosdoHULB1", "BaixarLanctosProtocolo"}
                          << QStringList{"ControledeAnistias1", "LanamentosdoCaixaporValor1"};
    // Only "0777" gets the LDAM folder key in caixa.ini.
    QTest::newRow("0777") << "0777" << QStringList{"Caixas"} << QStringList{"ControledeAnistias1"};
}

// Visibility comes from both the organization code and the user's rights, and a later change of
// organization must re-apply the first without undoing the second.
void TestPrincipal::rightsAndOrganizationShapeTheMenu()
{
    QFETCH(QString, org);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    Station station;
    station.data.db().exec(QStringLiteral("UPDATE controle SET ct_cod_febraban = :p_org"), {{"p_org", org}});
    ScriptedMessages messages;
    TfrmPrincipal window(station.config, station.session, station.users);
    QVERIFY(window.initialise());
    loginWhenShown(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
    QVERIFY(window.login());
    // The window is shown so the toolbar buttons can report being visible.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (const QString& name : shown)
        QVERIFY2(child<QAction>(window.menuBar(), name)->isVisible(), qPrintable(name));
    for (const QString& name : hidden)
        QVERIFY2(!child<QAction>(window.menuBar(), name)->isVisible(), qPrintable(name));
    // The cashier group has no right on "Receitas", so it is disabled whatever the organization.
    QVERIFY(!child<QAction>(window.menuBar(), QStringLiteral("Receitas"))->isEnabled());
    // The LDAM folder key exists in caixa.ini only under "0777".
    QCOMPARE(station.config.file().value(caixaIni::section, caixaIni::ldamFolderKey).has_value(),
             org == u"0777");
    // The toolbar buttons follow their items: no right on "Lançamentos", full rights on "Sair".
    QVERIFY(!child<QAction>(window.menuBar(), QStringLiteral("Lancamentos"))->isVisible());
    QVERIFY(!child<QToolButton>(&window, "RDSpBtnLancamentos")->isVisible());
    QVERIFY(!child<QToolButton>(&window, "RDSpBtnLancamentos")->isEnabled());
    QVERIFY(child<QToolButton>(&window, "RDSpBtnSair")->isVisible());
    QVERIFY(child<QToolButton>(&window, "RDSpBtnSair")->isEnabled());
    QCOMPARE(child<QToolButton>(&window, "RDSpBtnSair")->toolTip(), QStringLiteral("Sair do Sistema"));
    // The title ends with the company name read at login.
    QCOMPARE(window.windowTitle(),
             QStringLiteral("ORV - Sistema de Orvalis - CAIXA - PREFEITURA MUNICIPAL DE CORVELINA"));

    // Parameters saved under another organization: its rules replace the old ones, the rights still hold.
    station.session.orgCode = org == u"0392" ? QStringLiteral("9999") : QStringLiteral("0392");
    // Passes the new company name; the title and the organization rules follow it.
    window.refreshOrganization(QStringLiteral("NOVA RAZAO"));
    QCOMPARE(window.windowTitle(), QStringLiteral("ORV - Sistema de Orvalis - CAIXA - NOVA RAZAO"));
    const bool now0392 = station.session.orgCode == u"0392";
    // These three items are visible exactly when the new organization is "0392".
    for (const char* name : {"LanamentosdoCaixaporValor1", "LanamentosdoCaixaporContribuinte1", "N6"})
        QVERIFY2(child<QAction>(window.menuBar(), QString::fromLatin1(name))->isVisible() == now0392, name);
    // Rights still apply after the refresh: "Receitas" stays hidden.
    QVERIFY(!child<QAction>(window.menuBar(), QStringLiteral("Receitas"))->isVisible());
}

// The folder is either unset, set to a folder without LDAM.DBF, or set to a folder that holds it.
void TestPrincipal::ldamFolderIsChecked_data()
{
    QTest::addColumn<QString>("folderState");
    QTest::addColumn<QString>("text");

    // The same advice ends both warnings.
    const QString advice =
        QStringLiteral("\r\rVá em 'Configurações - Parâmetros do Sistema' e defina o caminho.");
    QTest::newRow("not configured") << "none"
                                    << QStringLiteral(
                                           "O caminho do arquivo LDAM.DBF (Lançamentos das Guias de "
                                           "Recolhimento - ORV) não está configurado.") +
                                           advice;
    // The %1 is filled with the temporary folder's path in the test.
    QTest::newRow("no LDAM.DBF in the folder")
        << "empty" << QStringLiteral("Não foi encontrado o arquivo 'LDAM.DBF' na pasta '%1'") + advice;
    QTest::newRow("LDAM.DBF found: no message") << "file" << QString();
}

// Under organization "0777" login checks the LDAM folder and shows at most one information box.
void TestPrincipal::ldamFolderIsChecked()
{
    QFETCH(QString, folderState);
    QFETCH(QString, text);

    Station station;
    station.data.db().exec(QStringLiteral("UPDATE controle SET ct_cod_febraban = '0777'"));
    QTemporaryDir ldam;
    // For "empty" and "file" the key points at the temporary folder.
    if (folderState != u"none")
        station.config.file().setValue(caixaIni::section, caixaIni::ldamFolderKey, ldam.path());
    if (folderState == u"file") {
        QFile file(QDir(ldam.path()).filePath(QStringLiteral("LDAM.DBF")));
        // An empty file is enough; only its presence is checked.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ScriptedMessages messages;
    const auto window = loggedInWindow(station);
    QVERIFY(window);

    // Either no message at all, or exactly the expected text with the folder's path in it.
    QCOMPARE(messages.texts(), text.isEmpty() ? QStringList() : QStringList{text.arg(ldam.path())});
    if (!text.isEmpty())
        QCOMPARE(messages.boxes()[0].icon, MsgIcon::Information);
    // The key is created, empty, for this organization only.
    QVERIFY(station.config.file().value(caixaIni::section, caixaIni::ldamFolderKey).has_value());
}

// With no organization, start-up opens the real parameters window, and saving it there lets
// start-up go on.
void TestPrincipal::startUpWithoutOrganizationOpensTheParametersWindow()
{
    Station station;
    station.data.db().exec(QStringLiteral("DELETE FROM controle"));
    ScriptedMessages messages;
    TfrmPrincipal window(station.config, station.session, station.users);
    connectRegisterWindows(window, station.config, station.session);

    // The window comes up once the connection is made, which itself runs the event loop.
    QTimer poll;
    // Polls every 20 ms until a modal window appears, then stops so the same window is not filled
    // twice.
    connect(&poll, &QTimer::timeout, [&poll] {
        QWidget* parameters = QApplication::activeModalWidget();
        if (!parameters)
            return;
        poll.stop();
        QCOMPARE(parameters->windowTitle(), QStringLiteral("ORV - Cadastro [Parâmetros do Sistema]"));
        const auto type = [parameters](const char* name, const QString& text) {
            QTest::keyClicks(parameters->findChild<QLineEdit*>(QString::fromLatin1(name)), text);
        };
        type("EdtExercicio", QStringLiteral("2026"));
        type("EdtRazaoSocial", QStringLiteral("PREFEITURA DE TESTE"));
        type("EdtSigla", QStringLiteral("PMT"));
        type("EdtCodFebraban", QStringLiteral("0442"));
        // Saving shows its own success box before the window is closed.
        parameters->findChild<QPushButton*>(QStringLiteral("BtnGravar"))->click();
        parameters->close();
    });
    poll.start(20);
    QVERIFY(window.initialise());
    // The missing-company text, then the save confirmation, in that order.
    QCOMPARE(messages.texts(),
             (QStringList{noCompanyText, QStringLiteral("Registro inserido com sucesso!")}));
    QCOMPARE(station.session.orgCode, QStringLiteral("0442"));
}

// Runs the upgrade with the station attached alone, and again with the test's own connection still
// attached.
void TestPrincipal::startUpUpgradesAnOlderDatabase_data()
{
    QTest::addColumn<bool>("anotherStation");
    QTest::newRow("the only attachment") << false;
    QTest::newRow("another station attached") << true;
}

// A database as the first release made it: the station upgrades it when nobody else is attached (the
// backup going where the backup window starts), and otherwise says who is attached and ends without
// writing anything.
void TestPrincipal::startUpUpgradesAnOlderDatabase()
{
    // Dropping these four tables leaves the database in the shape of its first version.
    QFETCH(bool, anotherStation);
    Station station;
    for (const char* table : {"versao_banco", "versao_banco_trava", "caixa_conferencia", "controle_conferencia"})
        station.data.db().exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
    // Firebird keeps table names upper-case in its system table, so the names are written
    // upper-case.
    const QString tables = QStringLiteral(
        "SELECT COUNT(*) AS n FROM rdb$relations WHERE rdb$relation_name IN "
        "('VERSAO_BANCO', 'VERSAO_BANCO_TRAVA', 'CAIXA_CONFERENCIA', 'CONTROLE_CONFERENCIA')");
    // Detaching the test's own connection leaves the window's attachment as the only one; kept
    // attached, it counts as another station.
    if (!anotherStation)
        station.data.db().disconnect();
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    // HOME is redirected so the backup written before the upgrade lands in a folder the test can
    // list.
    qputenv("HOME", QFile::encodeName(home.path()));
    ScriptedMessages messages;
    TfrmPrincipal window(station.config, station.session, station.users);

    const bool wentOn = window.initialise();

    // Restored before any check, so a failing check cannot leave HOME pointing at the temporary
    // folder.
    qputenv("HOME", realHome);
    // Reattaches the test's connection so the table count below can run.
    if (!anotherStation)
        station.data.db().reconnect();
    QCOMPARE(messages.boxes().size(), 1);
    const ScriptedMessages::Box box = messages.boxes().first();
    // A backup named after version 1 is written only when the upgrade runs.
    const QStringList backups = QDir(home.path()).entryList({QStringLiteral("ORV-versao1-*.FBK")});
    if (anotherStation) {
        QVERIFY(!wentOn);
        QCOMPARE(box.icon, MsgIcon::Error);
        // The refusal names who is attached and mentions "upgrade-db".
        QVERIFY2(box.text.contains(QStringLiteral("Estão conectados:")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("upgrade-db")), qPrintable(box.text));
        // Nothing was written: none of the four tables exists again.
        QCOMPARE(station.count(tables), 0);
        QVERIFY(backups.isEmpty());
    } else {
        QVERIFY(wentOn);
        QCOMPARE(box.icon, MsgIcon::Information);
        QVERIFY2(box.text.startsWith(QStringLiteral("O banco de dados foi atualizado da versão 1 para a versão %1.")
                                         .arg(schema::programSchemaVersion())),
                 qPrintable(box.text));
        QCOMPARE(backups.size(), 1);
        // The message tells the full path of the backup it made.
        QVERIFY2(box.text.contains(QDir(home.path()).filePath(backups.first())), qPrintable(box.text));
        QCOMPARE(station.count(tables), 4);
        // Start-up went on past the upgrade and read the organization.
        QCOMPARE(station.session.orgCode.isEmpty(), false);
    }
}

// A version row above the program's own, with a minimum program of 9.0, must stop start-up with
// one error box.
void TestPrincipal::startUpRefusesADatabaseThatNeedsANewerProgram()
{
    Station station;
    // The database now claims a version one above what this program knows.
    station.data.db().exec(QStringLiteral("INSERT INTO versao_banco (vb_versao, vb_data, vb_programa, "
                                          "vb_programa_minimo) VALUES (:p_versao, CURRENT_TIMESTAMP, '9.0', '9.0')"),
                           {{"p_versao", schema::programSchemaVersion() + 1}});
    ScriptedMessages messages;
    TfrmPrincipal window(station.config, station.session, station.users);
    QVERIFY(!window.initialise());
    QCOMPARE(messages.boxes().size(), 1);
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
    QVERIFY2(messages.texts().first().contains(QStringLiteral("a partir da versão 9.0")),
             qPrintable(messages.texts().first()));
    // Start-up stopped before reading the organization.
    QVERIFY(station.session.orgCode.isEmpty());
}

// A station whose key file is gone gets a new key only with a box saying so: the treasury has to certify it.
void TestPrincipal::startUpTellsOfAStationKeyMadeAnew()
{
    Station station;
    QTemporaryDir keys;
    const QString path = keys.filePath(QStringLiteral("estacao.chave"));
    // Points the journal at a key file that does not exist yet, so start-up has to make one.
    journal::Journal::setKeyPath(path);
    // Clears the key path and the notice when the test leaves, even after a failure, so later
    // tests see the defaults.
    const auto restore = qScopeGuard([] {
        journal::Journal::setKeyPath(QString());
        journal::setKeyNotice({});
    });
    ScriptedMessages messages;
    TfrmPrincipal window(station.config, station.session, station.users);
    QVERIFY(window.initialise());
    QVERIFY(QFile::exists(path));
    // One warning, naming the key file and saying a new key was made.
    QCOMPARE(messages.boxes().size(), 1);
    QCOMPARE(messages.boxes().first().icon, MsgIcon::Warning);
    QVERIFY2(messages.texts().first().contains(path) &&
                 messages.texts().first().contains(QStringLiteral("uma chave nova foi criada")),
             qPrintable(messages.texts().first()));
    // Loaded again, the key is the same and nothing is said.
    TfrmPrincipal again(station.config, station.session, station.users);
    QVERIFY(again.initialise());
    // Still one box in total: the second start-up found the key and said nothing.
    QCOMPARE(messages.boxes().size(), 1);
}

// Each row changes the database through another attachment and gives the text the refusal must
// contain.
void TestPrincipal::aReattachRefusesADatabaseNoLongerItsVersion_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    // Another station upgraded it (the server restarted overnight) beyond what this program may write.
    QTest::newRow("made too new") << QStringLiteral("INSERT INTO versao_banco (vb_versao, vb_data, vb_programa, "
                                                    "vb_programa_minimo) VALUES (%1, CURRENT_TIMESTAMP, '9.0', '9.0')")
                                         .arg(schema::programSchemaVersion() + 1)
                                  << QStringLiteral("a partir da versão 9.0");
    // An older backup restored: written into as it is, receipts would go without their journal.
    QTest::newRow("made older") << QStringLiteral("DELETE FROM versao_banco WHERE vb_versao > 2")
                                << QStringLiteral("precisa ser atualizado para a versão %1")
                                       .arg(schema::programSchemaVersion());
}

// A station left open: its next attachment finds a database this program may no longer write into as it
// is, and every statement is refused with the reason.
void TestPrincipal::aReattachRefusesADatabaseNoLongerItsVersion()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    TestDatabase data;
    // Installs the version check on this connection before the change is made elsewhere.
    checkSchemaOnReattach(data.db());
    // The change goes through a second attachment, as another station's would.
    data.attachAnother()->exec(change);
    // As the box after a lost connection does; a refused attachment is tried again by the next statement.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                data.db().reconnect();
            data.db().exec(QStringLiteral("DELETE FROM ativos"));
            // Reached only if the write went through.
            QFAIL("wrote after attaching again");
        } catch (const DatabaseError& e) {
            // The refusal reason is read from the server's error text.
            QVERIFY2(e.serverText().contains(refusal), qPrintable(e.serverText()));
        }
    }
}

// Titled rows identify the window by its title. Named rows are all Tools items, identified by
// object name and run under a fixed organization code.
void TestPrincipal::menuItemsOpenTheirWindows_data()
{
    QTest::addColumn<Menu>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("orgCode"); // empty: the organization the station logged in with
    QTest::addColumn<bool>("byName");     // the window told by its objectName instead of its title
    QTest::addColumn<QString>("opened");
    // Titled rows keep the organization code the station logged in with.
    const auto titled = [](const char* name, Menu menu, const char* item, const char* caption) {
        QTest::newRow(name) << menu << QString::fromUtf8(item) << QString() << false
                            << QString::fromUtf8(caption);
    };
    const auto named = [](const char* name, const char* item, const char* orgCode, const char* window) {
        QTest::newRow(name) << Menu::Tools << QString::fromUtf8(item) << QString::fromUtf8(orgCode) << true
                            << QString::fromUtf8(window);
    };
    titled("cash desks", Menu::Registers, "Caixas", "ORV - Cadastro [Caixas]");
    titled("operators", Menu::Registers, "Operadores", "ORV - Cadastro [Operadores]");
    titled("amnesties", Menu::Registers, "ControledeAnistias1", "Controle de Anistias");
    titled("revenue links", Menu::Registers, "Alterarvinculaodereceitascomcdigodebarras1",
           "ORV - Alterar vinculação das receitas");
    titled("entries of a batch", Menu::Reports, "RelatLancamentosCaixa", "ORV - Relatório [Lançamentos]");
    titled("bar-code entries", Menu::Reports, "RelatLancamentosCodBarras", "Relatório [Código de Barras]");
    titled("cash summary", Menu::Reports, "RelatResumoCaixa", "ORV - Relatório [Resumo]");
    titled("drawer count differences", Menu::Reports, "RelatDiferencasCaixa",
           "ORV - Relatório [Diferenças de Caixa]");
    titled("payments by PIX", Menu::Reports, "RelatRecebimentosPix",
           "ORV - Relatório [Recebimentos por PIX]");
    titled("water authority", Menu::Reports, "LanamentosdoHULB1", "Relatório de Lançtos do HULB");
    titled("by value", Menu::Reports, "LanamentosdoCaixaporValor1",
           "Relatório de Lançamentos do Caixa por Valor");
    titled("by taxpayer", Menu::Reports, "LanamentosdoCaixaporContribuinte1",
           "Relatório de Lançamentos do Caixa por Contribuinte");
    named("batch file", "GeraLotePagamentos", "9999", "frmGeraLotesFebraban");
    // Under "3248" the same item opens a different batch window.
    named("batch file of 3248", "GeraLotePagamentos", "3248", "frmGeraLotesFebrabanKVL");
    named("backup", "EfetuaCopiaSeguranca", "9999", "F_Backup");
    named("restore", "RestauraCopiaSeguranca", "9999", "F_Restore");
    named("integrity check", "VerificarIntegridade", "9999", "frmVerificarIntegridade");
    named("auditor's package", "ExportarAuditoria", "9999", "frmExportarAuditoria");
    titled("mail", Menu::MailAndProtocol, "EnviarEmail1", "ORV - Enviar E-mail");
    titled("protocol settlement", Menu::MailAndProtocol, "BaixarLanctosProtocolo", "Baixas Protocolo");
}

// Each item, wired by the function of its menu, must open its window modally, and nothing modal
// may remain afterwards.
void TestPrincipal::menuItemsOpenTheirWindows()
{
    QFETCH(Menu, menu);
    QFETCH(QString, item);
    QFETCH(QString, orgCode);
    QFETCH(bool, byName);
    QFETCH(QString, opened);
    Station station;
    ScriptedMessages messages;
    auto window = loggedInWindow(station);
    QVERIFY(window);
    // Overrides the organization after login, so the wiring chooses the window for that code.
    if (!orgCode.isEmpty())
        station.session.orgCode = orgCode;
    // The mail wiring gets a temporary folder of its own.
    QTemporaryDir mailFolder;
    switch (menu) {
    case Menu::Registers:
        connectRegisterWindows(*window, station.config, station.session);
        break;
    case Menu::Reports:
        connectReportWindows(*window, station.session);
        break;
    case Menu::Tools:
        connectToolWindows(*window, station.session);
        break;
    case Menu::MailAndProtocol:
        connectMailAndProtocol(*window, station.session, mailFolder.path());
        break;
    }

    // `&QObject::objectName` converts to a pointer to a member of QWidget, because QWidget derives
    // from QObject.
    if (byName)
        QCOMPARE(modalOpenedBy(*window, item, &QObject::objectName), opened);
    else
        QCOMPARE(modalOpenedBy(*window, item, &QWidget::windowTitle), opened);
    // The helper closed the window it found, and nothing else is left open.
    QVERIFY(!QApplication::activeModalWidget());
}

// Each row gives the organization, the entry window expected as "objectName: title", the key
// pressed in it, and the title of the helper window that key opens.
void TestPrincipal::entryItemOpensTheEntryScreen_data()
{
    QTest::addColumn<QString>("orgCode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("helper"); // the window the key opens over the entry screen
    QTest::newRow("F1") << "9999"
                        << "frmLancamentos: ORV - Movimento [Lançamentos]" << int(Qt::Key_F1)
                        << "ORV - Teclas de Atalho";
    // "D" is sent with Ctrl, Alt and Shift held; F1 is sent with no modifier.
    QTest::newRow("Ctrl+Alt+Shift+D")
        << "9999"
        << "frmLancamentos: ORV - Movimento [Lançamentos]" << int(Qt::Key_D) << "ORV - Caixas Ativos";
    QTest::newRow("client variant, F1") << "3248"
                                        << "frmLancamentosKVL: ORV - Movimento [Lançamentos]" << int(Qt::Key_F1)
                                        << "ORV - Teclas de Atalho";
}

// The entry item must open the entry screen for the organization, and a key pressed on it must
// open its helper window over it.
void TestPrincipal::entryItemOpensTheEntryScreen()
{
    QFETCH(QString, orgCode);
    QFETCH(QString, caption);
    QFETCH(int, key);
    QFETCH(QString, helper);
    Station station;
    ScriptedMessages messages;
    auto window = loggedInWindow(station);
    QVERIFY(window);
    // Set after login, so the wiring below chooses the entry screen for this code.
    station.session.orgCode = orgCode;
    connectEntryScreen(*window, station.config, station.session);

    QString opened;
    QString helperOpened;
    // Fires inside the entry screen's modal loop. It records the screen, queues the helper check,
    // presses the key, and closes the screen.
    QTimer::singleShot(0, [&] {
        QWidget* entry = QApplication::activeModalWidget();
        if (!entry)
            return;
        opened = entry->objectName() + QStringLiteral(": ") + entry->windowTitle();
        // Queued before the key press, so it fires inside the helper window's own modal loop.
        QTimer::singleShot(0, [&helperOpened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                helperOpened = modal->windowTitle();
                modal->close();
            }
        });
        // The modifiers go only with "D"; F1 is pressed alone.
        const auto modifiers =
            key == Qt::Key_D ? Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier : Qt::NoModifier;
        QTest::keyClick(entry, Qt::Key(key), modifiers);
        entry->close();
    });
    child<QAction>(window->menuBar(), QStringLiteral("Lancamentos"))->setEnabled(true);
    child<QAction>(window->menuBar(), QStringLiteral("Lancamentos"))->trigger();
    // If no window opened, the outer timer runs here instead, finds no modal window and leaves
    // `opened` empty.
    QCoreApplication::processEvents(); // the timer runs here when no window opened
    QCOMPARE(opened, caption);
    QCOMPARE(helperOpened, helper);
    QVERIFY(!QApplication::activeModalWidget());
}

// After login the once-a-second timer fills the status bar with the long date, the time, the
// logged user and the database path.
void TestPrincipal::statusBarShowsTheLongDateAndTheUser()
{
    Station station;
    ScopedFixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
    ScriptedMessages messages;
    TfrmPrincipal window(station.config, station.session, station.users);
    QVERIFY(window.initialise());
    // Lower-case input; the status bar shows the user upper-case.
    loginWhenShown(QStringLiteral("maria"), QStringLiteral("segredo"));
    QVERIFY(window.login());
    auto* timer = child<QTimer>(&window, "Timer1");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // Moves the fixed clock one second forward and fires the timer directly instead of waiting a
    // real second.
    clock.advanceSeconds(1);
    QMetaObject::invokeMethod(timer, "timeout");

    // The long date starts with a space and uses Portuguese day and month names.
    QCOMPARE(child<QLabel>(&window, "StatusPanel0")->text(),
             QStringLiteral(" sábado, 12 de dezembro de 2026"));
    // The fixed time plus the one second just added.
    QCOMPARE(child<QLabel>(&window, "StatusPanel1")->text(), QStringLiteral("09:05:08"));
    QCOMPARE(child<QLabel>(&window, "StatusPanel2")->text(), QStringLiteral("Usuário: MARIA"));
    // Shows the database path from caixa.ini.
    QCOMPARE(child<QLabel>(&window, "StatusPanel3")->text(), QStringLiteral("BD: ") + station.data.path());
}

// "Sair" asks first. No keeps the window and its rows. Yes on close hides the window, and
// destroying it removes the presence row and records the exit.
void TestPrincipal::leavingAsksAndRecordsTheExit()
{
    Station station;
    ScriptedMessages messages;
    auto window = std::make_unique<TfrmPrincipal>(station.config, station.session, station.users);
    QVERIFY(window->initialise());
    loginWhenShown(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
    QVERIFY(window->login());
    window->show();

    // Answers are queued before the action that asks, since the box is answered from the queue as
    // it opens.
    messages.queueAnswer(MsgButton::No);
    child<QAction>(window->menuBar(), QStringLiteral("Sair"))->trigger();
    QVERIFY(window->isVisible());
    QCOMPARE(messages.texts().last(), QStringLiteral("Deseja realmente sair do sistema?"));
    // Answering No changed nothing: one presence row, one access row.
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos")), 1);
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM acessos")), 1);

    messages.queueAnswer(MsgButton::Yes);
    window->close();
    QVERIFY(!window->isVisible());
    // The presence row is checked only after the window is destroyed.
    window.reset();
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos")), 0);
    // The exit is recorded as one SAIDA row.
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM acessos WHERE ace_evento = 'SAIDA'")),
             1);
}

// Even when the exit cannot be recorded, the error is shown, the window closes, and the presence
// row still goes.
void TestPrincipal::leavingAfterADatabaseErrorStillRemovesThePresenceRow()
{
    Station station;
    // This check constraint refuses any SAIDA row, so recording the exit fails on the server.
    station.data.db().exec(
        QStringLiteral("ALTER TABLE acessos ADD CONSTRAINT ck_sem_saida CHECK (ace_evento <> 'SAIDA')"));
    ScriptedMessages messages;
    auto window = loggedInWindow(station);
    QVERIFY(window);
    window->show();

    messages.queueAnswer(MsgButton::Yes);
    window->close();

    // The exit could not be logged: that is shown, the presence row goes all the same, and the program ends.
    QVERIFY(!window->isVisible());
    // The exit question first, then the error from the failed insert.
    QCOMPARE(messages.boxes().size(), 2);
    QCOMPARE(messages.boxes()[1].icon, MsgIcon::Error);
    // The constraint name appears upper-case in the server's error.
    QVERIFY2(messages.boxes()[1].text.contains(QStringLiteral("CK_SEM_SAIDA")),
             qPrintable(messages.texts()[1]));
    window.reset();
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos")), 0);
    // The only access row left is the entry from login.
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM acessos")), 1);
}

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(TestPrincipal)
#include "tst_principal.moc"
