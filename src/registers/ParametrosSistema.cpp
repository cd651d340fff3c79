/*
 * Gathers the system parameters from two sources. The station's ini file holds the FEBRABAN folder
 * and the printer port, plus the printer model and LDAM folder only for organisations that use
 * them. The database holds the organisation row of controle, along with drawer counting, the
 * supervisor limit, checkpoints and PIX, each in its own store. load reads the station first and
 * the row after. validate and validateProtocolTest return the first failing field. columnValues
 * feeds both insert and update, and the other stores and the station are written by separate
 * calls. The file also refreshes the running session from the row and tries a protocol connection.
 */
#include "registers/ParametrosSistema.h"

#include "closing/summary/DrawerCountStore.h"
#include "closing/summary/SupervisorLimit.h"
#include "common/Format.h"
#include "common/U_Funcoes.h"
#include "data/Checkpoints.h"
#include "data/Organization.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "pix/PixStore.h"

#include <QRegularExpression>

#include <stdexcept>

namespace orv {

namespace {

// Whitespace-only text counts as blank; any other text is stored as typed, untrimmed.
SqlValue blankAsNull(const QString& text)
{
    return text.trimmed().isEmpty() ? SqlValue() : SqlValue(text);
}

// fillFromRow reads back only "S" as true; any other stored value is false.
SqlValue flag(bool on)
{
    return on ? QStringLiteral("S") : QStringLiteral("N");
}

// A blank password is stored as null rather than scrambled. fillFromRow reads the column back
// through unscrambleProtocolPassword.
SqlValue scrambledOrNull(const QString& plain)
{
    if (plain.trimmed().isEmpty())
        return {};
    return scramble(QStringLiteral("C"), protocolPasswordKey, plain);
}

QString iniValue(const StationConfig& station, const QString& key)
{
    // A missing key gives an empty string.
    return station.file().value(caixaIni::section, key).value_or(QString());
}

// Non-numeric or negative text gives -1: "" and "-3" give -1, "2" gives 2.
int printerModel(const QString& stored)
{
    bool ok = false;
    const int index = stored.toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

void fillFromRow(ParametrosSistema& p, const Row& row)
{
    p.codigo = int(row.toInt(u"ct_codigo"));
    // A null ct_ano leaves ano untouched.
    if (const auto ano = row.optInt(u"ct_ano"))
        p.ano = int(*ano);
    p.razao = row.toString(u"ct_razao");
    p.sigla = row.toString(u"ct_sigla");
    p.endereco = row.toString(u"ct_ender");
    p.complemento = row.toString(u"ct_compl");
    p.cidade = row.toString(u"ct_cidade");
    p.uf = row.toString(u"ct_uf");
    p.cep = row.toString(u"ct_cep");
    p.cnpj = row.toString(u"ct_cnpj");
    p.fone = row.toString(u"ct_fone");
    p.email = row.toString(u"ct_email");
    p.homePage = row.toString(u"ct_home_page");
    p.atividade = row.optInt(u"ct_atividade");
    p.empresa = row.optInt(u"ct_empresa");
    p.codFebraban = row.toString(u"ct_cod_febraban");
    p.logotipo = row.toString(u"ct_logotipo");
    p.juros = row.toMoney(u"ct_juros");
    p.tipoJuros = row.toString(u"ct_tipo_juros").trimmed();
    p.multa = row.toMoney(u"ct_multa");
    p.ufAtual = row.toMoney(u"ct_uf_atual");
    p.ufAgua = row.toMoney(u"ct_uf_agua");
    p.multaJuros = row.toString(u"ct_multa_juros") == u"S";
    p.dirArquivoSalvar = row.toString(u"ct_dirarquivosalvar");
    // salvarLocal is derived from a stored directory, and the mask is read only then. columnValues
    // writes both as null when it is off, so a round trip keeps them consistent.
    p.salvarLocal = !p.dirArquivoSalvar.isEmpty();
    p.mascaraSalvar = p.salvarLocal ? row.toString(u"ct_mascarasalvar") : QString();
    p.taxaHulb = row.toMoney(u"ct_taxacobhulb");
    p.codBarrasPago = row.toString(u"ct_codbarraspago") == u"S";
    // Any stored value other than protocolLocal counts as remote. IP and port are read only for
    // remote, matching columnValues, which stores them null for local.
    p.protocolo = row.toString(u"ct_protprotocolo") == protocolLocal ? protocolLocal : protocolRemote;
    if (!p.isLocalProtocol()) {
        p.protIp = row.toString(u"ct_protip");
        p.protPorta = row.toString(u"ct_protporta");
    }
    p.protBd = row.toString(u"ct_protbd");
    p.protUsuario = row.toString(u"ct_protusuario");
    p.protSenha = unscrambleProtocolPassword(row.toString(u"ct_protsenha"));
}

} // namespace

ParametrosSistema ParametrosSistema::fromStation(const StationConfig& station, const QString& orgCode)
{
    ParametrosSistema p;
    // fromStation fills only the station's fields; load then adds the row and the other stores on
    // top. The folder is given a trailing separator.
    p.pathFebraban = withTrailingSeparator(iniValue(station, caixaIni::febrabanFolderKey));
    p.porta = iniValue(station, caixaIni::printerPortKey);
    // For organisations without a printer model or LDAM folder, these fields keep their defaults,
    // and writeStation leaves the same keys alone.
    if (Organization(orgCode).choosesPrinterModel())
        p.modeloImpressora = printerModel(iniValue(station, caixaIni::printerModelKey));
    if (Organization(orgCode).hasLdamFolder())
        p.dirLdam = iniValue(station, caixaIni::ldamFolderKey);
    return p;
}

std::optional<ParametrosSistema> ParametrosSistema::load(Database& db, const StationConfig& station,
                                                         const QString& orgCode)
{
    const auto row = organizationRow(db);
    // Without an organisation row, nothing else is read.
    if (!row)
        return std::nullopt;
    ParametrosSistema p = fromStation(station, orgCode);
    fillFromRow(p, *row);
    p.conferirCaixa = closing::DrawerCountStore(db).countingOn();
    // An absent limit leaves the text empty, which validate's message describes as never asking
    // for the supervisor. The limit is formatted for editing and parsed back by validate and
    // writeCountSetting.
    if (const std::optional<Money> limit = closing::supervisorLimit(db))
        p.diferencaMaximaSupervisor = formatGrouped(*limit);
    const journal::CheckpointSettings checkpoints = journal::readCheckpointSettings(db);
    p.intervaloMarcos = checkpoints.intervalMinutes;
    p.emailControle = checkpoints.email;
    // With no stored PIX settings, the PIX fields keep whatever they held.
    if (const std::optional<pix::PixSettings> pix = pix::PixStore(db).settings()) {
        p.pixTipoChave = int(pix->kind);
        p.pixChave = pix->key;
        p.pixNome = pix->name;
        p.pixCidade = pix->city;
    }
    return p;
}

void ParametrosSistema::writeCountSetting(Database& db) const
{
    closing::DrawerCountStore(db).setCountingOn(conferirCaixa);
    const QString limit = diferencaMaximaSupervisor.trimmed();
    // Blank text passes nullopt, which clears the limit. Text that parseMoney cannot read also
    // becomes nullopt here, which is why validate rejects it.
    closing::setSupervisorLimit(db, limit.isEmpty() ? std::nullopt : parseMoney(limit));
}

void ParametrosSistema::writeCheckpointSettings(Database& db) const
{
    journal::saveCheckpointSettings(db, {intervaloMarcos, emailControle.trimmed()});
}

bool ParametrosSistema::pixTyped() const
{
    // Any one of key, name or city being non-blank counts as typed; the key kind alone does not.
    // With all three blank, PIX is off.
    return !(pixChave.trimmed().isEmpty() && pixNome.trimmed().isEmpty() && pixCidade.trimmed().isEmpty());
}

void ParametrosSistema::writePixSettings(Database& db) const
{
    using pix::PixSettings;
    // Typed settings pass through checked, which throws BrCodeError before anything is saved.
    // Untyped settings save nullopt, removing them. saveSettings commits on its own.
    pix::PixStore(db).saveSettings(pixTyped() ? std::optional(PixSettings::checked(
                                                    pix::KeyKind(pixTipoChave), pixChave, pixNome, pixCidade))
                                              : std::nullopt);
}

std::optional<ParametroFailure> ParametrosSistema::validate() const
{
    using F = ParametroField;
    // The checks run in this order and the first failure is returned, with the field it concerns.
    if (!ano)
        return ParametroFailure{F::Exercicio, QStringLiteral("É necessário informar o exercício.")};
    if (razao.isEmpty())
        return ParametroFailure{F::RazaoSocial,
                                QStringLiteral("É necessário informar a razão social da empresa.")};
    if (sigla.isEmpty())
        return ParametroFailure{F::Sigla, QStringLiteral("É necessário informar a sigla da empresa.")};
    if (codFebraban.isEmpty())
        return ParametroFailure{F::CodFebraban,
                                QStringLiteral("É necessário informar o código FEBRABAN da empresa.")};
    if (salvarLocal && dirArquivoSalvar.isEmpty())
        return ParametroFailure{
            F::Diretorio,
            QStringLiteral("É necessário informar o diretório aonde serão salvos os lançamentos.")};
    if (salvarLocal && mascaraSalvar.isEmpty())
        return ParametroFailure{
            F::Mascara,
            QStringLiteral("É necessário informar o formato a ser utilizado para salvar o arquivo.")};
    // 1440 is the number of minutes in a day.
    if (intervaloMarcos < 1 || intervaloMarcos > 1440)
        return ParametroFailure{F::IntervaloMarcos,
                                QStringLiteral("O intervalo dos marcos deve ser de 1 a 1440 minutos.")};
    static const QRegularExpression address(QStringLiteral("^[^@\\s,;<>]+@[^@\\s,;<>]+\\.[^@\\s,;<>]+$"));
    if (!emailControle.trimmed().isEmpty() && !address.match(emailControle.trimmed()).hasMatch())
        return ParametroFailure{F::EmailControle,
                                QStringLiteral("Informe um e-mail válido para o controle interno.")};
    if (const QString limit = diferencaMaximaSupervisor.trimmed(); !limit.isEmpty()) {
        const std::optional<Money> value = parseMoney(limit);
        // "10,00" passes, while a negative value or one outside Money's limit fails. A value with
        // more than two decimals, such as 10,005 if parseMoney reads it, fails because rounding to
        // cents changes it.
        if (!value || value->isNegative() || !value->withinLimit() || value->rounded(2) != *value)
            return ParametroFailure{F::DiferencaMaximaSupervisor,
                                    QStringLiteral("Informe a diferença máxima sem supervisor em reais (como "
                                                   "10,00), ou deixe em branco para nunca pedir o supervisor.")};
    }
    if (pixTyped()) {
        using pix::PixSettings;
        // A negative kind is rejected before it is cast to KeyKind.
        if (pixTipoChave < 0)
            return ParametroFailure{F::PixTipoChave, QStringLiteral("Informe o tipo da chave PIX.")};
        if (const auto problem =
                PixSettings::problemOf(pix::KeyKind(pixTipoChave), pixChave, pixNome, pixCidade)) {
            // Maps the PIX field onto the form's field; anything other than Key or Name lands on
            // the city.
            const F field = problem->field == PixSettings::Problem::Field::Key    ? F::PixChave
                            : problem->field == PixSettings::Problem::Field::Name ? F::PixNome
                                                                                  : F::PixCidade;
            return ParametroFailure{field, problem->text};
        }
    }
    return std::nullopt;
}

std::optional<ParametroFailure> ParametrosSistema::validateProtocolTest() const
{
    using F = ParametroField;
    // Server and database are required only for a remote protocol; user and password are required
    // for both.
    if (!isLocalProtocol() && protIp.trimmed().isEmpty())
        return ParametroFailure{F::ProtocoloServidor, QStringLiteral("Informe o IP ou nome do servidor.")};
    if (!isLocalProtocol() && protBd.trimmed().isEmpty())
        return ParametroFailure{F::ProtocoloBanco, QStringLiteral("Informe o banco de dados.")};
    if (protUsuario.trimmed().isEmpty())
        return ParametroFailure{F::ProtocoloUsuario,
                                QStringLiteral("Digite o nome de usuário de acesso ao banco de dados.")};
    if (protSenha.trimmed().isEmpty())
        return ParametroFailure{F::ProtocoloSenha,
                                QStringLiteral("Digite a senha de acesso ao banco de dados.")};
    return std::nullopt;
}

QString ParametrosSistema::protocolDatabase() const
{
    // Built from the trimmed parts.
    return buildProtocolDatabase(protocolo, protIp.trimmed(), protPorta.trimmed(), protBd.trimmed());
}

QString ParametrosSistema::febrabanFolder() const
{
    // A blank path gives an empty string, not a bare separator. The same value goes to the ini
    // file and to p_pathfebraban.
    return pathFebraban.trimmed().isEmpty() ? QString() : withTrailingSeparator(pathFebraban);
}

// Insert and update store the same values under the same names. Blank protocol fields are stored as null
// and the password scrambled on both, so a row written by either reads back the same way at login.
Params ParametrosSistema::columnValues() const
{
    // For a local protocol, IP and port are stored as null whatever was typed.
    const bool local = isLocalProtocol();
    return {
        {"p_ano", ano},
        {"p_razao", razao},
        {"p_sigla", sigla},
        {"p_endereco", endereco},
        {"p_complemento", complemento},
        {"p_cidade", cidade},
        {"p_uf", uf},
        {"p_cep", cep},
        {"p_cnpj", cnpj},
        {"p_fone", fone},
        {"p_atividade", atividade},
        {"p_empresa", empresa},
        {"p_cod_febraban", textOrNull(codFebraban)},
        {"p_juros", juros},
        {"p_tipo_juros", textOrNull(tipoJuros)},
        {"p_multa", multa},
        {"p_uf_atual", ufAtual},
        {"p_uf_agua", ufAgua},
        {"p_multa_juros", flag(multaJuros)},
        {"p_inic_atu", "I"},
        {"p_email", email},
        {"p_home_page", homePage},
        {"p_principal", "S"},
        {"p_logotipo", textOrNull(logotipo)},
        {"p_dirarquivosalvar", salvarLocal ? textOrNull(dirArquivoSalvar) : SqlValue()},
        {"p_mascarasalvar", salvarLocal ? textOrNull(mascaraSalvar) : SqlValue()},
        {"p_pathfebraban", textOrNull(febrabanFolder())},
        {"p_porta", porta},
        {"ct_protprotocolo", protocolo},
        {"ct_protip", local ? SqlValue() : blankAsNull(protIp)},
        {"ct_protporta", local ? SqlValue() : blankAsNull(protPorta)},
        {"ct_protbd", blankAsNull(protBd)},
        {"ct_protusuario", blankAsNull(protUsuario)},
        {"ct_protsenha", scrambledOrNull(protSenha)},
        {"ct_taxacobhulb", taxaHulb},
        {"ct_codbarraspago", flag(codBarrasPago)},
    };
}

int ParametrosSistema::insert(Database& db) const
{
    // The new code is one past the highest: a highest of 4 gives 5. With no result row, it starts
    // from 0 and gives 1.
    const auto max = db.queryOne(QStringLiteral("SELECT MAX(ct_codigo) AS maximo FROM controle"));
    const int code = int(max ? max->toInt(u"maximo") : 0) + 1;
    Params params = columnValues();
    // columnValues carries no code, so insert and update each append their own. ct_legislacao and
    // ct_versao are written as literal NULL.
    params.append({"p_codigo", code});
    db.exec(QStringLiteral(
                "INSERT INTO controle (ct_codigo, ct_ano, ct_razao, ct_sigla, ct_ender, ct_compl, ct_cidade, "
                "ct_uf, ct_cep, ct_cnpj, ct_fone, ct_atividade, ct_empresa, ct_cod_febraban, ct_juros, "
                "ct_tipo_juros, ct_multa, ct_uf_atual, ct_uf_agua, ct_multa_juros, ct_inic_atu, "
                "ct_legislacao, ct_email, ct_home_page, ct_versao, ct_principal, ct_logotipo, "
                "ct_dirarquivosalvar, ct_mascarasalvar, ct_pathfebraban, ct_porta, ct_protprotocolo, "
                "ct_protip, ct_protporta, ct_protbd, ct_protusuario, ct_protsenha, ct_taxacobhulb, "
                "ct_codbarraspago) "
                "VALUES (:p_codigo, :p_ano, :p_razao, :p_sigla, :p_endereco, :p_complemento, :p_cidade, "
                ":p_uf, :p_cep, :p_cnpj, :p_fone, :p_atividade, :p_empresa, :p_cod_febraban, :p_juros, "
                ":p_tipo_juros, :p_multa, :p_uf_atual, :p_uf_agua, :p_multa_juros, :p_inic_atu, "
                "NULL, :p_email, :p_home_page, NULL, :p_principal, :p_logotipo, "
                ":p_dirarquivosalvar, :p_mascarasalvar, :p_pathfebraban, :p_porta, :ct_protprotocolo, "
                ":ct_protip, :ct_protporta, :ct_protbd, :ct_protusuario, :ct_protsenha, :ct_taxacobhulb, "
                ":ct_codbarraspago)"),
            params);
    return code;
}

bool ParametrosSistema::update(Database& db) const
{
    Params params = columnValues();
    params.append({"p_codigo", codigo});
    // True only when some row had this code; zero affected rows means nothing was updated.
    return 0 !=
           db.exec(
               QStringLiteral(
                   "UPDATE controle SET ct_ano = :p_ano, ct_razao = :p_razao, ct_sigla = :p_sigla, "
                   "ct_ender = :p_endereco, ct_compl = :p_complemento, ct_cidade = :p_cidade, "
                   "ct_uf = :p_uf, ct_cep = :p_cep, ct_cnpj = :p_cnpj, ct_fone = :p_fone, "
                   "ct_atividade = :p_atividade, ct_empresa = :p_empresa, "
                   "ct_cod_febraban = :p_cod_febraban, ct_juros = :p_juros, ct_tipo_juros = :p_tipo_juros, "
                   "ct_multa = :p_multa, ct_uf_atual = :p_uf_atual, ct_uf_agua = :p_uf_agua, "
                   "ct_multa_juros = :p_multa_juros, ct_inic_atu = :p_inic_atu, ct_email = :p_email, "
                   "ct_home_page = :p_home_page, ct_principal = :p_principal, "
                   "ct_logotipo = :p_logotipo, ct_dirarquivosalvar = :p_dirarquivosalvar, "
                   "ct_mascarasalvar = :p_mascarasalvar, ct_pathfebraban = :p_pathfebraban, ct_porta = "
                   ":p_porta, "
                   "ct_protprotocolo = :ct_protprotocolo, ct_protip = :ct_protip, ct_protporta = "
                   ":ct_protporta, "
                   "ct_protbd = :ct_protbd, ct_protusuario = :ct_protusuario, "
                   "ct_protsenha = :ct_protsenha, ct_taxacobhulb = :ct_taxacobhulb, "
                   "ct_codbarraspago = :ct_codbarraspago WHERE ct_codigo = :p_codigo"),
               params);
}

void ParametrosSistema::writeStation(StationConfig& station, const QString& orgCode) const
{
    IniFile& ini = station.file();
    // Mirrors fromStation. The model is written as a number, -1 when none was chosen.
    ini.setValue(caixaIni::section, caixaIni::febrabanFolderKey, febrabanFolder());
    ini.setValue(caixaIni::section, caixaIni::printerPortKey, porta);
    if (Organization(orgCode).choosesPrinterModel())
        ini.setValue(caixaIni::section, caixaIni::printerModelKey, QString::number(modeloImpressora));
    if (Organization(orgCode).hasLdamFolder())
        ini.setValue(caixaIni::section, caixaIni::ldamFolderKey, dirLdam);
}

// Reapplies the organisation row to the running session and returns its company name, or nullopt
// without a row. Unlike fromStation, the FEBRABAN folder here comes from the database column; the
// printer port still comes from the ini file.
std::optional<QString> refreshSessionSettings(Database& db, StationConfig& station, SessionSettings& session)
{
    const auto row = organizationRow(db);
    if (!row)
        return std::nullopt;
    session.applyOrganizationRow(*row);
    session.febrabanFolder = withTrailingSeparator(row->toString(u"ct_pathfebraban"));
    session.printerPort = iniValue(station, caixaIni::printerPortKey);
    session.ldamFolder = station.readLdamFolder(session.orgCode);
    return row->toString(u"ct_razao");
}

std::optional<QString> tryProtocolConnection(const ParametrosSistema& parametros)
{
    ConnectionSettings settings;
    settings.database = parametros.protocolDatabase();
    settings.user = parametros.protUsuario.trimmed();
    // The password is sent untrimmed, while the user is trimmed.
    settings.password = parametros.protSenha;
    try {
        // Dropped at once: the test only needs the attachment to succeed.
        const auto connection = Database::attach(settings);
        return std::nullopt;
    } catch (const DatabaseError& error) {
        // The server's text is what the caller shows; nullopt means the attachment succeeded.
        return error.serverText();
    }
}

} // namespace orv
