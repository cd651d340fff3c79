/*
 * Tests two cashier computations with Qt data-driven tests: a receipt's entry total, built from
 * its amounts and diverse revenues, and the authentication line printed on a receipt, in the plain
 * layout, in variants chosen by organisation code, and in the KVL layout. Each _data slot fills a
 * table that QTest feeds row by row to the slot of the same name, which compares the function's
 * result with the expected column. The helpers build inputs: values() turns decimal strings into
 * ReceiptValues, sample() fills one fixed AuthFields, and sampleWith() changes a single field of
 * that sample.
 */
#include "cashier/receipt/AuthText.h"
#include "cashier/receipt/ReceiptTotal.h"

#include "TestMoney.h"

#include <QTest>

using namespace orv::cashier;
using orv::Money;
using orv::test::money;

// QTest::addColumn and QFETCH can only carry types known to the meta-type system, so each custom
// column type is declared here.
Q_DECLARE_METATYPE(orv::cashier::ReceiptValues)
Q_DECLARE_METATYPE(orv::cashier::DiverseRevenues)
Q_DECLARE_METATYPE(orv::cashier::AuthFields)
Q_DECLARE_METATYPE(orv::cashier::AmountGrouping)
Q_DECLARE_METATYPE(orv::cashier::AuthPurpose)

namespace {

// Arguments follow the order of ReceiptValues' fields, and unset charges default to "0", so a row
// names only the amounts it cares about. Going through money() keeps all four decimals of each
// string.
ReceiptValues values(const char* launched, const char* correction = "0", const char* fine = "0",
                     const char* interest = "0", const char* discount = "0", const char* extra1 = "0",
                     const char* extra2 = "0", const char* extra3 = "0")
{
    return {money(launched), money(correction), money(fine),   money(interest),
            money(discount), money(extra1),     money(extra2), money(extra3)};
}

// The receipt of the screen's sample line: 12/05/2005 at 22:27, sequence 1, desk 1, operator 2.
AuthFields sample(const char* total, const QString& movement = QStringLiteral("N"))
{
    AuthFields fields;
    fields.orgAcronym = QStringLiteral("KVLR");
    // Desk 1 and operator 2 appear as "01-02" in the line, and the date as "120505".
    fields.batch = {1, 2, QDate(2005, 5, 12)};
    // The seconds are set but never reach the line, which shows only "22:27".
    fields.authTime = QTime(22, 27, 41);
    fields.sequence = 1;
    fields.movementLetter = movement;
    fields.total = money(total);
    fields.revenueAcronym = QStringLiteral("IPTU");
    return fields;
}

// Starts from sample() so each row shows only the one field it changes.
template <typename Change> AuthFields sampleWith(const char* total, Change change)
{
    AuthFields fields = sample(total);
    change(fields);
    return fields;
}

} // namespace

class tst_Receipt : public QObject
{
    Q_OBJECT

private slots:
    void entryTotal_data()
    {
        QTest::addColumn<ReceiptValues>("values");
        QTest::addColumn<DiverseRevenues>("diverse");
        QTest::addColumn<Money>("expected");

        // Six empty diverse-revenue slots; each has code 0, so none of them adds to the total.
        const DiverseRevenues none{};
        QTest::newRow("value and charges")
            << values("100.00", "2.50", "2.00", "10.20") << none << money("114.70");
        QTest::newRow("positive discount is taken off")
            << values("100.00", "0", "0", "0", "15.00") << none << money("85.00");
        // Only a positive discount is subtracted, so -15.00 leaves 100.00 instead of adding 15.
        QTest::newRow("negative discount is ignored")
            << values("100.00", "0", "0", "0", "-15.00") << none << money("100.00");
        QTest::newRow("positive extras are added")
            << values("100.00", "0", "0", "0", "0", "1.00", "2.00", "3.00") << none << money("106.00");
        QTest::newRow("negative extras are ignored")
            << values("100.00", "0", "0", "0", "0", "-1.00", "2.00", "-3.00") << none << money("102.00");
        // Nothing clamps the result: 10.00 - 25.00 gives -15.00.
        QTest::newRow("discount above the value gives a negative total")
            << values("10.00", "0", "0", "0", "25.00") << none << money("-15.00");
        QTest::newRow("four decimals are kept")
            << values("0.0001", "0.0002", "0.0003", "0.0004") << none << money("0.0010");
        // Of the three filled slots, codes 12 and 7 count, giving 50.00 + 10.00 + 0.50 = 60.50,
        // while the 99.00 under code 0 is left out.
        QTest::newRow("diverse revenues with a code count, code 0 does not")
            << values("50.00")
            << DiverseRevenues{{{12, money("10.00")}, {0, money("99.00")}, {7, money("0.50")}, {}, {}, {}}}
            << money("60.50");
        QTest::newRow("diverse revenues only")
            << values("0") << DiverseRevenues{{{}, {}, {}, {}, {}, {3, money("8.25")}}} << money("8.25");
    }

