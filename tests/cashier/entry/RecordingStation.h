#pragma once

// A cash desk recording receipts through the entry session in a process of its own, and the checks of what
// such desks leave in the database. The crash test kills these processes at random points; the station test
// runs several at once against one server.
//
// The process writes one line on standard output, flushed, for every step whose commit has returned:
//   "R <sequence> <total in cents> <microseconds it took> <monotonic clock at its end, microseconds>"
//   "E <sequence> <reversed sequence>"                                  a reversal
//   "T"                        another desk took the sequence: the typed receipt is recorded again
//   "D"                        the receipts asked for are all recorded
//   "W"                        started with ORV_STATION_TOGETHER: the batch is open, and the desk waits for
//                              a line on standard input before its first receipt

#include "cashier/SlipCodes.h"
#include "cashier/entry/EntrySession.h"
#include "cashier/entry/EntryTexts.h"
#include "common/Clock.h"
#include "data/SessionSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <random>

namespace orv::test::recording {

inline const QDate batchDate(2026, 12, 1);

// Answers as a cashier at full speed would: opens, authenticates, reverses and starts the next receipt,
// declines extra copies. An error other than a sequence taken is the desk's end.
class CashierPrompter final : public Prompter
{
public:
    bool ask(const QString& text, const QString&, bool) override
    {
        static const QStringList yes{QStringLiteral("Confirma a ABERTURA?"),
                                     QStringLiteral("Confirma a autenticação?"),
                                     QStringLiteral("Deseja realmente estornar este registro?"),
                                     QStringLiteral("Realizar novo lançamento?")};
        for (const QString& start : yes)
            if (text.startsWith(start))
                return true;
        return false;
    }
    bool askAfterError(const QString& text, bool yesIsDefault) override
    {
        return ask(text, {}, yesIsDefault);
    }
    void error(const QString& text, const QString&) override
    {
        if (opening && text.contains(QStringLiteral("EXECUÇÃO")))
            return; // another desk of the pair marked the batch a moment ago: taken over again
        if (text == cashier::entryText::sequenceTaken) {
            sequenceTaken = true;
            return;
        }
        std::fprintf(stderr, "error shown: %s\n", qPrintable(text));
        std::exit(3);
    }
    void warning(const QString&) override {}

