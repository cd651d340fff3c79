/*
 * An empty ORV_CAIXA_DIR counts as unset; a relative one resolves against the working directory.
 */
#include "app/AppFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace orv {

QString programFolder()
{
    const QString configured = qEnvironmentVariable("ORV_CAIXA_DIR");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() : QDir(configured).absolutePath();
}

} // namespace orv
