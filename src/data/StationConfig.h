#pragma once

#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "common/PrinterPort.h"
#include "data/Database.h"

#include <QString>

namespace orv {

struct SessionSettings;

// Names in the station file "caixa.ini", section "Banco".
namespace caixaIni {
inline const QString fileName = QStringLiteral("caixa.ini");
inline const QString section = QStringLiteral("Banco");
inline const QString databaseKey = QStringLiteral("CaixaBD");
inline const QString febrabanFolderKey = QStringLiteral("DirFebraban");
inline const QString printerPortKey = QStringLiteral("Porta");
inline const QString ldamFolderKey = QStringLiteral("DirLDAM");
inline const QString printerModelKey = QStringLiteral("ModeloImpressora");
inline const QString databaseUserKey = QStringLiteral("UsuarioBD");
inline const QString databasePasswordKey = QStringLiteral("SenhaBD");
inline const QString databaseRoleKey = QStringLiteral("PapelBD");
inline const QString fontSizeKey = QStringLiteral("TamanhoFonte");
inline const QString connectTimeoutKey = QStringLiteral("TempoConexaoBD");
} // namespace caixaIni

// What the main window reads before it connects.
struct StationStartup
{
    QString databasePath;
    QString febrabanFolder; // ending in '/' (an older installation's backslash read as one), or empty
    QString printerPort;
    // This station's port, under the computer-name key; empty on a station not configured yet, which
    // the window reports ("Porta de comunicação não configurada.").
    QString stationPort;
    // "TamanhoFonte": the entry screen's base font in points, 6 to 32; 0 (missing, or not such a number)
    // keeps the system's. Never written by the program.
    int fontSize = 0;

    void applyTo(SessionSettings& settings) const;
};

// The station's settings file in the program folder. Keys are read the way the program always did: a key
// that is missing (or a file that is missing) gets its default written first; a key present with an empty
// value is left alone. The database user and password are the exception: never written unless set.
class StationConfig
{
public:
    explicit StationConfig(const QString& programFolder, const QString& stationName = computerName());
    // A station file kept elsewhere (the administration command line's --config); defaults that name the
    // program folder use the file's folder.
    static StationConfig forFile(const QString& iniPath, const QString& stationName = computerName());

    const QString& stationName() const { return m_stationName; }
    IniFile& file() { return m_file; }
    const IniFile& file() const { return m_file; }

    // "CaixaBD", "DirFebraban", "Porta" and the computer-name key, created in that order when missing;
    // "TamanhoFonte" when present.
    StationStartup readStartup();
    // "DirLDAM" for organization "0777" (created empty when missing); empty for every other organization.
    QString readLdamFolder(const QString& orgCode);

    // The login dialog's port: the computer-name key, written as "LPT1" when still missing.
    QString loginPort();
    // Keeps the port typed at login under the computer-name key; writes only when it changed.
    void saveStationPort(const QString& port);

    PrinterPortMap printerPorts() const;

    // Database administrator. "UsuarioBD" defaults to "SYSDBA"; "SenhaBD" is kept scrambled and defaults
    // to the password installations have always used. An empty value counts as not set. The password is
    // for the connection only: never log or show it.
    QString databaseUser() const;
    QString databasePassword() const;
    // "PapelBD": the role the station's database user attaches with; empty (missing) for none. Never
    // defaulted: the owner's account works without one.
    QString databaseRole() const;
    // "TempoConexaoBD": seconds an attachment waits for a server that does not answer; 15 when missing,
    // empty or not a whole number from 1 to 600. Never written.
    int connectTimeoutSeconds() const;
    // The connection to the database the station names ("CaixaBD" as read at start-up).
    ConnectionSettings connectionSettings(const QString& database) const;
    // Refuses (std::invalid_argument) characters the scrambler cannot keep (outside Windows-1252).
    void setDatabasePassword(const QString& plain);
    // A station user: "UsuarioBD", the scrambled "SenhaBD" and "PapelBD" written together.
    void setDatabaseAccount(const QString& user, const QString& plainPassword, const QString& role);

private:
    QString m_programFolder;
    QString m_stationName;
    IniFile m_file;
};

} // namespace orv
