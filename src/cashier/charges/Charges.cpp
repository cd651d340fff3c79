/*
 * Computes the fine, interest and correction owed on a slip at a given moment. computeCharges
 * builds one Entry from the input, the session parameters and the lookups, then picks a path.
 * Uncharged slip origins get the base only. The standard screen charges a fine at the session rate
 * and interest by type, or the fine1125 and interest1125 rules for organizations with their own.
 * The client-variant screen applies amnesty rebates and, for organizations with their own client
 * charges, the 3248 rules, which alone can fail for a missing index.
 */
#include "cashier/charges/Charges.h"

#include "data/Database.h"
#include "data/Organization.h"

#include <algorithm>

namespace orv::cashier {

using namespace Qt::StringLiterals;

namespace {

// Money holds ten-thousandths (hundredths() multiplies printed digits by 100), so 200 units are
// 0.02 and multiplying by these constants takes that percentage.
constexpr Money TwoPercent = Money::fromUnits(200);
constexpr Money FivePercent = Money::fromUnits(500);
constexpr Money TenPercent = Money::fromUnits(1000);
constexpr Money TwentyPercent = Money::fromUnits(2000);
constexpr Money DailyFine1125 = Money::fromUnits(3300); // 0.33, a percentage per day
// 0.01, used when the corrected quotient rounds to zero.
constexpr Money SmallestCorrected = Money::fromUnits(100);

enum class InterestType
{
    Annual,
    Daily,
    Monthly,
    None
};

InterestType interestType(const QString& code)
{
    if (code == u"A"_s)
        return InterestType::Annual;
    if (code == u"D"_s)
        return InterestType::Daily;
    if (code == u"M"_s)
        return InterestType::Monthly;
    // Any other code means no interest.
    return InterestType::None;
}

// What every rule reads: the entry, the organization and the moment of the computation.
struct Entry
{
    const ChargeInput& input;
    const ChargeParameters& parameters;
    QDate today;
    QDate due;          // as read from the field
    QDate shifted;      // past a weekend or a holiday when due this year
    int daysLateAsRead; // late days counted from the due date as read
    Money base;         // the charged amount

