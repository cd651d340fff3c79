/*
 * Runs computeCharges case by case against TableLookups, an in-memory ChargeLookups holding just
 * the holidays, indices and optional amnesty the cases need. The screen slots share four data
 * columns (now, parameters, input, expected) and one body, verifyCharges. That body fetches the
 * columns, runs the computation on fresh lookups and compares the four amounts as one string. The
 * builders organization, standard, variant and fromOrganization fill ChargeParameters and
 * ChargeInput with fixed defaults, so each row states only what it varies. The blank-date,
 * missing-index and amnesty slots check failures and rebates with columns of their own.
 */
#include "cashier/charges/Charges.h"

#include "TestMoney.h"

#include <QMap>
#include <QTest>

using namespace orv;
using namespace orv::cashier;
using orv::test::money;

// Lets QTest data columns and QFETCH carry these types.
Q_DECLARE_METATYPE(orv::cashier::ChargeParameters)
Q_DECLARE_METATYPE(orv::cashier::ChargeInput)
Q_DECLARE_METATYPE(orv::cashier::Charges)

namespace {

// Monday, 16/03/2026, mid-morning: the moment most cases are paid.
const QDateTime Monday(QDate(2026, 3, 16), QTime(10, 0));

// The registers as the cases need them.
class TableLookups final : public ChargeLookups
{
public:
    // Maps each holiday to its working day; a date not listed gives nullopt.
    QMap<QDate, QDate> holidays{
        {QDate(2026, 3, 9), QDate(2026, 3, 14)},  // a working day that is a Saturday
        {QDate(2026, 3, 14), QDate(2026, 3, 20)}, // looked up again, it would move that Saturday on
        {QDate(2026, 3, 13), QDate(2026, 3, 16)},
        {QDate(2025, 3, 14), QDate(2026, 3, 20)}, // earlier years are never shifted
    };
    // Keyed by (year, month) and holding (value, factor). March 2025 and March 2024 serve the
    // correction rows, and May and June 2025 serve the rounding rows.
    QMap<std::pair<int, int>, IndexRow> indices{
        {{2025, 3}, {money("2.0000"), money("0")}},    {{2024, 3}, {money("2.0000"), money("1.0000")}},
        {{2025, 5}, {money("1000.0000"), money("0")}}, {{2025, 6}, {money("3.0000"), money("0")}},
        {{2025, 7}, {money("0"), money("0")}}, // must never divide
    };
    // Empty unless a slot sets it, so most cases see no programme in force.
    std::optional<AmnestyProgramme> amnesty;
    // Counts every amnestyInForce call, so a case can check whether computeCharges consulted the
    // programme at all.
    int amnestyLookups = 0;

    std::optional<QDate> holidayNextDate(const QDate& date) override
    {
        const auto found = holidays.constFind(date);
        return found == holidays.cend() ? std::nullopt : std::optional<QDate>(*found);
    }
    std::optional<IndexRow> index(int month, int year) override
    {
        // The key puts the year first, the reverse of the argument order.
        const auto found = indices.constFind({year, month});
        return found == indices.cend() ? std::nullopt : std::optional<IndexRow>(*found);
    }
    std::optional<AmnestyProgramme> amnestyInForce(const QDate&) override
    {
        ++amnestyLookups;
        return amnesty;
    }
};

// The fiscal unit value is always 2.5000. The interest type letter (D, M, A or any other) and the
// interest rate come from the row. The fine rate defaults to 2 % and fine-over-interest to N.
ChargeParameters organization(const char* org, const char* type, const char* interestRate,
                              const char* fineRate = "0.02", const char* fineOverInterest = "N")
{
    return {QString::fromLatin1(org),  money("2.5000"), money(interestRate),
            QString::fromLatin1(type), money(fineRate), QString::fromLatin1(fineOverInterest)};
}

// Builds a standard-screen input from slip organization 0001, with revenue and revenue class 0.
// FiscalUnit rows pass the value in fiscal units.
ChargeInput standard(QDate due, const char* value = "100.00", Currency currency = Currency::Real)
{
    return {EntryScreen::Standard, due, money(value), currency, QStringLiteral("0001"), 1, 0, 0};
}

// Builds a client-variant input; the 3248 rows use revenue and revenueClass to pick fine and
// correction rules.
ChargeInput variant(QDate due, int revenue = 0, int revenueClass = 0, const char* value = "100.00")
{
    return {EntryScreen::ClientVariant, due, money(value), Currency::Real,
            QStringLiteral("0001"),     1,   revenue,      revenueClass};
}

// Takes the input by value and returns the copy with only slipOrgCode replaced.
ChargeInput fromOrganization(ChargeInput input, const char* slipOrg)
{
    input.slipOrgCode = QString::fromLatin1(slipOrg);
    return input;
}

// Takes its arguments in the same order as the Charges fields and the expected column: charged,
// correction, fine, interest.
Charges amounts(const char* charged, const char* correction, const char* fine, const char* interest)
{
    return {money(charged), money(correction), money(fine), money(interest)};
}

// Compares as one string so a failing row prints all four amounts at once.
QString describe(const Charges& c)
{
    return QStringLiteral("charged %1 correction %2 fine %3 interest %4")
        .arg(c.charged.toPlainString(), c.correction.toPlainString(), c.fine.toPlainString(),
             c.interest.toPlainString());
}

void addColumns()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<ChargeParameters>("parameters");
    QTest::addColumn<ChargeInput>("input");
    QTest::addColumn<Charges>("expected"); // charged, correction, fine, interest
}