    bool sequenceTaken = false;
    bool opening = true;
};

inline void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// The desk's process: arguments after "--station": database, desk, operator, folder (log and printer file),
// receipts to record (0: until killed), seed, and "shared" for a desk that shares its batch. The batch's
// marker is removed before opening, as an administrator frees the batch of a desk that was killed; two desks
// given one batch thus both work in it. The password comes from ORV_STATION_PASSWORD.
inline int runStation(const QStringList& args)
{
    if (args.size() < 6) {
        std::fputs("usage: --station database desk operator folder receipts seed\n", stderr);
        return 2;
    }
    ScopedFixedClock clock(QDateTime(batchDate, QTime(10, 30, 15)));
    const BatchKey key{args[1].toInt(), args[2].toInt(), batchDate};
    const QString folder = args[3];
    const int receipts = args[4].toInt();
    std::mt19937 random(args[5].toUInt());
    const bool shared = args.value(6) == u"shared";
    try {
        auto db = Database::attach(
            {args[0], QStringLiteral("SYSDBA"), qEnvironmentVariable("ORV_STATION_PASSWORD")});
        SessionSettings settings;
        settings.orgCode = QStringLiteral("9999");
        settings.orgAcronym = QStringLiteral("PMC");
        settings.currentYear = 2026;
        settings.printerPort = QStringLiteral("LPT1");
        settings.logFolder = folder + u'/';
        settings.logFileMask = QStringLiteral("AAMMDDCX");
        PrinterPortMap ports;
        ports.setPath(QStringLiteral("LPT1"), folder + QStringLiteral("/printer.bin"));
        CashierPrompter prompter;
        cashier::EntrySession entry(*db, settings, ports, prompter,
                                    cashier::EntryRules::forOrganization(settings.orgCode));
        entry.start();
        // A desk killed while working left its marker: the administrator frees the batch.
        cashier::BatchStore batches(*db);
        for (int attempt = 0; !entry.batchInUse(); ++attempt) {
            if (attempt == 50) {
                std::fputs("the batch could not be taken\n", stderr);
                return 4;
            }
            batches.unmark(key);
            entry.batchFields().desk = QString::number(key.desk);
            entry.batchFields().operatorCode = QString::number(key.operatorCode);
            entry.batchFields().date = key.date;
            entry.deskLeft();
            entry.operatorLeft();
            entry.batchDateLeft();
        }
        prompter.opening = false;
        // Desks measured together start recording together: a desk that attached late would otherwise
        // record alone, after the others had finished.
        if (qEnvironmentVariableIsSet("ORV_STATION_TOGETHER")) {
            say(QStringLiteral("W"));
            char go[8];
            if (!std::fgets(go, sizeof go, stdin))
                return 7;
        }

        std::uniform_int_distribution<qint64> cents(100, 99999);
        std::uniform_int_distribution<int> dice(1, 6);
        QList<int> mine; // the receipts recorded here, not reversed
        for (int done = 0; receipts == 0 || done < receipts;) {
            // Now and then a reversal of a receipt still standing; the rest are receipts.
            if (dice(random) == 1) {
                // A desk sharing its batch reverses only receipts it recorded: the other desk may be storing
                // the payment of its own at that very moment.
                std::optional<int> standing;
                if (shared) {
                    if (!mine.isEmpty())
                        standing = mine.takeLast();
                } else if (
                    const std::optional<Row> row = db->queryOne(
                        QStringLiteral(
                            "SELECT FIRST 1 cla_sequencia FROM caixa_lancamentos WHERE cla_caixa = :p_caixa "
                            "AND cla_operador = :p_operador AND cla_data = :p_data AND cla_movimento = 'N' "
                            "AND cla_estorno IS NULL ORDER BY cla_sequencia DESC"),
                        batchKeyParams(key))) {
                    standing = int(row->toInt(u"cla_sequencia"));
                }
                if (standing) {
                    const int reversed = *standing;
                    const int before = entry.currentSequence();
                    prompter.sequenceTaken = false; // a reversal that met one is not tried again
                    entry.newReceipt();
                    entry.movementChosen(cashier::Movement::Reversal);
                    entry.form().reversalSequence = QString::number(reversed);
                    entry.reversalSequenceLeft();
                    if (entry.currentSequence() != before)
                        say(QStringLiteral("E %1 %2").arg(entry.currentSequence()).arg(reversed));
                    entry.paidLeft();
                    entry.paymentKindLeft();
                    continue;
                }
            }
            const qint64 value = cents(random);
            QElapsedTimer took;
            took.start();
            entry.newReceipt();
            entry.form().barcode = Collection().value(value).due(QStringLiteral("20261210")).code();
            entry.barcodeEntered();
            entry.revenueLeft();
            entry.valueLeft();
            entry.chargedLeft();
            const int before = entry.currentSequence();
            prompter.sequenceTaken = false;
            entry.recordReceipt();
            // The typed receipt is kept when another desk took its sequence: recorded again.
            for (int retry = 0; prompter.sequenceTaken && retry < 20; ++retry) {
                say(QStringLiteral("T"));
                prompter.sequenceTaken = false;
                entry.recordReceipt();
            }
            if (entry.currentSequence() == before) {
                std::fputs("the receipt was not recorded\n", stderr);
                return 5;
            }
            say(QStringLiteral("R %1 %2 %3 %4")
                    .arg(entry.currentSequence())
                    .arg(value)
                    .arg(took.nsecsElapsed() / 1000)
                    .arg(std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count()));
            ++done;
            mine << entry.currentSequence();
            entry.form().paid = Money::fromUnits((value / 100 + 10) * 10000);
            entry.paidLeft();
            entry.paymentKindLeft();
        }
        say(QStringLiteral("D"));
        entry.release();
        return 0;
    } catch (const DatabaseError& error) {
        std::fprintf(stderr, "stopped: %s [%s]\n", error.what(), qPrintable(error.where()));
        return 6;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stopped: %s\n", error.what());
        return 6;
    }
}

// What a desk reported, read from its output.
struct Reported
{
    QMap<int, qint64> receipts; // sequence -> total in cents
    QMap<int, int> reversals;   // sequence -> reversed sequence
    QList<qint64> microseconds; // each receipt's recording time
    QList<qint64> endedAt;      // and when it ended, on the monotonic clock
    int sequencesTaken = 0;
    bool done = false;

    void read(const QByteArray& output)
    {
        for (const QByteArray& line : output.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words[0] == "R" && words.size() == 5) {
                receipts.insert(words[1].toInt(), words[2].toLongLong());
                microseconds << words[3].toLongLong();
                endedAt << words[4].toLongLong();
            } else if (words[0] == "E" && words.size() == 3) {
                reversals.insert(words[1].toInt(), words[2].toInt());
            } else if (words[0] == "T") {
                ++sequencesTaken;
            } else if (words[0] == "D") {
                done = true;
            }
        }
    }
};

