/*
 * Derives the station's name from the host name: "pdv01.loja.local" gives "PDV01".
 */
#include "common/ComputerName.h"

#include <QSysInfo>

namespace orv {

QString computerNameFromHost(const QString& hostName)
{
    constexpr qsizetype maxLength = 15;
    const QString name = hostName.trimmed().section(QLatin1Char('.'), 0, 0).toUpper().left(maxLength);
    return name.isEmpty() ? QStringLiteral("ESTACAO") : name;
}

QString computerName()
{
    return computerNameFromHost(QSysInfo::machineHostName());
}

} // namespace orv