// New lookups per row keep amnestyLookups at 0 and the amnesty empty.
void verifyCharges()
{
    QFETCH(QDateTime, now);
    QFETCH(ChargeParameters, parameters);
    QFETCH(ChargeInput, input);
    QFETCH(Charges, expected);
    TableLookups lookups;

    const ChargeResult result = computeCharges(input, parameters, lookups, now);

    // Checked first, so a failing computation is reported as a failure rather than as wrong
    // amounts.
    QCOMPARE(result.failure, ChargeFailure::None);
    QCOMPARE(describe(result.charges), describe(expected));
}

} // namespace

class TestCharges : public QObject
{
    Q_OBJECT

private slots:
    void blankDueDateChangesNothing();
    void standardScreen_data();
    void standardScreen() { verifyCharges(); }
    void clientVariantScreen_data();
    void clientVariantScreen() { verifyCharges(); }
    void correctionByIndex_data();
    void correctionByIndex() { verifyCharges(); }
    void missingIndexStopsTheComputation_data();
    void missingIndexStopsTheComputation();
    void amnesty_data();
    void amnesty();
};

// An invalid due date stops the computation with BlankDueDate and its message text.
void TestCharges::blankDueDateChangesNothing()
{
    TableLookups lookups;
    const ChargeResult result =
        computeCharges(standard(QDate()), organization("0001", "D", "0.01"), lookups, Monday);
    QCOMPARE(result.failure, ChargeFailure::BlankDueDate);
    QCOMPARE(chargeFailureText(result.failure),
             QStringLiteral("É necessário informar a data de vencimento."));
}

