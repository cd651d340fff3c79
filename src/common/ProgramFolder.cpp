#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace orv {

namespace {

// What the package installs beside bin/, by which an installed copy is told from a build folder.
const QString installedDataFolder = QStringLiteral("../share/orv-caixa");

bool isInstalledCopy(const QString& executableFolder)
{
    return QFileInfo(QDir(executableFolder).filePath(installedDataFolder)).isDir();
}

QString stateFolderOf(const QString& executableFolder)
{
    const QDir prefix(QDir::cleanPath(executableFolder + QStringLiteral("/..")));
    // The prefix /usr keeps its variable data in /var, as the file-system hierarchy has it; a package
    // unpacked under another root keeps the same shape there.
    const QString root = prefix.dirName() == u"usr" ? QDir::cleanPath(prefix.path() + QStringLiteral("/.."))
                                                    : prefix.path();
    return QDir::cleanPath(root + QStringLiteral("/var/lib/orv-caixa"));
}

} // namespace

QString programFolderFor(const QString& executableFolder, const QString& configured)
{
    if (!configured.isEmpty())
        return QDir(configured).absolutePath();
    return isInstalledCopy(executableFolder) ? stateFolderOf(executableFolder) : executableFolder;
}

QString programFolder()
{
    return programFolderFor(QCoreApplication::applicationDirPath(), qEnvironmentVariable("ORV_CAIXA_DIR"));
}

void shareCreatedFilesWithGroup()
{
    if (qEnvironmentVariableIsEmpty("ORV_CAIXA_DIR") && isInstalledCopy(QCoreApplication::applicationDirPath()))
        ::umask(S_IWOTH);
}

} // namespace orv
