// SIGTERM and SIGINT sent to the program (a child process running the program's own classes): it ends
// through its normal close path, with the batch given back, the exit recorded and the database detached.

#include "Controls.h"
#include "TestDatabase.h"
#include "access/UserStore.h"
#include "app/EntryMenu.h"
#include "app/OrvApplication.h"
#include "app/SignalQuit.h"
#include "app/ULogin.h"
#include "app/UPrincipal.h"
#include "cashier/ULancamentos.h"
#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "ui/Messages.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace orv;
using orv::test::child;
using orv::test::TestDatabase;

namespace {

// Runs itself twice. When the station-folder variable is set, main becomes the child, which runs
// the real main window on a prepared folder, logs in as MARIA, drives itself to the asked state
// and prints "ready". Otherwise QTest runs as the parent: it builds the database, user file and
// caixa.ini, starts its own executable with the two variables, and waits for "ready". It then
// sends the signal and checks a normal exit with code 0, no open batch or active row, a final
// SAIDA access and no attachment left by the child.
const char* const childFolderVariable = "ORV_SIGNAL_STATION";
const char* const childStateVariable = "ORV_SIGNAL_STATE";

// Calls `then` once the window it waits for is the modal one on top (opened by a nested exec()).
template <typename Window> void whenShown(std::function<void(Window*)> then)
{
    // The timer lives on the heap and frees itself with deleteLater. It polls every 20 ms because
    // the window opens inside a nested exec() started after this call, so there is no signal to
    // connect to. It stops before calling then, so a window that stays modal is handled only once.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, then] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            then(window);
        }
    });
    poll->start(20);
}

// The parent reads the child's stdout a line at a time; the flush matters because stdout on a pipe
// is buffered, and without it the parent would wait until its 60 s timeout.
void sayReady()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// The batch panel typed as a cashier would: desk 1, operator 2, today; the opening question answered.
void openBatch(cashier::TfrmLancamentos* entry)
{
    ScriptedMessages opening;
    // Every opening question takes its default button, so the script needs no queued answers.
    opening.answerUnscriptedWithDefault(true);
    // Without a window system the window is made the active one by hand, so the focus can be in it.
    QApplication::setActiveWindow(entry);
    auto* desk = entry->findChild<QLineEdit*>(QStringLiteral("CbEdtCaixa"));
    desk->setFocus(Qt::MouseFocusReason);
    // Each value goes into whichever field has the focus, and Return moves the focus on, so the
    // order must be desk, operator, then date; selecting first makes the typed text replace what
    // was there.
    for (const QString& text : {QStringLiteral("1"), QStringLiteral("2"),
                                QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))}) {
        QWidget* field = QApplication::focusWidget();
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
}

// The program as main() runs it, on the station folder the test prepared, brought to the state asked for.
int childMain(int argc, char** argv)
{
    OrvApplication app(argc, argv);
    // SignalQuit turns SIGTERM and SIGINT into its received signal, connected below to
    // endOnSignal, so the process leaves through the window's own close path.
    SignalQuit signalQuit;
    const QString folder = qEnvironmentVariable(childFolderVariable);
    const QString state = qEnvironmentVariable(childStateVariable);
    StationConfig station(folder);
    access::UserStore users(QDir(folder).filePath(QString::fromUtf16(access::userFileName)));
    SessionSettings& session = sessionSettings();
    TfrmPrincipal window(station, session, users);
    connectEntryScreen(window, station, session);
    QObject::connect(&signalQuit, &SignalQuit::received, &window, &TfrmPrincipal::endOnSignal);
    // Exit codes 3 and 4 tell a failed start from a failed login; the parent sees either as a
    // nonzero exit.
    if (!window.initialise())
        return 3;
    // login() shows the login box in a nested exec(), so the typing must be armed before that
    // call.
    whenShown<TfrmLogin>([](TfrmLogin* login) {
        QTest::keyClicks(child<QLineEdit>(login, "EdtNomeUsuario"), QStringLiteral("MARIA"));
        QTest::keyClicks(child<QLineEdit>(login, "EdtSenha"), QStringLiteral("SEGREDO"));
        child<QPushButton>(login, "BtnOk")->click();
    });
    if (!window.login())
        return 4;
    window.show();
    // "main" is ready on the first loop turn. "entry" is ready once the batch is open. "question"
    // also presses Alt+F10 and is ready when the leave-batch question is the modal window.
    if (state == u"main") {
        QTimer::singleShot(0, sayReady);
    } else {
        whenShown<cashier::TfrmLancamentos>([state](cashier::TfrmLancamentos* entry) {
            openBatch(entry);
            if (state == u"entry")
                return sayReady();
            whenShown<QMessageBox>([](QMessageBox*) { sayReady(); });
            QTest::keyClick(entry, Qt::Key_F10, Qt::AltModifier); // "Deseja SAIR deste lote?"
        });
        // The menu action is triggered on a zero timer, so it runs inside app.exec(), after the
        // wait for the entry screen is armed.
        QTimer::singleShot(0, &window,
                           [&window] { child<QAction>(window.menuBar(), "Lancamentos")->trigger(); });
    }
    return app.exec();
}

