#pragma once

// Desks recording receipts and their payments through the receipt store, each in a process of its own, and
// the check of what they leave in the journal. The kill test stops such a desk at random moments; the
// station test runs several at once against one server, with batches opened and closed meanwhile.
//
// A desk process writes, flushed: "S" once its batch is taken, "R <sequence>" for every receipt whose
// payment is stored, and "D" when it has recorded what it was asked; a closing desk likewise.

#include "JournalChains.h"
#include "ReceiptFixture.h"
#include "cashier/receipt/BatchStore.h"
#include "cashier/receipt/ReceiptStore.h"
#include "data/Journal.h"
#include "data/JournalVerifier.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>

#include <cstdio>
#include <optional>
#include <random>

namespace orv::test::journaldesk {

inline const QDate batchDate(2026, 12, 14);

inline void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

inline std::unique_ptr<Database> attachAs(const QString& database)
{
    return Database::attach({database, QStringLiteral("SYSDBA"), qEnvironmentVariable("ORV_DESK_PASSWORD")});
}

// A receipt of revenue 2 (an income revenue of the demonstration), its payment not yet stored.
inline cashier::NewReceipt receiptOf(const BatchKey& key, int sequence, Money total)
{
    cashier::NewReceipt r = plainReceipt(key, sequence, 2, total);
    r.authText = QStringLiteral("AUT %1-%2").arg(key.desk).arg(sequence);
    r.authDate = key.date;
    r.authTime = QStringLiteral("10:11:12");
    return r;
}

// Arguments after "--desk": database, desk, operator, receipts (0: until killed), seed. The batch is opened,
// or taken over as an administrator frees the batch of a desk that was killed or works elsewhere (its
// CAIXA_ABERTO marker removed): two desks given one batch thus both record in it.
inline int runDesk(const QStringList& args)
{
    if (args.size() < 5) {
        std::fputs("usage: --desk database desk operator receipts seed\n", stderr);
        return 2;
    }
    const BatchKey key{args[1].toInt(), args[2].toInt(), batchDate};
    const int receipts = args[3].toInt();
    std::mt19937 random(args[4].toUInt());
    try {
        auto db = attachAs(args[0]);
        cashier::BatchStore batches(*db);
        cashier::ReceiptStore store(*db);
        for (int attempt = 0;; ++attempt) {
            if (attempt == 50) {
                std::fputs("the batch could not be taken\n", stderr);
                return 4;
            }
            if (!batches.batch(key)) {
                if (batches.openNew(key, QTime(8, 0, 5)) == cashier::BatchStore::Marking::Marked)
                    break;
                continue;
            }
            batches.unmark(key);
            if (batches.markInUse(key) == cashier::BatchStore::Marking::Marked)
                break;
        }
        say("S");
        std::uniform_int_distribution<qint64> cents(100, 99999);
        for (int done = 0; receipts == 0 || done < receipts;) {
            const Money total = Money::fromUnits(cents(random) * 100);
            cashier::NewReceipt r = receiptOf(key, store.nextSequence(key), total);
            try {
                store.insert(r);
            } catch (const DatabaseError& e) {
                if (e.isUniqueViolation())
                    continue; // another desk of the batch took the sequence
                throw;
            }
            const Money paid = total + Money::fromReais(5);
            store.storePayment(key, r.sequence, QStringLiteral("D"), paid - total, paid);
            say("R " + QByteArray::number(r.sequence));
            ++done;
        }
        say("D");
        batches.unmark(key);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stopped: %s\n", error.what());
        return 6;
    }
}

// Arguments after "--closing-desk": database, desk, batches (0: until killed). The desk's batches day after
// day from 30 days before the desks' date, each opened, given one paid receipt of 10 reais plus its day's
// number, then closed; a batch a killed run left open is taken over (its marker removed) and closed first.
// Writes "S" once attached, then "F <batch date>" for every closing.
inline int runClosingDesk(const QStringList& args)
{
    const int desk = args.value(1).toInt();
    const int wanted = args.value(2).toInt();
    const QDate first = batchDate.addDays(-30);
    using Marking = cashier::BatchStore::Marking;
    try {
        auto db = attachAs(args.value(0));
        cashier::BatchStore batches(*db);
        cashier::ReceiptStore store(*db);
        say("S");
        for (int done = 0; wanted == 0 || done < wanted; ++done) {
            const std::optional<Row> latest = db->queryOne(
                QStringLiteral("SELECT FIRST 1 clo_data, clo_situacao FROM caixa_lotes WHERE clo_caixa = "
                               ":p_caixa AND clo_operador = 1 ORDER BY clo_data DESC"),
                {{"p_caixa", desk}});
            BatchKey key{desk, 1, latest ? latest->toDate(u"clo_data") : first};
            Marking taken = Marking::InUse;
            if (latest && latest->toString(u"clo_situacao") != u"F") {
                batches.unmark(key);
                taken = batches.markInUse(key);
            } else {
                key.date = latest ? key.date.addDays(1) : first;
                taken = batches.openNew(key, QTime(8, 0, 5));
            }
            if (taken != Marking::Marked) {
                std::fputs("the batch could not be taken\n", stderr);
                return 4;
            }
            const Money total = Money::fromReais(10 + first.daysTo(key.date));
            const int sequence = store.nextSequence(key);
            store.insert(receiptOf(key, sequence, total));
            store.storePayment(key, sequence, QStringLiteral("D"), Money(), total);
            batches.close(key, key.date, QTime(17, 0, 0));
            say("F " + key.date.toString(Qt::ISODate).toLatin1());
        }
        say("D");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stopped: %s\n", error.what());
        return 6;
    }
}

// One of the helpers above ("--desk ..." or "--closing-desk ..."), started from this test executable.
inline std::unique_ptr<QProcess> startHelper(const QStringList& arguments, const QString& password = {})
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORV_DESK_PASSWORD"), password);
    process->setProcessEnvironment(environment);
    process->start(QCoreApplication::applicationFilePath(), arguments);
    process->waitForStarted();
    return process;
}