// clang-format off
void TestCharges::standardScreen_data()
{
    addColumns();
    const QDateTime newYearMonday(QDate(2023, 1, 2), QTime(10, 0));
    const QDateTime aprilLater(QDate(2026, 4, 16), QTime(10, 0));

    // Ten days late at 1 % a day: with S, interest runs on 100 + 2.00 fine, giving 10.20; with N
    // it is 10.00.
    QTest::newRow("fine over interest: fine 2.00, interest on 102.00")
        << Monday << organization("0001", "D", "0.01", "0.02", "S") << standard(QDate(2026, 3, 6))
        << amounts("100.00", "0", "2.00", "10.20");
    QTest::newRow("fine apart from interest")
        << Monday << organization("0001", "D", "0.01") << standard(QDate(2026, 3, 6))
        << amounts("100.00", "0", "2.00", "10.00");
    QTest::newRow("not yet due, part of the day gone")
        << Monday << organization("0001", "D", "0.01") << standard(QDate(2026, 3, 17))
        << amounts("100.00", "0", "0", "0");
    QTest::newRow("due today")
        << Monday << organization("0001", "D", "0.01") << standard(QDate(2026, 3, 16))
        << amounts("100.00", "0", "0", "0");
    // Saturday and Sunday of the current year count as due on Monday, which is the payment date.
    QTest::newRow("saturday this year paid on monday")
        << Monday << organization("0001", "D", "0.01") << standard(QDate(2026, 3, 14))
        << amounts("100.00", "0", "0", "0");
    QTest::newRow("sunday this year paid on monday")
        << Monday << organization("0001", "D", "0.01") << standard(QDate(2026, 3, 15))
        << amounts("100.00", "0", "0", "0");
    // Due Saturday 31/12/2022 and paid Monday 02/01/2023, the date is not moved, so it is two days
    // late.
    QTest::newRow("saturday of an earlier year is two days late")
        << newYearMonday << organization("0001", "D", "0.01") << standard(QDate(2022, 12, 31))
        << amounts("100.00", "0", "2.00", "2.00");
    QTest::newRow("holiday moves the due date to today")
        << Monday << organization("0001", "D", "0.01") << standard(QDate(2026, 3, 13))
        << amounts("100.00", "0", "0", "0");
    // Lateness follows the working day 14/03, which is before Monday, so the fine applies. The
    // 7.00 interest, however, is seven days counted from 09/03 as read.
    QTest::newRow("holiday's working day on a saturday is used as is")
        << Monday << organization("0001", "D", "0.01") << standard(QDate(2026, 3, 9))
        << amounts("100.00", "0", "2.00", "7.00");
    // From 14/03/2025 to 16/03/2026 is 365 + 2 = 367 days at 1 %.
    QTest::newRow("holiday of an earlier year is not looked up")
        << Monday << organization("0001", "D", "0.01") << standard(QDate(2025, 3, 14))
        << amounts("100.00", "0", "2.00", "367.00");
    // 14/02 to 16/03/2026 is exactly 30 days, which gives no month yet; 13/02 is 31 days and gives
    // one.
    QTest::newRow("monthly, 30 days late: no interest")
        << Monday << organization("0001", "M", "0.01") << standard(QDate(2026, 2, 14))
        << amounts("100.00", "0", "2.00", "0");
    QTest::newRow("monthly, 31 days late: one month")
        << Monday << organization("0001", "M", "0.01") << standard(QDate(2026, 2, 13))
        << amounts("100.00", "0", "2.00", "1.00");
    QTest::newRow("0442 monthly, march of last year paid in march")
        << Monday << organization("0442", "M", "0.01") << standard(QDate(2025, 3, 10))
        << amounts("100.00", "0", "2.00", "0");
    QTest::newRow("0442 monthly, march of last year paid in april: 13 months")
        << aprilLater << organization("0442", "M", "0.01") << standard(QDate(2025, 3, 10))
        << amounts("100.00", "0", "2.00", "13.00");
    QTest::newRow("0442 monthly, 17 days late in the previous month")
        << Monday << organization("0442", "M", "0.01") << standard(QDate(2026, 2, 27))
        << amounts("100.00", "0", "2.00", "1.00");
    // Saturday 28/02 moves to Monday 02/03, in the payment month, so 0442 charges no months.
    QTest::newRow("0442 monthly, saturday in february moved into the month of payment")
        << Monday << organization("0442", "M", "0.01") << standard(QDate(2026, 2, 28))
        << amounts("100.00", "0", "2.00", "0");
    // Saturday 31/01/2026 moves to 02/02, and one month is counted from there.
    QTest::newRow("monthly, months from the moved due date's month")
        << Monday << organization("0001", "M", "0.01") << standard(QDate(2026, 1, 31))
        << amounts("100.00", "0", "2.00", "1.00");
    QTest::newRow("annual, due this year")
        << Monday << organization("0001", "A", "0.12") << standard(QDate(2026, 1, 5))
        << amounts("100.00", "0", "2.00", "0");
    // Two years at 12 % gives 24.00.
    QTest::newRow("annual, due two years ago")
        << Monday << organization("0001", "A", "0.12") << standard(QDate(2024, 6, 10))
        << amounts("100.00", "0", "2.00", "24.00");
    QTest::newRow("unknown interest type: fine only")
        << Monday << organization("0001", "X", "0.12") << standard(QDate(2024, 6, 10))
        << amounts("100.00", "0", "2.00", "0");
    // December 2001 to March 2026 is 291 month steps; counting the current month makes 292 at 1 %.
    QTest::newRow("1125 due 15/12/2001: 20 % and 1 % a month with the current one")
        << Monday << organization("1125", "D", "0.01") << standard(QDate(2001, 12, 15))
        << amounts("100.00", "0", "20.00", "292.00");
    // Ten days at 0.33 % gives 3.30; Saturday 14/03, taken unmoved, is two days late and gives
    // 0.66.
    QTest::newRow("1125 ten days late: 3.3 %")
        << Monday << organization("1125", "D", "0.01") << standard(QDate(2026, 3, 6))
        << amounts("100.00", "0", "3.30", "0");
    QTest::newRow("1125 counts a saturday from the date as read")
        << Monday << organization("1125", "D", "0.01") << standard(QDate(2026, 3, 14))
        << amounts("100.00", "0", "0.66", "0");
    QTest::newRow("1125 31 days late: 10 % and two months")
        << Monday << organization("1125", "D", "0.01") << standard(QDate(2026, 2, 13))
        << amounts("100.00", "0", "10.00", "2.00");
    QTest::newRow("1125 not yet due")
        << Monday << organization("1125", "D", "0.01") << standard(QDate(2026, 3, 20))
        << amounts("100.00", "0", "0", "0");
    QTest::newRow("UF 10.0000 at 2.5000 is 25.00")
        << Monday << organization("0001", "D", "0.01") << standard(QDate(2026, 3, 20), "10.0000", Currency::FiscalUnit)
        << amounts("25.00", "0", "0", "0");
    // 4.9370 × 2.5 = 12.3425, and 1 % of that is 0.123425, kept as 0.1234.
    QTest::newRow("UF base, fine rounded to the ten-thousandth")
        << Monday << organization("0001", "D", "0", "0.01") << standard(QDate(2026, 3, 6), "4.9370", Currency::FiscalUnit)
        << amounts("12.3425", "0", "0.1234", "0");
    // 4.9380 × 2.5 = 12.345, and 1 % of that is 0.12345, an exact half, which goes to the even
    // 0.1234.
    QTest::newRow("UF base, a half rounds to the even ten-thousandth")
        << Monday << organization("0001", "D", "0", "0.01") << standard(QDate(2026, 3, 6), "4.9380", Currency::FiscalUnit)
        << amounts("12.3450", "0", "0.1234", "0");
    QTest::newRow("slip of 0704 is never charged")
        << Monday << organization("0001", "D", "0.01") << fromOrganization(standard(QDate(2025, 3, 6)), "0704")
        << amounts("100.00", "0", "0", "0");
}

