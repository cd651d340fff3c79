// Start-up, login and the main window, on a fresh embedded database and a station folder of their own.

#include "TestDatabase.h"
#include "app/ULogin.h"
#include "app/UPrincipal.h"
#include "app/access/UserStore.h"
#include "common/Clock.h"
#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "ui/Messages.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orv;
using orv::test::TestDatabase;

namespace {

// The user file with one cashier, written once per run: hashing a password is slow by design.
QString userFileTemplate()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = QDir(folder.path()).filePath(QString::fromUtf16(access::userFileName));
        access::UserStore users(file);
        users.addGroup(QStringLiteral("CAIXAS"), 1);
        users.setRight(QStringLiteral("CAIXAS"), QStringLiteral("Receitas"), 0);
        users.addUser(QStringLiteral("MARIA"), QStringLiteral("CAIXAS"), QStringLiteral("SEGREDO"));
        users.save();
        return file;
    }();
    return path;
}

QString copiedUserFile(const QString& folder)
{
    const QString file = QDir(folder).filePath(QString::fromUtf16(access::userFileName));
    QFile::copy(userFileTemplate(), file);
    return file;
}

// A configured station: caixa.ini naming the test database, this station's port, and one cashier.
struct Station
{
    TestDatabase data{TestDatabase::Content::Demo};
    QTemporaryDir folder;
    StationConfig config;
    access::UserStore users;
    SessionSettings session;

    Station() : config(folder.path()), users(copiedUserFile(folder.path()))
    {
        IniFile& ini = config.file();
        ini.setValue(caixaIni::section, caixaIni::databaseKey, data.path());
        ini.setValue(caixaIni::section, caixaIni::printerPortKey, QStringLiteral("LPT1"));
        ini.setValue(caixaIni::section, computerName(), QStringLiteral("LPT2"));
    }

    qint64 count(const QString& sql) { return data.db().queryOne(sql)->toInt(u"n"); }
};

void typeLogin(TfrmLogin& login, const QString& user, const QString& password, const QString& port)
{
    for (QLineEdit* edit : {login.EdtNomeUsuario, login.EdtSenha, login.EdtPorta})
        edit->clear();
    QTest::keyClicks(login.EdtNomeUsuario, user);
    QTest::keyClicks(login.EdtSenha, password);
    QTest::keyClicks(login.EdtPorta, port);
}

// Answers the modal login dialog that the main window opens.
void loginWhenShown(const QString& user, const QString& password)
{
    QTimer::singleShot(0, [user, password] {
        auto* login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        QVERIFY(login);
        typeLogin(*login, user, password, login->EdtPorta->text());
        login->BtnOk->click();
    });
}

} // namespace

class TestPrincipal : public QObject
{
    Q_OBJECT

private slots:
    void firstStartWritesTheDefaultsAndStops();
    void loginRefusals_data();
    void loginRefusals();
    void loginRecordsTheUserAndFillsTheSession();
    void aSecondLoginReplacesThePresenceRow();
    void theServerYearRollsTheOrganizationYear();
    void rightsAndOrganizationShapeTheMenu_data();
    void rightsAndOrganizationShapeTheMenu();
    void statusBarShowsTheLongDateAndTheUser();
    void leavingAsksAndRecordsTheExit();
};

