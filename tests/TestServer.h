#pragma once

#include "data/Database.h"

#include <QProcess>
#include <QTemporaryDir>

namespace orv::test {

// A Firebird server of the test's own on 127.0.0.1 and a free port, with its own security database and
// SYSDBA password: several workstations are tested against it as against the treasury's server.
class TestServer
{
public:
    // `settings`: firebird.conf lines of the test's own ("WireCrypt = Required"); an AuthServer line there
    // replaces the default Srp.
    explicit TestServer(const QByteArray& settings = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Stops the server (every attachment to it is cut), then starts it again on the same port, as an
    // administrator restarting it would. False, with error(), when it does not come back.
    void stop();
    bool start();
    bool restart();
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString password() const { return QStringLiteral("Srv-7a!x"); }
    // "127.0.0.1/port:/tmp/.../name": a database in the server's folder.
    QString databaseName(const QString& fileName) const;
    ConnectionSettings settings(const QString& fileName) const;

private:
    bool runIsql(const QByteArray& script);

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace orv::test