    // Checks that entryTotal matches each row exactly, down to the fourth decimal.
    void entryTotal()
    {
        QFETCH(ReceiptValues, values);
        QFETCH(DiverseRevenues, diverse);
        QFETCH(Money, expected);
        QCOMPARE(orv::cashier::entryTotal(values, diverse), expected);
    }

    // The line is the acronym padded to four, ddMMyy date, hh:mm time, four-digit sequence,
    // two-digit desk and operator, movement letter, the amount right-aligned in 13 columns with a
    // decimal comma, a space and four characters of revenue acronym.
    void authText_data()
    {
        QTest::addColumn<AuthFields>("fields");
        QTest::addColumn<AmountGrouping>("grouping");
        QTest::addColumn<QString>("expected");

        const auto plain = AmountGrouping::None;
        const auto grouped = AmountGrouping::Thousands;
        QTest::newRow("normal receipt")
            << sample("9999999.99") << plain << "KVLR-120505-22:27-0001-01-02-N   9999999,99 IPTU";
        QTest::newRow("reversal") << sample("12.50", QStringLiteral("E")) << plain
                                  << "KVLR-120505-22:27-0001-01-02-E        12,50 IPTU";
        QTest::newRow("negative total keeps its sign") << sample("-12.50", QStringLiteral("S")) << plain
                                                       << "KVLR-120505-22:27-0001-01-02-S       -12,50 IPTU";
        // 12.3456 is shown at two decimals, so it rounds to 12,35.
        QTest::newRow("UF receipt: four decimals shown with two")
            << sample("12.3456") << plain << "KVLR-120505-22:27-0001-01-02-N        12,35 IPTU";
        // The line shows the total as the NUMERIC(18,2) column keeps it: half a centavo away from zero.
        QTest::newRow("half a centavo rounds up")
            << sample("12.345") << plain << "KVLR-120505-22:27-0001-01-02-N        12,35 IPTU";
        QTest::newRow("negative half a centavo rounds away from zero")
            << sample("-12.345", QStringLiteral("E")) << plain
            << "KVLR-120505-22:27-0001-01-02-E       -12,35 IPTU";
        // "1234567890,12" is exactly 13 characters, so it fits with no leading space.
        QTest::newRow("big amount fills the 13 columns")
            << sample("1234567890.12") << plain << "KVLR-120505-22:27-0001-01-02-N1234567890,12 IPTU";
        // One more digit would need 14 columns; instead of cutting the value, the field becomes 13
        // asterisks.
        QTest::newRow("amount beyond 13 columns shows asterisks")
            << sample("12345678901.23") << plain << "KVLR-120505-22:27-0001-01-02-N************* IPTU";
        QTest::newRow("thousands separator")
            << sample("9999999.99") << grouped << "KVLR-120505-22:27-0001-01-02-N 9.999.999,99 IPTU";
        // Grouped, 123456789.00 becomes "123.456.789,00", 14 characters, so even this smaller
        // amount overflows to asterisks.
        QTest::newRow("thousands separator, too big for 13 columns")
            << sample("123456789.00") << grouped << "KVLR-120505-22:27-0001-01-02-N************* IPTU";
        // "PM" is padded to four characters, so the dash stays where it is for "KVLR".
        QTest::newRow("short acronym is padded")
            << sampleWith("1.00", [](AuthFields& f) { f.orgAcronym = QStringLiteral("PM"); }) << plain
            << "PM  -120505-22:27-0001-01-02-N         1,00 IPTU";
        QTest::newRow("long acronym stays whole")
            << sampleWith("1.00", [](AuthFields& f) { f.orgAcronym = QStringLiteral("PMCVL"); }) << plain
            << "PMCVL-120505-22:27-0001-01-02-N         1,00 IPTU";
        QTest::newRow("missing revenue leaves the acronym blank")
            << sampleWith("1.00", [](AuthFields& f) { f.revenueAcronym.clear(); }) << plain
            << "KVLR-120505-22:27-0001-01-02-N         1,00     ";
        // With a four-letter org acronym the revenue acronym ends at column 48: 30 characters of
        // fields, 13 of amount, a space and four letters, so "IPTUX" loses its X.
        QTest::newRow("long revenue acronym is cut at column 48")
            << sampleWith("1.00", [](AuthFields& f) { f.revenueAcronym = QStringLiteral("IPTUX"); }) << plain
            << "KVLR-120505-22:27-0001-01-02-N         1,00 IPTU";
        // Zero padding only sets a minimum width, so wider numbers are printed whole and push the
        // rest of the line right.
        QTest::newRow("wide sequence, desk and operator keep their digits")
            << sampleWith("1.00",
                          [](AuthFields& f) {
                              f.sequence = 12345;
                              f.batch.desk = 123;
                              f.batch.operatorCode = 45;
                          })
            << plain << "KVLR-120505-22:27-12345-123-45-N         1,00 IPTU";
    }

