#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace orv::test {

struct SmtpServerOptions
{
    QString login{};       // "user:password" the server requires; empty: no login
    bool startTls = false; // offers STARTTLS with a certificate made for the run (certificate())
    double delaySeconds = 0;
    QString refusedRecipientSuffix{}; // RCPT TO of an address ending so is answered 550
};

// A real SMTP server (aiosmtpd) on 127.0.0.1 and a port of its own, for the life of the object. What it
// receives is read back as its own e-mail parser understood it.
class SmtpTestServer
{
public:
    explicit SmtpTestServer(const SmtpServerOptions& options = {})
    {
        QStringList arguments{QStringLiteral(ORV_SMTP_SERVER_SCRIPT), QStringLiteral("--folder"), m_dir.path()};
        if (!options.login.isEmpty())
            arguments << QStringLiteral("--auth") << options.login;
        if (options.startTls)
            arguments << QStringLiteral("--starttls");
        if (options.delaySeconds > 0)
            arguments << QStringLiteral("--delay") << QString::number(options.delaySeconds);
        if (!options.refusedRecipientSuffix.isEmpty())
            arguments << QStringLiteral("--refuse-rcpt") << options.refusedRecipientSuffix;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ORV_TEST_PYTHON), arguments);
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                throw std::runtime_error("the SMTP test server did not start");
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT "))
            throw std::runtime_error("unexpected answer of the SMTP test server");
        m_port = line.mid(5).toInt();
    }

    ~SmtpTestServer()
    {
        m_process.closeWriteChannel(); // the server ends when its standard input does
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    int port() const { return m_port; }
    QString certificate() const { return m_dir.filePath(QStringLiteral("server-cert.pem")); }

    int messageCount() const
    {
        return int(QDir(m_dir.path()).entryList({QStringLiteral("message-*.json")}, QDir::Files).size());
    }
    // The n-th message received, from 1.
    QJsonObject message(int n) const
    {
        QFile file(m_dir.filePath(QStringLiteral("message-%1.json").arg(n)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QByteArray rawMessage(int n) const
    {
        QFile file(m_dir.filePath(QStringLiteral("message-%1.eml").arg(n)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // One line per login attempt: mechanism, user, "tls=True|False", "accepted|refused".
    QStringList loginAttempts() const
    {
        QFile file(m_dir.filePath(QStringLiteral("auth.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace orv::test