    Organization organization() const { return Organization(parameters.orgCode); }
    bool fineOverInterest() const { return parameters.fineInterestFlag == u"S"_s; }
    // Compares with the shifted date, so a slip due on a Saturday and paid the following Monday is
    // not late.
    bool late() const { return today > shifted; }
    InterestType type() const { return interestType(parameters.interestType); }
    // Periods of interest at the organization's rate on a base.
    Money interestFor(qint64 periods, Money on) const { return parameters.interestRate * periods * on; }
};

// Whole days late on `today`: the time of day never completes another day, and early payment counts as 0.
int daysLateSince(const QDate& due, const QDate& today)
{
    return int(std::max<qint64>(due.daysTo(today), 0));
}

// Slips due this year on a weekend or a holiday are paid without charges on the next working day.
QDate shiftedDueDate(const QDate& due, int currentYear, ChargeLookups& lookups)
{
    // Only due dates in the current year are shifted: Sunday moves one day, Saturday two, and the
    // holiday table can then replace the result.
    if (due.year() != currentYear)
        return due;
    QDate shifted = due;
    if (due.dayOfWeek() == Qt::Sunday)
        shifted = due.addDays(1);
    else if (due.dayOfWeek() == Qt::Saturday)
        shifted = due.addDays(2);
    // The holiday row carries the working day itself; it is not looked up again.
    return lookups.holidayNextDate(shifted).value_or(shifted);
}

int monthsSince(int month, int year, const QDate& today)
{
    // Calendar months between, ignoring days: from month 11 of one year to month 2 of the next
    // gives 3.
    return (today.month() - month) + (today.year() - year) * 12;
}

Money baseAmount(const ChargeInput& input, const ChargeParameters& parameters)
{
    return input.currency == Currency::FiscalUnit ? input.value * parameters.ufValue : input.value;
}

// --- Standard screen ---

Money standardInterest(const Entry& entry, int daysLate, Money on)
{
    // Months run from the shifted month in the due year; daily interest uses days counted from the
    // due date as read.
    const int months = monthsSince(entry.shifted.month(), entry.due.year(), entry.today);
    switch (entry.type()) {
    case InterestType::Annual:
        return entry.interestFor(entry.today.year() - entry.due.year(), on);
    case InterestType::Daily:
        return entry.interestFor(daysLate, on);
    case InterestType::Monthly:
        // Organizations counting by calendar month charge nothing while today is still in the
        // shifted month; the others charge nothing up to 30 days late.
        if (entry.organization().monthlyInterestByCalendarMonth())
            return entry.today.month() == entry.shifted.month() ? Money() : entry.interestFor(months, on);
        return daysLate <= 30 ? Money() : entry.interestFor(months, on);
    case InterestType::None:
        break;
    }
    return {};
}

Money fine1125(const Entry& entry, int daysLate)
{
    // Before the cut-off year the fine is 20 %, past 30 days it is 10 %, and otherwise 0.33 % a
    // day: 10 days give 3.30 / 100, a fine of 3.3 % of the base.
    if (entry.shifted < QDate(2002, 1, 1))
        return entry.base * TwentyPercent;
    if (daysLate > 30)
        return entry.base * TenPercent;
    return entry.base * *(DailyFine1125 * daysLate).dividedBy(100);
}

Money interest1125(const Entry& entry, int daysLate)
{
    if (daysLate <= 30)
        return {};
    // 1 % a month, the month of payment included.
    const int months = monthsSince(entry.shifted.month(), entry.due.year(), entry.today);
    // Two months since the shifted month give (2 + 1) %, so 3 % of the base.
    return *(entry.base * (months + 1)).dividedBy(100);
}

Charges standardCharges(const Entry& entry)
{
    Charges charges{entry.base, {}, {}, {}};
    const int daysLate = entry.daysLateAsRead;
    // Nothing is charged before the shifted due date; with flag "S" interest is taken on the base
    // plus the fine.
    if (entry.late()) {
        charges.fine = entry.base * entry.parameters.fineRate;
        const Money interestBase = entry.fineOverInterest() ? entry.base + charges.fine : entry.base;
        charges.interest = standardInterest(entry, daysLate, interestBase);
    }
    // Organizations with their own standard charges replace both values, late or not, using days
    // counted from the due date as read.
    if (entry.organization().hasOwnStandardCharges()) {
        charges.fine = fine1125(entry, daysLate);
        charges.interest = interest1125(entry, daysLate);
    }
    return charges;
}

// --- Client-variant screen ---

struct Rebates
{
    Money fine;
    Money interest;
};

bool amnestyCovers(const AmnestyProgramme& programme, int debtKind)
{
    // Debt kind 1 needs the current-year flag, kinds 2 and 5 the debt flag, kind 3 the
    // reinstalment flag, and any other kind is never covered.
    switch (debtKind) {
    case 1:
        return programme.includesCurrentYear == u"S"_s;
    case 2:
    case 5:
        return programme.includesDebt == u"S"_s;
    case 3:
        return programme.includesReinstalment == u"S"_s;
    default:
        return false;
    }
}

Rebates amnestyRebates(const Entry& entry, ChargeLookups& lookups)
{
    if (!entry.organization().grantsAmnesties())
        return {};
    const std::optional<AmnestyProgramme> programme = lookups.amnestyInForce(entry.today);
    if (!programme || !amnestyCovers(*programme, entry.input.debtKind))
        return {};
    // A correction rebate has nothing to act on: this organization is never charged a correction.
    return {programme->fineRebate, programme->interestRebate};
}

Money afterRebate(Money amount, Money rebate)
{
    // The rebate is a fraction, so 0.5 halves the amount, and zero leaves it untouched.
    return rebate > Money() ? amount - amount * rebate : amount;
}

// Interest by type, in years, days or months since the shifted due date.
Money interestSinceDue(const Entry& entry, int days, Money on)
{
    // Every period counts from the shifted due date; daily interest needs at least one day.
    const QDate& due = entry.shifted;
    switch (entry.type()) {
    case InterestType::Annual:
        return entry.interestFor(entry.today.year() - due.year(), on);
    case InterestType::Daily:
        return days > 0 ? entry.interestFor(days, on) : Money();
    case InterestType::Monthly:
        return entry.interestFor(monthsSince(due.month(), due.year(), entry.today), on);
    case InterestType::None:
        break;
    }
    return {};
}

Money clientFine(const Entry& entry, int daysLate, Money interest)
{
    // No fine before a full day late; with flag "S" the fine is taken on the base plus the already
    // rebated interest.
    if (daysLate < 1)
        return {};
    const Money on = entry.fineOverInterest() ? entry.base + interest : entry.base;
    if (entry.organization().finesByDelay())
        return on * (daysLate <= 30 ? TwoPercent : FivePercent);
    const int revenue = entry.input.revenue;
    if (entry.organization().finesAtRate() ||
        (entry.organization().hasOwnClientCharges() && (revenue == 18 || revenue == 76)))
        return on * entry.parameters.fineRate;
    return {};
}

// Organization 3248, due this year: a fixed fine by the month of the due date.
void currentYear3248(const Entry& entry, int daysSinceDue, Charges& charges)
{
    // Either the due month is the current month and the slip is late, giving a 2 % fine, or both
    // due months are earlier, giving 5 %; in any other case the charges stay as they came.
    const QDate& due = entry.shifted;
    const int month = entry.today.month();
    // Revenue 77 keeps the fine clientFine already set.
    const bool keepsFine = entry.input.revenue == 77;
    const Money daily = daysSinceDue > 0 ? entry.interestFor(daysSinceDue, entry.base) : Money();
    if (due.month() == month && entry.late()) {
        if (!keepsFine)
            charges.fine = entry.base * TwoPercent;
        charges.interest = entry.type() == InterestType::Daily ? daily : Money();
    } else if (due.month() < month && entry.due.month() < month) {
        if (!keepsFine)
            charges.fine = entry.base * FivePercent;
        if (entry.type() == InterestType::Daily)
            charges.interest = daily;
        else if (entry.type() == InterestType::Monthly)
            charges.interest = entry.interestFor(month - due.month() + 1, entry.base);
        else
            charges.interest = Money();
    }
}

// Organization 3248, due in an earlier year: the amount is corrected by the index of the due month.
ChargeResult earlierYear3248(const Entry& entry, int daysSinceDue, Charges charges, ChargeLookups& lookups)
{
    const QDate& due = entry.shifted;
    const std::optional<IndexRow> index = lookups.index(due.month(), due.year());
    // An index of 0 converts nothing: the month counts as not registered.
    const std::optional<Money> quotient =
        index ? (entry.base * entry.parameters.ufValue).dividedBy(index->value) : std::nullopt;
    if (!quotient)
        return {ChargeFailure::MissingIndex, {}};
    const Money corrected = quotient->isZero() ? SmallestCorrected : *quotient;
    // Only flag "N" keeps fine and interest apart; any other value combines them.
    const bool separate = entry.parameters.fineInterestFlag == u"N"_s;
    const int revenueClass = entry.input.revenueClass;
    // A zero factor charges a 10 % fine on the corrected amount and then interest; otherwise
    // interest comes first, on the fine clientFine set, and only classes 7 and 88 get the new
    // fine.
    if (index->factor.isZero()) {
        charges.fine = (separate ? corrected : corrected + charges.interest) * TenPercent;
        charges.interest =
            interestSinceDue(entry, daysSinceDue, separate ? entry.base : entry.base + charges.fine);
        charges.correction = corrected - entry.base;
    } else {
        charges.interest =
            interestSinceDue(entry, daysSinceDue, separate ? entry.base : entry.base + charges.fine);
        if (revenueClass == 7 || revenueClass == 88)
            charges.fine = (separate ? corrected : corrected + charges.interest) * TenPercent;
        charges.correction = revenueClass == 7 ? corrected - entry.base : Money();
    }
    return {ChargeFailure::None, charges};
}

ChargeResult rules3248(const Entry& entry, const Charges& charges, ChargeLookups& lookups)
{
    // Due years after today's year keep the client charges unchanged; daysSinceDue can be negative
    // and only daily interest checks it.
    const int daysSinceDue = int(entry.shifted.daysTo(entry.today));
    const int dueYear = entry.shifted.year();
    if (dueYear < entry.today.year())
        return earlierYear3248(entry, daysSinceDue, charges, lookups);
    Charges result = charges;
    if (dueYear == entry.today.year())
        currentYear3248(entry, daysSinceDue, result);
    return {ChargeFailure::None, result};
}

ChargeResult clientVariantCharges(const Entry& entry, ChargeLookups& lookups)
{
    // Current-year slips count days from the shifted date, older ones from the date as read.
    const int daysLate = entry.due.year() == entry.today.year() ? daysLateSince(entry.shifted, entry.today)
                                                                : entry.daysLateAsRead;
    const Rebates rebates = amnestyRebates(entry, lookups);
    Charges charges{entry.base, {}, {}, {}};
    const Money interest = entry.late() ? interestSinceDue(entry, daysLate, entry.base) : Money();
    charges.interest = afterRebate(interest, rebates.interest);
    // The fine is computed on the interest after its rebate.
    charges.fine = afterRebate(clientFine(entry, daysLate, charges.interest), rebates.fine);
    // The 3248 rules start from these rebated charges and may overwrite them.
    if (entry.organization().hasOwnClientCharges())
        return rules3248(entry, charges, lookups);
    return {ChargeFailure::None, charges};
}

} // namespace

ChargeResult computeCharges(const ChargeInput& input, const ChargeParameters& parameters,
                            ChargeLookups& lookups, const QDateTime& now)
{
    // A blank due date fails before any lookup is made.
    if (!input.dueDate.isValid())
        return {ChargeFailure::BlankDueDate, {}};
    const QDate today = now.date();
    const Entry entry{input,
                      parameters,
                      today,
                      input.dueDate,
                      shiftedDueDate(input.dueDate, today.year(), lookups),
                      daysLateSince(input.dueDate, today),
                      baseAmount(input, parameters)};
    if (Organization(input.slipOrgCode).isUnchargedSlipOrigin())
        return {ChargeFailure::None, {entry.base, {}, {}, {}}};
    if (input.screen == EntryScreen::Standard)
        return {ChargeFailure::None, standardCharges(entry)};
    return clientVariantCharges(entry, lookups);
}

QString chargeFailureText(ChargeFailure failure)
{
    switch (failure) {
    case ChargeFailure::BlankDueDate:
        return QStringLiteral("É necessário informar a data de vencimento.");
    case ChargeFailure::MissingIndex:
        return QStringLiteral("Não há índice cadastrado para o mês/ano especificado.");
    case ChargeFailure::None:
        break;
    }
    return {};
}

ChargeParameters ChargeParameters::from(const SessionSettings& s)
{
    // The braces fill ChargeParameters in its member order, so this list must follow that order.
    return {s.orgCode, s.ufValue, s.interestRate, s.interestType, s.fineRate, s.fineInterestFlag};
}

DatabaseChargeLookups::DatabaseChargeLookups(Database& db) : m_db(db) {}

std::optional<QDate> DatabaseChargeLookups::holidayNextDate(const QDate& date)
{
    const std::optional<Row> row =
        m_db.queryOne(u"SELECT * FROM feriados WHERE fer_data = :p_datavenc"_s, {{"p_datavenc", date}});
    if (!row)
        return std::nullopt;
    // A row without a working day would leave no due date at all: keep the one we have.
    const QDate next = row->toDate(u"fer_proxima_data");
    return next.isValid() ? std::optional<QDate>(next) : std::nullopt;
}

std::optional<IndexRow> DatabaseChargeLookups::index(int month, int year)
{
    const std::optional<Row> row =
        m_db.queryOne(u"SELECT * FROM indices WHERE ind_mes = :p_ind_mes AND ind_ano = :p_ind_ano"_s,
                      {{"p_ind_mes", month}, {"p_ind_ano", year}});
    if (!row)
        return std::nullopt;
    const IndexRow index{row->toMoney(u"ind_valor"), row->toMoney(u"ind_fator")};
    // A zero ind_valor is reported as missing, so callers never divide by it.
    if (index.value.isZero())
        return std::nullopt;
    return index;
}

std::optional<AmnestyProgramme> DatabaseChargeLookups::amnestyInForce(const QDate& today)
{
    // Only a programme whose range contains today is found; with several, the highest ac_codigo
    // wins.
    const std::optional<Row> row =
        m_db.queryOne(u"select first 1 ac_codigo, ac_desc_multa, ac_desc_juros, ac_desc_correcao, "
                      u"ac_inc_exer, ac_inc_divida, "
                      "ac_inc_reparc from anistia_controle where :p_dtatual between ac_dtini and ac_dtfim "
                      "order by ac_codigo desc"_s,
                      {{"p_dtatual", today}});
    if (!row)
        return std::nullopt;
    // Stored percentages become fractions, 50 becoming 0.5, as afterRebate expects.
    const auto fraction = [&row](QStringView percentage) { return *row->toMoney(percentage).dividedBy(100); };
    return AmnestyProgramme{int(row->toInt(u"ac_codigo")),  fraction(u"ac_desc_multa"),
                            fraction(u"ac_desc_juros"),     fraction(u"ac_desc_correcao"),
                            row->toString(u"ac_inc_exer"),  row->toString(u"ac_inc_divida"),
                            row->toString(u"ac_inc_reparc")};
}

} // namespace orv::cashier
