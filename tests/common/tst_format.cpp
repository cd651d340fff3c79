/*
 * Table-driven tests for the text forms of money, dates and times. Money values come from decimal
 * strings through the test helper money and are formatted in each MoneyFormat and parsed back from
 * typed text. Dates and times are checked against fixed strings. initTestCase first sets a US
 * English default locale, so the expected comma decimals and dot groups show that the formatting
 * does not follow the machine locale. currencyTextReadsBack ties both directions together:
 * formatting and then parsing must give back the same value.
 */
#include "common/Format.h"

#include "TestMoney.h"

#include <QTest>

using orv::Money;
using orv::MoneyFormat;

using orv::test::money;

class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formatMoney_data();
    void formatMoney();
    void checkedTotal();
    void parseMoney_data();
    void parseMoney();
    void currencyTextReadsBack_data();
    void currencyTextReadsBack();
    void formatDate_data();
    void formatDate();
    void parseDate_data();
    void parseDate();
    void formatTime_data();
    void formatTime();
    void longDate_data();
    void longDate();
};

void TestFormat::initTestCase()
{
    // A machine locale with other separators must change nothing.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// clang-format off
void TestFormat::formatMoney_data()
{
    QTest::addColumn<Money>("value");
    QTest::addColumn<MoneyFormat>("format");
    QTest::addColumn<QString>("text");

    QTest::newRow("grouped thousands") << money("1234.56") << MoneyFormat::Grouped << "1.234,56";
    QTest::newRow("grouped zero") << money("0") << MoneyFormat::Grouped << "0,00";
    QTest::newRow("grouped below one") << money("0.05") << MoneyFormat::Grouped << "0,05";
    QTest::newRow("grouped negative") << money("-1234.56") << MoneyFormat::Grouped << "-1.234,56";
    QTest::newRow("grouped millions") << money("1234567.8") << MoneyFormat::Grouped << "1.234.567,80";
    QTest::newRow("grouped exact hundreds") << money("999.99") << MoneyFormat::Grouped << "999,99";
    // No digit is lost at fifteen integer digits, which needs five dot groups.
    QTest::newRow("grouped 1e14 reais")
        << money("100000000000000") << MoneyFormat::Grouped << "100.000.000.000.000,00";
    // Shown as the NUMERIC(18,2) column keeps it: halves away from zero.
    QTest::newRow("half cent up") << money("10.0050") << MoneyFormat::Grouped << "10,01";
    // Away from zero differs from half to even here: 10.0050 gives 10,01 and -10.0250 gives -10,03
    // where half to even would keep 10,00 and -10,02.
    QTest::newRow("half cent up again") << money("10.0150") << MoneyFormat::Grouped << "10,02";
    QTest::newRow("negative half cent away from zero") << money("-10.0250") << MoneyFormat::Grouped << "-10,03";
    QTest::newRow("above half cent") << money("10.0051") << MoneyFormat::Grouped << "10,01";
    // 999.9951 rounds up to 1000.00, and the carry adds a new group, giving 1.000,00.
    QTest::newRow("rounding carries into thousands") << money("999.9951") << MoneyFormat::Grouped << "1.000,00";
    // The sign is decided after rounding, so -0.0040 rounds to zero cents and prints like plain
    // zero.
    QTest::newRow("negative rounding to zero has no sign")
        << money("-0.0040") << MoneyFormat::Grouped << "0,00";

    // Currency puts R$ and a blank before the grouped amount, and for a negative value the minus
    // goes before R$.
    QTest::newRow("currency") << money("1234.56") << MoneyFormat::Currency << "R$ 1.234,56";
    QTest::newRow("currency zero") << money("0") << MoneyFormat::Currency << "R$ 0,00";
    QTest::newRow("currency negative") << money("-1234.56") << MoneyFormat::Currency << "-R$ 1.234,56";
    QTest::newRow("currency negative rounding to zero")
        << money("-0.0049") << MoneyFormat::Currency << "R$ 0,00";

    // Ungrouped drops the dot separators but still rounds to two decimals, so 1234567.891 gives
    // 1234567,89.
    QTest::newRow("ungrouped") << money("1234567.891") << MoneyFormat::Ungrouped << "1234567,89";
    QTest::newRow("ungrouped negative") << money("-1234.5") << MoneyFormat::Ungrouped << "-1234,50";
    QTest::newRow("ungrouped zero") << money("0") << MoneyFormat::Ungrouped << "0,00";

    // GroupedSpacedSign prints positives as Grouped does and puts a blank between the minus and
    // the digits of a negative.
    QTest::newRow("edit positive") << money("1234.56") << MoneyFormat::GroupedSpacedSign << "1.234,56";
    QTest::newRow("edit negative") << money("-1234.56") << MoneyFormat::GroupedSpacedSign << "- 1.234,56";

    // FiscalUnits keeps all four decimals and starts with a blank where a sign would sit, and that
    // blank stays even for negative values.
    QTest::newRow("fiscal units") << money("1234.5678") << MoneyFormat::FiscalUnits << " 1.234,5678";
    QTest::newRow("fiscal units negative shows no sign")
        << money("-1234.5678") << MoneyFormat::FiscalUnits << " 1.234,5678";
    QTest::newRow("fiscal units zero") << money("0") << MoneyFormat::FiscalUnits << " 0,0000";
    QTest::newRow("fiscal units smallest") << money("0.0001") << MoneyFormat::FiscalUnits << " 0,0001";

    // FourDecimals uses the same leading sign place but fills it with a minus for negative values.
    QTest::newRow("four decimals") << money("1.0123") << MoneyFormat::FourDecimals << " 1,0123";
    QTest::newRow("four decimals negative")
        << money("-1234.5678") << MoneyFormat::FourDecimals << "- 1.234,5678";
}
// clang-format on

void TestFormat::formatMoney()
{
    QFETCH(Money, value);
    QFETCH(MoneyFormat, format);
    QFETCH(QString, text);
    QCOMPARE(orv::formatMoney(value, format), text);
}

// A checked total shows as an amount, or says it went past the limit.
void TestFormat::checkedTotal()
{
    // fromUnits counts ten-thousandths, as the four-decimal formats show, so -12345600 units is
    // -1234.56.
    QCOMPARE(orv::formatGrouped(std::optional(Money::fromUnits(-12345600))), QStringLiteral("-1.234,56"));
    // An empty optional stands for a total that went past the limit, and gets a fixed message in
    // place of digits.
    QCOMPARE(orv::formatGrouped(std::optional<Money>()), QStringLiteral("acima do limite"));
}

// clang-format off
void TestFormat::parseMoney_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Money>("value");

    QTest::newRow("thousands and cents") << "1.234,56" << true << money("1234.56");
    QTest::newRow("one decimal") << "1234,5" << true << money("1234.5");
    QTest::newRow("one cent") << "0,01" << true << money("0.01");
    QTest::newRow("whole") << "25" << true << money("25");
    QTest::newRow("decimals only") << ",50" << true << money("0.5");
    QTest::newRow("millions") << "1.234.567,89" << true << money("1234567.89");
    // A dot followed by exactly three digits is read as grouping, so 1.234 is one thousand two
    // hundred thirty-four, while 12.34 further down is refused.
    QTest::newRow("dot groups without decimals") << "1.234" << true << money("1234");
    QTest::newRow("negative") << "-3,00" << true << money("-3");
    QTest::newRow("blanks around") << "  12,30 " << true << money("12.3");
    QTest::newRow("four decimals") << "0,0001" << true << money("0.0001");
    // Parsing keeps four decimals and rounds a fifth half to even: 0,00005 lies halfway between 0
    // and 0,0001 and goes to 0, unlike the away-from-zero rule of formatting.
    QTest::newRow("fifth decimal half to even") << "0,00005" << true << money("0");
    // The R$ symbol, with its blank and a minus before it, is accepted, so currency text can be
    // typed back in.
    QTest::newRow("currency symbol") << "R$ 1.234,56" << true << money("1234.56");
    QTest::newRow("negative currency") << "-R$ 1.234,56" << true << money("-1234.56");

    // Refused rows carry a default Money only to fill the column; parseMoney compares it only when
    // valid is true.
    QTest::newRow("empty") << "" << false << Money();
    QTest::newRow("blank") << "   " << false << Money();
    QTest::newRow("dot as decimal point") << "12.34" << false << Money();
    // Every group after a dot must have exactly three digits, and the first group before a dot
    // must not be empty.
    QTest::newRow("group of four digits") << "1.2345,00" << false << Money();
    QTest::newRow("group of two digits") << "1.23,00" << false << Money();
    QTest::newRow("leading dot") << ".123,00" << false << Money();
    QTest::newRow("two commas") << "1,2,3" << false << Money();
    QTest::newRow("letters") << "12a" << false << Money();
    QTest::newRow("sign only") << "-" << false << Money();
    QTest::newRow("two signs") << "--1" << false << Money();
    // One quadrillion is outside the range parseMoney accepts, so the whole text is refused.
    QTest::newRow("too large") << "1.000.000.000.000.000,00" << false << Money();
}
// clang-format on

