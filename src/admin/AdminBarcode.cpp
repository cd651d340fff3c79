/*
 * Runs the barcode command. It parses the options and opens the database, but only when the
 * database is remote or its local file exists. It then builds the reading context a cashier screen
 * would have for today and runs a BarcodeReader on the given text. The reader gets the database
 * lookups when a database was opened and the No* lookups otherwise, plus a prompter that answers
 * every question the same way and keeps each question's text. The outcome is flattened into one
 * compact JSON object on standard output. A refused code instead carries the first prompt text as
 * "message", is echoed on the error stream and exits 1.
 */
#include "admin/AdminCommands.h"

#include "cashier/barcode/BarcodeReader.h"
#include "common/Clock.h"
#include "common/Format.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>

namespace orv::admin {

using namespace cashier;

namespace {

// What the command line supplies in place of the database and the clock; an empty or invalid
// member means no override, and readingContext resolves each one.
struct BarcodeOptions
{
    QString orgCode;     // empty: the database's
    QString currentYear; // empty: the database's, else this year's
    QDate today;         // invalid: today
    // Chooses SlipOperation::BankSlip over Collection, which also decides the typed form name
    // reported by formText.
    bool bankSlip = false;
    QString text;
};

// The single required argument is the code text; without it the CommandLine constructor fails with
// the "Falta o código." usage error.
BarcodeOptions parseOptions(const Invocation& inv)
{
    const CommandLine line(
        inv, {.flags = {QStringLiteral("bankslip")},
              .valued = {QStringLiteral("org"), QStringLiteral("current-year"), QStringLiteral("today")},
              .arguments = {QStringLiteral("o código")},
              .required = 1});
    // The braced list fills BarcodeOptions in member declaration order, so reordering the struct's
    // members would silently swap these values.
    return {line.fourDigits(QStringLiteral("org")), line.fourDigits(QStringLiteral("current-year")),
            line.date(QStringLiteral("today")), line.isSet(QStringLiteral("bankslip")), line.argument(0)};
}

// A missing database file means no database: the code is still read, and the look-ups find nothing.
std::unique_ptr<Database> openDatabase(const ConnectionSettings& settings)
{
    // A remote name is never looked for on disk; a local path with no file returns null without
    // any connection attempt.
    if (!Database::isRemote(settings.database) && !QFileInfo::exists(settings.database))
        return nullptr;
    // A DatabaseError thrown here is caught by barcodeCommand, which reports it and exits 1.
    return Database::attach(settings);
}

// The organization values as a login reads them; without a database (or row), those a login starts from.
SessionSettings organizationSettings(Database* db)
{
    SessionSettings session;
    // Only the controle row with ct_codigo 1 is read; with a null db the query is skipped and row
    // stays empty, so the session keeps its defaults.
    const auto row =
        db ? db->queryOne(QStringLiteral("SELECT * FROM controle WHERE ct_codigo = 1")) : std::nullopt;
    if (row)
        session.applyOrganizationRow(*row);
    return session;
}

// Precedence for the organization code is --org, then the database row, then the session default;
// for the year it is --current-year, then a nonzero database year, then the year of the date in
// use.
ReadingContext readingContext(const BarcodeOptions& options, Database* db)
{
    SessionSettings session = organizationSettings(db);
    if (!options.orgCode.isEmpty())
        session.orgCode = options.orgCode;
    const QDateTime clock = Clock::now();
    // --today replaces only the date; the time of day stays the clock's, so the context's moment
    // still has a real time.
    const QDateTime now = options.today.isValid() ? QDateTime(options.today, clock.time()) : clock;
    if (!options.currentYear.isEmpty())
        session.currentYear = options.currentYear.toInt();
    else if (session.currentYear == 0)
        session.currentYear = now.date().year();
    // The batch a screen would open today.
    return ReadingContext::from(
        session, options.bankSlip ? SlipOperation::BankSlip : SlipOperation::Collection, now.date(), now);
}

QString currencyText(Currency currency)
{
    // Any currency other than Real is labelled UF.
    return currency == Currency::Real ? QStringLiteral("R$") : QStringLiteral("UF");
}

// Two decimals for reais, four for fiscal units, a dot as separator. The decimals follow the currency,
// not the screen's display format: a numbered guide in UF is shown as R$ but its value has four places.
QString valueText(Money value, Currency currency)
{
    // For reais the value is rounded to two places and its last two characters are cut from the
    // plain text; for example, 12.3456 becomes 12.35, printed as 12.3500 and cut to 12.35. Fiscal
    // units keep the full text.
    return currency == Currency::Real ? value.rounded(2).toPlainString().chopped(2) : value.toPlainString();
}

QJsonValue revenueJson(const ReadingOutcome& outcome)
{
    // Null unless the lookup reported Found, so a missing database and an unknown revenue give the
    // same JSON.
    if (outcome.revenueLookup != RevenueLookup::Found)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("code"), outcome.revenue.code},
                       {QStringLiteral("name"), outcome.revenue.name}};
}

QJsonValue chargesJson(const ReadingOutcome& outcome)
{
    // Null when the reading did not complete or no charges were worked out; each amount is written
    // as text rather than as a JSON number, so its decimals are kept as printed.
    if (!outcome.read() || !outcome.charges)
        return QJsonValue::Null;
    const Charges& c = *outcome.charges;
    return QJsonObject{{QStringLiteral("charged"), c.charged.toPlainString()},
                       {QStringLiteral("correction"), c.correction.toPlainString()},
                       {QStringLiteral("fine"), c.fine.toPlainString()},
                       {QStringLiteral("interest"), c.interest.toPlainString()}};
}

