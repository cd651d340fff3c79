// The end of the program on the embedded engine when nothing else has the database open: SIGTERM or SIGINT
// sent to the program idle on its main window ends it through its close path, and the database is free for
// the next process at once. The child process is the program as main() builds it, its login typed.

#include "Controls.h"
#include "access/UserStore.h"
#include "app/EntryMenu.h"
#include "app/MailProtocolMenu.h"
#include "app/OrvApplication.h"
#include "app/RegisterMenu.h"
#include "app/ReportMenu.h"
#include "app/SignalQuit.h"
#include "app/SingleInstance.h"
#include "app/ToolsMenu.h"
#include "app/ULogin.h"
#include "app/UPrincipal.h"
#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "data/Database.h"
#include "data/Journal.h"
#include "data/SchemaScript.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "tools/mail/MailSettings.h"
#include "ui/QtTranslations.h"

#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace orv;
using orv::test::child;

namespace {

const char* const childFolderVariable = "ORV_PROGRAM_END_STATION";
const char* const createVariable = "ORV_PROGRAM_END_CREATE";

int createDatabase(const QString& path)
{
    EngineShutdown engine;
    const std::unique_ptr<Database> db = Database::create({path, QStringLiteral("SYSDBA"), {}});
    runSqlScript(*db, builtInScript(QStringLiteral("schema")));
    runSqlScript(*db, builtInScript(QStringLiteral("demo")));
    return 0;
}

int childMain(int argc, char** argv)
{
    EngineShutdown engine;
    OrvApplication app(argc, argv);
    SignalQuit signalQuit;
    const QString title = QStringLiteral("ORV - CAIXA");
    QApplication::setApplicationName(title);
    installQtTranslations(app);
    SingleInstance instance(SingleInstance::keyFor(title));
    if (instance.claim() == SingleInstance::AlreadyRunning)
        return 5;
    const QString folder = qEnvironmentVariable(childFolderVariable);
    StationConfig station(folder);
    access::UserStore users(QDir(folder).filePath(QString::fromUtf16(access::userFileName)));
    TfrmPrincipal window(station, sessionSettings(), users);
    QObject::connect(&signalQuit, &SignalQuit::received, &window, &TfrmPrincipal::endOnSignal);
    connectRegisterWindows(window, station, sessionSettings());
    connectEntryScreen(window, station, sessionSettings());
    connectMailAndProtocol(window, sessionSettings(), mail::defaultMailSettingsFolder());
    connectReportWindows(window, sessionSettings());
    connectToolWindows(window, sessionSettings());
    if (!window.initialise())
        return 3;
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (auto* login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget())) {
            poll->stop();
            QTest::keyClicks(child<QLineEdit>(login, "EdtNomeUsuario"), QStringLiteral("MARIA"));
            QTest::keyClicks(child<QLineEdit>(login, "EdtSenha"), QStringLiteral("SEGREDO"));
            child<QPushButton>(login, "BtnOk")->click();
        }
    });
    poll->start(20);
    if (!window.login())
        return 4;
    instance.setWindow(&window);
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    QTimer::singleShot(0, [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    return app.exec();
}

} // namespace

class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signalOnTheIdleMainWindow_data();
    void signalOnTheIdleMainWindow();
};

// The station's key made beforehand: a key made at start is told in a box, which would hold the first
// program's start before its main window.
void TestProgramEnd::initTestCase()
{
    journal::StationKey::loadOrCreate(journal::Journal::keyPath());
}

void TestProgramEnd::signalOnTheIdleMainWindow_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestProgramEnd::signalOnTheIdleMainWindow()
{
    QFETCH(int, signal);

    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("ORV.FDB"));
    {
        // Made by another process: the program's is then the only one that ever had the database open.
        QProcess maker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(createVariable), database);
        maker.setProcessEnvironment(env);
        maker.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(maker.waitForFinished(60000));
        QVERIFY2(maker.exitCode() == 0, maker.readAllStandardError().constData());
    }
    {
        access::UserStore users(folder.filePath(QString::fromUtf16(access::userFileName)));
        users.addGroup(QStringLiteral("CAIXAS"), 1);
        users.addUser(QStringLiteral("MARIA"), QStringLiteral("CAIXAS"), QStringLiteral("SEGREDO"));
        users.save();
        IniFile ini(folder.filePath(caixaIni::fileName));
        ini.setValue(caixaIni::section, caixaIni::databaseKey, database);
        ini.setValue(caixaIni::section, computerName(), QStringLiteral("LPT2"));
        ini.setValue(PrinterPortMap::iniSection, QStringLiteral("LPT2"),
                     folder.filePath(QStringLiteral("lpt2")));
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childFolderVariable), folder.path());
    // A runtime folder of its own: the one-copy lock of a program running on this desktop is not the child's.
    QTemporaryDir runtime;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000)) {
            const QByteArray why = child.state() == QProcess::NotRunning
                                       ? "the program ended before its main window, status " +
                                             QByteArray::number(child.exitCode()) + ": " +
                                             child.readAllStandardError()
                                       : "the program showed no main window in a minute";
            QFAIL(why.constData());
        }
    }
    QCOMPARE(child.readLine(), QByteArray("ready\n"));

    // Idle for a while, as a program left on its main window is: only then did the engine's last detach,
    // run inside the signal's notifier, never return.
    QTest::qWait(4000);
    ::kill(pid_t(child.processId()), signal);
    // A hang check with a generous bound, not a measure of time.
    const bool ended = child.waitForFinished(20000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "the program did not end on the signal");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    // The next process opens the database at once, and finds the exit recorded.
    const std::unique_ptr<Database> db = Database::attach({database, QStringLiteral("SYSDBA"), {}});
    QCOMPARE(db->queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM ativos"))->toInt(u"n"), 0);
    QCOMPARE(db->queryOne(QStringLiteral("SELECT ace_evento FROM acessos "
                                         "WHERE ace_seq = (SELECT MAX(ace_seq) FROM acessos)"))
                 ->toString(u"ace_evento"),
             QStringLiteral("SAIDA"));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(childFolderVariable))
        return childMain(argc, argv);
    if (qEnvironmentVariableIsSet(createVariable)) {
        QCoreApplication app(argc, argv);
        return createDatabase(qEnvironmentVariable(createVariable));
    }
    QApplication app(argc, argv);
    TestProgramEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programend.moc"
