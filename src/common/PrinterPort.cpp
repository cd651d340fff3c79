/*
 * Maps the ten station port names to target paths and writes one printout to such a path through a
 * raw POSIX descriptor. PrinterPortMap falls back to a default derived from the name for any port
 * not set, and fromIni copies only the non-empty [Portas] entries. A PrintJob opens in its
 * constructor; write, writeLine, flush and close then use that one descriptor, and each failure
 * throws PrinterError with the system's text. When the target is a regular file, the constructor
 * appends the job's starting offset to the .jobs index that printJobStarts reads back.
 */
#include "common/PrinterPort.h"

#include "common/IniFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
    // Every valid name ends in one digit from 1 to 5: "LPT3" gives 2 and /dev/usb/lp2, "COM1"
    // gives 0 and /dev/ttyS0.
    const int index = port.back().digitValue() - 1;
    return port.startsWith(QLatin1String("LPT")) ? QStringLiteral("/dev/usb/lp%1").arg(index)
                                                 : QStringLiteral("/dev/ttyS%1").arg(index);
}

PrinterPortMap PrinterPortMap::fromIni(const IniFile& ini)
{
    PrinterPortMap map;
    for (const QString& port : printerPortNames()) {
        const auto path = ini.value(iniSection, port);
        // An empty value counts as absent, so "LPT1=" keeps the default instead of mapping to an
        // empty path.
        if (path && !path->isEmpty())
            map.setPath(port, *path);
    }
    return map;
}

QString PrinterPortMap::path(const QString& port) const
{
    if (!isPrinterPortName(port))
        throw PrinterError(port, QString(), QStringLiteral("porta desconhecida"));
    // A port never set gets its default, worked out afresh on each call.
    return m_paths.value(port, defaultPath(port));
}

void PrinterPortMap::setPath(const QString& port, const QString& path)
{
    if (!isPrinterPortName(port))
        throw PrinterError(port, path, QStringLiteral("porta desconhecida"));
    m_paths.insert(port, path);
}

QString printJobIndexPath(const QString& printerFile)
{
    return printerFile + QStringLiteral(".jobs");
}

QList<qint64> printJobStarts(const QString& printerFile, qint64 fileSize)
{
    QList<qint64> starts;
    // An empty file has no jobs; otherwise job 0 begins at 0 even when the index cannot be opened.
    if (fileSize <= 0)
        return starts;
    starts.append(0);
    QFile index(printJobIndexPath(printerFile));
    if (!index.open(QIODevice::ReadOnly))
        return starts;
    // A file emptied or edited by hand leaves offsets that no longer fit: those are passed over.
    for (const QByteArray& line : index.readAll().split('\n')) {
        bool ok = false;
        const qint64 offset = line.trimmed().toLongLong(&ok);
        if (ok && offset > starts.last() && offset < fileSize)
            starts.append(offset);
    }
    return starts;
}

namespace {

// Notes where a job on a plain file begins. Only the reading back needs it, so a note that cannot be
// written is left out rather than failing the printout.
void noteJobStart(const QString& printerFile, qint64 offset)
{
    const QByteArray native = QFile::encodeName(printJobIndexPath(printerFile));
    // A printer file that starts again from nothing starts its index again too.
    const int truncate = offset == 0 ? O_TRUNC : 0;
    // The descriptor is closed straight away, so each job adds one line through its own open.
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | truncate | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const QByteArray line = QByteArray::number(offset) + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}

} // namespace

// The lookup throws PrinterError for an unknown port before anything is opened.
PrintJob::PrintJob(const PrinterPortMap& ports, const QString& port) : PrintJob(port, ports.path(port)) {}

PrintJob::PrintJob(const QString& port, const QString& path) : m_port(port), m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    // A printer that is unplugged must fail, not leave a plain file where its device node belongs.
    const int create = path.startsWith(QLatin1String("/dev/")) ? 0 : O_CREAT;
    // Non-blocking only while opening: a serial line without carrier would otherwise hang the open.
    do {
        // The open is repeated when a signal interrupts it. O_NOCTTY keeps a serial device from
        // becoming the controlling terminal, and O_APPEND puts each job after the previous one in
        // a plain file.
        m_fd = ::open(native.constData(), O_WRONLY | O_APPEND | create | O_NOCTTY | O_CLOEXEC | O_NONBLOCK,
                      0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        fail(QStringLiteral("não foi possível abrir"), errno);
    const int flags = ::fcntl(m_fd, F_GETFL);
    // Clearing O_NONBLOCK makes later writes wait for the device. A constructor that throws runs
    // no destructor, so the descriptor is closed here by hand; errno is saved first because close
    // may change it.
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        fail(QStringLiteral("não foi possível abrir"), error);
    }
    struct stat target {};
    // The file size before this job's bytes is where the job begins; device nodes, and targets
    // fstat cannot read, get no entry.
    if (::fstat(m_fd, &target) == 0 && S_ISREG(target.st_mode))
        noteJobStart(path, qint64(target.st_size));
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
        // write may take fewer bytes than asked, so the loop moves past what was taken; an
        // interrupted write is simply retried.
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
    // Only a terminal is drained; for files and printer nodes flush just checks that the job is
    // still open.
    if (::isatty(m_fd) && ::tcdrain(m_fd) < 0)
        fail(QStringLiteral("erro ao esvaziar a porta"), errno);
}

void PrintJob::close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Clearing m_fd before closing means a throw still leaves the job closed, and the destructor
    // will not close the descriptor a second time.
    m_fd = -1;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    if (::close(fd) < 0 && errno != EINTR)
        fail(QStringLiteral("erro ao fechar"), errno);
}

void PrintJob::fail(const QString& what, int error) const
{
    // strerror's text is decoded with the local 8-bit codec.
    throw PrinterError(m_port, m_path,
                       what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

QString printFailureText(const std::exception& error)
{
    // The message lines are separated by bare CRs. what() is decoded as UTF-8, the encoding
    // toStdString gave PrinterError's text.
    return QStringLiteral("Não foi possível imprimir.\r\rOcorreu o seguinte erro:\r") +
           QString::fromUtf8(error.what());
}

} // namespace orv
