/*
 * Runs journal::verify over a database and reports what it finds. Every option is checked first
 * (the date range, a heads file holding a seal line, each checkpoint file and the treasury's
 * public key), so a bad option fails before the database is attached. The result goes out twice:
 * one compact JSON object on standard output, built by the helpers here from the coverage,
 * findings and signing keys, and the same content as plain lines on standard error. The exit
 * status is 0 only when there are no findings.
 */
#include "admin/AdminCommands.h"

#include "data/Checkpoints.h"
#include "data/JournalTrust.h"
#include "data/JournalVerifier.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv::admin {

namespace {

QJsonValue isoDate(const QDate& date)
{
    // An invalid date, such as one from an option not given, becomes JSON null.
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
        // Covered leaves the switch and falls to the return below, as would any value the switch
        // does not name.
        break;
    }
    return u"covered"_s;
}

QJsonObject findingJson(const journal::Finding& f)
{
    QJsonObject json{{u"kind"_s, f.kind}, {u"text"_s, f.text}};
    // Batch, sequence, chain and event are written only when the finding has them; event 0 counts
    // as none.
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

// Every --checkpoints FILE (a file or a folder of messages): each must hold a readable checkpoint.
void checkpointOptions(const CommandLine& line, journal::VerifyOptions& options)
{
    if (!line.isSet(u"checkpoints"_s))
        return;
    QStringList paths;
    // The callback only collects each value given; the files themselves are read below.
    line.converted(u"checkpoints"_s, u"um arquivo ou uma pasta"_s,
                   [&](const QString& text) -> std::optional<bool> {
                       paths << text;
                       return !text.isEmpty();
                   });
    for (const QString& path : std::as_const(paths))
        options.checkpointFiles << QFileInfo(path).absoluteFilePath();
    try {
        // Read here only to check them; a file without a readable checkpoint ends the command
        // through line.fail.
        journal::readCheckpointFiles(options.checkpointFiles);
    } catch (const journal::CheckpointFileError& error) {
        line.fail(u"--checkpoints: "_s + error.message());
    }
}

QJsonObject keyEventJson(const QString& chain, int number, const QDateTime& instant)
{
    return {{u"chain"_s, chain},
            {u"event"_s, number},
            {u"instant"_s, instant.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z'}};
}

QJsonArray keysJson(const journal::Verification& result)
{
    QJsonArray keys;
    for (const journal::SigningKey& key : result.keys) {
        QJsonObject json{{u"id"_s, key.id},
                         {u"fingerprint"_s, key.fingerprint},
                         {u"station"_s, key.station},
                         {u"certifiedBy"_s, key.certifiedBy.isEmpty() ? QJsonValue() : QJsonValue(key.certifiedBy)},
                         {u"first"_s, keyEventJson(key.firstChain, key.firstEvent, key.firstInstant)},
                         {u"last"_s, keyEventJson(key.lastChain, key.lastEvent, key.lastInstant)}};
        // A key that is not revoked gets null.
        json.insert(u"revokedFrom"_s, key.revokedFrom ? QJsonValue(key.revokedFrom->toString(
                                                            u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z')
                                                      : QJsonValue());
        keys.append(json);
    }
    return keys;
}

} // namespace

// The journal against the rows; the findings as JSON on standard output and one line each on standard error,
// so that what reads the JSON reads nothing else.
int verifyCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(inv, {.valued = {u"from"_s, u"to"_s, u"desk"_s, u"head"_s, u"checkpoints"_s, u"trust"_s}});
    journal::VerifyOptions options;
    options.from = line.date(u"from"_s);
    options.to = line.date(u"to"_s);
    options.desk = line.number<int>(u"desk"_s);
    // Compared only when both dates are given.
    if (options.from.isValid() && options.to.isValid() && options.from > options.to)
        line.fail(u"--from é posterior a --to."_s);
    if (line.isSet(u"head"_s)) {
        options.headsFile = QFileInfo(line.required(u"head"_s)).absoluteFilePath();
        if (!QFileInfo(options.headsFile).isFile())
            line.fail(u"--head: %1 não é um arquivo."_s.arg(options.headsFile));
        QFile heads(options.headsFile);
        // A heads file that opens but holds no seal line fails the same way as one that cannot be
        // opened.
        if (!heads.open(QIODevice::ReadOnly) || !journal::holdsSealLine(heads.readAll()))
            line.fail(u"--head: %1 não tem nenhum selo de fechamento legível."_s.arg(options.headsFile));
    }
    checkpointOptions(line, options);
    if (line.isSet(u"trust"_s)) {
        options.trustFile = QFileInfo(line.required(u"trust"_s)).absoluteFilePath();
        try {
            // Read only to check the key file; journal::verify gets its path through options.
            journal::readTreasuryPublicKey(options.trustFile);
        } catch (const journal::KeyError& e) {
            line.fail(u"--trust: "_s + e.message());
        }
    }

    const ConnectionSettings settings = connectionSettings(inv);
    std::unique_ptr<Database> db;
    try {
        db = Database::attach(settings);
    } catch (const DatabaseError& e) {
        io.err << "verify: " << cannotOpen(settings.database, e) << Qt::endl;
        return 1;
    }
    // Progress goes to a terminal only, on one line rewritten in place: what reads standard error from a
    // script gets the coverage first and a line per finding, as before.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal)
        options.progress = [&io](int done, int total) {
            // For example "\rverify: conferindo os lotes: 3 de 10"; the last call, with done equal
            // to total, adds "\r\x1b[K" to go back and erase the line, so later messages start
            // clean.
            io.err << u"\rverify: conferindo os lotes: %1 de %2"_s.arg(done).arg(total)
                   << (done == total ? u"\r\x1b[K"_s : QString()) << Qt::flush;
        };
    journal::Verification result;
    try {
        // A DatabaseError while reading ends the command with status 1 and no JSON on standard
        // output.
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
    // A missing start instant becomes null.
    coverage.insert(u"since"_s, result.since.isValid()
                                    ? QJsonValue(result.since.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z')
                                    : QJsonValue());
    QJsonObject period{{u"from"_s, isoDate(options.from)}, {u"to"_s, isoDate(options.to)}};
    period.insert(u"desk"_s, options.desk ? QJsonValue(*options.desk) : QJsonValue());
    // Every key is present in each run; options not given appear as null or an empty array.
    const QJsonObject json{{u"database"_s, settings.database},
                           {u"coverage"_s, coverage},
                           {u"period"_s, period},
                           {u"heads"_s, options.headsFile.isEmpty() ? QJsonValue() : QJsonValue(options.headsFile)},
                           {u"checkpoints"_s, QJsonArray::fromStringList(options.checkpointFiles)},
                           {u"chains"_s, result.chains},
                           {u"events"_s, result.events},
                           {u"findings"_s, findings},
                           {u"trust"_s, options.trustFile.isEmpty() ? QJsonValue() : QJsonValue(options.trustFile)},
                           {u"keys"_s, keysJson(result)}};
    io.out << QJsonDocument(json).toJson(QJsonDocument::Compact) << Qt::endl;
    // Standard error gets the coverage, then each signing key, each finding and the count.
    io.err << "verify: " << result.coverageText << Qt::endl;
    for (const journal::SigningKey& key : std::as_const(result.keys))
        io.err << "verify: " << journal::signingKeyText(key, result.keysChecked) << Qt::endl;
    for (const journal::Finding& f : std::as_const(result.findings))
        io.err << "verify: " << f.text << Qt::endl;
    if (result.findings.isEmpty())
        io.err << "verify: Nenhuma divergência." << Qt::endl;
    else
        io.err << "verify: " << result.findings.size()
               << (result.findings.size() == 1 ? " divergência." : " divergências.") << Qt::endl;
    // Any finding at all makes the status 1.
    return result.findings.isEmpty() ? 0 : 1;
}

} // namespace orv::admin
