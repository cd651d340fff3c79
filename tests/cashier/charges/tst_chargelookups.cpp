/*
 * Checks DatabaseChargeLookups against rows inserted into a fresh TestDatabase, so each slot
 * starts from empty tables. The helpers write rows into feriados, indices and anistia_controle
 * through named parameters. Each slot then builds the lookups on that database and queries working
 * days, monthly indices and the amnesty programme in force. The last slot runs computeCharges
 * through the same lookups, so a wrong column read shows up as a wrong amount.
 */
#include "cashier/charges/Charges.h"

#include "TestDatabase.h"
#include "TestMoney.h"

#include <QTest>

using namespace orv;
using namespace orv::cashier;
using orv::test::money;
using orv::test::TestDatabase;

namespace {

// The holiday date and its working day are bound as parameters; the other two columns are fixed.
// The holiday slot passes an invalid QDate as the working day to get a row that has none.
void addHoliday(Database& db, QDate day, QDate workingDay)
{
    db.exec(QStringLiteral("INSERT INTO feriados VALUES (:p_data, 'FERIADO', :p_util, 'N')"),
            {{"p_data", day}, {"p_util", workingDay}});
}

// Takes value as an SqlValue so a row can hold a null index value. The factor is always passed
// through money().
void addIndex(Database& db, int month, int year, const SqlValue& value, const char* factor)
{
    db.exec(QStringLiteral("INSERT INTO indices VALUES (:p_mes, :p_ano, :p_valor, :p_fator, 'M')"),
            {{"p_mes", month}, {"p_ano", year}, {"p_valor", value}, {"p_fator", money(factor)}});
}

// flags holds three characters, split in order into the exer, divida and reparc columns: "SNS"
// gives S, N, S. finePercent and the fixed 12.50 are percentages, and the amnesty slot expects
// them back as fractions: 50.00 becomes 0.5 and 12.50 becomes 0.125.
void addAmnesty(Database& db, int code, QDate first, QDate last, const char* finePercent, const char* flags)
{
    const QString covers = QString::fromLatin1(flags);
    db.exec(
        QStringLiteral("INSERT INTO anistia_controle VALUES (:p_codigo, :p_ini, :p_fim, 'LEI', NULL, NULL, "
                       ":p_multa, 12.50, 0, :p_exer, :p_divida, :p_reparc)"),
        {{"p_codigo", code},
         {"p_ini", first},
         {"p_fim", last},
         {"p_multa", money(finePercent)},
         {"p_exer", covers.mid(0, 1)},
         {"p_divida", covers.mid(1, 1)},
         {"p_reparc", covers.mid(2, 1)}});
}

} // namespace

// Each slot owns its database, so rows never leak from one slot to another.
class TestChargeLookups : public QObject
{
    Q_OBJECT

private slots:
    void holidayGivesItsWorkingDay();
    void indexOfValueZeroIsMissing();
    void amnestyInForceIsTheHighestCodeCoveringToday();
    void computationReadsTheDatabase();
};

// A date absent from feriados and a row with no working day both give nullopt rather than a date.
void TestChargeLookups::holidayGivesItsWorkingDay()
{
    TestDatabase t;
    addHoliday(t.db(), QDate(2026, 4, 21), QDate(2026, 4, 22));
    addHoliday(t.db(), QDate(2026, 5, 1), QDate()); // a row without its working day
    DatabaseChargeLookups lookups(t.db());

    QCOMPARE(lookups.holidayNextDate(QDate(2026, 4, 21)), std::optional<QDate>(QDate(2026, 4, 22)));
    QCOMPARE(lookups.holidayNextDate(QDate(2026, 4, 20)), std::nullopt);
    QCOMPARE(lookups.holidayNextDate(QDate(2026, 5, 1)), std::nullopt);
}

// Three rows cover the same lookup: March 2025 is usable, April has value 0 and May has a null
// value. Only March comes back, and its factor 1.5000 compares equal to 1.5. March 2024 has no row
// at all.
void TestChargeLookups::indexOfValueZeroIsMissing()
{
    TestDatabase t;
    addIndex(t.db(), 3, 2025, QVariant::fromValue(money("2.1234")), "1.5000");
    addIndex(t.db(), 4, 2025, QVariant::fromValue(money("0")), "1.0000");
    addIndex(t.db(), 5, 2025, SqlValue(), "1.0000");
    DatabaseChargeLookups lookups(t.db());

    const std::optional<IndexRow> march = lookups.index(3, 2025);
    QVERIFY(march);
    QCOMPARE(march->value, money("2.1234"));
    QCOMPARE(march->factor, money("1.5"));
    QVERIFY(!lookups.index(3, 2024));
    QVERIFY(!lookups.index(4, 2025));
    QVERIFY(!lookups.index(5, 2025));
}