QString userFile(const QString& folder)
{
    // Group CAIXAS at level 1 and user MARIA with password SEGREDO, the credentials childMain
    // types.
    const QString file = QDir(folder).filePath(QString::fromUtf16(access::userFileName));
    access::UserStore users(file);
    users.addGroup(QStringLiteral("CAIXAS"), 1);
    users.addUser(QStringLiteral("MARIA"), QStringLiteral("CAIXAS"), QStringLiteral("SEGREDO"));
    users.save();
    return file;
}

} // namespace

class TestSignals : public QObject
{
    Q_OBJECT

private slots:
    void endsThroughTheClosePath_data();
    void endsThroughTheClosePath();
};

void TestSignals::endsThroughTheClosePath_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("batchesInUse");
    // batchesInUse is how many caixa_aberto rows exist before the signal: none on the main window,
    // one once a batch is open.
    QTest::newRow("SIGTERM on the main window") << int(SIGTERM) << "main" << 0;
    QTest::newRow("SIGTERM in a batch of the entry screen") << int(SIGTERM) << "entry" << 1;
    QTest::newRow("SIGINT in a batch of the entry screen") << int(SIGINT) << "entry" << 1;
    QTest::newRow("SIGTERM while a question waits") << int(SIGTERM) << "question" << 1;
}

void TestSignals::endsThroughTheClosePath()
{
    QFETCH(int, signal);
    QFETCH(QString, state);
    QFETCH(int, batchesInUse);

    TestDatabase data(TestDatabase::Content::Demo);
    QTemporaryDir folder;
    userFile(folder.path());
    {
        // The ini points at the test database, maps this computer's name to LPT2, and maps LPT2 to
        // a file in the folder. The block ends the IniFile before the child starts.
        IniFile ini(QDir(folder.path()).filePath(caixaIni::fileName));
        ini.setValue(caixaIni::section, caixaIni::databaseKey, data.path());
        ini.setValue(caixaIni::section, computerName(), QStringLiteral("LPT2"));
        ini.setValue(PrinterPortMap::iniSection, QStringLiteral("LPT2"), folder.filePath(QStringLiteral("lpt2")));
    }
    const auto count = [&](const QByteArray& sql) {
        return data.db().queryOne(QString::fromUtf8(sql))->toInt(u"n");
    };

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childFolderVariable), folder.path());
    env.insert(QString::fromLatin1(childStateVariable), state);
    child.setProcessEnvironment(env);
    // The same executable with no arguments; the inserted variable sends its main to childMain.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    while (!child.canReadLine()) {
        // A wait that times out fails with whatever the child wrote to stderr.
        QVERIFY2(child.waitForReadyRead(60000), child.readAllStandardError().constData());
    }
    QCOMPARE(child.readLine(), QByteArray("ready\n"));
    QCOMPARE(count("SELECT COUNT(*) AS n FROM caixa_aberto"), batchesInUse);
    // One active row before the signal shows the child's session is registered.
    QCOMPARE(count("SELECT COUNT(*) AS n FROM ativos"), 1);

    ::kill(pid_t(child.processId()), signal);
    // Exit code 0 and a normal exit status show the program ended itself, not by the default
    // action of the signal.
    const bool ended = child.waitForFinished(60000);
    const QByteArray errors = child.readAllStandardError();
    // A hung child is killed so it does not outlive the test; stderr is read first so the failure
    // message keeps it.
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, errors.constData());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QCOMPARE(count("SELECT COUNT(*) AS n FROM caixa_aberto"), 0);
    QCOMPARE(count("SELECT COUNT(*) AS n FROM ativos"), 0);
    // The newest access row must be an exit event.
    QCOMPARE(count("SELECT COUNT(*) AS n FROM acessos WHERE ace_seq = (SELECT MAX(ace_seq) FROM acessos) "
                   "AND ace_evento = 'SAIDA'"),
             1);
    // Detached: the file is no longer held by it (the attachment list holds only this process's own).
    QCOMPARE(count("SELECT COUNT(*) AS n FROM mon$attachments WHERE mon$remote_pid = " +
                   QByteArray::number(child.processId()) + " OR mon$server_pid = " +
                   QByteArray::number(child.processId())),
             0);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(childFolderVariable))
        return childMain(argc, argv);
    QApplication app(argc, argv);
    TestSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signals.moc"
