/*
 * Runs the checkpoint-mail command. It checks --server, --from and --port into a MailAccount. When
 * --user is given, it also reads a password from standard input. It then saves the account through
 * saveCheckpointAccount into the station's ini file. Exit status is 0 when saved and 1 for an
 * empty or unstorable password or an ini file error; a bad option stops with a usage error.
 */
#include "admin/AdminCommands.h"

#include "admin/HiddenTyping.h"
#include "cashier/checkpoint/CheckpointKeeper.h"
#include "common/IniFile.h"
#include "tools/mail/MailMessage.h"

using namespace Qt::StringLiterals;

namespace orv::admin {

// The account the station e-mails its checkpoints with, kept in caixa.ini's [Marcos]; the password, read
// from standard input when --user is given, is kept scrambled.
int checkpointMailCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.valued = {u"server"_s, u"port"_s, u"from"_s, u"user"_s},
                                 .extraArguments = passwordNotOnCommandLine});
    mail::MailAccount account;
    account.name = u"ORV - CAIXA"_s;
    account.server = line.required(u"server"_s);
    account.address = line.required(u"from"_s);
    // The port is stored as text; without --port the account uses 25.
    account.port = line.isSet(u"port"_s) ? QString::number(*line.number<int>(u"port"_s)) : u"25"_s;
    if (account.port.toInt() > 65535)
        line.fail(u"--port espera um número inteiro maior que zero."_s);
    try {
        // --from must parse to exactly one address; a parse failure becomes a usage error carrying
        // the mail library's own text.
        if (mail::parseAddressList(account.address).size() != 1)
            line.fail(u"--from espera um endereço de e-mail."_s);
    } catch (const mail::MailError& error) {
        line.fail(u"--from: "_s + error.text());
    }
    if (line.isSet(u"user"_s)) {
        account.authentication = true;
        account.user = line.required(u"user"_s);
        const HiddenTyping hidden(io.in);
        // The prompt and its closing line break are written only while hidden typing is active, so
        // input read without it prints nothing extra.
        if (hidden.active())
            io.err << "Senha: " << Qt::flush;
        account.password = io.in.readLine();
        if (hidden.active())
            io.err << Qt::endl;
        if (account.password.isEmpty()) {
            io.err << "checkpoint-mail: Nenhuma senha na entrada padrão." << Qt::endl;
            return 1;
        }
    }
    IniFile file(configFilePath(inv));
    try {
        cashier::saveCheckpointAccount(file, account);
    } catch (const std::invalid_argument&) {
        io.err << "checkpoint-mail: A senha só pode ter caracteres do Windows-1252." << Qt::endl;
        return 1;
    } catch (const IniFileError& error) {
        io.err << "checkpoint-mail: " << error.what() << Qt::endl;
        return 1;
    }
    io.err << "checkpoint-mail: Conta dos marcos gravada em " << file.path() << " (seção [Marcos])."
           << Qt::endl;
    return 0;
}

} // namespace orv::admin
