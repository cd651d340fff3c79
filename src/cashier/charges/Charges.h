#pragma once

#include "common/Money.h"
#include "data/SessionSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orv {
class Database;
}

namespace orv::cashier {

// Which entry screen runs the computation: the client-variant screen serves organizations 3248, 0392, 0777.
enum class EntryScreen
{
    Standard,
    ClientVariant
};

// Index of the currency drop-down: 0 reais, 1 fiscal units.
enum class Currency
{
    Real = 0,
    FiscalUnit = 1
};

struct IndexRow
{
    Money value;  // ind_valor
    Money factor; // ind_fator
};

struct AmnestyProgramme
{
    int code = 0;
    Money fineRebate;             // ac_desc_multa / 100
    Money interestRebate;         // ac_desc_juros / 100
    Money correctionRebate;       // ac_desc_correcao / 100
    QString includesCurrentYear;  // ac_inc_exer
    QString includesDebt;         // ac_inc_divida
    QString includesReinstalment; // ac_inc_reparc
};

// The look-ups of the computation, so that it runs on the database or on a table in a test.
class ChargeLookups
{
public:
    virtual ~ChargeLookups() = default;
    // fer_proxima_data of the holiday row of that date, if there is one.
    virtual std::optional<QDate> holidayNextDate(const QDate& date) = 0;
    // The INDICES row of that month and year. A row whose value is 0 counts as missing.
    virtual std::optional<IndexRow> index(int month, int year) = 0;
    // The amnesty programme in force on that day with the highest code.
    virtual std::optional<AmnestyProgramme> amnestyInForce(const QDate& today) = 0;
};

class DatabaseChargeLookups final : public ChargeLookups
{
public:
    explicit DatabaseChargeLookups(Database& db);
    std::optional<QDate> holidayNextDate(const QDate& date) override;
    std::optional<IndexRow> index(int month, int year) override;
    std::optional<AmnestyProgramme> amnestyInForce(const QDate& today) override;

private:
    Database& m_db;
};

// Finds nothing: the command line without a database.
class NoChargeLookups final : public ChargeLookups
{
public:
    std::optional<QDate> holidayNextDate(const QDate&) override { return std::nullopt; }
    std::optional<IndexRow> index(int, int) override { return std::nullopt; }
    std::optional<AmnestyProgramme> amnestyInForce(const QDate&) override { return std::nullopt; }
};

// The organization values the computation reads; `from` takes them from the session.
struct ChargeParameters
{
    QString orgCode;
    Money ufValue;
    Money interestRate; // fraction: 1 % is 0.01
    QString interestType = QStringLiteral("M");
    Money fineRate; // fraction
    QString fineInterestFlag = QStringLiteral("N");

    static ChargeParameters from(const SessionSettings& session);
};

// The entry's values the computation starts from.
struct ChargeInput
{
    EntryScreen screen = EntryScreen::Standard;
    QDate dueDate; // null or invalid: the due-date field is blank
    Money value;
    Currency currency = Currency::Real;
    QString slipOrgCode; // positions 16-19 of the bar-code field, as text
    int debtKind = 0;
    int revenue = 0;      // organization 3248: the revenue decided by the code
    int revenueClass = 0; // organization 3248: the class q read from the code
};

struct Charges
{
    Money charged; // "Valor Lançado"
    Money correction;
    Money fine;
    Money interest;
};

enum class ChargeFailure
{
    None,
    BlankDueDate, // no amount changes; focus to the due-date field
    MissingIndex, // organization 3248, due in an earlier year, month without an index: the entry is reset
};

// The message the screen shows for a failure.
QString chargeFailureText(ChargeFailure failure);

struct ChargeResult
{
    ChargeFailure failure = ChargeFailure::None;
    Charges charges; // meaningful only when failure is None
    bool ok() const { return failure == ChargeFailure::None; }
};

// Charged amount, correction, fine and interest of the entry on screen, as of `now` (Clock::now() in the
// program). Every product or quotient is rounded half to even to a ten-thousandth.
ChargeResult computeCharges(const ChargeInput& input, const ChargeParameters& parameters,
                            ChargeLookups& lookups, const QDateTime& now);

} // namespace orv::cashier
