/*
 * Writes a FEBRABAN batch file for one desk and operator on a date, or a unified one, then prints
 * a one-line JSON summary. The options are checked first in parseOptions, then the organization
 * row (ct_codigo 1) is read. requestFor turns both into a BatchFileRequest, GeradorLoteFebraban
 * writes the file, and report turns its outcome into the exit status. Whether an existing file is
 * replaced is left to the generator, through a FixedAnswerPrompter set from --yes.
 */
#include "admin/AdminCommands.h"

#include "common/Clock.h"
#include "data/Organization.h"
#include "febraban/generator/GeradorLoteFebraban.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace orv::admin {

namespace {

using namespace orv::febraban;

// Options as given: desk and operator stay empty when left out, and today is an invalid date when
// --today is not given.
struct FebrabanOptions
{
    QDate date;
    std::optional<int> desk;
    std::optional<int> operatorCode;
    bool unified = false;
    bool includeRegistrations = false;
    bool companyOnly = false;
    QDate today;
    bool replace = false;
    QString out;
};

// Every value is converted before any rule is checked, so a badly written number or date fails
// with its own message first; --out is read last.
FebrabanOptions parseOptions(const CommandLine& line)
{
    FebrabanOptions o;
    o.date = line.date(QStringLiteral("date"));
    o.desk = line.number<int>(QStringLiteral("desk"));
    o.operatorCode = line.number<int>(QStringLiteral("operator"));
    o.unified = line.isSet(QStringLiteral("unified"));
    o.includeRegistrations = line.isSet(QStringLiteral("include-r"));
    o.companyOnly = line.isSet(QStringLiteral("company-only"));
    o.today = line.date(QStringLiteral("today"));
    o.replace = line.isSet(QStringLiteral("yes"));
    if (!o.date.isValid())
        line.fail(QStringLiteral("Falta a opção --date."));
    // This is an exclusive choice. With --unified, neither --desk nor --operator may be given;
    // without it, both must be. For example, --desk 3 alone fails, and so does --unified --desk 3.
    if (o.unified ? (o.desk || o.operatorCode) : !(o.desk && o.operatorCode))
        line.fail(QStringLiteral("Informe --desk e --operator, ou --unified."));
    o.out = line.required(QStringLiteral("out"));
    return o;
}

// An unset desk or operator becomes 0, which only a unified request carries. When --today is
// given, it stands in for the clock's date. This can still fail with a usage error after the
// database was read, since whether --include-r or --company-only applies depends on the
// organization's code.
BatchFileRequest requestFor(const FebrabanOptions& o, const Row& organization, const CommandLine& line)
{
    BatchFileRequest r;
    r.kind = o.unified ? FileKind::Unificado : FileKind::Individual;
    r.desk = o.desk.value_or(0);
    r.operatorCode = o.operatorCode.value_or(0);
    r.date = o.date;
    r.includeRegistrations = o.includeRegistrations;
    r.content = o.companyOnly ? Content::SomenteEmpresa : Content::Completo;
    r.path = QFileInfo(o.out).absoluteFilePath();
    r.today = o.today.isValid() ? o.today : Clock::today();
    r.orgCode = organization.toString(u"ct_cod_febraban");
    r.orgAcronym = organization.toString(u"ct_sigla");
    const bool variant = Organization(r.orgCode).writesVariantFebrabanBatch();
    if (variant && o.includeRegistrations)
        line.fail(QStringLiteral("--include-r não se aplica à organização %1.").arg(r.orgCode));
    if (!variant && o.companyOnly)
        line.fail(QStringLiteral("--company-only só se aplica à organização 3248."));
    return r;
}

// Returned as text, so the JSON total holds exactly the rounded digits rather than a
// floating-point number.
QString twoDecimals(Money amount)
{
    return amount.rounded(2).toPlainString().chopped(2);
}

// The box's text with the error's own text, which a server gives over several lines.
QString oneLine(const BatchFileResult& failure)
{
    QString text = failure.message;
    // The message may already end with the engine's text, and appending it would repeat it.
    // simplified() then turns line breaks and runs of spaces into single spaces, so "Falha" with
    // "a\nb" becomes "Falha a b".
    if (!text.endsWith(failure.errorText))
        text += u' ' + failure.errorText;
    return text.simplified();
}

// Only a generated file reaches the JSON summary. Every other outcome prints one line to standard
// error and gives exit status 1, and Declined is worded as a file already there that --yes would
// replace.
int report(const BatchFileResult& result, const BatchFileRequest& request, AdminIo& io)
{
    switch (result.outcome) {
    case Outcome::Generated:
        break;
    case Outcome::Declined:
        io.err << "febraban: " << request.path << " já existe; --yes o substitui." << Qt::endl;
        return 1;
    case Outcome::NothingSelected:
        io.err << result.message << Qt::endl;
        return 1;
    case Outcome::Failed:
        io.err << "febraban: " << oneLine(result) << Qt::endl;
        return 1;
    }
    const QJsonObject json{{QStringLiteral("selected"), result.selected},
                           {QStringLiteral("written"), result.written},
                           {QStringLiteral("notWritten"), result.notWritten},
                           {QStringLiteral("total"), twoDecimals(result.total)},
                           {QStringLiteral("path"), request.path}};
    io.out << QJsonDocument(json).toJson(QJsonDocument::Compact) << Qt::endl;
    return 0;
}

} // namespace

int febrabanCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(
        inv, {.flags = {QStringLiteral("unified"), QStringLiteral("include-r"),
                        QStringLiteral("company-only"), QStringLiteral("yes")},
              .valued = {QStringLiteral("date"), QStringLiteral("desk"), QStringLiteral("operator"),
                         QStringLiteral("today"), QStringLiteral("out")}});
    // Parsed before the database is attached, so wrong usage never waits on a connection.
    const FebrabanOptions options = parseOptions(line);
    const ConnectionSettings settings = connectionSettings(inv);
    std::unique_ptr<Database> db;
    std::optional<Row> organization;
    // A failure to attach and a failure to read the organization row are reported alike, through
    // cannotOpen.
    try {
        db = Database::attach(settings);
        organization = db->queryOne(
            QStringLiteral("SELECT ct_cod_febraban, ct_sigla FROM controle WHERE ct_codigo = :p_codigo"),
            {{"p_codigo", 1}});
    } catch (const DatabaseError& e) {
        io.err << "febraban: " << cannotOpen(settings.database, e) << Qt::endl;
        return 1;
    }
    // Without row 1 of controle there is no organization code or acronym for the request, so the
    // command stops with status 1.
    if (!organization) {
        io.err << "febraban: " << noOrganization << Qt::endl;
        return 1;
    }
    const BatchFileRequest request = requestFor(options, *organization, line);
    FixedAnswerPrompter prompter(options.replace); // the overwrite question is answered by --yes
    return report(GeradorLoteFebraban(*db, prompter).generate(request), request, io);
}

} // namespace orv::admin