inline QStringList deskArguments(const QString& database, const BatchKey& key, int receipts, quint32 seed)
{
    return {QStringLiteral("--desk"),  database,
            QString::number(key.desk), QString::number(key.operatorCode),
            QString::number(receipts), QString::number(seed)};
}

inline QStringList closingDeskArguments(const QString& database, int desk, int batches)
{
    return {QStringLiteral("--closing-desk"), database, QString::number(desk), QString::number(batches)};
}

// Runs the helper a test executable was started as; nullopt when it was started as the test.
inline std::optional<int> runHelper(const QStringList& arguments)
{
    if (arguments.value(1) == u"--desk")
        return runDesk(arguments.mid(2));
    if (arguments.value(1) == u"--closing-desk")
        return runClosingDesk(arguments.mid(2));
    return std::nullopt;
}

// Every chain whole (JournalChains.h); every receipt with its LANCAMENTO, every paid one with its PAGAMENTO,
// the last of them showing the row as it is stored, and no receipt event without its receipt; and the
// verifier finding nothing. Empty when all holds.
inline QString journalProblem(Database& db)
{
    using namespace journal;
    if (const QString problem = chainsProblem(db); !problem.isEmpty())
        return problem;
    // Each receipt's LANCAMENTO and PAGAMENTO events, and the last of them, by chain and sequence.
    QHash<QString, QHash<int, Event>> lastOf;
    QHash<QString, QHash<int, QStringList>> kindsOf;
    for (const QString& chain : chains(db))
        for (const Event& e : readChain(db, chain))
            if (e.sequence && (e.kind == kind::receiptStored || e.kind == kind::payment)) {
                lastOf[chain][*e.sequence] = e;
                kindsOf[chain][*e.sequence] << e.kind;
            }
    for (const Row& row : db.query(QStringLiteral("SELECT * FROM caixa_lancamentos"))) {
        const BatchKey key{int(row.toInt(u"cla_caixa")), int(row.toInt(u"cla_operador")),
                           row.toDate(u"cla_data")};
        const QString chain = batchChain(key);
        const int sequence = int(row.toInt(u"cla_sequencia"));
        const QString where = QStringLiteral("receipt %1 of %2").arg(sequence).arg(chain);
        const QStringList kinds = kindsOf.value(chain).value(sequence);
        if (kinds.count(kind::receiptStored) != 1)
            return where + QStringLiteral(": %1 LANCAMENTO events").arg(kinds.count(kind::receiptStored));
        if (!row.isNull(u"cla_vr_pago") && kinds.count(kind::payment) != 1)
            return where + QStringLiteral(": paid, with %1 PAGAMENTO events").arg(kinds.count(kind::payment));
        const Event last = lastOf.value(chain).value(sequence);
        const Section* image = last.image(QStringLiteral("caixa_lancamentos"));
        if (!image)
            return where + QStringLiteral(": its event has no image");
        for (const QString& column : receiptColumns())
            if (image->value(column) != canonicalValue(row.value(column)))
                return where + QStringLiteral(": %1 stored %2, its %3 says %4")
                                   .arg(column, canonicalValue(row.value(column)), last.kind,
                                        image->value(column).value_or(QStringLiteral("nothing")));
        kindsOf[chain].remove(sequence);
    }
    for (auto chain = kindsOf.cbegin(); chain != kindsOf.cend(); ++chain)
        if (!chain->isEmpty())
            return QStringLiteral("%1: events of receipt %2, which is not stored")
                .arg(chain.key())
                .arg(chain->cbegin().key());
    const QStringList findings = findingLines(verify(db));
    if (!findings.isEmpty())
        return QStringLiteral("the verifier found:\n  ") + findings.join(QStringLiteral("\n  "));
    return {};
}

} // namespace orv::test::journaldesk
