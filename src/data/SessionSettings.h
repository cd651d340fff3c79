#pragma once

#include "common/Money.h"
#include "data/Database.h"

#include <QString>

namespace orv {

// What the station's caixa.ini and the organization row of CONTROLE say for this session. Filled at start-up
// and at login, refreshed when the system parameters are saved; windows receive it by reference.
struct SessionSettings
{
    QString orgCode;
    QString orgAcronym;
    QString databasePath;
    QString febrabanFolder; // ending in '/', or empty: a file name is joined to it as it stands
    QString printerPort;
    int fontSize = 0; // the entry screen's base font in points; 0: the system's
    QString ldamFolder;
    int currentYear = 0;
    Money ufValue;
    Money interestRate; // a fraction: CONTROLE keeps a percentage
    QString interestType = QStringLiteral("M");
    Money fineRate; // a fraction, as interestRate
    QString fineInterestFlag = QStringLiteral("N");
    QString logFolder; // as febrabanFolder
    QString logFileMask;
    QString logFilePath;
    QString protocolDatabase;
    QString protocolUser;
    QString protocolPassword;
    QString paidBarcodeFlag;
    QString loggedUser;

    // The organization values a login clears before it reads CONTROLE again.
    void resetOrganizationValues();
    // Takes the organization values from the CONTROLE row (ct_codigo = 1): rates become fractions, the
    // protocol connection is built from its four columns and its password unscrambled.
    void applyOrganizationRow(const Row& controle);
};

// The scrambler key of the protocol database's password in CONTROLE (ct_protsenha). A scramble that every
// station reads, not encryption.
inline const QString protocolPasswordKey = QStringLiteral("vrd5817");
// ct_protsenha as typed; empty for a hand-edited value that was never scrambled.
QString unscrambleProtocolPassword(const QString& stored);

// The organization row every session works with: CONTROLE with ct_codigo 1.
inline const QString organizationRowSql =
    QStringLiteral("SELECT * FROM controle WHERE ct_codigo = :p_codigo");
std::optional<Row> organizationRow(Database& db);

// The process's one instance: the program hands it to its windows; tests build their own.
SessionSettings& sessionSettings();

// Connection text of the protocol database from the CONTROLE columns ct_protprotocolo, ct_protip,
// ct_protporta and ct_protbd: the database alone for a local ("L") protocol, otherwise host, optional
// port and database ("host:db", "host/port:db").
QString buildProtocolDatabase(const QString& protocolKind, const QString& host, const QString& port,
                              const QString& database);

} // namespace orv
