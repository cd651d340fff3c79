#include "common/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

std::optional<QString> replaceFile(const QString& path, const QByteArray& bytes, FileAccess access)
{
    const QFileInfo existing(path);
    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once, so a full disk is seen before the commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (existing.exists())
        file.setPermissions(QFile::permissions(path));
    else if (access == FileAccess::Private)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Read one byte past the cap: a device or a pipe has no size to ask for.
    QByteArray bytes = file.read(cap + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > cap)
        return fail(QStringLiteral("o arquivo tem mais de %1 bytes").arg(cap));
    return bytes;
}

} // namespace orv