void TestCharges::clientVariantScreen_data()
{
    addColumns();
    const QDateTime newYearMonday(QDate(2023, 1, 2), QTime(10, 0));

    // For 0392 the fine is 2 % ten days late whatever the fine rate, here 0.09.
    QTest::newRow("0392 ten days late: 2 %")
        << Monday << organization("0392", "D", "0.01", "0.09") << variant(QDate(2026, 3, 6))
        << amounts("100.00", "0", "2.00", "10.00");
    // Here S puts the fine over value plus interest: 2 % of 110.00 is 2.20. The same holds for
    // 0777 at 3 %, which gives 3.30.
    QTest::newRow("0392 fine over interest")
        << Monday << organization("0392", "D", "0.01", "0.09", "S") << variant(QDate(2026, 3, 6))
        << amounts("100.00", "0", "2.20", "10.00");
    QTest::newRow("0392 31 days late: 5 %")
        << Monday << organization("0392", "D", "0.01") << variant(QDate(2026, 2, 13))
        << amounts("100.00", "0", "5.00", "31.00");
    QTest::newRow("0777 fine rate over interest")
        << Monday << organization("0777", "D", "0.01", "0.03", "S") << variant(QDate(2026, 3, 6))
        << amounts("100.00", "0", "3.30", "10.00");
    QTest::newRow("0777 saturday this year paid on monday")
        << Monday << organization("0777", "D", "0.01") << variant(QDate(2026, 3, 14))
        << amounts("100.00", "0", "0", "0");
    // 0777 counts from the working day 14/03, two days, where the standard screen counts from
    // 09/03.
    QTest::newRow("0777 days counted from the holiday's working day")
        << Monday << organization("0777", "D", "0.01") << variant(QDate(2026, 3, 9))
        << amounts("100.00", "0", "2.00", "2.00");
    QTest::newRow("0777 saturday of an earlier year is two days late")
        << newYearMonday << organization("0777", "D", "0.01") << variant(QDate(2022, 12, 31))
        << amounts("100.00", "0", "2.00", "2.00");
    QTest::newRow("0777 monthly has no minimum delay")
        << Monday << organization("0777", "M", "0.01") << variant(QDate(2026, 2, 27))
        << amounts("100.00", "0", "2.00", "1.00");
    QTest::newRow("0777 annual, two years")
        << Monday << organization("0777", "A", "0.12") << variant(QDate(2024, 6, 10))
        << amounts("100.00", "0", "2.00", "24.00");
    QTest::newRow("0777 slip of 0704")
        << Monday << organization("0777", "D", "0.01") << fromOrganization(variant(QDate(2026, 3, 6)), "0704")
        << amounts("100.00", "0", "0", "0");
    // In the payment month 3248 charges 2 % even with a 3 % rate, and revenue 77 takes the fine
    // away.
    QTest::newRow("3248 this month: 2 % and daily interest")
        << Monday << organization("3248", "D", "0.01", "0.03") << variant(QDate(2026, 3, 6), 76)
        << amounts("100.00", "0", "2.00", "10.00");
    QTest::newRow("3248 this month, revenue 77 keeps no fine")
        << Monday << organization("3248", "D", "0.01", "0.03") << variant(QDate(2026, 3, 6), 77)
        << amounts("100.00", "0", "0", "10.00");
    QTest::newRow("3248 this month, monthly: no interest")
        << Monday << organization("3248", "M", "0.01", "0.03") << variant(QDate(2026, 3, 6), 22)
        << amounts("100.00", "0", "2.00", "0");
    // Interest counts 14 days from the moved date 02/03, not 16 days from 28/02.
    QTest::newRow("3248 saturday in february moved into this month: 2 %")
        << Monday << organization("3248", "D", "0.01", "0.03") << variant(QDate(2026, 2, 28), 76)
        << amounts("100.00", "0", "2.00", "14.00");
    QTest::newRow("3248 earlier month: 5 % and daily interest")
        << Monday << organization("3248", "D", "0.01", "0.03") << variant(QDate(2026, 2, 13), 18)
        << amounts("100.00", "0", "5.00", "31.00");
    QTest::newRow("3248 earlier month, monthly counts the current month")
        << Monday << organization("3248", "M", "0.01", "0.03") << variant(QDate(2026, 2, 13), 22)
        << amounts("100.00", "0", "5.00", "2.00");
    QTest::newRow("3248 earlier month, annual: no interest")
        << Monday << organization("3248", "A", "0.12", "0.03") << variant(QDate(2026, 2, 13), 22)
        << amounts("100.00", "0", "5.00", "0");
    QTest::newRow("3248 earlier month, revenue 77 keeps no fine")
        << Monday << organization("3248", "D", "0.01", "0.03") << variant(QDate(2026, 2, 13), 77)
        << amounts("100.00", "0", "0", "31.00");
    QTest::newRow("3248 due next year: nothing")
        << Monday << organization("3248", "D", "0.01", "0.03") << variant(QDate(2027, 3, 10), 76)
        << amounts("100.00", "0", "0", "0");
    // February 2025 has no index row, yet a 0704 slip finishes without needing one.
    QTest::newRow("3248 slip of 0704 due in an earlier year needs no index")
        << Monday << organization("3248", "D", "0.01") << fromOrganization(variant(QDate(2025, 2, 10), 1), "0704")
        << amounts("100.00", "0", "0", "0");
}