void TestFormat::parseMoney()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(Money, value);
    const std::optional<Money> parsed = orv::parseMoney(text);
    // has_value is compared first, so a text refused by mistake fails here before the optional is
    // dereferenced.
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

// clang-format off
void TestFormat::currencyTextReadsBack_data()
{
    QTest::addColumn<Money>("value");

    QTest::newRow("zero") << money("0");
    QTest::newRow("cent") << money("0.01");
    QTest::newRow("thousands") << money("1234.56");
    QTest::newRow("negative millions") << money("-9876543.21");
}
// clang-format on

void TestFormat::currencyTextReadsBack()
{
    QFETCH(Money, value);
    // The rows hold at most two decimals, so neither format rounds and both texts must parse to
    // the exact value.
    QCOMPARE(orv::parseMoney(orv::formatCurrency(value)), std::optional<Money>(value));
    QCOMPARE(orv::parseMoney(orv::formatMoney(value, MoneyFormat::Grouped)), std::optional<Money>(value));
}

// clang-format off
void TestFormat::formatDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");

    QTest::newRow("two-digit day and month") << QDate(2012, 12, 5) << "05/12/2012";
    QTest::newRow("first of january") << QDate(2026, 1, 1) << "01/01/2026";
    // A null date formats as the empty input mask, with blanks where the digits go, which
    // parseDate reads back as a null date.
    QTest::newRow("null date is the empty field") << QDate() << "  /  /    ";
}
// clang-format on

