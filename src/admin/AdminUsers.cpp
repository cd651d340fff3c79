// add-user NAME [--admin] [--group GROUP]: a user of the program's own access control, for scripted installs
// and for getting back in when no administrator can log in. The password is read twice from standard input
// (one line each, the same normalisation as the login form: trimmed, upper case); it never comes from the
// command line, where other users of the machine and the shell's history would see it.

#include "admin/AdminCommands.h"
#include "admin/HiddenTyping.h"

#include "access/UserStore.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace orv::admin {

namespace {

struct AddUserOptions
{
    QString name;
    QString group;
    bool administrator = false;
};

AddUserOptions parseAddUser(const Invocation& inv)
{
    const CommandLine line(inv, {.flags = {QStringLiteral("admin")},
                                 .valued = {QStringLiteral("group")},
                                 .arguments = {QStringLiteral("o nome do usuário")},
                                 .required = 1,
                                 .extraArguments = passwordNotOnCommandLine});
    const AddUserOptions parsed{line.argument(0), line.value(QStringLiteral("group")),
                                line.isSet(QStringLiteral("admin"))};
    if (!parsed.administrator && parsed.group.isEmpty())
        line.fail(QStringLiteral("Um usuário que não é administrador precisa de --group GRUPO."));
    return parsed;
}

// The password typed twice; nullopt after telling why not.
std::optional<QString> readPassword(AdminIo& io)
{
    const HiddenTyping hidden(io.in);
    auto line = [&](const char* prompt) {
        if (hidden.active())
            io.err << prompt << Qt::flush;
        const QString text = io.in.readLine();
        if (hidden.active())
            io.err << Qt::endl;
        return text;
    };
    const QString password = line("Senha: ");
    const QString again = line("Repita a senha: ");
    if (access::normalized(password).isEmpty()) {
        io.err << "add-user: Nenhuma senha na entrada padrão." << Qt::endl;
        return std::nullopt;
    }
    if (access::normalized(password) != access::normalized(again)) {
        io.err << "add-user: As duas senhas são diferentes." << Qt::endl;
        return std::nullopt;
    }
    return password;
}

QString refusalOf(access::EditError error, const AddUserOptions& options)
{
    switch (error) {
    case access::EditError::DuplicateName:
        return QStringLiteral("Já existe um usuário chamado %1.").arg(access::normalized(options.name));
    case access::EditError::UnknownGroup:
        return QStringLiteral("Não existe o grupo %1; cadastre-o em Configurações > Usuários, no programa.")
            .arg(access::normalized(options.group));
    default:
        return access::editErrorText(error);
    }
}

} // namespace

int addUserCommand(const Invocation& inv, AdminIo& io)
{
    const AddUserOptions options = parseAddUser(inv);
    access::UserStore store(QDir(stationFolder(inv)).filePath(QString::fromUtf16(access::userFileName)));
    if (!store.usable()) {
        io.err << "add-user: O arquivo de usuários não pôde ser lido ou foi alterado fora do sistema, e "
                  "ficou como estava; mova-o para outro lugar para começar um novo.\n  "
               << store.problem() << Qt::endl;
        return 1;
    }
    const std::optional<QString> password = readPassword(io);
    if (!password)
        return 1;
    const access::EditError error =
        options.administrator && options.group.isEmpty()
            ? access::addAdministrator(store, options.name, *password)
            : store.addUser(options.name, options.group, *password, options.administrator);
    if (error != access::EditError::None) {
        io.err << "add-user: " << refusalOf(error, options) << Qt::endl;
        return 1;
    }
    QString reason;
    if (!store.save(&reason)) {
        io.err << "add-user: Não foi possível gravar " << store.filePath() << ": " << reason << Qt::endl;
        return 1;
    }
    io.out << "Usuário " << access::normalized(options.name)
           << (options.administrator ? " (administrador)" : "") << " incluído em " << store.filePath()
           << Qt::endl;
    return 0;
}

} // namespace orv::admin
