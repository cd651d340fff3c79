#include "app/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace orv {

namespace {

const QByteArray comeForwardRequest = QByteArrayLiteral("raise\n");
constexpr int socketTimeoutMs = 2000;

QString desktopUserId()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// The desktop user's own runtime folder (mode 0700 on Unix): nobody else can plant a lock or a socket there
// to keep this user's program from starting.
QString privateFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QString lockFilePath(const QString& key)
{
    return QDir(privateFolder()).filePath(key + QStringLiteral(".lock"));
}

QString localServerName(const QString& key)
{
#ifdef Q_OS_UNIX
    return QDir(privateFolder()).filePath(key);
#else
    return key; // a named pipe: no file to plant
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_serverName(localServerName(key)), m_lock(lockFilePath(key))
{
    // Only an owner that no longer runs makes the lock stale, never its age: the program runs all day.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            readRequest(socket);
        }
    });
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::keyFor(const QString& applicationTitle)
{
    return applicationTitle + QLatin1Char('-') + desktopUserId();
}

SingleInstance::Outcome SingleInstance::claim()
{
    if (m_lock.tryLock(0)) {
        m_outcome = First;
        if (!listen())
            qWarning("SingleInstance: cannot listen on \"%s\": %s", qUtf8Printable(m_serverName),
                     qUtf8Printable(m_server.errorString()));
        return m_outcome;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        // The lock cannot be taken for another reason (a read-only temporary folder): keep the cashier in.
        qWarning("SingleInstance: cannot create the lock file \"%s\"", qUtf8Printable(m_lock.fileName()));
        m_outcome = First;
        return m_outcome;
    }
    // Another copy holds the lock. If it is still starting and not yet listening, its window comes up
    // anyway; this start ends either way.
    askRunningCopyToComeForward();
    m_outcome = AlreadyRunning;
    return m_outcome;
}

bool SingleInstance::listen()
{
    if (m_server.listen(m_serverName))
        return true;
    // We hold the lock, so a socket by that name was left by a copy that crashed.
    QLocalServer::removeServer(m_serverName);
    return m_server.listen(m_serverName);
}

bool SingleInstance::askRunningCopyToComeForward() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(socketTimeoutMs))
        return false;
    socket.write(comeForwardRequest);
    const bool sent = socket.waitForBytesWritten(socketTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine())
        return;
    const QByteArray request = socket->readLine();
    socket->disconnectFromServer();
    if (request != comeForwardRequest)
        return;
    emit activationRequested();
    bringToFront(m_window);
}

void SingleInstance::bringToFront(QWidget* window)
{
    // A window not shown yet (the main window while the login dialog is up) stays hidden; the modal dialog
    // on top comes forward instead.
    if (window && window->isVisible()) {
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->raise();
        window->activateWindow();
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

} // namespace orv
