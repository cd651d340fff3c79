// export-audit: the auditor's package of a period, signed by the treasury's key (its passphrase read from
// standard input) or by this station's.

#include "admin/AdminCommands.h"
#include "admin/TreasuryPassphrase.h"

#include "tools/audit/AuditPackage.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv::admin {

namespace {

QString instantText(const QDateTime& utc)
{
    // An invalid instant prints a placeholder instead of a date; a valid one is shown in local
    // time.
    return utc.isValid() ? utc.toLocalTime().toString(u"dd/MM/yyyy HH:mm:ss"_s) : u"(desconhecido)"_s;
}

} // namespace

// Builds an audit::ExportRequest from the options, attaches to the database, exports the package
// and prints a summary. It returns 1 when a step such as the passphrase, the connection or the
// export fails, and 0 once the package is written.
int exportAuditCommand(const Invocation& inv, AdminIo& io)
{
    const QString command = u"export-audit"_s;
    const CommandLine line(inv, {.valued = {u"from"_s, u"to"_s, u"out"_s, u"treasury-key"_s, u"selos"_s},
                                 .extraArguments = passwordNotOnCommandLine});
    audit::ExportRequest request;
    request.from = line.date(u"from"_s);
    request.to = line.date(u"to"_s);
    if (!request.from.isValid())
        line.fail(u"Falta a opção --from."_s);
    if (!request.to.isValid())
        line.fail(u"Falta a opção --to."_s);
    // Each date is checked for presence before the period as a whole is checked.
    if (const QString problem = audit::periodProblem(request.from, request.to); !problem.isEmpty())
        line.fail(problem);
    request.outputPath = QFileInfo(line.required(u"out"_s)).absoluteFilePath();
    // An explicit --selos must name an existing file. Without it, SELOS.txt beside the settings
    // file is used when present; otherwise the request carries no seals file.
    if (line.isSet(u"selos"_s)) {
        request.sealsFile = QFileInfo(line.required(u"selos"_s)).absoluteFilePath();
        if (!QFileInfo(request.sealsFile).isFile())
            line.fail(u"--selos: %1 não é um arquivo."_s.arg(request.sealsFile));
    } else if (const QFileInfo beside(QFileInfo(configFilePath(inv)).absoluteDir(), u"SELOS.txt"_s);
               beside.isFile()) {
        // The station keeps its seals beside its settings unless it keeps a daily log elsewhere.
        request.sealsFile = beside.absoluteFilePath();
    }
    // Declared outside the branch so the passphrase object lives until the export has finished
    // with request.treasuryPassphrase.
    std::unique_ptr<Passphrase> passphrase;
    if (line.isSet(u"treasury-key"_s)) {
        request.treasuryKeyPath = QFileInfo(line.required(u"treasury-key"_s)).absoluteFilePath();
        passphrase = readPassphrase(io, command, false);
        // A null result ends the command with exit code 1.
        if (!passphrase)
            return 1;
        request.treasuryPassphrase = passphrase->bytes();
    }

    const ConnectionSettings settings = connectionSettings(inv);
    std::unique_ptr<Database> db;
    try {
        db = Database::attach(settings);
    } catch (const DatabaseError& e) {
        io.err << command << ": " << cannotOpen(settings.database, e) << Qt::endl;
        return 1;
    }
    // Progress is drawn only on a terminal, because it rewrites one line with carriage returns and
    // the ANSI erase-to-end-of-line sequence.
    if (::isatty(STDERR_FILENO) == 1)
        request.progress = [&io](int done, int total, const QString& step) {
            // Example: 3 of 12 steps prints " 25%". max(total, 1) avoids a division by zero when
            // there are no steps, and the line is erased once done equals total.
            io.err << u"\rexport-audit: %1% %2\x1b[K"_s.arg(done * 100 / std::max(total, 1), 3).arg(step)
                   << (done == total ? u"\r\x1b[K"_s : QString()) << Qt::flush;
        };
    audit::ExportResult result;
    // An export failure and a database failure each end with a message and exit code 1.
    try {
        result = audit::exportPackage(*db, request);
    } catch (const audit::ExportError& e) {
        io.err << command << ": " << e.message() << Qt::endl;
        return 1;
    } catch (const DatabaseError& e) {
        io.err << command << ": " << withEngineText(u"Não foi possível ler o banco de dados."_s, e)
               << Qt::endl;
        return 1;
    }
    io.out << "Pacote de auditoria gravado: " << result.path << "\n"
           << "  período: " << request.from.toString(u"dd/MM/yyyy"_s) << " a "
           << request.to.toString(u"dd/MM/yyyy"_s) << "\n"
           << "  eventos do diário: " << result.events << "; lotes: " << result.batches
           << "; lançamentos: " << result.receipts << "; fechamentos: " << result.closings
           << "; marcos: " << result.checkpoints << "\n"
           << "  marcos de: " << (request.sealsFile.isEmpty() ? u"(nenhum arquivo de selos: use --selos)"_s
                                                              : request.sealsFile)
           << "\n"
           << "  manifesto assinado pela chave " << (result.signedByTreasury ? "do tesouro" : "desta estação")
           << " (impressão " << result.signerFingerprint << ")\n";
    // Each restore that lost data is listed with its global event number and its time span.
    for (const audit::LostWindow& lost : std::as_const(result.lostWindows))
        io.out << "  restauração (evento global " << lost.globalEvent << ") perdeu o que foi gravado de "
               << instantText(lost.from) << " a " << instantText(lost.to) << "\n";
    io.out << "Confira-o com: python3 verificar-pacote " << QFileInfo(result.path).fileName()
           << " --tesouro tesouro.pub" << Qt::endl;
    // This is only a warning: the package is already written and the command still returns 0.
    if (result.signerUnregistered)
        io.err << command
               << ": a chave desta estação nunca assinou um evento neste banco de dados: o "
                  "verificador não a reconhece. Assine o pacote com --treasury-key."
               << Qt::endl;
    return 0;
}

} // namespace orv::admin
