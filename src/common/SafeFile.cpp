#include "common/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

QString outputPathProblem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("'%1' é um link simbólico; escolha outro arquivo").arg(path);
    if (info.exists() && !info.isFile())
        return QStringLiteral("'%1' não é um arquivo comum; escolha outro arquivo").arg(path);
    return {};
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

namespace {

const QString notRegular = QStringLiteral("não é um arquivo comum (é uma pasta, um pipe ou um dispositivo)");

} // namespace

bool applyFileAccess(QFileDevice& file, const QString& path, FileAccess access)
{
    struct stat existing = {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0)
        mode = existing.st_mode & 07777; // exactly, where Qt's permissions would add what this user may do
    else if (access == FileAccess::Private)
        mode = privateFileMode;
    else
        return true;
    return ::fchmod(file.handle(), mode) == 0;
}

std::optional<QString> replaceFile(const QString& path, const QByteArray& bytes, FileAccess access)
{
    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once, so a full disk is seen before the commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (!applyFileAccess(file, path, access)) {
        const QString reason = systemReason();
        file.cancelWriting();
        return reason;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QByteArray> readSmallFile(const QString& path, qint64 cap, QString* error)
{
    auto fail = [&](const QString& reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // Opening a pipe or a device could wait for ever (a FIFO waits for a writer): only a regular file is
    // opened, and without waiting; what was opened is checked again, in case the path changed meanwhile.
    const QByteArray native = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(native.constData(), &info) != 0)
        return fail(systemReason());
    if (!S_ISREG(info.st_mode))
        return fail(notRegular);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(systemReason());
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(notRegular);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    // Read one byte past the cap: a device or a pipe has no size to ask for.
    QByteArray bytes = file.read(cap + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > cap)
        return fail(QStringLiteral("o arquivo tem mais de %1 bytes").arg(cap));
    return bytes;
}

} // namespace orv
