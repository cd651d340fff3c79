/*
 * Reads and writes one station's entries in the Banco section of its settings file through an
 * IniFile, and turns them into start-up values and database connection settings. readStartup,
 * readLdamFolder and loginPort use readOrCreate, which writes the default for a missing key. The
 * database account getters only read, and fall back to defaults held here. The password is stored
 * after passing through scramble in mode "C" and is read back in mode "D". Both writers check that
 * round trip before anything reaches the file.
 */
#include "data/StationConfig.h"

#include "common/U_Funcoes.h"
#include "data/Organization.h"
#include "data/SessionSettings.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace orv {

namespace {

// Not a secret: it only keeps the password from being read at a glance in the file.
const QString passwordKey = QStringLiteral("cx#Bd.2981");
const QString defaultDatabaseUser = QStringLiteral("SYSDBA");
const QString defaultDatabasePassword = QStringLiteral("plumvotre");

} // namespace

void StationStartup::applyTo(SessionSettings& settings) const
{
    settings.databasePath = databasePath;
    settings.febrabanFolder = febrabanFolder;
    settings.printerPort = printerPort;
    settings.fontSize = fontSize;
}

StationConfig::StationConfig(const QString& programFolder, const QString& stationName)
    : m_programFolder(programFolder), m_stationName(stationName),
      m_file(QDir(programFolder).filePath(caixaIni::fileName))
{
}

StationConfig StationConfig::forFile(const QString& iniPath, const QString& stationName)
{
    const QFileInfo info(iniPath);
    StationConfig config(info.absolutePath(), stationName);
    // The constructor builds the file path from the folder and caixa.ini. Replacing m_file
    // afterwards points at the given file, whatever its name, while the folder still anchors
    // defaults such as ORV.FDB.
    config.m_file = IniFile(info.absoluteFilePath());
    return config;
}

StationStartup StationConfig::readStartup()
{
    using namespace caixaIni;
    StationStartup startup;
    const QString defaultDatabase = QDir(m_programFolder).absoluteFilePath(QStringLiteral("ORV.FDB"));
    startup.databasePath = m_file.readOrCreate(section, databaseKey, defaultDatabase);
    startup.febrabanFolder =
        withTrailingSeparator(m_file.readOrCreate(section, febrabanFolderKey, QString()));
    startup.printerPort = m_file.readOrCreate(section, printerPortKey, QStringLiteral("LPT1"));
    startup.stationPort = m_file.readOrCreate(section, m_stationName, QString());
    bool number = false;
    // value() does not create the key, so a missing TamanhoFonte stays missing. toInt fails on
    // empty text and leaves number false.
    const int points = m_file.value(section, fontSizeKey).value_or(QString()).trimmed().toInt(&number);
    // Example: "12" gives 12, while "40" or "abc" gives 0.
    startup.fontSize = number && points >= 6 && points <= 32 ? points : 0;
    return startup;
}

QString StationConfig::readLdamFolder(const QString& orgCode)
{
    // Organizations without an LDAM folder return empty without touching the file, so the key is
    // never created for them.
    if (!Organization(orgCode).hasLdamFolder())
        return {};
    return m_file.readOrCreate(caixaIni::section, caixaIni::ldamFolderKey, QString());
}

QString StationConfig::loginPort()
{
    return m_file.readOrCreate(caixaIni::section, m_stationName, QStringLiteral("LPT1"));
}

void StationConfig::saveStationPort(const QString& port)
{
    // A missing key compares unequal to any port, so the first save writes it even when the port
    // is empty.
    if (m_file.value(caixaIni::section, m_stationName) != port)
        m_file.setValue(caixaIni::section, m_stationName, port);
}

PrinterPortMap StationConfig::printerPorts() const
{
    return PrinterPortMap::fromIni(m_file);
}

QString StationConfig::databaseUser() const
{
    const QString user = m_file.value(caixaIni::section, caixaIni::databaseUserKey).value_or(QString());
    // An empty stored value is treated like a missing key.
    return user.isEmpty() ? defaultDatabaseUser : user;
}

QString StationConfig::databasePassword() const
{
    const QString stored = m_file.value(caixaIni::section, caixaIni::databasePasswordKey).value_or(QString());
    if (stored.isEmpty())
        return defaultDatabasePassword;
    try {
        // scramble throws std::invalid_argument on text it cannot decode, and that becomes an
        // IniFileError about the file and key.
        return scramble(QStringLiteral("D"), passwordKey, stored);
    } catch (const std::invalid_argument&) {
        // The stored text is not something we wrote; say where, never what.
        throw IniFileError(m_file.path(),
                           QStringLiteral("valor inválido em %1").arg(caixaIni::databasePasswordKey));
    }
}

QString StationConfig::databaseRole() const
{
    return m_file.value(caixaIni::section, caixaIni::databaseRoleKey).value_or(QString()).trimmed();
}

int StationConfig::connectTimeoutSeconds() const
{
    constexpr int standard = 15;
    const QString text = m_file.value(caixaIni::section, caixaIni::connectTimeoutKey).value_or(QString());
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    // Example: "0" or "900" fall back to 15, and " 30 " gives 30 after trimming.
    return ok && seconds >= 1 && seconds <= 600 ? seconds : standard;
}

ConnectionSettings StationConfig::connectionSettings(const QString& database) const
{
    ConnectionSettings settings;
    settings.database = database;
    settings.user = databaseUser();
    // databasePassword can throw IniFileError, so an unreadable SenhaBD stops the settings from
    // being built before any connection is tried.
    settings.password = databasePassword();
    settings.role = databaseRole();
    settings.connectTimeoutSeconds = connectTimeoutSeconds();
    return settings;
}

namespace {

QString scrambledPassword(const QString& plain)
{
    const QString scrambled = scramble(QStringLiteral("C"), passwordKey, plain);
    // Decoding the scrambled text and comparing it with the input catches characters the scrambler
    // loses. The throw comes before anything is written, so the file keeps its old value.
    if (scramble(QStringLiteral("D"), passwordKey, scrambled) != plain)
        throw std::invalid_argument("a senha do banco de dados só pode ter caracteres do Windows-1252");
    return scrambled;
}

} // namespace

void StationConfig::setDatabasePassword(const QString& plain)
{
    m_file.setValue(caixaIni::section, caixaIni::databasePasswordKey, scrambledPassword(plain));
}

// scrambledPassword runs while the argument list is built, before setValues, so a refused password
// leaves all three keys unchanged.
void StationConfig::setDatabaseAccount(const QString& user, const QString& plainPassword, const QString& role)
{
    // One replacement of the file: a station never reads the new user with the old password.
    m_file.setValues(caixaIni::section, {{caixaIni::databaseUserKey, user},
                                         {caixaIni::databasePasswordKey, scrambledPassword(plainPassword)},
                                         {caixaIni::databaseRoleKey, role}});
}

} // namespace orv
