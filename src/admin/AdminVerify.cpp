#include "admin/AdminCommands.h"

#include "data/JournalVerifier.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace orv::admin {

namespace {

QJsonValue isoDate(const QDate& date)
{
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue();
}

QString coverageName(journal::Coverage coverage)
{
    switch (coverage) {
    case journal::Coverage::BeforeJournal:
        return u"before-journal"_s;
    case journal::Coverage::Missing:
        return u"missing"_s;
    case journal::Coverage::Covered:
        break;
    }
    return u"covered"_s;
}

QJsonObject findingJson(const journal::Finding& f)
{
    QJsonObject json{{u"kind"_s, f.kind}, {u"text"_s, f.text}};
    if (f.batch) {
        json.insert(u"desk"_s, f.batch->desk);
        json.insert(u"operator"_s, f.batch->operatorCode);
        json.insert(u"date"_s, isoDate(f.batch->date));
    }
    if (f.sequence)
        json.insert(u"sequence"_s, *f.sequence);
    if (!f.chain.isEmpty())
        json.insert(u"chain"_s, f.chain);
    if (f.event > 0)
        json.insert(u"event"_s, f.event);
    return json;
}

} // namespace

// The journal against the rows; the findings as JSON on standard output and one line each on standard error,
// so that what reads the JSON reads nothing else.
int verifyCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.valued = {u"from"_s, u"to"_s, u"desk"_s, u"head"_s}});
    journal::VerifyOptions options;
    options.from = line.date(u"from"_s);
    options.to = line.date(u"to"_s);
    options.desk = line.number<int>(u"desk"_s);
    if (options.from.isValid() && options.to.isValid() && options.from > options.to)
        line.fail(u"--from é posterior a --to."_s);
    if (line.isSet(u"head"_s)) {
        options.headsFile = QFileInfo(line.required(u"head"_s)).absoluteFilePath();
        if (!QFileInfo(options.headsFile).isFile())
            line.fail(u"--head: %1 não é um arquivo."_s.arg(options.headsFile));
    }

    const ConnectionSettings settings = connectionSettings(inv);
    std::unique_ptr<Database> db;
    try {
        db = Database::attach(settings);
    } catch (const DatabaseError& e) {
        io.err << "verify: " << cannotOpen(settings.database, e) << Qt::endl;
        return 1;
    }
    journal::Verification result;
    try {
        result = journal::verify(*db, options);
    } catch (const DatabaseError& e) {
        io.err << "verify: " << withEngineText(u"Não foi possível ler o diário de eventos."_s, e) << Qt::endl;
        return 1;
    }
    QJsonArray findings;
    for (const journal::Finding& f : std::as_const(result.findings))
        findings.append(findingJson(f));
    QJsonObject coverage{{u"state"_s, coverageName(result.coverage)},
                         {u"schemaVersion"_s, result.schemaVersion},
                         {u"text"_s, result.coverageText}};
    coverage.insert(u"since"_s, result.since.isValid()
                                    ? QJsonValue(result.since.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z')
                                    : QJsonValue());
    QJsonObject period{{u"from"_s, isoDate(options.from)}, {u"to"_s, isoDate(options.to)}};
    period.insert(u"desk"_s, options.desk ? QJsonValue(*options.desk) : QJsonValue());
    const QJsonObject json{{u"database"_s, settings.database},
                           {u"coverage"_s, coverage},
                           {u"period"_s, period},
                           {u"heads"_s, options.headsFile.isEmpty() ? QJsonValue() : QJsonValue(options.headsFile)},
                           {u"chains"_s, result.chains},
                           {u"events"_s, result.events},
                           {u"findings"_s, findings}};
    io.out << QJsonDocument(json).toJson(QJsonDocument::Compact) << Qt::endl;
    io.err << "verify: " << result.coverageText << Qt::endl;
    for (const journal::Finding& f : std::as_const(result.findings))
        io.err << "verify: " << f.text << Qt::endl;
    if (result.findings.isEmpty())
        io.err << "verify: Nenhuma divergência." << Qt::endl;
    else
        io.err << "verify: " << result.findings.size()
               << (result.findings.size() == 1 ? " divergência." : " divergências.") << Qt::endl;
    return result.findings.isEmpty() ? 0 : 1;
}

} // namespace orv::admin
