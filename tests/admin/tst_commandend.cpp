// The exit status of a failed backup or restore is the command's own: the engine is shut down in order
// before the process ends, so no thread of it is left running while its library unloads. A signal during
// the service stops it and leaves the files as they were.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

struct Run
{
    int status = -1;
    bool crashed = false;
    QByteArray err;
};

// A command run beside the test, its standard error read as it comes; one that does not end in 30 s is
// killed.
class Child
{
public:
    explicit Child(const QStringList& arguments)
    {
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(QStringLiteral(ORV_ADMIN_EXE), arguments);
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            signal(SIGCONT);
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits for a line of standard error holding one of `texts`; false when the command ends first.
    bool waitForLine(const QList<QByteArray>& texts)
    {
        const QDeadlineTimer deadline(30000);
        for (;;) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                m_err += line;
                for (const QByteArray& text : texts)
                    if (line.contains(text))
                        return true;
            }
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired() ||
                !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
    }

    void signal(int number)
    {
        if (m_process.state() != QProcess::NotRunning && m_process.processId() > 0)
            ::kill(pid_t(m_process.processId()), number);
    }

    Run end()
    {
        if (!m_process.waitForFinished(30000)) {
            signal(SIGCONT);
            m_process.kill();
            m_process.waitForFinished();
        }
        Run run;
        run.crashed = m_process.exitStatus() != QProcess::NormalExit;
        run.status = m_process.exitCode();
        run.err = m_err + m_process.readAllStandardError();
        return run;
    }

private:
    QProcess m_process;
    QByteArray m_err;
};

Run runAdmin(const QStringList& arguments)
{
    // Standard input left open, as a scheduled job's may be: nothing may wait on it.
    return Child(arguments).end();
}

const QByteArray serviceLine = "gbak:";

// The service is at work: the command is held there while the test sends its signals.
bool holdInService(Child& child)
{
    if (!child.waitForLine({serviceLine}))
        return false;
    child.signal(SIGSTOP);
    return true;
}

} // namespace

class TestCommandEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedRestoreEndsWithItsOwnStatus();
    void messagesReachTheTerminalInUtf8();
    void signalDuringTheServiceEndsTheCommandCleanly_data();
    void signalDuringTheServiceEndsTheCommandCleanly();
    void backupRightAfterOneEndedBySignal();

private:
    QStringList onDemo(const QString& db, const QStringList& arguments) const
    {
        return QStringList{QStringLiteral("--config"), m_config, QStringLiteral("--database"), db} +
               arguments;
    }
    QStringList backupInto(const QString& folder) const
    {
        return onDemo(m_database, {QStringLiteral("backup"), QStringLiteral("--out"), folder,
                                   QStringLiteral("--verbose")});
    }

    QTemporaryDir m_demo;
    QString m_config;
    QString m_database;
};

// One demonstration database for the tests of a signal.
void TestCommandEnd::initTestCase()
{
    m_config = m_demo.filePath(QStringLiteral("caixa.ini"));
    m_database = m_demo.filePath(QStringLiteral("dados/ORV.FDB"));
    QVERIFY(QDir().mkpath(QFileInfo(m_database).absolutePath()));
    QCOMPARE(runAdmin(onDemo(m_database, {QStringLiteral("init-db"), QStringLiteral("--demo")})).status, 0);
}

void TestCommandEnd::failedRestoreEndsWithItsOwnStatus()
{
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("caixa.ini"));
    const QString database = folder.filePath(QStringLiteral("ORV.FDB"));
    const auto withDatabase = [&](const QString& db, QStringList arguments) {
        return QStringList{QStringLiteral("--config"), config, QStringLiteral("--database"), db} + arguments;
    };
    QCOMPARE(runAdmin(withDatabase(database, {QStringLiteral("init-db"), QStringLiteral("--demo")})).status,
             0);
    QCOMPARE(
        runAdmin(withDatabase(database, {QStringLiteral("backup"), QStringLiteral("--out"), folder.path()}))
            .status,
        0);
    QFile whole(folder.filePath(QStringLiteral("ORV.FBK")));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cut(folder.filePath(QStringLiteral("cut.fbk")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();

    // The crash came in some runs only: enough of them that one would show.
    const QString restored = folder.filePath(QStringLiteral("RESTORED.FDB"));
    for (int i = 0; i < 40; ++i) {
        const Run run = runAdmin(withDatabase(restored, {QStringLiteral("restore"), QStringLiteral("--from"),
                                                         cut.fileName(), QStringLiteral("--yes")}));
        QVERIFY2(
            !run.crashed,
            qPrintable(QStringLiteral("run %1 crashed after: %2").arg(i).arg(QString::fromUtf8(run.err))));
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains("Não foi possível restaurar o backup."));
        QVERIFY(!QFileInfo::exists(restored));
    }
}

