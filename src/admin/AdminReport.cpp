#include "admin/AdminCommands.h"

#include "common/Clock.h"
#include "common/Format.h"
#include "common/SafeFile.h"
#include "reports/catalog/BatchReports.h"
#include "reports/catalog/DrawerCountReports.h"
#include "reports/catalog/PeriodReports.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <map>
#include <optional>

namespace orv::admin {

namespace {

using namespace orv::reports;

[[noreturn]] void usage(const QString& text)
{
    throw UsageError(QStringLiteral("report: %1").arg(text).toStdString());
}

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

QDate dateOption(const QString& option, const QString& text)
{
    const QDate date = parseDate(text);
    if (!date.isValid())
        usage(QStringLiteral("%1 takes a date DD/MM/YYYY").arg(option));
    return date;
}

qint64 numberOption(const QString& option, const QString& text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n <= 0 || !text.front().isDigit())
        usage(QStringLiteral("%1 takes a positive whole number").arg(option));
    return n;
}

Money amountOption(const QString& option, const QString& text)
{
    const std::optional<Money> amount = parseMoney(text);
    if (!amount || amount->isNegative())
        usage(QStringLiteral("%1 takes an amount such as 1.234,56").arg(option));
    return *amount;
}

// Which options each report takes.
const std::map<QString, QStringList> reportOptions{
    {QStringLiteral("lancamentos"),
     {QStringLiteral("--desk"), QStringLiteral("--operator"), QStringLiteral("--date")}},
    {QStringLiteral("codigo-barras"),
     {QStringLiteral("--desk"), QStringLiteral("--operator"), QStringLiteral("--date")}},
    {QStringLiteral("resumo"),
     {QStringLiteral("--desk"), QStringLiteral("--operator"), QStringLiteral("--date")}},
    {QStringLiteral("valor"),
     {QStringLiteral("--min"), QStringLiteral("--max"), QStringLiteral("--from"), QStringLiteral("--to")}},
    {QStringLiteral("contribuinte"),
     {QStringLiteral("--tax"), QStringLiteral("--year"), QStringLiteral("--taxpayer"),
      QStringLiteral("--from"), QStringLiteral("--to")}},
    {QStringLiteral("hulb"), {QStringLiteral("--from"), QStringLiteral("--to")}},
    {QStringLiteral("diferencas"), {QStringLiteral("--from"), QStringLiteral("--to")}},
};

ReportOptions parseOptions(const QStringList& args)
{
    if (args.isEmpty())
        usage(QStringLiteral(
            "name the report: lancamentos, codigo-barras, resumo, valor, contribuinte, hulb or diferencas"));
    ReportOptions o;
    o.name = args.front();
    const auto known = reportOptions.find(o.name);
    if (known == reportOptions.end())
        usage(QStringLiteral("unknown report %1").arg(o.name));
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                usage(QStringLiteral("missing value after %1").arg(a));
            return args[++i];
        };
        if (a == u"--yes") {
            o.replace = true;
            continue;
        }
        if (a == u"--out") {
            o.out = value();
            continue;
        }
        if (!known->second.contains(a))
            usage(QStringLiteral("%1 does not apply to report %2").arg(a, o.name));
        if (a == u"--desk")
            o.desk = int(numberOption(a, value()));
        else if (a == u"--operator")
            o.operatorCode = int(numberOption(a, value()));
        else if (a == u"--date")
            o.date = dateOption(a, value());
        else if (a == u"--from")
            o.from = dateOption(a, value());
        else if (a == u"--to")
            o.to = dateOption(a, value());
        else if (a == u"--min")
            o.minimum = amountOption(a, value());
        else if (a == u"--max")
            o.maximum = amountOption(a, value());
        else if (a == u"--tax")
            o.tax = numberOption(a, value());
        else if (a == u"--year")
            o.year = numberOption(a, value());
        else if (a == u"--taxpayer")
            o.taxpayer = numberOption(a, value());
    }
    if (known->second.contains(QStringLiteral("--desk")) && !(o.desk && o.operatorCode && o.date.isValid()))
        usage(QStringLiteral("%1 needs --desk, --operator and --date").arg(o.name));
    if ((o.name == u"hulb" || o.name == u"diferencas") && !(o.from.isValid() && o.to.isValid()))
        usage(QStringLiteral("%1 needs --from and --to").arg(o.name));
    if (o.out.isEmpty())
        usage(QStringLiteral("--out is required"));
    return o;
}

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
    return lancamentosHulb(db, o.from, o.to, now);
}

QString outcomeMessage(const ReportResult& result, const QString& name)
{
    switch (result.outcome) {
    case Outcome::NoBatch:
        return msgNenhumLote;
    case Outcome::NoRows:
        return name == u"codigo-barras" ? msgNenhumCodigoBarras : msgNenhumRegistro;
    case Outcome::NoCompany:
        return QStringLiteral("the database has no organization row (CONTROLE, ct_codigo 1)");
    case Outcome::Prepared:
        break;
    }
    return {};
}

} // namespace

int reportCommand(const Invocation& inv, AdminIo& io)
{
    const ReportOptions options = parseOptions(inv.options);
    const QString path = QFileInfo(options.out).absoluteFilePath();
    if (QFileInfo::exists(path) && !options.replace) {
        io.err << "report: " << path << " already exists; --yes replaces it" << Qt::endl;
        return 1;
    }
    ReportResult result;
    try {
        std::unique_ptr<Database> db = Database::attach(connectionSettings(inv));
        const std::optional<Row> organization =
            db->queryOne(QStringLiteral("SELECT ct_cod_febraban FROM controle WHERE ct_codigo = :p_codigo"),
                         {{"p_codigo", 1}});
        result = produce(*db, options, organization ? organization->toString(u"ct_cod_febraban") : QString());
    } catch (const DatabaseError& e) {
        io.err << "report: " << e.serverText().simplified() << Qt::endl;
        return 1;
    }
    if (result.outcome != Outcome::Prepared) {
        io.err << "report: " << outcomeMessage(result, options.name) << Qt::endl;
        return 1;
    }
    // Whole or not at all, never through a link: a scheduled job never leaves half a file behind.
    std::optional<QString> failure;
    if (const QString problem = outputPathProblem(path); !problem.isEmpty())
        failure = problem;
    else
        failure = replaceFile(path, result.prepared.pdf, FileAccess::Private);
    if (failure) {
        io.err << "report: " << path << " could not be written: " << *failure << Qt::endl;
        return 1;
    }
    const QJsonObject json{{QStringLiteral("report"), options.name},
                           {QStringLiteral("title"), result.title},
                           {QStringLiteral("pages"), result.prepared.pageCount},
                           {QStringLiteral("bytes"), qint64(result.prepared.pdf.size())},
                           {QStringLiteral("path"), path}};
    io.out << QJsonDocument(json).toJson(QJsonDocument::Compact) << Qt::endl;
    return 0;
}

} // namespace orv::admin
