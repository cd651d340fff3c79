#include "data/SessionSettings.h"

namespace orv {

void SessionSettings::resetOrganizationValues()
{
    ufValue = {};
    interestRate = {};
    fineRate = {};
    fineInterestFlag = QStringLiteral("N");
    interestType = QStringLiteral("M");
    logFolder.clear();
    logFileMask.clear();
    protocolDatabase.clear();
    protocolUser.clear();
    protocolPassword.clear();
}

SessionSettings& sessionSettings()
{
    static SessionSettings settings;
    return settings;
}

QString buildProtocolDatabase(const QString& protocolKind, const QString& host, const QString& port,
                              const QString& database)
{
    if (protocolKind == QLatin1String("L"))
        return database;
    // A blank port is stored as null, but a hand-edited row may hold blanks: both mean "no port".
    if (port.trimmed().isEmpty())
        return host + QLatin1Char(':') + database;
    return host + QLatin1Char('/') + port + QLatin1Char(':') + database;
}

} // namespace orv