// Due 10/03/2025 (index 2.0000, factor 0) or 11/03/2024 (index 2.0000, factor 1.0000); UF 2.5000, so the
// corrected amount t of 100.00 is 125.00.
void TestCharges::correctionByIndex_data()
{
    // The correction is t minus the charged value g, and the fine is 10 % of t. For example,
    // 100.00 / 2.0000 × 2.5000 gives t = 125.00 and a correction of 25.00.
    addColumns();
    const QDate lastYear(2025, 3, 10);
    const QDate twoYearsAgo(2024, 3, 11);

    QTest::newRow("factor 0, N: correction t - g, fine 10 % of t")
        << Monday << organization("3248", "M", "0.01", "0.03") << variant(lastYear, 77)
        << amounts("100.00", "25.00", "12.50", "12.00");
    // 10/03/2025 to 16/03/2026 is 371 days; monthly it is 12 months and annual one year at 1 %.
    QTest::newRow("factor 0, N, daily")
        << Monday << organization("3248", "D", "0.01", "0.03") << variant(lastYear, 76)
        << amounts("100.00", "25.00", "12.50", "371.00");
    QTest::newRow("factor 0, N, annual")
        << Monday << organization("3248", "A", "0.01", "0.03") << variant(lastYear, 76)
        << amounts("100.00", "25.00", "12.50", "1.00");
    // The fine is 10 % of (125.00 + 12.00) = 13.70, and the interest is 12 % of (100.00 + 13.70) =
    // 13.644.
    QTest::newRow("factor 0, S: fine over t and interest, interest over g and fine")
        << Monday << organization("3248", "M", "0.01", "0.03", "S") << variant(lastYear, 76)
        << amounts("100.00", "25.00", "13.70", "13.644");
    QTest::newRow("factor 1, N, class 7")
        << Monday << organization("3248", "M", "0.01", "0.03") << variant(twoYearsAgo, 22, 7)
        << amounts("100.00", "25.00", "12.50", "24.00");
    QTest::newRow("factor 1, N, class 88: no correction")
        << Monday << organization("3248", "M", "0.01", "0.03") << variant(twoYearsAgo, 22, 88)
        << amounts("100.00", "0", "12.50", "24.00");
    // Without correction, revenue 76 keeps the 3 % fine; with S the fine is 3 % of 124.00 = 3.72
    // and the interest 24 % of 103.72 = 24.8928.
    QTest::newRow("factor 1, N, other class, revenue 76 keeps its fine")
        << Monday << organization("3248", "M", "0.01", "0.03") << variant(twoYearsAgo, 76, 1)
        << amounts("100.00", "0", "3.00", "24.00");
    QTest::newRow("factor 1, N, other class, revenue 22 has no fine")
        << Monday << organization("3248", "M", "0.01", "0.03") << variant(twoYearsAgo, 22, 1)
        << amounts("100.00", "0", "0", "24.00");
    // The earlier fine is 3.72, giving interest 24.8928. The fine is then 10 % of (125.00 +
    // 24.8928), kept as 14.9893.
    QTest::newRow("factor 1, S, class 7: interest over the earlier fine, fine over t and it")
        << Monday << organization("3248", "M", "0.01", "0.03", "S") << variant(twoYearsAgo, 76, 7)
        << amounts("100.00", "25.00", "14.9893", "24.8928");
    // Class 88 has no correction, yet its fine is 10 % of (125.00 + 24.00) = 14.90.
    QTest::newRow("factor 1, S, class 88")
        << Monday << organization("3248", "M", "0.01", "0.03", "S") << variant(twoYearsAgo, 22, 88)
        << amounts("100.00", "0", "14.90", "24.00");
    QTest::newRow("factor 1, S, other class keeps the earlier fine")
        << Monday << organization("3248", "M", "0.01", "0.03", "S") << variant(twoYearsAgo, 76, 1)
        << amounts("100.00", "0", "3.72", "24.8928");
    // 0.02 / 1000 × 2.5 rounds to zero, so t is taken as 0.0100. That gives a correction of -0.01
    // and a fine of 0.001.
    QTest::newRow("t rounded to zero counts as 0.0100")
        << Monday << organization("3248", "M", "0", "0", "N") << variant(QDate(2025, 5, 12), 76, 0, "0.02")
        << amounts("0.02", "-0.01", "0.001", "0");
    // 40 / 3 × 2.5 is 33.3333, giving a correction of -6.6667 and a fine of 3.3333.
    QTest::newRow("t rounded to the ten-thousandth")
        << Monday << organization("3248", "M", "0", "0", "N") << variant(QDate(2025, 6, 10), 76, 0, "40.00")
        << amounts("40.00", "-6.6667", "3.3333", "0");
}
// clang-format on

