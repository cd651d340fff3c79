/*
 * Entry point of the admin tool. runAdmin answers --help or -h with the usage text and reads the
 * global --config and --database options and a command name. It then hands the remaining arguments
 * to that command's function from a fixed table. Exceptions become exit codes: a UsageError prints
 * its message and the usage text and returns 2, and a DatabaseError or any other exception returns
 * 1. Two commands are defined here. init-db creates a database, with optional demonstration data
 * and station set-up. set-db-password stores the database administrator's password in the
 * station's ini file.
 */
#include "admin/AdminCli.h"
#include "admin/AdminCommands.h"

#include "common/IniFile.h"
#include "common/PrinterPort.h"
#include "data/Database.h"
#include "data/JournalBaseline.h"
#include "data/Organization.h"
#include "data/SchemaScript.h"
#include "data/SchemaVersions.h"
#include "data/StationConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <map>

namespace orv {

using namespace admin;

namespace {

// Written to standard output on --help and to the error stream after every usage error. It has a
// paragraph for each command in runAdmin's table, so a new command needs both a table entry and a
// paragraph here.
const char usageText[] =
    "Uso: orv-caixa-admin [--config ARQUIVO] [--database BANCO] COMANDO [opções]\n"
    "\n"
    "  --config ARQUIVO  o caixa.ini da estação (padrão: o caixa.ini da pasta do programa)\n"
    "  --database BANCO  o banco de dados a usar no lugar da chave CaixaBD: um caminho simples abre o\n"
    "                    arquivo com o Firebird embarcado; servidor:/caminho ou servidor/porta:/caminho\n"
    "                    usa um servidor Firebird\n"
    "\n"
    "Comandos:\n"
    "  init-db [--demo [--org CÓDIGO]]\n"
    "                   cria o banco de dados e o seu esquema; recusa quando o banco já existe.\n"
    "                   --demo inclui uma organização de demonstração (código FEBRABAN CÓDIGO, de 4\n"
    "                   algarismos; 3248, 0392 e 0777 recebem os dados da sua própria tela de\n"
    "                   lançamentos) e prepara a estação: a porta LPT1 imprime em impressora.prn, ao\n"
    "                   lado do caixa.ini\n"
    "  set-db-password  lê da entrada padrão a senha do administrador do banco de dados e a guarda,\n"
    "                   embaralhada, no caixa.ini da estação\n"
    "  add-user NOME (--admin | --group GRUPO)\n"
    "                   inclui um usuário no arquivo de usuários do programa (RDusers.RDA, ao lado do\n"
    "                   caixa.ini); a senha é lida duas vezes da entrada padrão\n"
    "  barcode [--org CÓDIGO] [--current-year AAAA] [--today DD/MM/AAAA] [--bankslip] TEXTO\n"
    "                   confere e lê um código de guia como a tela de lançamentos; imprime JSON\n"
    "  febraban --date DD/MM/AAAA (--desk N --operator N | --unified) [--include-r] [--company-only]\n"
    "           [--today DD/MM/AAAA] [--yes] --out ARQUIVO\n"
    "                   gera o arquivo de lote de pagamentos FEBRABAN do dia; imprime JSON\n"
    "  print-view [--last N] [ARQUIVO]\n"
    "                   mostra um arquivo de impressora (uma porta mapeada para um arquivo) como a\n"
    "                   impressora de comprovantes o imprime, um bloco por impressão; sem ARQUIVO, o\n"
    "                   arquivo para onde vai a porta desta estação\n"
    "  report NOME [opções] [--yes] --out ARQUIVO.pdf\n"
    "                   gera um relatório como as janelas de relatório o preparam; imprime JSON.\n"
    "                   NOME e opções:\n"
    "                     lancamentos | codigo-barras | resumo   --desk N --operator N --date DD/MM/AAAA\n"
    "                     valor          [--min VALOR] [--max VALOR] [--from DD/MM/AAAA] [--to DD/MM/AAAA]\n"
    "                     contribuinte   [--tax N] [--year AAAA] [--taxpayer N] [--from DD/MM/AAAA] [--to DD/MM/AAAA]\n"
    "                     hulb           --from DD/MM/AAAA --to DD/MM/AAAA\n"
    "                     diferencas     --from DD/MM/AAAA --to DD/MM/AAAA (as conferências do caixa\n"
    "                                    no fechamento)\n"
    "                     pix            --from DD/MM/AAAA --to DD/MM/AAAA (os recebimentos por PIX\n"
    "                                    com os seus identificadores, para conferir com o extrato)\n"
    "  backup --out PASTA [--verbose]\n"
    "                   faz o backup do banco de dados em PASTA/ORV.FBK, que só é substituído por um\n"
    "                   backup completo; recusado enquanto houver usuários conectados ao programa;\n"
    "                   imprime JSON\n"
    "  restore --from ARQUIVO --yes [--verbose]\n"
    "                   substitui o banco de dados pelo backup ARQUIVO; o banco fica como estava, a não\n"
    "                   ser que a restauração inteira dê certo sem ninguém conectado; imprime JSON\n"
    "  upgrade-db [--backup-dir PASTA]\n"
    "                   leva o banco de dados à versão de esquema de que este programa precisa, depois\n"
    "                   de um backup conferido; recusado enquanto houver outra conexão; pode ser\n"
    "                   executado de novo sem risco\n"
    "  db-version       mostra a versão de esquema do banco de dados e a do programa; imprime JSON\n"
    "  verify [--from DD/MM/AAAA] [--to DD/MM/AAAA] [--desk N] [--head ARQUIVO]\n"
    "                   confere o diário de eventos: as cadeias, as assinaturas, os lançamentos, os\n"
    "                   valores pagos e os lotes contra os seus eventos, os fechamentos e os totais\n"
    "                   perpétuos; --head confere as cabeças gravadas ao lado do arquivo diário;\n"
    "                   imprime JSON, e uma linha por divergência na saída de erros; termina com 0\n"
    "                   sem divergência, 1 com divergências\n"
    "         [--trust ARQUIVO.pub]\n"
    "                   aceita um evento só quando a chave que o assinou tem certificado válido da\n"
    "                   chave do tesouro ARQUIVO.pub; sem --trust, diz que as chaves não foram\n"
    "                   conferidas; lista cada chave que assinou (JSON \"keys\" e na saída de erros)\n"
    "         [--checkpoints ARQUIVO]...\n"
    "                   confere que a cadeia global ainda passa por cada marco do ARQUIVO (SELOS.txt,\n"
    "                   uma caixa de correio mbox, uma pasta de mensagens .eml ou selos digitados do\n"
    "                   cupom, \"MARCO 1234 0123456789ABCDEF\"); repita a opção para vários arquivos; um\n"
    "                   arquivo sem marco legível é erro de uso (2), como um --head sem selo legível\n"
    "  checkpoint-mail --server SERVIDOR --from ENDEREÇO [--port PORTA] [--user USUÁRIO]\n"
    "                   grava na seção [Marcos] do caixa.ini a conta com que a estação envia os\n"
    "                   marcos ao e-mail do controle interno; com --user, a senha é lida da entrada\n"
    "                   padrão e guardada embaralhada\n"
    "  pix --amount VALOR [--txid ID] [--png ARQUIVO]\n"
    "                   imprime o código PIX (BR Code) que o caixa mostraria para VALOR, com os\n"
    "                   parâmetros PIX do banco de dados; --txid o identificador (de 1 a 25 letras e\n"
    "                   algarismos; sem ele, ***); --png grava também a imagem do QR Code\n"
    "  treasury-key init --out ARQUIVO\n"
    "                   cria o par de chaves do tesouro: ARQUIVO guarda a chave privada protegida por\n"
    "                   uma frase-senha (lida duas vezes da entrada padrão, de 12 caracteres ou\n"
    "                   mais), ARQUIVO.pub a chave pública e a sua impressão; nunca substitui um\n"
    "                   arquivo; as duas ficam com o administrador, fora das estações\n"
    "  enroll-station --treasury-key ARQUIVO --fingerprint \"XXXX XXXX ...\" [--station NOME]\n"
    "                   certifica, com a chave do tesouro (frase-senha lida da entrada padrão), a\n"
    "                   chave de estação dessa impressão, antes ou depois do seu primeiro evento\n"
    "  revoke-station --treasury-key ARQUIVO --fingerprint \"XXXX XXXX ...\"\n"
    "                 [--from \"DD/MM/AAAA HH:MM:SS\"]\n"
    "                   revoga a chave de estação a partir de --from (padrão: agora): os eventos que\n"
    "                   ela assinar desse momento em diante não são mais aceitos por verify --trust\n"
    "  station-user add NOME --role operador|supervisor | list | remove NOME | password NOME\n"
    "               [--owner-file ARQUIVO]\n"
    "                   usuários de estação num servidor Firebird: add cria NOME no servidor com o\n"
    "                   papel CAIXA_OPERADOR ou CAIXA_SUPERVISOR e grava no caixa.ini (--config) as\n"
    "                   chaves UsuarioBD, SenhaBD (uma senha nova, embaralhada) e PapelBD; password\n"
    "                   troca a senha e regrava o caixa.ini; list imprime JSON. O usuário e a senha do\n"
    "                   proprietário do banco são lidos em duas linhas da entrada padrão, ou de\n"
    "                   --owner-file (um arquivo que só o dono lê); nunca ficam na estação\n"
    "  painel [--date DD/MM/AAAA] --json\n"
    "                   o painel da tesouraria: os lotes da data (padrão: hoje) e os ainda abertos,\n"
    "                   caixa a caixa, com recibos, recebido em dinheiro, cheque, PIX e outros,\n"
    "                   estornos, dinheiro esperado, contado e diferença, e o total; imprime JSON\n"
    "  export-audit --from DD/MM/AAAA --to DD/MM/AAAA --out ARQUIVO.zip [--treasury-key ARQUIVO]\n"
    "               [--selos SELOS.txt]\n"
    "                   grava o pacote de auditoria do período (no máximo 366 dias): o diário de\n"
    "                   eventos, os lotes, lançamentos, fechamentos, chaves e restaurações em CSV,\n"
    "                   os marcos de --selos (padrão: o SELOS.txt ao lado do caixa.ini) e o\n"
    "                   LEIAME.txt que os descreve, com um manifesto\n"
    "                   assinado pela chave do tesouro (frase-senha lida da entrada padrão) ou, sem\n"
    "                   --treasury-key, pela chave desta estação; confira-o com tools/verificar-pacote\n";

// The demonstration station starts without the port warning and prints where a newcomer can read it: its
// port goes to a file beside caixa.ini (print-view shows it). Keys already set are kept.
void setUpDemoStation(const Invocation& inv, const QString& database, AdminIo& io)
{
    using namespace caixaIni;
    // The same ini file that connectionSettings and initDb read, so the station name matches the
    // one given to createSchema.
    StationConfig station = StationConfig::forFile(configFilePath(inv));
    IniFile& ini = station.file();
    // The database key receives the path just created only when the station has none; the FEBRABAN
    // folder key is created empty and the printer port key as LPT1 under the same rule.
    ini.readOrCreate(section, databaseKey, database);
    ini.readOrCreate(section, febrabanFolderKey, QString());
    ini.readOrCreate(section, printerPortKey, QStringLiteral("LPT1"));
    // The station's port is kept under a key named after the station itself; an empty or
    // unrecognized value is replaced by LPT1 and written back.
    QString port = ini.value(section, station.stationName()).value_or(QString());
    if (!isPrinterPortName(port)) {
        port = QStringLiteral("LPT1");
        ini.setValue(section, station.stationName(), port);
    }
    // The port's target lives in PrinterPortMap's section; only an empty target is set, to
    // impressora.prn in the ini file's own folder, so a port already mapped keeps its destination.
    QString target = ini.value(PrinterPortMap::iniSection, port).value_or(QString());
    if (target.isEmpty()) {
        target = QFileInfo(ini.path()).absoluteDir().filePath(QStringLiteral("impressora.prn"));
        ini.setValue(PrinterPortMap::iniSection, port, target);
    }
    // Tells the newcomer where the printouts land, which is the file print-view reads when given
    // no file.
    io.out << "Estação " << station.stationName() << ": a porta de impressora " << port << " imprime em "
           << target << Qt::endl;
}

// Creates the database and its schema. With --demo it also loads the demonstration scripts, moves
// the demonstration organization to --org when given, seals a journal baseline and prepares the
// station. Exit status is 0 on success; after a failure it is 1, once whatever this run created
// has been removed.
int initDb(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.flags = {QStringLiteral("demo")}, .valued = {QStringLiteral("org")}});
    const bool demo = line.isSet(QStringLiteral("demo"));
    QString org = line.value(QStringLiteral("org"));
    // --org without --demo is a usage error; fourDigits then reads the value again and accepts
    // only exactly four digits.
    if (!org.isEmpty() && !demo)
        line.fail(QStringLiteral("--org só vale junto com --demo."));
    if (!org.isEmpty())
        org = line.fourDigits(QStringLiteral("org"));

