// Reading one slip and working out its charges, as Enter in the bar-code field does: without a database
// (look-ups that find nothing) and with the demonstration database's look-ups, beside the bare check-digit
// test as a floor.
#include "TestDatabase.h"

#include "cashier/barcode/BarcodeCheck.h"
#include "cashier/barcode/BarcodeReader.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace orv;
using namespace orv::cashier;
using orv::test::TestDatabase;

namespace {

// Organization 9999, due 01/12/2026, R$ 123,45, tax 01: the demonstration links it to revenue 2.
const QString collectionCode = QStringLiteral("81630000001234599992026120101234567801001226");
// Bank 033, factor 1001, R$ 250,50, as a typed line.
const QString bankSlipLine = QStringLiteral("03391234576789017654732100000473410010000025050");

// A fixed context: the clock and year never move, so the charges of a slip due 01/12/2026 come out
// the same on every iteration. Money counts ten-thousandths (1234500 is R$ 123,45 in the
// entry-screen benchmarks), so ufValue is 4,1235.
ReadingContext contextFor(const QString& org, SlipOperation operation)
{
    ReadingContext context;
    context.screen = entryScreenFor(org);
    context.operation = operation;
    context.parameters.orgCode = org;
    context.parameters.ufValue = Money::fromUnits(41235);
    context.parameters.interestRate = Money::fromUnits(100);
    context.parameters.fineRate = Money::fromUnits(200);
    context.currentYear = 2026;
    context.now = QDateTime(QDate(2026, 12, 12), QTime(10, 0));
    context.batchDate = context.now.date();
    return context;
}

// One reader serves every iteration; each iteration reads the code from scratch and works out its
// charges, and a slip left unread or uncharged marks the run skipped.
void readAndCharge(benchmark::State& state, BarcodeLookups& lookups, ChargeLookups& chargeLookups,
                   const QString& code, const ReadingContext& context)
{
    FixedAnswerPrompter prompter;
    BarcodeReader reader(lookups, chargeLookups, prompter);
    for (auto _ : state) {
        const ReadingOutcome outcome = reader.read(code, context);
        if (!outcome.read() || !outcome.charges)
            state.SkipWithError("the slip was not read and charged");
        benchmark::DoNotOptimize(outcome.charges->charged);
    }
}

// The floor: only the check-digit test of the same collection code, with no reader, look-ups or
// charges.
void BM_CheckDigitsOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(validateCollectionCode(collectionCode));
}
BENCHMARK(BM_CheckDigitsOnly)->Unit(benchmark::kMicrosecond);

void BM_ReadAndChargeWithoutDatabase(benchmark::State& state)
{
    // No database is opened, so what is timed is the reader's own work.
    NoBarcodeLookups lookups;
    NoChargeLookups chargeLookups;
    readAndCharge(state, lookups, chargeLookups, collectionCode,
                  contextFor(QStringLiteral("9999"), SlipOperation::Collection));
}
BENCHMARK(BM_ReadAndChargeWithoutDatabase)->Unit(benchmark::kMicrosecond);

void BM_ReadAndChargeWithDemoDatabase(benchmark::State& state, const QString& code, const QString& org,
                                      SlipOperation operation)
{
    // Made before the loop, so creating the demonstration database is not timed; each captured
    // case gets a database of its own.
    TestDatabase t(TestDatabase::Content::Demo);
    DatabaseBarcodeLookups lookups(t.db());
    DatabaseChargeLookups chargeLookups(t.db());
    readAndCharge(state, lookups, chargeLookups, code, contextFor(org, operation));
}
// Each capture passes the code, the organization whose entry screen reads it and the operation: a
// collection on 9999, a bank slip's typed line on 0392.
BENCHMARK_CAPTURE(BM_ReadAndChargeWithDemoDatabase, collection_code, collectionCode, QStringLiteral("9999"),
                  SlipOperation::Collection)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadAndChargeWithDemoDatabase, bank_slip_typed_line, bankSlipLine,
                  QStringLiteral("0392"), SlipOperation::BankSlip)
    ->Unit(benchmark::kMicrosecond);

} // namespace
