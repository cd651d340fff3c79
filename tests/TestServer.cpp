/*
 * Runs a private Firebird server process whose whole configuration lives in a temporary folder.
 * The constructor links the installed server's plugins and messages into that folder, writes a
 * firebird.conf for a free loopback port, creates a security database with isql-fb and gives
 * SYSDBA its password, then calls start(). start() launches the server with FIREBIRD and
 * FIREBIRD_LOCK pointing at the folder and polls the port until it accepts connections; stop() and
 * restart() reuse the same folder and port. A failure is left in m_error, and the server is then
 * not running.
 */
#include "TestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace orv::test {

namespace {

const QString serverProgram = QStringLiteral("/usr/sbin/firebird");
const QString systemRoot = QStringLiteral(ORV_TEST_FIREBIRD_SYSTEM_ROOT);

quint16 freePort()
{
    // Port 0 lets the system pick a free port; the probe closes when it goes out of scope, leaving
    // only the number for the server's configuration.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

TestServer::TestServer(const QByteArray& settings)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    // Without the server program or isql-fb, the constructor returns with m_error set and no
    // process, so isRunning() is false and a test can report error().
    if (!QFile::exists(serverProgram) || isql.isEmpty()) {
        m_error = QStringLiteral("the Firebird server is not installed (scripts/setup installs it)");
        return;
    }
    const QString root = m_dir.path();
    QDir().mkpath(root + QStringLiteral("/lock"));
    // Symbolic links give the private root the installed server's plugins, character sets and
    // messages without copying them.
    for (const char* entry : {"plugins", "intl", "firebird.msg", "plugins.conf", "UDF"})
        QFile::link(systemRoot + u'/' + QLatin1String(entry), root + u'/' + QLatin1String(entry));
    m_port = freePort();
    QFile conf(root + QStringLiteral("/firebird.conf"));
    conf.open(QIODevice::WriteOnly);
    // IpcName takes the port, so each test server's local IPC name is its own; RemoteBindAddress
    // keeps it on loopback.
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2/security3.fdb\nServerMode = Super\n"
                              "UserManager = Srp\nIpcName = orv_test_%1\n")
                   .arg(m_port)
                   .arg(root)
                   .toUtf8());
    // Srp is written only when the caller's settings carry no AuthServer line, so the caller's
    // line is the only one.
    if (!settings.contains("AuthServer"))
        conf.write("AuthServer = Srp\n");
    conf.write(settings);
    conf.close();

    const QByteArray security = QFile::encodeName(root + QStringLiteral("/security3.fdb"));
    // The security database is created first, then SYSDBA gets its password in a second isql
    // session; if either fails, runIsql has set m_error and start() never runs.
    if (!runIsql("create database '" + security + "' user 'SYSDBA';\n") ||
        !runIsql("connect '" + security + "' user 'SYSDBA';\ncreate user SYSDBA password '" +
                 password().toUtf8() + "' using plugin Srp;\ncommit;\n"))
        return;

    start();
}

bool TestServer::start()
{
    const QString root = m_dir.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(serverProgram, {});
    if (!m_process.waitForStarted()) {
        m_error = QStringLiteral("the server did not start");
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Waits up to 15 seconds, each try being a connect of up to 200 ms and a 50 ms pause; a server
    // process that exits ends the wait at once, and its merged output goes into m_error.
    while (waited.elapsed() < 15000) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        if (m_process.state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the server is not listening: ") + QString::fromUtf8(m_process.readAll());
    return false;
}

void TestServer::stop()
{
    if (m_process.state() == QProcess::Running) {
        m_process.terminate();
        if (!m_process.waitForFinished(1000))
            m_process.kill(); // its databases are temporary files: nothing to lose
        // Waits for the process to end, after a kill as well, before start() launches another on
        // the same folder and port.
        m_process.waitForFinished(5000);
    }
}

bool TestServer::restart()
{
    stop();
    return start();
}

TestServer::~TestServer()
{
    stop();
}

bool TestServer::runIsql(const QByteArray& script)
{
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_dir.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.path() + QStringLiteral("/lock"));
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // The script goes in on standard input; closing the write channel ends isql's input, so it
    // runs the script and exits.
    isql.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")), {QStringLiteral("-q")});
    isql.write(script);
    isql.closeWriteChannel();
    // One minute at most; a hang or a non-zero exit code puts isql's merged output into m_error.
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
        m_error = QStringLiteral("isql-fb failed: ") + QString::fromUtf8(isql.readAll());
        return false;
    }
    return true;
}

QString TestServer::databaseName(const QString& fileName) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(QDir(m_dir.path()).filePath(fileName));
}

ConnectionSettings TestServer::settings(const QString& fileName) const
{
    return {databaseName(fileName), QStringLiteral("SYSDBA"), password()};
}

} // namespace orv::test