// The accents survive the way to the terminal, whatever the machine's language.
void TestCommandEnd::messagesReachTheTerminalInUtf8()
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("sumiu.fbk"));
    const Run refused = runAdmin({QStringLiteral("--config"), folder.filePath(QStringLiteral("caixa.ini")),
                                  QStringLiteral("restore"), QStringLiteral("--from"), missing,
                                  QStringLiteral("--yes")});
    QCOMPARE(refused.status, 1);
    QCOMPARE(refused.err, "restore: O arquivo de backup " + missing.toUtf8() + " não existe.\n");
    const Run wrong = runAdmin({QStringLiteral("barcode"), QStringLiteral("--rápido"), QStringLiteral("8163")});
    QCOMPARE(wrong.status, 2);
    QVERIFY2(wrong.err.startsWith("orv-caixa-admin: barcode: Opção desconhecida: 'rápido'.\n\nUso: "),
             wrong.err.constData());
}

// SIGTERM, SIGINT or SIGHUP while the service works: the command stops it and ends with 128 plus the
// signal's number, what was there before left as it was and no partial copy left.
void TestCommandEnd::signalDuringTheServiceEndsTheCommandCleanly_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("signal");
    QTest::newRow("backup, SIGTERM") << "backup" << SIGTERM;
    QTest::newRow("backup, SIGINT") << "backup" << SIGINT;
    QTest::newRow("restore, SIGTERM") << "restore" << SIGTERM;
    QTest::newRow("restore, SIGHUP") << "restore" << SIGHUP;
}

void TestCommandEnd::signalDuringTheServiceEndsTheCommandCleanly()
{
    QFETCH(QString, command);
    QFETCH(int, signal);
    QTemporaryDir out;
    QCOMPARE(runAdmin(backupInto(out.path())).status, 0);
    const QString file = QDir(out.path()).filePath(QStringLiteral("ORV.FBK"));
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray backupBefore = bytesOf(file);
    // A restore that went through puts a new file in the database's place.
    const auto fileId = [](const QString& path) {
        struct stat info = {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const ino_t databaseBefore = fileId(m_database);

    // The crash and the stray status came in some runs only: a few of each.
    for (int i = 0; i < 3; ++i) {
        Child child(command == u"backup"
                        ? backupInto(out.path())
                        : onDemo(m_database, {QStringLiteral("restore"), QStringLiteral("--from"), file,
                                              QStringLiteral("--yes"), QStringLiteral("--verbose")}));
        QVERIFY(holdInService(child));
        child.signal(signal);
        child.signal(SIGCONT);
        const Run run = child.end();
        QVERIFY2(!run.crashed, run.err.right(600).constData());
        QCOMPARE(run.status, 128 + signal);
        QVERIFY2(run.err.contains("interrompida: o programa recebeu o pedido de terminar"),
                 run.err.right(600).constData());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("ORV.FBK")});
        QVERIFY(bytesOf(file) == backupBefore);
        if (command == u"backup")
            continue;
        QCOMPARE(fileId(m_database), databaseBefore);
        // The engine may still create the new database after the stop; the next restore takes it away.
        const QStringList beside = QDir(QFileInfo(m_database).absolutePath()).entryList(QDir::Files);
        QVERIFY2(beside.size() <= 2 && beside.contains(QStringLiteral("ORV.FDB")) &&
                     (beside.size() == 1 || beside.contains(QStringLiteral("ORV.FDB.novo"))),
                 qPrintable(beside.join(u' ')));
    }
    if (command == u"backup")
        return;
    const Run restore = runAdmin(onDemo(
        m_database, {QStringLiteral("restore"), QStringLiteral("--from"), file, QStringLiteral("--yes")}));
    QVERIFY2(restore.status == 0, restore.err.constData());
    QCOMPARE(QDir(QFileInfo(m_database).absolutePath()).entryList(QDir::Files),
             QStringList{QStringLiteral("ORV.FDB")});
}

// A backup started while the one ended by a signal still ends (its engine still at work) takes its turn,
// and the copy it leaves is whole. Before, each took the other's partial file for a leftover.
void TestCommandEnd::backupRightAfterOneEndedBySignal()
{
    QTemporaryDir out;
    const QString file = QDir(out.path()).filePath(QStringLiteral("ORV.FBK"));
    for (int i = 0; i < 3; ++i) {
        Child first(backupInto(out.path()));
        QVERIFY(first.waitForLine({serviceLine}));
        Child next(backupInto(out.path()));
        // Either at work on its own copy or waiting for the folder. (A process held stopped would keep
        // the other from the database's locks.)
        QVERIFY(next.waitForLine({serviceLine, "Aguardando o fim de outra"}));
        first.signal(SIGTERM);
        const Run ended = first.end();
        QVERIFY2(!ended.crashed, ended.err.right(600).constData());
        const Run run = next.end();
        QVERIFY2(run.status == 0, run.err.right(600).constData());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("ORV.FBK")});
        const QString restored = m_demo.filePath(QStringLiteral("restaurado%1/ORV.FDB").arg(i));
        QVERIFY(QDir().mkpath(QFileInfo(restored).absolutePath()));
        const Run restore = runAdmin(onDemo(
            restored, {QStringLiteral("restore"), QStringLiteral("--from"), file, QStringLiteral("--yes")}));
        QVERIFY2(restore.status == 0, restore.err.constData());
    }
}

QTEST_GUILESS_MAIN(TestCommandEnd)

#include "tst_commandend.moc"
