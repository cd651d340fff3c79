#pragma once

// What the commands of orv-caixa-admin share: the parsed command line and the station's settings.

#include "admin/AdminCli.h"
#include "data/Database.h"

#include <QCommandLineParser>
#include <QDate>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <stdexcept>

namespace orv::admin {

struct Invocation
{
    QString configFile; // --config
    QString database;   // --database
    QString command;
    QStringList options; // everything after the command
};

// Wrong usage: exit status 2 and the usage text.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What a command takes after its name.
struct Syntax
{
    QStringList flags{};      // options without a value: "yes" for --yes
    QStringList valued{};     // options with a value: "out" for --out FILE
    QStringList arguments{};  // what each positional argument is, in order, with its article: "o código"
    qsizetype required = 0;   // how many of them must be given
    bool rest = false;        // what follows the arguments is left as it is, options included
    QString extraArguments{}; // said of an argument too many instead of echoing it (a password)
};

// Said of an argument too many where a password may have been typed, so as not to echo it.
inline const QString passwordNotOnCommandLine =
    QStringLiteral("A senha é lida da entrada padrão, nunca da linha de comando.");

// A command line read by QCommandLineParser. Each wrong use is a UsageError worded alike for every command:
// "COMMAND: what is wrong".
class CommandLine
{
public:
    CommandLine(const QString& command, const QStringList& arguments, const Syntax& syntax);
    CommandLine(const Invocation& inv, const Syntax& syntax) : CommandLine(inv.command, inv.options, syntax)
    {
    }

    [[noreturn]] void fail(const QString& text) const;

    bool isSet(const QString& option) const { return m_parser.isSet(option); }
    // The last value given; empty when none.
    QString value(const QString& option) const { return m_parser.value(option); }
    // The options given, in order.
    QStringList optionNames() const { return m_parser.optionNames(); }
    // The value, which may be neither missing nor empty.
    QString required(const QString& option) const;
    // The positional argument; empty when left out.
    QString argument(qsizetype index) const { return m_parser.positionalArguments().value(index); }
    QStringList arguments() const { return m_parser.positionalArguments(); }

    // Every value given converted, the last one returned; one that `convert` refuses fails with
    // "--OPTION espera TAKES."
    template <typename Convert>
    auto converted(const QString& option, const QString& takes, Convert convert) const
        -> decltype(convert(QString()))
    {
        decltype(convert(QString())) last;
        for (const QString& text : m_parser.values(option)) {
            last = convert(text);
            if (!last)
                fail(QStringLiteral("--%1 espera %2.").arg(option, takes));
        }
        return last;
    }
    // DD/MM/YYYY; invalid when not given.
    QDate date(const QString& option) const;
    // Four digits (an organization code, a year); empty when not given.
    QString fourDigits(const QString& option) const;
    // Written in digits, above 0; `takes` words what the option takes when a value is refused.
    template <typename Int = qint64>
    std::optional<Int> number(const QString& option,
                              const QString& takes = QStringLiteral("um número inteiro maior que zero")) const
    {
        return converted(option, takes, [](const QString& text) -> std::optional<Int> {
            bool ok = false;
            const qint64 n = text.toLongLong(&ok);
            if (!ok || n <= 0 || n > std::numeric_limits<Int>::max() || !text.front().isDigit())
                return std::nullopt;
            return Int(n);
        });
    }

private:
    QString m_command;
    QCommandLineParser m_parser;
};

// The station's caixa.ini: --config, else caixa.ini in the program folder (ORV_CAIXA_DIR, the machine's
// folder of an installed copy, or the executable's).
QString configFilePath(const Invocation& inv);

// The folder of the station's files (caixa.ini, RDusers.RDA).
QString stationFolder(const Invocation& inv);

// The connection the program would use: --database, else the CaixaBD key, else ORV.FDB beside caixa.ini;
// read without creating or changing the file.
ConnectionSettings connectionSettings(const Invocation& inv);

// The organization row the program starts from (a login says the same).
inline const QString noOrganization =
    QStringLiteral("Não há nenhuma empresa cadastrada (CONTROLE, ct_codigo 1).");

// What could not be done in the administrator's words, then the engine's own text, on one line (a server
// gives its text over several) so that a scheduled job's log keeps the two together.
QString withEngineText(const QString& sentence, const DatabaseError& error);
// "Não foi possível abrir o banco de dados DB. " and the engine's text.
QString cannotOpen(const QString& database, const DatabaseError& error);

// Each returns the exit status: 0 done, 1 refused or failed; a UsageError for wrong usage.
int addUserCommand(const Invocation& inv, AdminIo& io);
int barcodeCommand(const Invocation& inv, AdminIo& io);
int febrabanCommand(const Invocation& inv, AdminIo& io);
int printViewCommand(const Invocation& inv, AdminIo& io);
int reportCommand(const Invocation& inv, AdminIo& io);
int backupCommand(const Invocation& inv, AdminIo& io);
int restoreCommand(const Invocation& inv, AdminIo& io);
// A command that writes into the database refuses one that this program may no longer write into (true,
// with the reason on standard error).
bool refuseWhenProgramTooOld(const ConnectionSettings& settings, const QString& command, AdminIo& io);
int upgradeDbCommand(const Invocation& inv, AdminIo& io);
int dbVersionCommand(const Invocation& inv, AdminIo& io);
int verifyCommand(const Invocation& inv, AdminIo& io);
int checkpointMailCommand(const Invocation& inv, AdminIo& io);
int pixCommand(const Invocation& inv, AdminIo& io);
int treasuryKeyCommand(const Invocation& inv, AdminIo& io);
int enrollStationCommand(const Invocation& inv, AdminIo& io);
int revokeStationCommand(const Invocation& inv, AdminIo& io);
int stationUserCommand(const Invocation& inv, AdminIo& io);
int panelCommand(const Invocation& inv, AdminIo& io);
int exportAuditCommand(const Invocation& inv, AdminIo& io);

} // namespace orv::admin