// A desk's process, started from this test executable.
inline std::unique_ptr<QProcess> startStation(const QString& database, const QString& password,
                                              const BatchKey& key, const QString& folder, int receipts,
                                              quint32 seed, bool shared = false, bool together = false)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORV_STATION_PASSWORD"), password);
    if (together)
        environment.insert(QStringLiteral("ORV_STATION_TOGETHER"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    QStringList args{QStringLiteral("--station"),
                     database,
                     QString::number(key.desk),
                     QString::number(key.operatorCode),
                     folder,
                     QString::number(receipts),
                     QString::number(seed)};
    if (shared)
        args << QStringLiteral("shared");
    process->start(QCoreApplication::applicationFilePath(), args);
    process->waitForStarted();
    return process;
}

// What the desks left must hold together, whatever point they were stopped at: the summary table equals the
// receipts grouped, one row per key and sequences without a gap, every reversal linked both ways, and every
// receipt reported recorded stored with its total. Empty when all holds.
inline QString storedProblem(Database& db, const QList<std::pair<BatchKey, Reported>>& reported)
{
    const auto lines = [&db](const QString& sql) {
        QStringList out;
        for (const Row& row : db.query(sql)) {
            QStringList fields;
            for (int i = 0; i < row.size(); ++i)
                fields << (row.value(i).canConvert<Money>() ? row.value(i).value<Money>().toPlainString()
                                                            : row.value(i).toString());
            out << fields.join(u'|');
        }
        return out;
    };
    const QStringList grouped = lines(
        QStringLiteral("SELECT cla_caixa, cla_operador, cla_data, cla_receita, cla_movimento, COUNT(*), "
                       "SUM(COALESCE(cla_vr_total, 0)) FROM caixa_lancamentos GROUP BY 1, 2, 3, 4, 5 ORDER "
                       "BY 1, 2, 3, 4, 5"));
    const QStringList summary = lines(QStringLiteral(
        "SELECT car_caixa, car_operador, car_data, car_receita, car_movimento, car_qtdade, car_valor "
        "FROM caixa_resumo_lanctos ORDER BY 1, 2, 3, 4, 5"));
    if (grouped != summary)
        return QStringLiteral("summary differs from the receipts:\n  %1\nvs\n  %2")
            .arg(summary.join(u' '), grouped.join(u' '));
    const QStringList gaps =
        lines(QStringLiteral("SELECT cla_caixa, cla_operador, cla_data, COUNT(*), COUNT(DISTINCT "
                             "cla_sequencia), MAX(cla_sequencia) "
                             "FROM caixa_lancamentos GROUP BY 1, 2, 3 HAVING COUNT(*) <> MAX(cla_sequencia) "
                             "OR COUNT(*) <> COUNT(DISTINCT cla_sequencia)"));
    if (!gaps.isEmpty())
        return QStringLiteral("duplicate or missing sequences: ") + gaps.join(u' ');
    const QString sameBatch = QStringLiteral("o.cla_caixa = r.cla_caixa AND o.cla_operador = r.cla_operador "
                                             "AND o.cla_data = r.cla_data");
    const QStringList halves = lines(
        QStringLiteral(
            "SELECT r.cla_caixa, r.cla_sequencia, r.cla_movimento, r.cla_estorno FROM caixa_lancamentos r "
            "WHERE r.cla_estorno IS NOT NULL AND NOT EXISTS (SELECT 1 FROM caixa_lancamentos o WHERE ") +
        sameBatch +
        QStringLiteral(" AND o.cla_sequencia = r.cla_estorno AND o.cla_estorno = r.cla_sequencia "
                       "AND (o.cla_movimento IN ('E', 'S')) <> (r.cla_movimento IN ('E', 'S')))"));
    if (!halves.isEmpty())
        return QStringLiteral("reversals linked one way only: ") + halves.join(u' ');
    const QStringList unlinked = lines(QStringLiteral(
        "SELECT cla_caixa, cla_sequencia FROM caixa_lancamentos WHERE cla_movimento IN ('E', 'S') "
        "AND cla_estorno IS NULL"));
    if (!unlinked.isEmpty())
        return QStringLiteral("reversals of nothing: ") + unlinked.join(u' ');
    for (const auto& [key, desk] : reported) {
        const Params batch = batchKeyParams(key);
        const auto stored = [&](int sequence) {
            return db.queryOne(
                QStringLiteral("SELECT cla_movimento, cla_vr_total, cla_estorno FROM caixa_lancamentos "
                               "WHERE cla_caixa = :p_caixa AND cla_operador = :p_operador AND "
                               "cla_data = :p_data AND cla_sequencia = :p_sequencia"),
                Params(batch) << Param("p_sequencia", sequence));
        };
        for (auto r = desk.receipts.cbegin(); r != desk.receipts.cend(); ++r) {
            const std::optional<Row> row = stored(r.key());
            if (!row || row->toString(u"cla_movimento") != u"N" ||
                row->toMoney(u"cla_vr_total") != Money::fromUnits(r.value() * 100))
                return QStringLiteral("receipt %1 of desk %2 reported recorded, not stored as reported")
                    .arg(r.key())
                    .arg(key.desk);
        }
        for (auto r = desk.reversals.cbegin(); r != desk.reversals.cend(); ++r) {
            const std::optional<Row> row = stored(r.key());
            if (!row || row->toInt(u"cla_estorno") != r.value())
                return QStringLiteral("reversal %1 of desk %2 reported recorded, not stored")
                    .arg(r.key())
                    .arg(key.desk);
        }
    }
    return {};
}

} // namespace orv::test::recording