    const ConnectionSettings settings = connectionSettings(inv);
    // A database left half-built (a full disk, a failed script) would be refused by the next init-db as
    // "already exists": what this run created goes again when it fails.
    const bool existed = QFileInfo::exists(settings.database);
    // Deletes only a regular file that is not a symlink and did not exist before; a failed removal
    // is reported but does not change the exit status.
    auto removeWhatWasCreated = [&] {
        const QFileInfo left(settings.database);
        if (!existed && left.isFile() && !left.isSymLink() && !QFile::remove(settings.database))
            io.err << "init-db: Não foi possível remover o banco de dados incompleto " << settings.database
                   << '.' << Qt::endl;
    };
    // An existing local file is refused before any connection is made; a remote name skips this
    // refusal.
    if (existed && !Database::isRemote(settings.database)) {
        io.err << "init-db: O banco de dados " << settings.database << " já existe; nada foi feito."
               << Qt::endl;
        return 1;
    }
    const QString notCreated =
        QStringLiteral("Não foi possível criar o banco de dados %1.").arg(settings.database);
    std::unique_ptr<Database> db;
    try {
        db = Database::create(settings);
    } catch (const DatabaseError& e) {
        // A failure to create also runs the clean-up, since create may have left a file behind.
        io.err << "init-db: " << withEngineText(notCreated, e) << Qt::endl;
        removeWhatWasCreated();
        return 1;
    }
    try {
        // createSchema is given the station name read from the ini file.
        schema::createSchema(*db, StationConfig::forFile(configFilePath(inv)).stationName());
        if (demo) {
            // The base demonstration script must run first, since the organization update below
            // reads and rewrites the rows it inserts.
            runSqlScript(*db, builtInScript(QStringLiteral("demo")));
            if (!org.isEmpty()) {
                // The demonstration's tax-code links belong to the demonstration organization.
                WriteScope scope(*db);
                // The old code is read before controle is changed because the second UPDATE finds
                // the tributos_receita links by that old code; run after the first UPDATE, it
                // would find the new code and move no link.
                const QString demoOrg = db->queryOne(QStringLiteral("SELECT ct_cod_febraban FROM controle "
                                                                    "WHERE ct_codigo = 1"))
                                            ->toString(u"ct_cod_febraban");
                db->exec(QStringLiteral("UPDATE controle SET ct_cod_febraban = :p_org WHERE ct_codigo = 1"),
                         {{"p_org", org}});
                db->exec(QStringLiteral("UPDATE tributos_receita SET tr_cod_febraban = :p_org "
                                        "WHERE tr_cod_febraban = :p_demo"),
                         {{"p_org", org}, {"p_demo", demoOrg}});
                // Committed before the next script runs, so the organization-specific data sees
                // the new code.
                scope.commit();
                // The client-variant organizations read their slips and work out their charges from data
                // of their own: revenues, links by guide code, indices, amnesties.
                if (Organization(org).isClientVariant())
                    runSqlScript(*db, builtInScript(QStringLiteral("demo_") + org));
            }
            // The PIX demonstration data is loaded for every --demo run, with or without --org.
            runSqlScript(*db, builtInScript(QStringLiteral("demo_pix")));
            // The demonstration's batches came with no events: sealed as a baseline, as an upgrade seals a
            // treasury's own, so that a later change to them is named.
            WriteScope scope(*db);
            // Sealed after all the demonstration scripts, so the baseline covers the batches they
            // created.
            journal::sealBaseline(*db);
            scope.commit();
        }
    } catch (const std::exception& e) {
        // Database errors also show where they happened; any other exception shows only its own
        // text.
        if (const auto* error = dynamic_cast<const DatabaseError*>(&e))
            io.err << "init-db: " << withEngineText(notCreated, *error) << "\n  em: " << error->where()
                   << Qt::endl;
        else
            io.err << "init-db: " << notCreated << ' ' << QString::fromUtf8(e.what()) << Qt::endl;
        // A failure to drop is swallowed so the error already reported stays the one the user
        // sees.
        try {
            db->drop();
        } catch (const DatabaseError&) {
        }
        // The connection is released before removeWhatWasCreated tries to delete the file.
        db.reset();
        removeWhatWasCreated();
        return 1;
    }
    io.out << "Banco de dados criado: " << settings.database << (demo ? " (com dados de demonstração)" : "")
           << Qt::endl;
    // The station is prepared only once the database exists, so a failed run leaves the ini file
    // untouched.
    if (demo)
        setUpDemoStation(inv, settings.database, io);
    return 0;
}

