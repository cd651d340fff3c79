#include "admin/AdminCommands.h"

#include "common/ProgramFolder.h"
#include "data/StationConfig.h"

#include <QDir>
#include <QFileInfo>

namespace orv::admin {

QString configFilePath(const Invocation& inv)
{
    if (!inv.configFile.isEmpty())
        return inv.configFile;
    return QDir(programFolder()).filePath(caixaIni::fileName);
}

QString stationFolder(const Invocation& inv)
{
    return QFileInfo(configFilePath(inv)).absolutePath();
}

ConnectionSettings connectionSettings(const Invocation& inv)
{
    const StationConfig station = StationConfig::forFile(configFilePath(inv));
    ConnectionSettings settings;
    settings.database = inv.database;
    if (settings.database.isEmpty())
        settings.database = station.file()
                                .value(caixaIni::section, caixaIni::databaseKey)
                                .value_or(QDir(stationFolder(inv)).filePath(QStringLiteral("ORV.FDB")));
    settings.user = station.databaseUser();
    settings.password = station.databasePassword();
    settings.connectTimeoutSeconds = station.connectTimeoutSeconds();
    return settings;
}

} // namespace orv::admin
