#include "common/PrinterPort.h"

#include "common/IniFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace orv {

PrinterError::PrinterError(const QString& port, const QString& path, const QString& reason)
    : std::runtime_error(
          QStringLiteral("Porta da impressora %1 (%2): %3").arg(port, path, reason).toStdString()),
      m_port(port), m_path(path), m_reason(reason)
{
}

const QStringList& printerPortNames()
{
    static const QStringList names = {
        QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("LPT4"),
        QStringLiteral("LPT5"), QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
        QStringLiteral("COM4"), QStringLiteral("COM5"),
    };
    return names;
}

bool isPrinterPortName(const QString& port)
{
    return printerPortNames().contains(port);
}

QString PrinterPortMap::defaultPath(const QString& port)
{
    if (!isPrinterPortName(port))
        return {};
    const int index = port.back().digitValue() - 1;
    return port.startsWith(QLatin1String("LPT")) ? QStringLiteral("/dev/usb/lp%1").arg(index)
                                                 : QStringLiteral("/dev/ttyS%1").arg(index);
}

PrinterPortMap PrinterPortMap::fromIni(const IniFile& ini)
{
    PrinterPortMap map;
    for (const QString& port : printerPortNames()) {
        const auto path = ini.value(iniSection, port);
        if (path && !path->isEmpty())
            map.setPath(port, *path);
    }
    return map;
}

QString PrinterPortMap::path(const QString& port) const
{
    if (!isPrinterPortName(port))
        throw PrinterError(port, QString(), QStringLiteral("porta desconhecida"));
    return m_paths.value(port, defaultPath(port));
}

void PrinterPortMap::setPath(const QString& port, const QString& path)
{
    if (!isPrinterPortName(port))
        throw PrinterError(port, path, QStringLiteral("porta desconhecida"));
    m_paths.insert(port, path);
}

PrintJob::PrintJob(const PrinterPortMap& ports, const QString& port) : PrintJob(port, ports.path(port)) {}

PrintJob::PrintJob(const QString& port, const QString& path) : m_port(port), m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    // A printer that is unplugged must fail, not leave a plain file where its device node belongs.
    const int create = path.startsWith(QLatin1String("/dev/")) ? 0 : O_CREAT;
    // Non-blocking only while opening: a serial line without carrier would otherwise hang the open.
    do {
        m_fd = ::open(native.constData(), O_WRONLY | O_APPEND | create | O_NOCTTY | O_CLOEXEC | O_NONBLOCK,
                      0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        fail(QStringLiteral("não foi possível abrir"), errno);
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        fail(QStringLiteral("não foi possível abrir"), error);
    }
}

PrintJob::~PrintJob()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PrintJob::write(const QByteArray& bytes)
{
    if (m_fd < 0)
        fail(QStringLiteral("escrita após o fechamento"), EBADF);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("erro de escrita"), errno);
        }
        data += written;
        left -= written;
    }
}

void PrintJob::writeLine(const QByteArray& bytes)
{
    write(bytes + QByteArrayLiteral("\r\n"));
}

void PrintJob::flush()
{
    if (m_fd < 0)
        fail(QStringLiteral("escrita após o fechamento"), EBADF);
    if (::isatty(m_fd) && ::tcdrain(m_fd) < 0)
        fail(QStringLiteral("erro ao esvaziar a porta"), errno);
}

void PrintJob::close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    if (::close(fd) < 0 && errno != EINTR)
        fail(QStringLiteral("erro ao fechar"), errno);
}

void PrintJob::fail(const QString& what, int error) const
{
    throw PrinterError(m_port, m_path,
                       what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

QString printFailureText(const std::exception& error)
{
    return QStringLiteral("Não foi possível imprimir.\r\rOcorreu o seguinte erro:\r") +
           QString::fromUtf8(error.what());
}

} // namespace orv