void TestPrincipal::firstStartWritesTheDefaultsAndStops()
{
    QTemporaryDir folder;
    StationConfig config(folder.path());
    access::UserStore users(QDir(folder.path()).filePath(QString::fromUtf16(access::userFileName)));
    SessionSettings session;
    ScriptedMessages messages;
    TfrmPrincipal window(config, session, users);

    QVERIFY(!window.initialise()); // no ORV.FDB beside the program yet

    QCOMPARE(messages.texts().size(), 2);
    QCOMPARE(messages.boxes()[0].text, QStringLiteral("Porta de comunicação não configurada."));
    QVERIFY(messages.boxes()[1].text.startsWith(QStringLiteral(
        "Não foi possível conectar ao banco de dados.\r\rVerifique as configurações do banco de "
        "dados no arquivo 'CAIXA.INI' localizado na pasta do aplicativo.\r\rErro ocorrido:\r")));
    QCOMPARE(messages.boxes()[1].icon, MsgIcon::Error);

    QFile ini(QDir(folder.path()).filePath(QStringLiteral("caixa.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(ini.readAll())
                                  .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    const QStringList expected{
        QStringLiteral("[Banco]"),
        QStringLiteral("CaixaBD=") + QDir(folder.path()).filePath(QStringLiteral("ORV.FDB")),
        QStringLiteral("DirFebraban="), QStringLiteral("Porta=LPT1"), computerName() + u'='};
    QCOMPARE(lines, expected);
}

void TestPrincipal::loginRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");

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
    QTest::newRow("LPT6") << "maria"
                          << "segredo"
                          << "LPT6"
                          << "Porta de impressora errada."
                          << "Porta inexistente"
                          << "EdtPorta";
    QTest::newRow("COM10") << "maria"
                           << "segredo"
                           << "com10"
                           << "Porta de impressora errada."
                           << "Porta inexistente"
                           << "EdtPorta";
    QTest::newRow("wrong password") << "maria"
                                    << "outra"
                                    << "LPT1"
                                    << "Acesso Negado !\r\rUsuário/Senha inválidos"
                                    << "Controle de Acesso"
                                    << "EdtSenha";
    QTest::newRow("unknown user") << "joao"
                                  << "segredo"
                                  << "LPT1"
                                  << "Acesso Negado !\r\rUsuário/Senha inválidos"
                                  << "Controle de Acesso"
                                  << "EdtSenha";
}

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
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    typeLogin(login, user, password, port);
    login.BtnOk->click();

    QCOMPARE(messages.texts(), QStringList{text});
    QCOMPARE(messages.boxes()[0].title, title);
    QVERIFY(login.isVisible());
    QCOMPARE(login.result(), int(QDialog::Rejected));
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos")), 0);
}

void TestPrincipal::loginRecordsTheUserAndFillsTheSession()
{
    Station station;
    station.data.db().exec(
        QStringLiteral("UPDATE controle SET ct_juros = 1.5, ct_multa = 2, ct_protsenha = NULL"));
    ScriptedMessages messages;
    TfrmLogin login(station.data.db(), station.session, station.config, station.users);
    login.show();
    QCOMPARE(login.EdtPorta->text(), QStringLiteral("LPT2")); // this station's key
    typeLogin(login, QStringLiteral(" maria"), QStringLiteral("segredo"), QStringLiteral("lpt3"));
    QCOMPARE(login.EdtPorta->text(), QStringLiteral("LPT3"));
    login.BtnOk->click();

    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(station.session.loggedUser, QStringLiteral("MARIA"));
    QCOMPARE(station.session.printerPort, QStringLiteral("LPT3"));
    QCOMPARE(station.session.orgCode, QStringLiteral("9999"));
    QCOMPARE(station.session.interestRate, Money::fromUnits(150)); // 1.5 % as 0.015
    QCOMPARE(station.session.fineRate, Money::fromUnits(200));
    QCOMPARE(login.outcome().companyName, QStringLiteral("PREFEITURA MUNICIPAL DE CORVELINA"));
    QCOMPARE(station.config.file().value(caixaIni::section, computerName()), QStringLiteral("LPT3"));

    const Row access = *station.data.db().queryOne(QStringLiteral("SELECT * FROM acessos"));
    QCOMPARE(access.toInt(u"ace_seq"), 1); // an empty log starts at 1
    QCOMPARE(access.toString(u"ace_usuario"), QStringLiteral("MARIA"));
    QCOMPARE(access.toString(u"ace_evento"), QStringLiteral("ENTRADA"));
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos WHERE ati_usuario = 'MARIA'")),
             1);
}

void TestPrincipal::aSecondLoginReplacesThePresenceRow()
{
    Station station;
    ScriptedMessages messages;
    for (int i = 0; i < 2; ++i) {
        TfrmLogin login(station.data.db(), station.session, station.config, station.users);
        login.show();
        typeLogin(login, QStringLiteral("MARIA"), QStringLiteral("SEGREDO"), QStringLiteral("LPT1"));
        login.BtnOk->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
    }
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos")), 1);
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM acessos WHERE ace_evento = 'ENTRADA'")),
             2);
    QCOMPARE(station.count(QStringLiteral("SELECT MAX(ace_seq) AS n FROM acessos")), 2);
}