    void authText()
    {
        QFETCH(AuthFields, fields);
        QFETCH(AmountGrouping, grouping);
        QFETCH(QString, expected);
        QCOMPARE(orv::cashier::authText(fields, grouping), expected);
    }

    // The organisation code picks the layout and whether thousands are grouped; every row uses the
    // same sample total of 1234.56.
    void clientVariantAuthText_data()
    {
        QTest::addColumn<QString>("orgCode");
        QTest::addColumn<AuthPurpose>("purpose");
        QTest::addColumn<QString>("expected");

        const auto recording = AuthPurpose::Recording;
        const auto reversal = AuthPurpose::Reversal;
        // The line still ends its fields with "N", because the purpose here only picks the
        // grouping and the sample's movement letter stays.
        QTest::newRow("0392 recording, thousands separator")
            << "0392" << recording << "KVLR-120505-22:27-0001-01-02-N     1.234,56 IPTU";
        QTest::newRow("0392 reversal, no separator")
            << "0392" << reversal << "KVLR-120505-22:27-0001-01-02-N      1234,56 IPTU";
        QTest::newRow("0777 recording, thousands separator")
            << "0777" << recording << "KVLR-120505-22:27-0001-01-02-N     1.234,56 IPTU";
        QTest::newRow("0777 reversal, no separator")
            << "0777" << reversal << "KVLR-120505-22:27-0001-01-02-N      1234,56 IPTU";
        // The KVL layout has a three-letter prefix, a dd/MM/yyyy date, and no operator field.
        QTest::newRow("3248 recording: KVL line")
            << "3248" << recording << "KVL-12/05/2005-22:27-0001-01-N     1.234,56 IPTU";
        QTest::newRow("3248 reversal keeps the separator")
            << "3248" << reversal << "KVL-12/05/2005-22:27-0001-01-N     1.234,56 IPTU";
    }

    void clientVariantAuthText()
    {
        QFETCH(QString, orgCode);
        QFETCH(AuthPurpose, purpose);
        QFETCH(QString, expected);
        QCOMPARE(orv::cashier::clientVariantAuthText(orgCode, sample("1234.56"), purpose), expected);
    }

    // KVL's four-digit sequence and two-digit desk are minimum widths too: 10001 and 321 stay
    // whole, and 0.5 is shown as "0,50" right-aligned in 13 columns.
    void kvlLineKeepsWideNumbers()
    {
        AuthFields fields = sample("0.5", QStringLiteral("E"));
        fields.sequence = 10001;
        fields.batch.desk = 321;
        QCOMPARE(kvlAuthText(fields), QStringLiteral("KVL-12/05/2005-22:27-10001-321-E         0,50 IPTU"));
    }
};

QTEST_GUILESS_MAIN(tst_Receipt)
#include "tst_receipt.moc"
