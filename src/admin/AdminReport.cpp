/*
 * Renders one of the named reports to a PDF file and prints a one-line JSON summary. reportOptions
 * lists, for each report name, the options it takes and whether all of them are required.
 * parseOptions checks the command line against that table, produce picks the report function by
 * name, and reportCommand writes the PDF and the summary. An existing output file is kept unless
 * --yes is given.
 */
#include "admin/AdminCommands.h"

#include "common/Clock.h"
#include "common/Format.h"
#include "common/SafeFile.h"
#include "reports/catalog/BatchReports.h"
#include "reports/catalog/DrawerCountReports.h"
#include "reports/catalog/PeriodReports.h"
#include "reports/catalog/PixReports.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace orv::admin {

namespace {

using namespace orv::reports;

// Options as given: numbers left out stay 0, amounts an empty Money, and dates an invalid date.
struct ReportOptions
{
    QString name;
    std::optional<int> desk;
    std::optional<int> operatorCode;
    QDate date;
    QDate from;
    QDate to;
    Money minimum;
    Money maximum;
    qint64 tax = 0;
    qint64 year = 0;
    qint64 taxpayer = 0;
    bool replace = false;
    QString out;
};

struct ReportSyntax
{
    QStringList options;      // the options the report takes
    bool allRequired = false; // each of them must be given
};

const QStringList batchOptions{QStringLiteral("desk"), QStringLiteral("operator"), QStringLiteral("date")};
const QStringList periodOptions{QStringLiteral("from"), QStringLiteral("to")};

// The batch reports need desk, operator and date, and hulb, diferencas and pix need from and to;
// valor and contribuinte take any of theirs. Every list is nonempty, which optionList relies on.
const std::map<QString, ReportSyntax> reportOptions{
    {QStringLiteral("lancamentos"), {batchOptions, true}},
    {QStringLiteral("codigo-barras"), {batchOptions, true}},
    {QStringLiteral("resumo"), {batchOptions, true}},
    {QStringLiteral("valor"),
     {{QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("from"), QStringLiteral("to")}, false}},
    {QStringLiteral("contribuinte"),
     {{QStringLiteral("tax"), QStringLiteral("year"), QStringLiteral("taxpayer"), QStringLiteral("from"),
       QStringLiteral("to")},
      false}},
    {QStringLiteral("hulb"), {periodOptions, true}},
    {QStringLiteral("diferencas"), {periodOptions, true}},
    {QStringLiteral("pix"), {periodOptions, true}},
};

// "--a, --b e --c".
QString optionList(const QStringList& options)
{
    QStringList dashed;
    for (const QString& option : options)
        dashed.append(QStringLiteral("--") + option);
    // takeLast needs at least one option. Example: from and to give "--from e --to", and desk,
    // operator and date give "--desk, --operator e --date"; a single option is returned alone.
    const QString last = dashed.takeLast();
    return dashed.isEmpty() ? last : dashed.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

ReportOptions parseOptions(const Invocation& inv)
{
    // The parser is given every option of every report, each once, so that an option meant for
    // another report is parsed and then rejected below by name and report.
    QStringList valued{QStringLiteral("out")};
    for (const auto& report : reportOptions)
        for (const QString& option : report.second.options)
            if (!valued.contains(option))
                valued.append(option);
    const CommandLine line(inv, {.flags = {QStringLiteral("yes")},
                                 .valued = valued,
                                 .arguments = {QStringLiteral("o nome do relatório")},
                                 .required = 1});
    ReportOptions o;
    o.name = line.argument(0);
    // The name is checked before any value is converted, so an unknown report fails first.
    const auto known = reportOptions.find(o.name);
    if (known == reportOptions.end())
        line.fail(QStringLiteral("Relatório desconhecido: %1.").arg(o.name));
    // --yes and --out go with every report, and any other option must be in the report's list. For
    // example, valor with --desk 1 fails with "--desk não se aplica ao relatório valor."
    for (const QString& option : line.optionNames())
        if (option != u"yes" && option != u"out" && !known->second.options.contains(option))
            line.fail(QStringLiteral("--%1 não se aplica ao relatório %2.").arg(option, o.name));
    // Amounts go through parseMoney and may be zero but not negative; one left out becomes an
    // empty Money.
    const auto amount = [&line](const QString& option) {
        return line
            .converted(option, QStringLiteral("um valor como 1.234,56"),
                       [](const QString& text) {
                           const std::optional<Money> parsed = parseMoney(text);
                           return parsed && !parsed->isNegative() ? parsed : std::nullopt;
                       })
            .value_or(Money());
    };
    // Every option is converted whatever the report, but options outside the report's list were
    // already rejected above, so only its own can carry a value.
    o.desk = line.number<int>(QStringLiteral("desk"));
    o.operatorCode = line.number<int>(QStringLiteral("operator"));
    o.date = line.date(QStringLiteral("date"));
    o.from = line.date(QStringLiteral("from"));
    o.to = line.date(QStringLiteral("to"));
    o.minimum = amount(QStringLiteral("min"));
    o.maximum = amount(QStringLiteral("max"));
    o.tax = line.number(QStringLiteral("tax")).value_or(0);
    o.year = line.number(QStringLiteral("year")).value_or(0);
    o.taxpayer = line.number(QStringLiteral("taxpayer")).value_or(0);
    o.replace = line.isSet(QStringLiteral("yes"));
    // Every value given was checked above, so an option set is one with a value.
    if (known->second.allRequired &&
        !std::ranges::all_of(known->second.options,
                             [&line](const QString& option) { return line.isSet(option); }))
        line.fail(
            QStringLiteral("O relatório %1 precisa de %2.").arg(o.name, optionList(known->second.options)));
    // --out is required for every report and is read only after the report's own options have been
    // checked.
    o.out = line.required(QStringLiteral("out"));
    return o;
}

// The name is already one of the table's keys, so the last branch serves hulb. The batch key is
// built for every report, but only the first three use it; allRequired keeps an unset desk or
// operator, which would become 0, from reaching them. Only lancamentos receives the organization's
// code.
ReportResult produce(Database& db, const ReportOptions& o, const QString& orgCode)
{
    const QDateTime now = Clock::now();
    const BatchKey key{o.desk.value_or(0), o.operatorCode.value_or(0), o.date};
    if (o.name == u"lancamentos")
        return lancamentosCaixa(db, orgCode, key, now);
    if (o.name == u"codigo-barras")
        return lancamentosCodBarras(db, key, now);
    if (o.name == u"resumo")
        return resumoCaixa(db, key, now);
    if (o.name == u"valor")
        return lancamentosPorValor(db, {o.minimum, o.maximum, o.from, o.to}, now);
    if (o.name == u"contribuinte")
        return lancamentosPorContribuinte(db, {o.tax, o.year, o.taxpayer, o.from, o.to}, now);
    if (o.name == u"diferencas")
        return diferencasCaixa(db, o.from, o.to, now);
    if (o.name == u"pix")
        return recebimentosPix(db, o.from, o.to, now);
    return lancamentosHulb(db, o.from, o.to, now);
}

// Called only for an outcome other than Prepared, for which it would give empty text.
// codigo-barras has its own no-rows message.
QString outcomeMessage(const ReportResult& result, const QString& name)
{
    switch (result.outcome) {
    case Outcome::NoBatch:
        return msgNenhumLote;
    case Outcome::NoRows:
        return name == u"codigo-barras" ? msgNenhumCodigoBarras : msgNenhumRegistro;
    case Outcome::NoCompany:
        return noOrganization;
    case Outcome::Prepared:
        break;
    }
    return {};
}

} // namespace

int reportCommand(const Invocation& inv, AdminIo& io)
{
    const ReportOptions options = parseOptions(inv);
    // Checked before connecting, so a refused overwrite needs no database. The path is absolute so
    // that the messages and the summary name the full file.
    const QString path = QFileInfo(options.out).absoluteFilePath();
    if (QFileInfo::exists(path) && !options.replace) {
        io.err << "report: " << path << " já existe; --yes o substitui." << Qt::endl;
        return 1;
    }
    const ConnectionSettings settings = connectionSettings(inv);
    std::unique_ptr<Database> db;
    try {
        db = Database::attach(settings);
    } catch (const DatabaseError& e) {
        io.err << "report: " << cannotOpen(settings.database, e) << Qt::endl;
        return 1;
    }
    ReportResult result;
    // A missing organization row passes an empty code to produce rather than stopping here.
    try {
        const std::optional<Row> organization =
            db->queryOne(QStringLiteral("SELECT ct_cod_febraban FROM controle WHERE ct_codigo = :p_codigo"),
                         {{"p_codigo", 1}});
        result = produce(*db, options, organization ? organization->toString(u"ct_cod_febraban") : QString());
    } catch (const DatabaseError& e) {
        const QString sentence = QStringLiteral("Não foi possível preparar o relatório %1.");
        io.err << "report: " << withEngineText(sentence.arg(options.name), e) << Qt::endl;
        return 1;
    }
    // Every outcome other than Prepared means there is no PDF, so nothing is written and the
    // status is 1.
    if (result.outcome != Outcome::Prepared) {
        io.err << "report: " << outcomeMessage(result, options.name) << Qt::endl;
        return 1;
    }
    // Whole or not at all, never through a link: a scheduled job never leaves half a file behind.
    std::optional<QString> failure;
    // The PDF is written with FileAccess::Private, and only after outputPathProblem finds nothing
    // to object to.
    if (const QString problem = outputPathProblem(path); !problem.isEmpty())
        failure = problem;
    else
        failure = replaceFile(path, result.prepared.pdf, FileAccess::Private);
    if (failure) {
        io.err << "report: Não foi possível gravar " << path << ": " << *failure << Qt::endl;
        return 1;
    }
    // The summary is one compact JSON line; bytes is the PDF's size, cast to qint64 for the JSON
    // value.
    const QJsonObject json{{QStringLiteral("report"), options.name},
                           {QStringLiteral("title"), result.title},
                           {QStringLiteral("pages"), result.prepared.pageCount},
                           {QStringLiteral("bytes"), qint64(result.prepared.pdf.size())},
                           {QStringLiteral("path"), path}};
    io.out << QJsonDocument(json).toJson(QJsonDocument::Compact) << Qt::endl;
    return 0;
}

} // namespace orv::admin