// Reads one line of standard input as the password; any positional argument is refused with the
// passwordNotOnCommandLine text, and an empty line or end of input exits 1.
int setDbPassword(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.extraArguments = passwordNotOnCommandLine});
    const QString password = io.in.readLine();
    if (password.isEmpty()) {
        io.err << "set-db-password: Nenhuma senha na entrada padrão." << Qt::endl;
        return 1;
    }
    StationConfig station = StationConfig::forFile(configFilePath(inv));
    // Stored in the station's ini file; the usage text describes it as kept scrambled.
    station.setDatabasePassword(password);
    io.out << "Senha guardada em " << QFileInfo(configFilePath(inv)).absoluteFilePath() << Qt::endl;
    return 0;
}

} // namespace

// Returns 0, 1 or 2 as documented in the header.
int runAdmin(const QStringList& arguments, AdminIo io)
{
    using Command = std::function<int(const Invocation&, AdminIo&)>;
    // Built once on the first call; the keys are matched exactly, so command names are
    // case-sensitive.
    static const std::map<QString, Command> commands = {
        {QStringLiteral("init-db"), initDb},           {QStringLiteral("set-db-password"), setDbPassword},
        {QStringLiteral("add-user"), addUserCommand},  {QStringLiteral("barcode"), barcodeCommand},
        {QStringLiteral("febraban"), febrabanCommand}, {QStringLiteral("print-view"), printViewCommand},
        {QStringLiteral("report"), reportCommand},
        {QStringLiteral("backup"), backupCommand},
        {QStringLiteral("restore"), restoreCommand},
        {QStringLiteral("upgrade-db"), upgradeDbCommand},
        {QStringLiteral("db-version"), dbVersionCommand},
        {QStringLiteral("verify"), verifyCommand},
        {QStringLiteral("checkpoint-mail"), checkpointMailCommand},
        {QStringLiteral("pix"), pixCommand},
        {QStringLiteral("treasury-key"), treasuryKeyCommand},
        {QStringLiteral("enroll-station"), enrollStationCommand},
        {QStringLiteral("revoke-station"), revokeStationCommand},
        {QStringLiteral("station-user"), stationUserCommand},
        {QStringLiteral("painel"), panelCommand},
        {QStringLiteral("export-audit"), exportAuditCommand},
    };
    try {
        // --help or -h anywhere, even among a command's own options, prints the usage and skips
        // all parsing.
        if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
            io.out << usageText;
            return 0;
        }
        // The empty command name leaves global errors unprefixed. The rest mode stops option
        // parsing at the first positional argument, so everything after the command name reaches
        // that command's own parser untouched.
        const CommandLine line(QString(), arguments,
                               {.valued = {QStringLiteral("config"), QStringLiteral("database")},
                                .arguments = {QStringLiteral("o comando")},
                                .required = 1,
                                .rest = true});
        // The Invocation keeps --config and --database as given, empty when absent; configFilePath
        // and connectionSettings supply the defaults later.
        const Invocation inv{line.value(QStringLiteral("config")), line.value(QStringLiteral("database")),
                             line.argument(0), line.arguments().mid(1)};
        const auto it = commands.find(inv.command);
        if (it == commands.end())
            line.fail(QStringLiteral("Comando desconhecido: %1.").arg(inv.command));
        return it->second(inv, io);
    } catch (const UsageError& e) {
        // The usage text ends without Qt::endl, so the stream is flushed explicitly before
        // returning.
        io.err << "orv-caixa-admin: " << e.what() << "\n\n" << usageText;
        io.err.flush();
        return 2;
    } catch (const DatabaseError& e) {
        // Any database error that escapes a command is reported with the engine's own text.
        io.err << "orv-caixa-admin: "
               << withEngineText(QStringLiteral("O comando não foi concluído: erro no banco de dados."), e)
               << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        io.err << "orv-caixa-admin: " << QString::fromStdString(e.what()) << Qt::endl;
        return 1;
    }
}

} // namespace orv