void TestCharges::missingIndexStopsTheComputation_data()
{
    QTest::addColumn<QDate>("due");
    // February 2025 has no row, and July 2025 has value 0; both stop with MissingIndex.
    QTest::newRow("no index row") << QDate(2025, 2, 10);
    QTest::newRow("index of value 0") << QDate(2025, 7, 10);
}

void TestCharges::missingIndexStopsTheComputation()
{
    QFETCH(QDate, due);
    TableLookups lookups;
    const ChargeResult result =
        computeCharges(variant(due, 76, 7), organization("3248", "D", "0.01"), lookups, Monday);
    QCOMPARE(result.failure, ChargeFailure::MissingIndex);
    QCOMPARE(chargeFailureText(result.failure),
             QStringLiteral("Não há índice cadastrado para o mês/ano especificado."));
}

// A programme in force taking 50 % off fines and interest; value 40.0020 UF at 2.5000 gives g = 100.0050, so
// ten days late the fine is 2.0001 and the interest 10.0005, and half of each is a half ten-thousandth.
void TestCharges::amnesty_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<int>("debtKind");
    QTest::addColumn<QString>("covers"); // exer, divida, reparc
    QTest::addColumn<Money>("fine");
    QTest::addColumn<Money>("interest");

    // Exact halves are 1.00005 and 5.00025, and the rows expect 1.0001 and 5.0003. Kind 3 is
    // matched by the divida or reparc flags but not by exer, and kind 40 matches none.
    QTest::newRow("kind 1, current-year debts covered")
        << "0392" << 1 << "SNN" << money("1.0001") << money("5.0003");
    QTest::newRow("kind 3, only current-year debts covered")
        << "0392" << 3 << "SNN" << money("2.0001") << money("10.0005");
    QTest::newRow("kind 2, registered debt covered")
        << "0392" << 2 << "NSN" << money("1.0001") << money("5.0003");
    QTest::newRow("kind 5, registered debt covered")
        << "0392" << 5 << "NSN" << money("1.0001") << money("5.0003");
    QTest::newRow("kind 3, renegotiation covered")
        << "0392" << 3 << "NNS" << money("1.0001") << money("5.0003");
    QTest::newRow("kind 40 never covered") << "0392" << 40 << "SSS" << money("2.0001") << money("10.0005");
    QTest::newRow("0777 never applies one") << "0777" << 1 << "SSS" << money("2.0001") << money("10.0005");
}