void TestPrincipal::theServerYearRollsTheOrganizationYear()
{
    Station station;
    const int serverYear = station.data.db().serverDate().year();
    station.data.db().exec(QStringLiteral("UPDATE controle SET ct_ano = :p_ano"),
                           {{"p_ano", serverYear - 1}});
    // The workstation's clock does not decide the year; the server's does.
    ScopedFixedClock clock(QDateTime(QDate(serverYear - 3, 6, 1), QTime(10, 0)));
    ScriptedMessages messages;
    TfrmLogin login(station.data.db(), station.session, station.config, station.users);
    login.show();
    typeLogin(login, QStringLiteral("MARIA"), QStringLiteral("SEGREDO"), QStringLiteral("LPT1"));
    login.BtnOk->click();

    QCOMPARE(station.session.currentYear, serverYear);
    QCOMPARE(station.count(QStringLiteral("SELECT ct_ano AS n FROM controle")), serverYear);
}

void TestPrincipal::rightsAndOrganizationShapeTheMenu_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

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
    QTest::newRow("0777") << "0777" << QStringList{"Caixas"} << QStringList{"ControledeAnistias1"};
}

void TestPrincipal::rightsAndOrganizationShapeTheMenu()
{
    QFETCH(QString, org);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    Station station;
    station.data.db().exec(QStringLiteral("UPDATE controle SET ct_cod_febraban = :p_org"), {{"p_org", org}});
    ScriptedMessages messages;
    messages.answerUnscriptedWithDefault(true);
    TfrmPrincipal window(station.config, station.session, station.users);
    QVERIFY(window.initialise());
    loginWhenShown(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
    QVERIFY(window.login());

    for (const QString& name : shown)
        QVERIFY2(window.action(name)->isVisible(), qPrintable(name));
    for (const QString& name : hidden)
        QVERIFY2(!window.action(name)->isVisible(), qPrintable(name));
    QVERIFY(!window.action(QStringLiteral("Receitas"))->isEnabled());
    QCOMPARE(window.windowTitle(),
             QStringLiteral("ORV - Sistema de Orvalis - CAIXA - PREFEITURA MUNICIPAL DE CORVELINA"));
}

void TestPrincipal::statusBarShowsTheLongDateAndTheUser()
{
    Station station;
    ScopedFixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
    ScriptedMessages messages;
    TfrmPrincipal window(station.config, station.session, station.users);
    QVERIFY(window.initialise());
    loginWhenShown(QStringLiteral("maria"), QStringLiteral("segredo"));
    QVERIFY(window.login());
    clock.advanceSeconds(1);
    QMetaObject::invokeMethod(window.Timer1, "timeout");

    QCOMPARE(window.statusPanels[0]->text(), QStringLiteral(" sábado, 12 de dezembro de 2026"));
    QCOMPARE(window.statusPanels[1]->text(), QStringLiteral("09:05:08"));
    QCOMPARE(window.statusPanels[2]->text(), QStringLiteral("Usuário: MARIA"));
    QCOMPARE(window.statusPanels[3]->text(), QStringLiteral("BD: ") + station.data.path());
}

void TestPrincipal::leavingAsksAndRecordsTheExit()
{
    Station station;
    ScriptedMessages messages;
    auto window = std::make_unique<TfrmPrincipal>(station.config, station.session, station.users);
    QVERIFY(window->initialise());
    loginWhenShown(QStringLiteral("MARIA"), QStringLiteral("SEGREDO"));
    QVERIFY(window->login());
    window->show();

    messages.queueAnswer(MsgButton::No);
    window->action(QStringLiteral("Sair"))->trigger();
    QVERIFY(window->isVisible());
    QCOMPARE(messages.texts().last(), QStringLiteral("Deseja realmente sair do sistema?"));
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos")), 1);
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM acessos")), 1);

    messages.queueAnswer(MsgButton::Yes);
    window->close();
    QVERIFY(!window->isVisible());
    window.reset();
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM ativos")), 0);
    QCOMPARE(station.count(QStringLiteral("SELECT COUNT(*) AS n FROM acessos WHERE ace_evento = 'SAIDA'")),
             1);
}

QTEST_MAIN(TestPrincipal)
#include "tst_principal.moc"
