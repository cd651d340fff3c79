/*
 * Fills the process's one SessionSettings from CONTROLE's organization row. organizationRow
 * fetches the row with code 1, and applyOrganizationRow copies its columns. That step turns
 * percentage rates into fractions, builds the protocol database's connection text and unscrambles
 * its password. resetOrganizationValues puts the defaults back before a login reads the row again.
 */
#include "data/SessionSettings.h"

#include "common/U_Funcoes.h"

#include <stdexcept>

namespace orv {

void SessionSettings::resetOrganizationValues()
{
    // currentYear, orgAcronym, orgCode and paidBarcodeFlag are left as they are until
    // applyOrganizationRow overwrites them.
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

void SessionSettings::applyOrganizationRow(const Row& controle)
{
    currentYear = int(controle.toInt(u"ct_ano"));
    orgAcronym = controle.toString(u"ct_sigla");
    orgCode = controle.toString(u"ct_cod_febraban");
    ufValue = controle.toMoney(u"ct_uf_atual");
    // A ct_juros of 2 becomes 0.02; an empty result from the division becomes a default Money.
    interestRate = controle.toMoney(u"ct_juros").dividedBy(100).value_or(Money());
    interestType = controle.toString(u"ct_tipo_juros");
    fineRate = controle.toMoney(u"ct_multa").dividedBy(100).value_or(Money());
    fineInterestFlag = controle.toString(u"ct_multa_juros");
    const QString folder = controle.toString(u"ct_dirarquivosalvar");
    logFolder = withTrailingSeparator(folder);
    logFileMask = controle.toString(u"ct_mascarasalvar");
    protocolDatabase =
        buildProtocolDatabase(controle.toString(u"ct_protprotocolo"), controle.toString(u"ct_protip"),
                              controle.toString(u"ct_protporta"), controle.toString(u"ct_protbd"));
    protocolUser = controle.toString(u"ct_protusuario");
    protocolPassword = unscrambleProtocolPassword(controle.toString(u"ct_protsenha"));
    paidBarcodeFlag = controle.toString(u"ct_codbarraspago");
}

QString unscrambleProtocolPassword(const QString& stored)
{
    try {
        // scramble throws invalid_argument for a stored value it cannot read back, and that is
        // caught below.
        return scramble(QStringLiteral("D"), protocolPasswordKey, stored);
    } catch (const std::invalid_argument&) {
        return {}; // a hand-edited value that was never scrambled opens nothing
    }
}

std::optional<Row> organizationRow(Database& db)
{
    // The result is empty when no CONTROLE row has code 1.
    return db.queryOne(organizationRowSql, {{"p_codigo", 1}});
}

SessionSettings& sessionSettings()
{
    // A function-local static: it is built on the first call and shared by every later one.
    static SessionSettings settings;
    return settings;
}

QString buildProtocolDatabase(const QString& protocolKind, const QString& host, const QString& port,
                              const QString& database)
{
    // ("L", "srv", "3050", "/db") gives "/db", ignoring host and port. ("T", "srv", " ", "/db")
    // gives "srv:/db". ("T", "srv", "3050", "/db") gives "srv/3050:/db". Any kind but "L" is
    // treated as remote.
    if (protocolKind == QLatin1String("L"))
        return database;
    // A blank port is stored as null, but a hand-edited row may hold blanks: both mean "no port".
    if (port.trimmed().isEmpty())
        return host + QLatin1Char(':') + database;
    return host + QLatin1Char('/') + port + QLatin1Char(':') + database;
}

} // namespace orv