// "barcode44", "typed48" (collection slip) or "typed47" (bank slip).
QString formText(const ReadingOutcome& outcome, SlipOperation operation)
{
    // The bar-code form has one name for both operations; only the typed form's name depends on
    // the operation.
    if (outcome.form == SlipForm::BarCode)
        return QStringLiteral("barcode44");
    return operation == SlipOperation::Collection ? QStringLiteral("typed48") : QStringLiteral("typed47");
}

// An invalid due date becomes an empty string, and questions lists every text the prompter
// recorded during the read.
QJsonObject readingJson(const ReadingOutcome& outcome, SlipOperation operation, const QStringList& questions)
{
    const BarcodeReading& r = outcome.reading;
    return QJsonObject{
        {QStringLiteral("form"), formText(outcome, operation)},
        {QStringLiteral("checkDigit"),
         outcome.checkRule == CheckRule::Modulo11 ? QStringLiteral("mod11") : QStringLiteral("mod10")},
        {QStringLiteral("barcode"), outcome.barcode},
        {QStringLiteral("slipOrgCode"), r.slipOrgCode},
        {QStringLiteral("slipTaxCode"), r.slipTaxCode},
        {QStringLiteral("debtKind"), r.debtKind},
        {QStringLiteral("guideCode"), r.guideCode},
        {QStringLiteral("layout"), r.layout},
        {QStringLiteral("dueDate"), r.dueDate.isValid() ? formatDate(r.dueDate) : QString()},
        {QStringLiteral("currency"), currencyText(r.currency)},
        {QStringLiteral("value"), valueText(r.value, r.currency)},
        {QStringLiteral("identification"), r.identification},
        {QStringLiteral("unit"), r.unit},
        {QStringLiteral("tax"), r.tax},
        {QStringLiteral("subTax"), r.subTax},
        {QStringLiteral("instalment"), r.instalment},
        {QStringLiteral("year"), r.year},
        {QStringLiteral("guideNumber"), r.guideNumber},
        {QStringLiteral("guideYear"), r.guideYear},
        {QStringLiteral("systemCode"), r.systemCode},
        {QStringLiteral("questions"), QJsonArray::fromStringList(questions)},
        {QStringLiteral("revenue"), revenueJson(outcome)},
        {QStringLiteral("charges"), chargesJson(outcome)},
    };
}

bool refused(const ReadingOutcome& outcome)
{
    // Only these three ends make the command report invalid; any other end, even one that asked
    // questions, counts as valid and prints the reading.
    return outcome.end == ReadingEnd::InvalidCode || outcome.end == ReadingEnd::NotForThisOrganization ||
           outcome.end == ReadingEnd::EntryCleared;
}

} // namespace

// Exit status 0 for a valid code, 1 for a refused code or a database that cannot be opened; usage
// errors propagate to runAdmin, which returns 2.
int barcodeCommand(const Invocation& inv, AdminIo& io)
{
    const BarcodeOptions options = parseOptions(inv);
    const ConnectionSettings settings = connectionSettings(inv);
    std::unique_ptr<Database> db;
    // Only the opening is guarded here; a DatabaseError raised during the read propagates to
    // runAdmin, which exits 1.
    try {
        db = openDatabase(settings);
    } catch (const DatabaseError& e) {
        io.err << "barcode: " << cannotOpen(settings.database, e) << Qt::endl;
        return 1;
    }
    const ReadingContext context = readingContext(options, db.get());

    // Both kinds of lookups are declared before reader, so whichever one it references outlives
    // it; the database ones sit in optionals because they exist only with a database.
    NoBarcodeLookups noLookups;
    NoChargeLookups noChargeLookups;
    std::optional<DatabaseBarcodeLookups> dbLookups;
    std::optional<DatabaseChargeLookups> dbChargeLookups;
    if (db) {
        dbLookups.emplace(*db);
        dbChargeLookups.emplace(*db);
    }
    FixedAnswerPrompter prompter; // every question "Sim"; the texts go into the JSON
    // The casts give both branches of each conditional a common base type, so the reader binds by
    // reference to the chosen object.
    BarcodeReader reader(db ? static_cast<BarcodeLookups&>(*dbLookups) : noLookups,
                         db ? static_cast<ChargeLookups&>(*dbChargeLookups) : noChargeLookups, prompter);
    const ReadingOutcome outcome = reader.read(options.text, context);

    const bool valid = !refused(outcome);
    QJsonObject json{{QStringLiteral("operation"), operationCode(context.operation)},
                     {QStringLiteral("valid"), valid}};
    // The reading's fields are merged into the top level beside operation and valid, not nested
    // under a key of their own.
    if (valid) {
        const QJsonObject reading = readingJson(outcome, context.operation, prompter.texts());
        for (auto it = reading.begin(); it != reading.end(); ++it)
            json.insert(it.key(), it.value());
    } else {
        // value(0) yields an empty string when no question was asked, so message is then present
        // but empty.
        json.insert(QStringLiteral("message"), prompter.texts().value(0));
        // One line on a terminal: the box's line break would carry the cursor back over the first part.
        io.err << "barcode: " << QString(prompter.texts().value(0)).replace(u'\r', u' ') << Qt::endl;
    }
    // Compact JSON keeps the whole result on a single output line.
    io.out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)) << Qt::endl;
    return valid ? 0 : 1;
}

} // namespace orv::admin