void TestFormat::formatDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(orv::formatDate(date), text);
}

// clang-format off
void TestFormat::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    QTest::newRow("full") << "05/12/2012" << QDate(2012, 12, 5);
    // Day and month may have one digit, but the year must have four, as the two-digit year row
    // below shows.
    QTest::newRow("short day and month") << "5/2/2012" << QDate(2012, 2, 5);
    QTest::newRow("blanks around") << " 29/02/2024 " << QDate(2024, 2, 29);
    QTest::newRow("empty field") << "  /  /    " << QDate();
    QTest::newRow("empty") << "" << QDate();
    // Any text that is not a full, real calendar date gives a null QDate, the same result as the
    // empty mask.
    QTest::newRow("half typed") << "05/12/20  " << QDate();
    QTest::newRow("two-digit year") << "05/12/12" << QDate();
    QTest::newRow("no such day") << "29/02/2023" << QDate();
    QTest::newRow("month thirteen") << "01/13/2023" << QDate();
    QTest::newRow("ISO order") << "2023-01-05" << QDate();
    // Each part must be plain digits, so a plus sign makes the whole date null.
    QTest::newRow("sign in a part") << "+5/12/2012" << QDate();
}
// clang-format on

void TestFormat::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(orv::parseDate(text), date);
}

// clang-format off
void TestFormat::formatTime_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("morning") << QTime(8, 5, 3) << "08:05:03";
    // Milliseconds are cut off, not rounded, so 59.999 seconds stays 59.
    QTest::newRow("milliseconds dropped") << QTime(22, 27, 59, 999) << "22:27:59";
    // A null time gives an empty string, while a null date gives the blank mask.
    QTest::newRow("null") << QTime() << "";
}
// clang-format on

void TestFormat::formatTime()
{
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(orv::formatTime(time), text);
}

// clang-format off
void TestFormat::longDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");

    // The long date starts with a blank, names the weekday and month in Portuguese and pads the
    // day to two digits.
    QTest::newRow("saturday in december") << QDate(2026, 12, 12) << QStringLiteral(" sábado, 12 de dezembro de 2026");
    QTest::newRow("monday in march, one-digit day")
        << QDate(2026, 3, 2) << QStringLiteral(" segunda-feira, 02 de março de 2026");
}
// clang-format on

void TestFormat::longDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(orv::longDate(date), text);
}

// QTEST_APPLESS_MAIN creates no application object, unlike the GUI-less main used by the clock and
// computer name tests.
QTEST_APPLESS_MAIN(TestFormat)
#include "tst_format.moc"