void TestCharges::amnesty()
{
    QFETCH(QString, org);
    QFETCH(int, debtKind);
    QFETCH(QString, covers);
    QFETCH(Money, fine);
    QFETCH(Money, interest);
    TableLookups lookups;
    lookups.amnesty = AmnestyProgramme{
        3, money("0.5"), money("0.5"), money("0.5"), covers.mid(0, 1), covers.mid(1, 1), covers.mid(2, 1)};
    // Built as 0777 and then given the row's org, so only the org code varies.
    ChargeParameters parameters = organization("0777", "D", "0.01");
    parameters.orgCode = org;
    ChargeInput input = variant(QDate(2026, 3, 6), 0, 0, "40.0020");
    input.currency = Currency::FiscalUnit;
    // FiscalUnit makes 40.0020 × 2.5000 the charged 100.0050.
    input.debtKind = debtKind;

    const ChargeResult result = computeCharges(input, parameters, lookups, Monday);

    QVERIFY(result.ok());
    QCOMPARE(result.charges.charged, money("100.0050"));
    QCOMPARE(result.charges.fine, fine);
    QCOMPARE(result.charges.interest, interest);
    QCOMPARE(result.charges.correction, Money());
    // Only 0392 consults the programme, and exactly once; 0777 never asks.
    QCOMPARE(lookups.amnestyLookups, org == QStringLiteral("0392") ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestCharges)
#include "tst_charges.moc"