// On 16/03 both programme 1 (whole year) and programme 2 (01/03 to 16/03, last day included) cover
// the date, and code 2 wins. On 17/03 only programme 1 is left. Programme 3 ends before it starts.
void TestChargeLookups::amnestyInForceIsTheHighestCodeCoveringToday()
{
    TestDatabase t;
    addAmnesty(t.db(), 1, QDate(2026, 1, 1), QDate(2026, 12, 31), "10.00", "SSS");
    addAmnesty(t.db(), 2, QDate(2026, 3, 1), QDate(2026, 3, 16), "50.00", "SNS");
    addAmnesty(t.db(), 3, QDate(2026, 3, 20), QDate(2026, 3, 1), "90.00", "SSS"); // never in force
    DatabaseChargeLookups lookups(t.db());

    const std::optional<AmnestyProgramme> lastDay = lookups.amnestyInForce(QDate(2026, 3, 16));
    QVERIFY(lastDay);
    QCOMPARE(lastDay->code, 2);
    QCOMPARE(lastDay->fineRebate, money("0.5"));
    QCOMPARE(lastDay->interestRebate, money("0.125"));
    QCOMPARE(lastDay->correctionRebate, Money());
    QCOMPARE(lastDay->includesCurrentYear, QStringLiteral("S"));
    QCOMPARE(lastDay->includesDebt, QStringLiteral("N"));
    QCOMPARE(lastDay->includesReinstalment, QStringLiteral("S"));

    QCOMPARE(lookups.amnestyInForce(QDate(2026, 3, 17))->code, 1);
    QVERIFY(!lookups.amnestyInForce(QDate(2027, 1, 1)));
}

// Friday 13/03 moves to Monday 16/03, which is also the payment date, so no interest is charged.
// Paid ten days late, 0392 charges 2.00 on this screen. The expected 1.00 is that fine halved by
// the 50 % programme inserted here.
void TestChargeLookups::computationReadsTheDatabase()
{
    TestDatabase t;
    addHoliday(t.db(), QDate(2026, 3, 13), QDate(2026, 3, 16));
    addIndex(t.db(), 3, 2025, QVariant::fromValue(money("2.0000")), "0");
    addIndex(t.db(), 4, 2025, QVariant::fromValue(money("0")), "0");
    addAmnesty(t.db(), 1, QDate(2026, 3, 1), QDate(2026, 3, 31), "50.00", "SNN");
    DatabaseChargeLookups lookups(t.db());
    const QDateTime now(QDate(2026, 3, 16), QTime(10, 0));
    // Holds the org code, fiscal unit value, interest rate, interest type, fine rate and the
    // fine-over-interest flag, in the order organization() in the charges tests uses.
    const ChargeParameters parameters{QStringLiteral("0392"), money("2.5"),  money("0.01"),
                                      QStringLiteral("D"),    money("0.02"), QStringLiteral("N")};
    ChargeInput input{
        EntryScreen::ClientVariant, QDate(2026, 3, 13), money("100"), Currency::Real, {}, 1, 0, 0};

    QCOMPARE(computeCharges(input, parameters, lookups, now).charges.interest,
             Money()); // paid on the working day
    input.dueDate = QDate(2026, 3, 6);
    QCOMPARE(computeCharges(input, parameters, lookups, now).charges.fine, money("1.00"));

    ChargeParameters org3248 = parameters;
    org3248.orgCode = QStringLiteral("3248");
    input.dueDate = QDate(2025, 3, 10);
    // For 3248 due in March 2025, the corrected amount is 100 / 2.0000 × 2.5000 = 125.00, so the
    // correction is 25.00.
    QCOMPARE(computeCharges(input, org3248, lookups, now).charges.correction, money("25.00"));
    input.dueDate = QDate(2025, 4, 10);
    // The April 2025 row has value 0, and the lookups report it as missing.
    QCOMPARE(computeCharges(input, org3248, lookups, now).failure, ChargeFailure::MissingIndex);
}

QTEST_GUILESS_MAIN(TestChargeLookups)
#include "tst_chargelookups.moc"
