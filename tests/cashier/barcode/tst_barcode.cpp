/*
 * Exercises the cashier's slip reading with Qt Test: the check-digit validators, the BarcodeReader
 * that turns a collection code, a bank slip or the typed line of either into a reading, the
 * revenue links it learns, and the paid and cancelled checks. The helpers in the anonymous
 * namespaces recompute typed lines and check digits separately from the module. They also build
 * reading contexts at the fixed clock testNow and seed the SQL test database with revenues, links,
 * indices and receipts. Each test builds a Reader, whose ScriptedPrompter answers questions and
 * records every message box, then compares the ReadingOutcome's end, focus, fields and charges
 * with values worked out by hand. Data-driven rows come from the _data slots, and enums without a
 * metatype travel as int columns.
 */
#include "cashier/barcode/BarcodeCheck.h"
#include "cashier/barcode/BarcodeReader.h"

#include "cashier/receipt/ReceiptStore.h"
#include "febraban/generator/GeradorLoteFebraban.h"

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "TestMoney.h"
#include "cashier/SlipCodes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::cashier;
using orv::test::bankSlip;
using orv::test::Collection;
using orv::test::defaultFreeField;
using orv::test::digit;
using orv::test::freeFieldDigits;
using orv::test::moduloTen;
using orv::test::weightedRemainder;
using orv::test::money;
using orv::test::ScriptedPrompter;
using orv::test::TestDatabase;

namespace {

// ---- Check digits, worked out here independently of the module ----

// The standard conversion of a 44-digit bank-slip bar code into its typed line.
QString typedLine(const QString& barcode)
{
    // Each typed-line field is its digits followed by their modulo-10 digit. For a 44-digit code
    // the result is 10 + 11 + 11 characters of fields, then the general digit (bar-code position
    // 5), then positions 6-19 unchanged: 47 characters in all. The three field digits land at
    // positions 10, 21 and 32 and the general digit at 33, as the rows of checkDigits_data expect.
    auto field = [](const QString& digits) { return digits + digit(moduloTen(digits)); };
    return field(barcode.left(4) + barcode.mid(19, 5)) + field(barcode.mid(24, 10)) +
           field(barcode.mid(34, 10)) + barcode.mid(4, 1) + barcode.mid(5, 14);
}

QString freeFieldWithFirstRemainder(int remainder)
{
    // Counts up from 0 with no upper bound, so the call returns only once freeFieldDigits reports
    // the wanted first remainder for some zero-padded 23-digit counter.
    for (int i = 0;; ++i) {
        const QString free23 = QString::number(i).rightJustified(23, u'0');
        if (freeFieldDigits(free23).firstRemainder == remainder)
            return free23;
    }
}

QString replaced(QString text, int position, QChar c)
{
    // Positions are 1-based, matching the digit positions the rows name, and must lie between 1
    // and the text's length. The text is taken by value, so the caller's string stays as it was.
    text[position - 1] = c;
    return text;
}

// ---- Collection slips by both rules, and their typed lines ----

// FEBRABAN collection modulo 11: remainder 0 or 1 gives 0, 10 gives 1.
int moduloEleven(const QString& digits)
{
    // Example: remainder 3 gives 11 - 3 = 8. Remainders 0 and 1 are sent to 0 because 11 - r would
    // be 11 or 10 there, neither of them a single digit.
    const int r = weightedRemainder(digits, 9);
    return r <= 1 ? 0 : r == 10 ? 1 : 11 - r;
}

int ruleDigit(CheckRule rule, const QString& digits)
{
    // Only Modulo11 selects moduloEleven; every other rule falls to modulo 10.
    return rule == CheckRule::Modulo11 ? moduloEleven(digits) : moduloTen(digits);
}

QString withoutGeneralDigit(const QString& code)
{
    // Drops the fourth character, the general check digit, leaving the 43 digits of a 44-digit
    // code that the digit is computed over.
    return code.left(3) + code.mid(4);
}

// The template's code with value identifier `id` and its general digit by the rule.
QString collectionCode(Collection slip, QChar id, CheckRule rule)
{
    // The value identifier is set first, so the digit computed next covers the code that will
    // actually be read.
    const QString code = slip.set(3, QString(id)).code();
    // The digit replaces position 4; u'0' + n turns the rule's 0-9 result into its character.
    return replaced(code, 4, QChar(u'0' + ruleDigit(rule, withoutGeneralDigit(code))));
}

// The value identifier's rules give different digits for the template's code (else a row would not tell
// the rules apart): the printed value is raised until they do.
Collection distinctDigits(Collection slip, QChar id)
{
    // The loop has no upper bound: it stops only when moduloTen and moduloEleven disagree on the
    // 43 digits for some value from 12345 upward.
    for (qint64 value = 12345;; ++value) {
        const QString digits = withoutGeneralDigit(slip.value(value).set(3, QString(id)).code());
        if (moduloTen(digits) != moduloEleven(digits))
            return slip;
    }
}

// The typed line of a collection code: four fields of 11 digits, each followed by its digit by the rule;
// `afterField` goes between a field and its digit, `between` between one field's digit and the next field.
QString typedLine48(const QString& code, CheckRule rule, const QString& afterField = {},
                    const QString& between = {})
{
    QStringList fields;
    // Example with afterField "-" and between " ": each field reads as 11 digits, a hyphen and its
    // digit, and the four are joined by single blanks. With the defaults the line is 4 x 12 = 48
    // plain digits, the form withWrongFieldDigit expects.
    for (int i = 0; i < 4; ++i) {
        const QString field = code.mid(i * 11, 11);
        // Each field's digit is taken by the rule over those 11 digits alone, independently of the
        // code's own general digit.
        fields.append(field + afterField + digit(ruleDigit(rule, field)));
    }
    return fields.join(between);
}

// The same line with the digit of one field (1 to 4) raised by one.
QString withWrongFieldDigit(const QString& plainLine, int field)
{
    // In the plain 48-digit line, field n ends at position 12n, so field 3's digit sits at 36. The
    // raise wraps 9 to 0, so the digit always changes.
    const int position = field * 12;
    return replaced(plainLine, position, QChar(u'0' + (plainLine[position - 1].digitValue() + 1) % 10));
}

QString ruleText(CheckRule rule)
{
    // These strings are what the _data rows store as the expected rule; an empty string marks a
    // row that must not validate.
    return rule == CheckRule::Modulo11 ? QStringLiteral("mod11") : QStringLiteral("mod10");
}

// ---- The cashier's side ----

const QDateTime testNow(QDate(2026, 12, 12), QTime(10, 30));
// The question asked when a collection slip's organization differs from the context's. Tests
// answer it by this text or compare the prompter's texts with it.
const QString anotherOrganization =
    QStringLiteral("Este débito não pertence a esta empresa. Deseja realmente continuar?");

ReadingContext contextFor(const QString& org, SlipOperation operation = SlipOperation::Collection)
{
    // Every context reads at the fixed clock testNow, with current year 2026 and a UF value of
    // 2.5. A debt in UF with no index therefore reads as value x 2.5, for example 1.2345 x 2.5 =
    // 3.08625. The entry screen follows the organization through entryScreenFor.
    ReadingContext context;
    context.screen = entryScreenFor(org);
    context.operation = operation;
    context.parameters.orgCode = org;
    context.parameters.ufValue = money("2.5");
    context.currentYear = 2026;
    context.batchDate = testNow.date();
    context.now = testNow;
    return context;
}

// Reads with the database when one is given, else with look-ups that find nothing.
struct Reader
{
    explicit Reader(Database* db = nullptr)
    {
        // Both database look-ups are created together, so a set dbLookups implies a set dbCharges,
        // which reader() relies on when it dereferences both.
        if (db) {
            dbLookups.emplace(*db);
            dbCharges.emplace(*db);
        }
    }
    BarcodeReader reader()
    {
        // The same prompter goes to every BarcodeReader built here. Scripted answers and recorded
        // boxes therefore carry over between reads through one Reader, and tests that read twice
        // check the accumulated texts or clear them first.
        return dbLookups ? BarcodeReader(*dbLookups, *dbCharges, prompter)
                         : BarcodeReader(noLookups, noCharges, prompter);
    }
    ReadingOutcome read(const QString& code, const ReadingContext& context)
    {
        return reader().read(code, context);
    }

    ScriptedPrompter prompter;
    NoBarcodeLookups noLookups;
    NoChargeLookups noCharges;
    std::optional<DatabaseBarcodeLookups> dbLookups;
    std::optional<DatabaseChargeLookups> dbCharges;
};

QString currencyText(Currency currency)
{
    // Any currency but Real prints as UF, matching the expected describe strings.
    return currency == Currency::Real ? QStringLiteral("R$") : QStringLiteral("UF");
}

// The six tax fields, kind of debt, currency, value and layout in one line, so a table row reads whole.
QString describe(const BarcodeReading& r)
{
    // Example: identification 012345, unit 678, tax 01, subTax 12, instalment 00, year 2026, kind
    // 1, Real, value 123.45 and layout RI give "012345|678|01|12|00|2026 kind 1 R$ 123.4500 RI".
    // An empty layout leaves a trailing blank, which several expected strings keep.
    return QStringList{r.identification, r.unit, r.tax, r.subTax, r.instalment, r.year}.join(u'|') +
           QStringLiteral(" kind %1 %2 %3 %4")
               .arg(r.debtKind)
               .arg(currencyText(r.currency), r.value.toPlainString(), r.layout);
}

void addRevenue(Database& db, int code, const QString& name)
{
    // Revenues must exist for look-ups and links to resolve to a name; tests compare
    // RevenueRow{code, name} with these rows.
    db.exec(QStringLiteral("INSERT INTO caixa_receitas (cr_cod, cr_nome) VALUES (:p_cod, :p_nome)"),
            {{"p_cod", code}, {"p_nome", name}});
}

void addLink(Database& db, const QString& org, int tax, int kind, int revenue, const QString& guide)
{
    // One link per organization, tax and debt kind. The guide code is "000000" where the slip
    // carries none. The client-variant screen also matches on it, while the standard screen does
    // not (clientVariantLinkIncludesTheGuideCode).
    db.exec(
        QStringLiteral("INSERT INTO tributos_receita (tr_cod_febraban, tr_tributo, tr_tipo, tr_cod_receita, "
                       "tr_guia) VALUES (:p_org, :p_tax, :p_kind, :p_rev, :p_guia)"),
        {{"p_org", org}, {"p_tax", tax}, {"p_kind", kind}, {"p_rev", revenue}, {"p_guia", guide}});
}

std::optional<Row> linkRow(Database& db, const QString& org, int tax, int kind)
{
    // Returns nothing when no link exists, which tests use to show that a link was not written.
    return db.queryOne(
        QStringLiteral("SELECT tr_cod_receita, tr_guia FROM tributos_receita WHERE tr_cod_febraban = "
                       ":p_org AND tr_tributo = :p_tax AND tr_tipo = :p_kind"),
        {{"p_org", org}, {"p_tax", tax}, {"p_kind", kind}});
}

// The fields of a caixa_lancamentos row that the paid checks compare. A set reversedBy marks a
// reversed receipt, which paidTaxIsAskedAboutForOrganization1125 shows does not count as paid.
struct PaidReceipt
{
    QString barcode;
    qint64 identification = 0, unit = 0, tax = 0, instalment = 0, year = 0;
    QString org;
    QDate authenticated;
    std::optional<qint64> reversedBy;
};

void addReceipt(Database& db, int sequence, const PaidReceipt& r)
{
    // Desk, operator, revenue 20, operation CB, movement N and value 10 are fixed. The
    // authentication date fills both cla_data and cla_data_aut, and it is the date the paid
    // question quotes.
    db.exec(QStringLiteral(
                "INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                "cla_receita, cla_operacao, cla_movimento, cla_valor, cla_barra, cla_codigo, "
                "cla_unidade, cla_tributo, cla_parcela, cla_ano, cla_empresa, cla_data_aut, cla_estorno) "
                "VALUES (1, 1, :p_data, :p_seq, 20, 'CB', 'N', 10, :p_barra, :p_codigo, :p_unidade, "
                ":p_tributo, :p_parcela, :p_ano, :p_empresa, :p_data, :p_estorno)"),
            {{"p_data", r.authenticated},
             {"p_seq", sequence},
             {"p_barra", r.barcode},
             {"p_codigo", r.identification},
             {"p_unidade", r.unit},
             {"p_tributo", r.tax},
             {"p_parcela", r.instalment},
             {"p_ano", r.year},
             {"p_empresa", r.org},
             {"p_estorno", r.reversedBy}});
}

// Organization 3248's revenues and the index of November 2026 (none for October).
void prepare3248(Database& db)
{
    // Each revenue is named "RECEITA n", so a test can check the found name from the code alone.
    for (int code : {1, 2, 16, 18, 19, 20, 22, 75, 76, 77, 78})
        addRevenue(db, code, QStringLiteral("RECEITA %1").arg(code));
    // Month 11 of 2026 with index 2.0000, the factor UF amounts are multiplied by in
    // org3248Classification (1.2345 x 2 = 2.4690).
    db.exec(QStringLiteral("INSERT INTO indices VALUES (11, 2026, 2.0000, 1.0000, 'M')"));
}

LinkInput linkInput(const QString& revenue, const QString& barcode, const BarcodeReading& r)
{
    // Carries the revenue typed by the cashier, the code, and the reading's keys that a link row
    // is stored under.
    return {revenue, barcode, r.tax, r.slipOrgCode, r.slipTaxCode, r.debtKind, r.guideCode};
}

} // namespace

// Registers these enums as metatypes so that QTest data columns and QFETCH can carry them;
// SlipOperation is not registered, so rows carry it as int.
Q_DECLARE_METATYPE(orv::cashier::ReadingEnd)
Q_DECLARE_METATYPE(orv::cashier::FocusTarget)

class TestBarcode : public QObject
{
    Q_OBJECT

private slots:
    // Check digits
    void checkDigits_data();
    void checkDigits();
    void bankSlipRemainderOneRaisesTheFirstDigit();
    void collectionDigitFollowsTheValueIdentifier_data();
    void collectionDigitFollowsTheValueIdentifier();
    void bankSlipDueDateIsInTheCycleNearestToday_data();
    void bankSlipDueDateIsInTheCycleNearestToday();
    void invalidCodeGivesItsMessage_data();
    void invalidCodeGivesItsMessage();

    // Collection codes
    void collectionCodeFields_data();
    void collectionCodeFields();
    void numberedGuideGivesGuideFields();
    void zeroValueSetsNoAmountAndFindsNoRevenue();
    void slipOfAnotherOrganizationAsksFirst();
    void accountOfAnotherYearAsksOrganization0777();
    void revenue16MovesTheDueDateForOrganization0777();
    void entryBeingEditedIsNotReadAgain();

    // Typed lines of collection slips
    void typedLineReadsAsItsCode_data();
    void typedLineReadsAsItsCode();
    void typedLineNamesTheWrongField_data();
    void typedLineNamesTheWrongField();
    void typedLineRefusals_data();
    void typedLineRefusals();
    void receiptFromATypedLineCarriesItsCodeToTheFebrabanFile();

    // Bank slips
    void bankSlipBothFormsGiveTheSameReading();
    void bankSlipOfAnotherBankOrOrganizationIsRefused_data();
    void bankSlipOfAnotherBankOrOrganizationIsRefused();

    // Organization 3248
    void org3248Classification_data();
    void org3248Classification();
    void org3248ZeroValueGoesToRevenue18WithFocusOnTheValue();
    void org3248CancelledInstalmentAsks();
    void org3248SlipOfAnotherOrganizationAsks();
    void org3248Organization0704AsksAboutEarlierYears();
    void org3248MovedDatesAndClassOf2018();

    // Revenue links
    void linkedRevenueIsFoundOrAskedFor();
    void clientVariantLinkIncludesTheGuideCode();
    void standardScreenLearnsAndChangesLinks();
    void clientVariantLearnsOnceAndRefusesChanges();
    void revenueFieldWithoutLinking();

    // Paid and cancelled
    void paidTaxIsAskedAboutForOrganization1125();
    void cancelledInstalmentPlanIsAskedAbout();
    void paidBarcodeIsAskedAboutOnTheClientVariantScreen();

    // Field text as it stands, and 1125's year of the current year
    void codeWithBlanksAroundIsRefused_data();
    void codeWithBlanksAroundIsRefused();
    void org1125TaxOneOfTheCurrentYearKeepsItsYear_data();
    void org1125TaxOneOfTheCurrentYearKeepsItsYear();

    // Organization 3248 readings, link commits and the paid checks, worked out by hand
    void org3248ReadingsByHand_data();
    void org3248ReadingsByHand();
    void org3248MissingIndexResetsBeforeTheRevenue();
    void org3248PaidBarcodeIsAskedAbout();
    void linkWritesCommitAsEachScreenSays();
    void paidGuideAndCancelledPlanOf1125();
};

// ---- Check digits ----

void TestBarcode::checkDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("form"); // 'C' collection code, else the bank-slip form
    QTest::addColumn<bool>("valid");

    // Rows that change the value identifier copy c first, so every other row is built from the
    // unchanged template.
    const Collection c;
    QTest::newRow("collection code") << c.code() << QChar(u'C') << true;
    // addRow formats its name printf-style, so the QChar is passed as a plain char.
    for (QChar valueId : {u'6', u'7', u'8', u'9'})
        QTest::addRow("collection code, value identifier %c", char(valueId.unicode()))
            << Collection(c).set(3, valueId).code() << QChar(u'C') << true;
    QTest::newRow("collection code, wrong digit") << c.wrongDigit() << QChar(u'C') << false;
    QTest::newRow("collection code of 43 digits") << c.code().left(43) << QChar(u'C') << false;
    QTest::newRow("collection code of 45 digits") << c.code() + u'0' << QChar(u'C') << false;
    // Position 30 lies inside the 44 digits, so the length is right and only the letter can make
    // the code fail.
    QTest::newRow("collection code pasted with letters")
        << replaced(c.code(), 30, u'A') << QChar(u'C') << false;
    // An empty text must be refused rather than read as a code of no digits.
    QTest::newRow("empty collection code") << QString() << QChar(u'C') << false;

    const QString slip = bankSlip();
    QTest::newRow("bank slip") << slip << QChar(u'L') << true;
    // The validator accepts blanks around a bank slip, whereas reading such field text is refused
    // (codeWithBlanksAroundIsRefused).
    QTest::newRow("bank slip with blanks around") << u' ' + slip + u' ' << QChar(u'L') << true;
    // Each wrong-digit row raises one digit by one, wrapping 9 to 0, at the 1-based position the
    // row names: 43 for DV1, 44 for DV2, 5 for the general digit. Index position - 1 reads the
    // digit being raised.
    QTest::newRow("bank slip, wrong DV1")
        << replaced(slip, 43, QChar(u'0' + (slip[42].digitValue() + 1) % 10)) << QChar(u'L') << false;
    QTest::newRow("bank slip, wrong DV2")
        << replaced(slip, 44, QChar(u'0' + (slip[43].digitValue() + 1) % 10)) << QChar(u'L') << false;
    QTest::newRow("bank slip, wrong general digit")
        << replaced(slip, 5, QChar(u'0' + (slip[4].digitValue() + 1) % 10)) << QChar(u'L') << false;
    QTest::newRow("bank slip of 43 digits") << slip.left(43) << QChar(u'L') << false;
    QTest::newRow("bank slip with a letter") << replaced(slip, 12, u'x') << QChar(u'L') << false;
    // The free field is searched for the first remainder the row refers to, so this edge case is
    // covered whatever the default free field gives.
    QTest::newRow("bank slip, remainder 10 gives DV2 1")
        << bankSlip(1000, 10000, freeFieldWithFirstRemainder(10)) << QChar(u'L') << true;

    const QString line = typedLine(slip);
    QTest::newRow("typed line") << line << QChar(u'D') << true;
    // Only the three field digits are checked on a typed line, so raising the general digit at
    // position 33 leaves the line valid.
    QTest::newRow("typed line, wrong general digit is not checked")
        << replaced(line, 33, QChar(u'0' + (line[32].digitValue() + 1) % 10)) << QChar(u'D') << true;
    for (int position : {10, 21, 32})
        QTest::addRow("typed line, wrong field digit at %d", position)
            << replaced(line, position, QChar(u'0' + (line[position - 1].digitValue() + 1) % 10))
            << QChar(u'D') << false;
    // 47 characters read as form L are refused: the form decides the expected length.
    QTest::newRow("typed line read as a bar code") << line << QChar(u'L') << false;
    QTest::newRow("typed line with a letter") << replaced(line, 40, u'O') << QChar(u'D') << false;
    // A form letter that none of the rows uses as valid is refused, even for a valid slip.
    QTest::newRow("unknown form") << slip << QChar(u'X') << false;
}

void TestBarcode::checkDigits()
{
    QFETCH(QString, text);
    QFETCH(QChar, form);
    QFETCH(bool, valid);
    // Form C goes to the collection validator; every other form goes to validateBankSlip with that
    // form.
    QCOMPARE(form == u'C' ? validateCollectionCode(text) : validateBankSlip(text, form), valid);
}

void TestBarcode::bankSlipRemainderOneRaisesTheFirstDigit()
{
    const QString free23 = freeFieldWithFirstRemainder(1);
    const QString slip = bankSlip(1000, 10000, free23);
    // The plain modulo-10 digit over the free field, which the slip's digit at position 43 must
    // differ from when the first remainder is 1.
    const int unraised = moduloTen(free23);
    QCOMPARE_NE(slip[42].digitValue(), unraised);
    QVERIFY(validateBankSlip(slip, bankSlipBarcodeForm));
    // The plain modulo-10 digit is refused.
    QVERIFY(!validateBankSlip(replaced(slip, 43, QChar(u'0' + unraised)), bankSlipBarcodeForm));
}

void TestBarcode::collectionDigitFollowsTheValueIdentifier_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("rule"); // the rule the digit was taken by

    // For identifiers 6 and 7 only the modulo-10 digit is valid. For 8 and 9 both digits are
    // valid, modulo 11 being their own rule and modulo 10 still accepted.
    for (QChar id : {u'6', u'7', u'8', u'9'}) {
        const char name = char(id.unicode());
        const Collection slip = distinctDigits(Collection(), id);
        const bool ownRuleIsEleven = id == u'8' || id == u'9';
        QTest::addRow("identifier %c, modulo 10", name)
            << collectionCode(slip, id, CheckRule::Modulo10) << true << "mod10";
        // A row that must not validate expects no rule, so its rule text is empty.
        QTest::addRow("identifier %c, modulo 11", name)
            << collectionCode(slip, id, CheckRule::Modulo11) << ownRuleIsEleven
            << (ownRuleIsEleven ? "mod11" : "");
    }
    // Both rules giving one digit: the identifier's own rule is named.
    for (qint64 value = 1;; ++value) {
        // Searches values up from 1, with no bound, until the modulo-10 digit over the 43 digits
        // equals the modulo-11 general digit.
        const QString code = collectionCode(Collection().value(value), u'8', CheckRule::Modulo11);
        if (moduloTen(withoutGeneralDigit(code)) == code[3].digitValue()) {
            QTest::newRow("identifier 8, both rules give one digit") << code << true << "mod11";
            break;
        }
    }
    // The layout's handling of the remainders 0, 1 and 10, on codes whose modulo-10 digit is neither 0 nor 1.
    for (int remainder : {0, 1, 10}) {
        for (qint64 value = 1;; ++value) {
            const QString code = Collection().value(value).set(3, QStringLiteral("9")).code();
            const QString digits = withoutGeneralDigit(code);
            // Codes whose modulo-10 digit is 0 or 1 are skipped. Identifier 9 also accepts modulo
            // 10, so such a code could pass or fail by that rule, and the row would not show the
            // modulo-11 handling.
            if (weightedRemainder(digits, 9) != remainder || moduloTen(digits) <= 1)
                continue;
            const QChar right = remainder == 10 ? u'1' : u'0';
            QTest::addRow("remainder %d gives %c", remainder, char(right.unicode()))
                << replaced(code, 4, right) << true << "mod11";
            // The refused digit is the other of 0 and 1: 1 for remainders 0 and 1, and 0 for
            // remainder 10. With the modulo-10 digit above 1, neither rule can accept it.
            const QChar wrong = remainder == 0 ? u'1' : remainder == 1 ? u'1' : u'0';
            QTest::addRow("remainder %d refuses %c", remainder, char(wrong.unicode()))
                << replaced(code, 4, wrong) << false << "";
            break;
        }
    }
}

void TestBarcode::collectionDigitFollowsTheValueIdentifier()
{
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QFETCH(QString, rule);
    QCOMPARE(validateCollectionCode(code), valid);
    // checkCollectionText reports the rule the digit matched and returns the 44-digit code; for a
    // scanned code the form is BarCode.
    const CollectionCodeCheck check = checkCollectionText(code);
    QCOMPARE(check.valid, valid);
    QCOMPARE(check.form, SlipForm::BarCode);
    if (valid) {
        QCOMPARE(ruleText(check.rule), rule);
        QCOMPARE(check.code, code);
    }
    // A full read must agree with the validator: invalid codes end as InvalidCode, and valid ones
    // carry the same rule.
    Reader reader;
    const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("9999")));
    QCOMPARE(outcome.end, valid ? ReadingEnd::Read : ReadingEnd::InvalidCode);
    if (valid)
        QCOMPARE(ruleText(outcome.checkRule), rule);
}

void TestBarcode::bankSlipDueDateIsInTheCycleNearestToday_data()
{
    QTest::addColumn<int>("factor");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("due");
    // Each factor is one day after the one before, so 1001 reads one day after 1000. After 9999
    // the count restarts at 1000 on the next day, and the cycle chosen is the one nearest today.
    QTest::newRow("1000 in 2001") << 1000 << QDate(2001, 5, 10) << QDate(2000, 7, 3);
    QTest::newRow("1001 in 2001") << 1001 << QDate(2001, 5, 10) << QDate(2000, 7, 4);
    QTest::newRow("1000 in 2026") << 1000 << QDate(2026, 12, 12) << QDate(2025, 2, 22);
    QTest::newRow("1001 in 2026") << 1001 << QDate(2026, 12, 12) << QDate(2025, 2, 23);
    QTest::newRow("9999 in 2026 is the old cycle's last day")
        << 9999 << QDate(2026, 12, 12) << QDate(2025, 2, 21);
    // Read before the second cycle starts, 9999 still gives the first cycle's last day, the same
    // date as the 2026 row.
    QTest::newRow("9999 in 2024") << 9999 << QDate(2024, 1, 2) << QDate(2025, 2, 21);
}

void TestBarcode::bankSlipDueDateIsInTheCycleNearestToday()
{
    QFETCH(int, factor);
    QFETCH(QDate, today);
    QFETCH(QDate, due);
    QCOMPARE(bankSlipDueDate(factor, today), due);
    // Both forms of the slip carry the factor and read the same date.
    ReadingContext context = contextFor(QStringLiteral("0392"), SlipOperation::BankSlip);
    // The reading takes today from context.now, not from batchDate, so now is moved to the row's
    // day.
    context.now = QDateTime(today, QTime(9, 0));
    // The typed line is built from the same bar code and must give the same date.
    for (const QString& text : {bankSlip(factor), typedLine(bankSlip(factor))}) {
        Reader reader;
        QCOMPARE(reader.read(text, context).reading.dueDate, due);
    }
}

void TestBarcode::invalidCodeGivesItsMessage_data()
{
    QTest::addColumn<QString>("text");
    // Operations travel as int because SlipOperation has no metatype here; the test casts them
    // back.
    QTest::addColumn<int>("operation");
    QTest::addColumn<ReadingEnd>("end");
    QTest::addColumn<QString>("message");
    const QString febraban = QStringLiteral("Código de barras inválido [Febraban]");
    const QString boleto = QStringLiteral("Código de barras inválido [Boleto Bancário]");
    const int cb = int(SlipOperation::Collection);
    const int bb = int(SlipOperation::BankSlip);
    QTest::newRow("wrong digit") << Collection().wrongDigit() << cb << ReadingEnd::InvalidCode << febraban;
    QTest::newRow("pasted text with letters")
        << replaced(Collection().code(), 26, u'l') << cb << ReadingEnd::InvalidCode << febraban;
    // An empty field ends as EntryCleared and still shows the Febraban message once.
    QTest::newRow("empty field: new entry, then the message")
        << QString() << cb << ReadingEnd::EntryCleared << febraban;
    QTest::newRow("bank slip of 45 digits") << bankSlip() + u'1' << bb << ReadingEnd::InvalidCode << boleto;
    QTest::newRow("bank slip with letters")
        << replaced(bankSlip(), 20, u'Z') << bb << ReadingEnd::InvalidCode << boleto;
    // A valid 44-digit collection code is still refused under the bank-slip operation, with the
    // bank-slip message.
    QTest::newRow("collection code as a bank slip")
        << Collection().code() << bb << ReadingEnd::InvalidCode << boleto;
}

void TestBarcode::invalidCodeGivesItsMessage()
{
    QFETCH(QString, text);
    QFETCH(int, operation);
    QFETCH(ReadingEnd, end);
    QFETCH(QString, message);
    Reader reader;
    const ReadingOutcome outcome =
        reader.read(text, contextFor(QStringLiteral("0392"), SlipOperation(operation)));
    QCOMPARE(outcome.end, end);
    // Every refusal puts focus back on the bar-code field, shows exactly one message and computes
    // no charges.
    QCOMPARE(outcome.focus, FocusTarget::BarcodeField);
    QCOMPARE(reader.prompter.texts(), QStringList{message});
    QVERIFY(!outcome.charges);
}

// ---- Collection codes ----

void TestBarcode::collectionCodeFields_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("fields");

    // Builds the row's code from the default template with the organization, the segment at
    // position 2 and the 17-digit free field; the segment defaults to 1.
    auto row = [](const char* name, const QString& org, const QString& free, const QString& fields,
                  QChar segment = u'1') {
        QTest::newRow(name) << org << Collection().org(org).set(2, segment).free(free).code() << fields;
    };
    const QString general = QStringLiteral("9999");
    const QString org1125 = QStringLiteral("1125");
    row("ordinary debt", general, "01234567801001226", "012345|678|01|12|00|2026 kind 1 R$ 123.4500 RI");
    row("prefix 047", general, "04734567801021226", "021226|000|20|00|34|56 kind 1 R$ 123.4500 RI");
    // A first digit 9 reads a six-digit identification after it, a two-digit unit and kind 3.
    // Outside 1125 the value stays in R$, while 1125 reads the same code in UF as 123.45 / 100 =
    // 1.2345.
    row("debt in UF elsewhere is in R$", general, "91234567801001226",
        "123456|78|01|12|00|2026 kind 3 R$ 123.4500 RI");
    // Any other first digit reads nine digits of identification, no unit, kind 0 and no layout,
    // which leaves the trailing blank in the expected text.
    row("other first digit", general, "51234567801001226", "512345678||01|12|00|2026 kind 0 R$ 123.4500 ");
    // The rows for years 61, 60 and 05 differ only in the last two digits and show the two-digit
    // year window: 61 reads as 1961, 60 as 2060 and 05 as 2005.
    row("year 61", general, "01234567801001261", "012345|678|01|12|00|1961 kind 1 R$ 123.4500 RI");
    row("year 60", general, "01234567801001260", "012345|678|01|12|00|2060 kind 1 R$ 123.4500 RI");
    row("year 05", general, "01234567801001205", "012345|678|01|12|00|2005 kind 1 R$ 123.4500 RI");
    row("tax code 40", general, "01234567840001226", "012345|678|40|12|00|2026 kind 40 R$ 123.4500 RI");
    row("0442 segment 2", "0442", "01234520250700026", "012345|202|20|00|07|2025 kind 1 R$ 123.4500 RI",
        u'2');
    row("0442 other segment", "0442", "01234520250700026", "012345|202|50|00|70|2026 kind 1 R$ 123.4500 RI");
    row("0392 tax 51", "0392", "01234567801051226", "012345|678|51|12|05|2026 kind 51 R$ 123.4500 RI");
    row("1125 debt in UF", org1125, "91234567801001226", "123456|78|01|00|00|2026 kind 3 UF 1.2345 RI");
    row("1125 ending 91", org1125, "01234520250511291", "012345|00|00|00|05|2025 kind 3 UF 1.2345 RI");
    row("1125 ending 91 with prefix 047", org1125, "04734520250511291",
        "511291|000|20|00|34|52 kind 1 R$ 123.4500 RI");
    row("1125 ending 00", org1125, "01234520250511200", "012345|202|20|11|05|2025 kind 1 R$ 123.4500 RI");
    row("1125 marker 08 in UF", org1125, "01234520250510826", "012345|202|50|00|51|2026 kind 1 UF 1.2345 RI");
    row("1125 year before 2000", org1125, "01234520250511261",
        "012345|202|50|00|51|25 kind 1 R$ 123.4500 RI");
    row("0777 account of the current year", "0777", "01234520260320126",
        "012345|000|20|1|03|2026 kind 1 R$ 123.4500 RI");
}

void TestBarcode::collectionCodeFields()
{
    QFETCH(QString, org);
    QFETCH(QString, code);
    QFETCH(QString, fields);
    Reader reader;
    const ReadingOutcome outcome = reader.read(code, contextFor(org));
    QCOMPARE(outcome.end, ReadingEnd::Read);
    QCOMPARE(describe(outcome.reading), fields);
    QCOMPARE(outcome.reading.slipOrgCode, org);
    // The slip's tax code is kept apart from tax, but it equals tax in every row here.
    QCOMPARE(outcome.reading.slipTaxCode, outcome.reading.tax);
    QCOMPARE(outcome.reading.dueDate, QDate(2026, 12, 1));
    QCOMPARE(outcome.reading.fields, FieldGroup::Tax);
    // Same organization: the revenue is looked for (none without a database), then the charges run.
    QCOMPARE(reader.prompter.texts(), QStringList{QStringLiteral("Não há receita vinculada a este débito.\r"
                                                                 "Selecione a receita a vincular.")});
    QCOMPARE(outcome.revenueLookup, RevenueLookup::NotFound);
    QCOMPARE(outcome.focus, FocusTarget::RevenueField);
    // UF readings are charged at value x ufValue, which contextFor sets to 2.5, so the 1125 UF
    // rows charge 1.2345 x 2.5. Real readings are charged as read.
    const Money charged = outcome.reading.currency == Currency::Real ? outcome.reading.value
                                                                     : outcome.reading.value * money("2.5");
    QCOMPARE(outcome.charged, charged);
    QVERIFY(outcome.charges);
    QCOMPARE(outcome.charges->charged, charged);
}

void TestBarcode::numberedGuideGivesGuideFields()
{
    // For a guide, the date field is compared with today as the guide's issue date. This one is
    // earlier than testNow, so the first prompt warns.
    const Collection guide = Collection().due("20261130").free("01234567801009626");
    for (const QString& org : {QStringLiteral("9999"), QStringLiteral("0442")}) {
        Reader reader;
        const ReadingOutcome outcome = reader.read(Collection(guide).org(org).code(), contextFor(org));
        const BarcodeReading& r = outcome.reading;
        QCOMPARE(r.fields, FieldGroup::Guide);
        QCOMPARE(r.layout, QStringLiteral("GN"));
        QCOMPARE(r.debtKind, 5);
        QCOMPARE(r.guideNumber, QStringLiteral("012345"));
        QCOMPARE(r.guideYear,
                 org == u"0442" ? QStringLiteral("80") : QStringLiteral("2026")); // 0442: positions 36-37
        QCOMPARE(r.systemCode, QStringLiteral("00"));
        QCOMPARE(r.tax, QStringLiteral("01"));
        QCOMPARE(r.guideCode, QStringLiteral("010096"));
        // A guide leaves identification and unit empty, so describe starts with two blank fields
        // before tax 01.
        QCOMPARE(describe(r).left(6), QStringLiteral("||01||"));
        QCOMPARE(reader.prompter.texts().value(0),
                 QStringLiteral("ATENÇÃO:\r\rA data de emissão da guia é INFERIOR à data atual."));
    }
    // Issued today: no warning.
    Reader reader;
    reader.read(Collection().due("20261212").free("01234567801009626").code(),
                contextFor(QStringLiteral("9999")));
    QVERIFY(!reader.prompter.texts().join(u' ').contains(QStringLiteral("emissão")));
}

void TestBarcode::zeroValueSetsNoAmountAndFindsNoRevenue()
{
    for (const QString& slipOrg : {QStringLiteral("9999"), QStringLiteral("1234")}) {
        Reader reader;
        // Only the slip of another organization asks first; it is answered yes by text so that the
        // zero-value path is reached.
        if (slipOrg != u"9999")
            reader.prompter.answer(anotherOrganization, true);
        const ReadingOutcome outcome =
            reader.read(Collection().value(0).org(slipOrg).code(), contextFor(QStringLiteral("9999")));
        QCOMPARE(outcome.end, ReadingEnd::Read);
        QCOMPARE(outcome.reading.identification, QStringLiteral("012345"));
        // A zero value computes no charged amount and no charges, skips the revenue look-up and
        // leaves focus where it was.
        QVERIFY(!outcome.charged);
        QVERIFY(!outcome.charges);
        QCOMPARE(outcome.revenueLookup, RevenueLookup::NotDone);
        QCOMPARE(outcome.focus, FocusTarget::Unchanged);
        QCOMPARE(reader.prompter.boxes().size(), slipOrg == u"9999" ? 0 : 1);
    }
}

void TestBarcode::slipOfAnotherOrganizationAsksFirst()
{
    const QString code = Collection().org("1234").code();
    {
        Reader reader;
        // Answers are consumed in order; the single "no" refuses the slip.
        reader.prompter.answer({false});
        const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("9999")));
        QCOMPARE(outcome.end, ReadingEnd::EntryReset);
        QCOMPARE(outcome.focus, FocusTarget::MovementCombo);
        QCOMPARE(reader.prompter.texts(), QStringList{anotherOrganization});
        // The organization question defaults to No; refusing resets the entry and sends focus to
        // the movement combo.
        QVERIFY(!reader.prompter.boxes()[0].yesIsDefault);
        QVERIFY(!outcome.charges);
    }
    Reader reader;
    reader.prompter.answer({true});
    const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("9999")));
    QCOMPARE(outcome.end, ReadingEnd::Read);
    QCOMPARE(reader.prompter.texts().value(0), anotherOrganization);
    QVERIFY(outcome.charges);
    // Accepting reads on as for the organization's own slip: the template's 123.45 is charged and,
    // with no database, no revenue is found.
    QCOMPARE(outcome.charges->charged, money("123.45"));
    QCOMPARE(outcome.revenueLookup, RevenueLookup::NotFound);
}

void TestBarcode::accountOfAnotherYearAsksOrganization0777()
{
    // This free field reads year 2025, which differs from the context's current year 2026 and so
    // raises the question.
    const QString code = Collection().org("0777").free("01234520250320126").code();
    const QString question =
        QStringLiteral("Esta conta não pertence ao EXERCÍCIO CORRENTE (2026).\rDeseja continuar?");
    {
        Reader reader;
        reader.prompter.answer({false});
        const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("0777")));
        // Refusing abandons the entry with focus on the bar-code field, unlike the organization
        // question, which resets it.
        QCOMPARE(outcome.end, ReadingEnd::EntryAbandoned);
        QCOMPARE(outcome.focus, FocusTarget::BarcodeField);
        QCOMPARE(reader.prompter.texts(), QStringList{question});
        QCOMPARE(reader.prompter.boxes()[0].title, QStringLiteral("Confirmação"));
        QVERIFY(!reader.prompter.boxes()[0].yesIsDefault);
    }
    Reader reader;
    reader.prompter.answer({true});
    const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("0777")));
    QCOMPARE(outcome.end, ReadingEnd::Read);
    QCOMPARE(describe(outcome.reading), QStringLiteral("012345|000|20|1|03|2025 kind 1 R$ 123.4500 RI"));
}

void TestBarcode::revenue16MovesTheDueDateForOrganization0777()
{
    TestDatabase t;
    addRevenue(t.db(), 16, QStringLiteral("DESCONTOS"));
    // Links tax 1, kind 1 of 0777 to revenue 16, the revenue whose slips have their due date
    // moved.
    addLink(t.db(), QStringLiteral("0777"), 1, 1, 16, QStringLiteral("000000"));
    Collection slip = Collection().org("0777");
    Reader reader(&t.db());
    // A due day of 10 moves to day 20 in both years shown, while day 11 is read as it stands; the
    // slip is re-dated before each read.
    QCOMPARE(reader.read(slip.due("20190210").code(), contextFor(QStringLiteral("0777"))).reading.dueDate,
             QDate(2019, 2, 20));
    QCOMPARE(reader.read(slip.due("20170210").code(), contextFor(QStringLiteral("0777"))).reading.dueDate,
             QDate(2017, 2, 20));
    QCOMPARE(reader.read(slip.due("20190211").code(), contextFor(QStringLiteral("0777"))).reading.dueDate,
             QDate(2019, 2, 11));
}

void TestBarcode::entryBeingEditedIsNotReadAgain()
{
    ReadingContext context = contextFor(QStringLiteral("9999"));
    context.entryBeingEdited = true;
    Reader reader;
    const ReadingOutcome outcome = reader.read(Collection().code(), context);
    // A slip read while its entry is being edited ends as Ignored before any question or message.
    QCOMPARE(outcome.end, ReadingEnd::Ignored);
    QVERIFY(reader.prompter.boxes().isEmpty());
}

// ---- Typed lines of collection slips ----

void TestBarcode::typedLineReadsAsItsCode_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("rule");

    // Identifiers 8 and 9 get a row for each rule, modulo 11 first; 6 and 7 get only a modulo-10
    // row.
    for (QChar id : {u'6', u'7', u'8', u'9'}) {
        const char name = char(id.unicode());
        const Collection slip = distinctDigits(Collection(), id);
        QList<CheckRule> rules{CheckRule::Modulo10};
        if (id == u'8' || id == u'9')
            rules.prepend(CheckRule::Modulo11);
        for (CheckRule rule : rules) {
            const QString code = collectionCode(slip, id, rule);
            // As printed: each field, a hyphen and its digit, with fields separated by blanks.
            QTest::addRow("identifier %c, %s, as printed", name, qPrintable(ruleText(rule)))
                << typedLine48(code, rule, "-", " ") << code << ruleText(rule);
        }
    }
    // The separator rows all use one identifier-8 code by modulo 11; only the characters between
    // the digits change.
    const QString code = collectionCode(distinctDigits(Collection(), u'8'), u'8', CheckRule::Modulo11);
    auto row = [&](const char* name, const QString& line) {
        QTest::newRow(name) << line << code << "mod11";
    };
    row("48 digits", typedLine48(code, CheckRule::Modulo11));
    row("blanks only", typedLine48(code, CheckRule::Modulo11, " ", "  "));
    row("dots and hyphens", typedLine48(code, CheckRule::Modulo11, ".", "-"));
    row("blanks around", QStringLiteral("  ") + typedLine48(code, CheckRule::Modulo11, "-", " ") + u' ');
    // Tabs and line breaks count as separators too, as in pasted text.
    row("pasted with a tab and a line break", typedLine48(code, CheckRule::Modulo11, "-", "\t") + u'\n');
}

// Read exactly as the code itself would be, and the code is what the receipt keeps.
void TestBarcode::typedLineReadsAsItsCode()
{
    QFETCH(QString, line);
    QFETCH(QString, code);
    QFETCH(QString, rule);
    // checkCollectionText strips the separators, checks the four field digits and the general
    // digit, and returns the 44-digit code.
    const CollectionCodeCheck check = checkCollectionText(line);
    QVERIFY(check.valid);
    QCOMPARE(check.form, SlipForm::TypedLine);
    QCOMPARE(check.code, code);
    QVERIFY(!validateCollectionCode(line)); // the interface of the 44 digits stays as it was

    // Organizations 3248 and 1125 read by their own rules, so the comparison covers more than the
    // general path.
    for (const QString& org : {QStringLiteral("9999"), QStringLiteral("3248"), QStringLiteral("1125")}) {
        Reader typed;
        Reader scanned;
        // Both readers answer the other-organization question yes by text, so a template of
        // another organization still reads through in both.
        for (Reader* reader : {&typed, &scanned})
            reader->prompter.answer(anotherOrganization, true);
        const ReadingOutcome fromLine = typed.read(line, contextFor(org));
        const ReadingOutcome fromCode = scanned.read(code, contextFor(org));
        QCOMPARE(fromLine.end, ReadingEnd::Read);
        // The outcome keeps the 44-digit code, not the typed text, while form records how the code
        // came in.
        QCOMPARE(fromLine.barcode, code);
        QCOMPARE(fromLine.form, SlipForm::TypedLine);
        QCOMPARE(ruleText(fromLine.checkRule), rule);
        QCOMPARE(fromCode.barcode, code);
        QCOMPARE(fromCode.form, SlipForm::BarCode);
        QCOMPARE(describe(fromLine.reading), describe(fromCode.reading));
        QCOMPARE(fromLine.reading.dueDate, fromCode.reading.dueDate);
        QCOMPARE(fromLine.reading.slipOrgCode, fromCode.reading.slipOrgCode);
        QCOMPARE(typed.prompter.texts(), scanned.prompter.texts());
        QCOMPARE(fromLine.charged, fromCode.charged);
        QCOMPARE(fromLine.focus, fromCode.focus);
    }
}

void TestBarcode::typedLineNamesTheWrongField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("field");

    for (QChar id : {u'6', u'7', u'8', u'9'}) {
        // Each line is built by its identifier's own rule.
        const CheckRule rule = id == u'8' || id == u'9' ? CheckRule::Modulo11 : CheckRule::Modulo10;
        const Collection slip = distinctDigits(Collection(), id);
        const QString line = typedLine48(collectionCode(slip, id, rule), rule);
        for (int field = 1; field <= 4; ++field)
            QTest::addRow("identifier %c, field %d", char(id.unicode()), field)
                << withWrongFieldDigit(line, field) << field;
    }
    // A line of the old rule is judged by it.
    const Collection slip = distinctDigits(Collection(), u'9');
    // Identifier 9 still accepts modulo 10. With field 3 raised, the other fields match modulo 10,
    // so field 3 is the one named.
    const QString oldRule = typedLine48(collectionCode(slip, u'9', CheckRule::Modulo10), CheckRule::Modulo10);
    QTest::newRow("identifier 9 by modulo 10, field 3") << withWrongFieldDigit(oldRule, 3) << 3;
}

void TestBarcode::typedLineNamesTheWrongField()
{
    QFETCH(QString, line);
    QFETCH(int, field);
    // wrongField is 1-based, matching the number in the message.
    QCOMPARE(checkCollectionText(line).wrongField, field);
    Reader reader;
    const ReadingOutcome outcome = reader.read(line, contextFor(QStringLiteral("9999")));
    QCOMPARE(outcome.end, ReadingEnd::InvalidCode);
    QCOMPARE(outcome.focus, FocusTarget::BarcodeField);
    // A refused typed line leaves no bar code in the outcome.
    QVERIFY(outcome.barcode.isEmpty());
    QCOMPARE(reader.prompter.texts(),
             QStringList{QStringLiteral("Código de barras inválido [Febraban]\r"
                                        "Dígito verificador do campo %1 não confere.")
                             .arg(field)});
}

void TestBarcode::typedLineRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("operation");

    const QString code = Collection().code(); // identifier 6
    const QString line = typedLine48(code, CheckRule::Modulo10);
    const int cb = int(SlipOperation::Collection);
    // Every field digit right, but the code's own digit wrong.
    QTest::newRow("general digit wrong") << typedLine48(Collection().wrongDigit(), CheckRule::Modulo10) << cb;
    QTest::newRow("a letter in it") << replaced(line, 30, u'O') << cb;
    // A slash is not a separator the typed-line check accepts.
    QTest::newRow("a slash in it") << line.left(24) + u'/' + line.mid(24) << cb;
    QTest::newRow("47 digits") << line.left(47) << cb;
    QTest::newRow("49 digits") << line + u'0' << cb;
    // Separators are accepted only in the 48-digit typed form; the 44-digit code must stand
    // without them.
    QTest::newRow("the 44-digit code with blanks in it") << code.left(22) + u' ' + code.mid(22) << cb;
    QTest::newRow("the 44-digit code with a hyphen") << code.left(43) + u'-' + code.mid(43) << cb;
    // Under the bank-slip operation a collection typed line is refused with the bank-slip message.
    QTest::newRow("as a bank slip") << line << int(SlipOperation::BankSlip);
}

void TestBarcode::typedLineRefusals()
{
    QFETCH(QString, text);
    QFETCH(int, operation);
    Reader reader;
    const ReadingOutcome outcome =
        reader.read(text, contextFor(QStringLiteral("0392"), SlipOperation(operation)));
    QCOMPARE(outcome.end, ReadingEnd::InvalidCode);
    QCOMPARE(reader.prompter.texts(),
             QStringList{operation == int(SlipOperation::Collection)
                             ? QStringLiteral("Código de barras inválido [Febraban]")
                             : QStringLiteral("Código de barras inválido [Boleto Bancário]")});
}

// The receipt stores the 44-digit code, so the bank's file carries it as if it had been scanned.
void TestBarcode::receiptFromATypedLineCarriesItsCodeToTheFebrabanFile()
{
    TestDatabase t(TestDatabase::Content::Demo); // organization 9999 links tax 1, kind 1 to revenue 2
    const QString code = collectionCode(Collection(), u'8', CheckRule::Modulo11);
    Reader reader(&t.db());
    // Read from the printed form of the typed line; outcome.barcode is the 44-digit code the
    // receipt stores.
    const ReadingOutcome outcome =
        reader.read(typedLine48(code, CheckRule::Modulo11, "-", " "), contextFor(QStringLiteral("9999")));
    QCOMPARE(outcome.end, ReadingEnd::Read);
    QCOMPARE(outcome.revenueLookup, RevenueLookup::Found);

    // The batch date, a day before request.today, is the date the generator is asked for.
    const QDate batchDate(2026, 12, 11);
    // The receipt is filled from the outcome with revenue, 44-digit code, due date, bar-code value
    // and charged amount; the other fields are fixed for this batch.
    NewReceipt receipt;
    receipt.batch = {1, 1, batchDate};
    receipt.sequence = 1;
    receipt.revenue = outcome.revenue.code;
    receipt.operation = QStringLiteral("CB");
    receipt.movement = QStringLiteral("N");
    receipt.barcode = outcome.barcode;
    receipt.currency = QStringLiteral("R");
    receipt.dueDate = outcome.reading.dueDate;
    receipt.barcodeValue = outcome.reading.value;
    receipt.values.launched = outcome.charges->charged;
    receipt.total = outcome.charges->charged;
    receipt.payment = QStringLiteral("D");
    receipt.authDate = batchDate;
    ReceiptStore(t.db()).insert(receipt);

    QTemporaryDir dir;
    febraban::BatchFileRequest request;
    request.desk = 1;
    request.operatorCode = 1;
    request.date = batchDate;
    request.path = dir.filePath(QStringLiteral("11122026.txt"));
    request.today = QDate(2026, 12, 12);
    request.orgCode = QStringLiteral("9999");
    request.orgAcronym = QStringLiteral("ORV");
    ScriptedPrompter prompter;
    // Generating the batch file for desk 1, operator 1 and the batch date must write exactly this
    // one receipt.
    const febraban::BatchFileResult result = febraban::GeradorLoteFebraban(t.db(), prompter).generate(request);
    QCOMPARE(result.outcome, febraban::Outcome::Generated);
    QCOMPARE(result.written, 1);

    QFile file(request.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // records.value(1) is the second line. QList::value returns an empty array instead of failing
    // when there are fewer lines, so a short file fails the comparisons rather than crashing.
    const QList<QByteArray> records = file.readAll().split('\n');
    QCOMPARE(records.value(1).left(1), QByteArray("G"));
    QCOMPARE(records.value(1).mid(37, 44), code.toLatin1()); // positions 38-81: the bar code
    QCOMPARE(records.value(1).mid(81, 12), QByteArray("000000012345")); // R$ 123,45
}

// ---- Bank slips ----

void TestBarcode::bankSlipBothFormsGiveTheSameReading()
{
    // Factor 9000 and the amount 25050 in cents: the value reads as R$ 250.50.
    const QString barcode = bankSlip(9000, 25050);
    for (const QString& text : {barcode, typedLine(barcode)}) {
        Reader reader;
        const ReadingOutcome outcome =
            reader.read(text, contextFor(QStringLiteral("0392"), SlipOperation::BankSlip));
        const BarcodeReading& r = outcome.reading;
        QCOMPARE(outcome.end, ReadingEnd::Read);
        QCOMPARE(r.fields, FieldGroup::Guide);
        QCOMPARE(r.value, money("250.50"));
        QCOMPARE(r.payeeCode, QStringLiteral("12345678901"));
        QCOMPARE(r.ourNumber, QStringLiteral("7654321"));
        // The bank slip's payee code and our-number are also exposed as the guide system code and
        // the guide number.
        QCOMPARE(r.systemCode, r.payeeCode);
        QCOMPARE(r.guideNumber, r.ourNumber);
        QCOMPARE(r.dueDate, QDate(2022, 5, 29)); // 03/07/2000 + 8000 days
        QCOMPARE(r.guideYear, QStringLiteral("2022"));
        QCOMPARE(r.tax, QStringLiteral("0339"));
        QCOMPARE(r.slipTaxCode, QStringLiteral("0339"));
        QCOMPARE(r.slipOrgCode, QStringLiteral("0392"));
        QCOMPARE(r.debtKind, 1);
        QCOMPARE(r.valueFormat, Currency::Real);
        QVERIFY(outcome.charges);
        QCOMPARE(outcome.charges->charged, money("250.50"));
        // Bank slips are charged as read, with no revenue look-up and no questions.
        QCOMPARE(outcome.revenueLookup, RevenueLookup::NotDone);
        QVERIFY(reader.prompter.boxes().isEmpty());
    }
    Reader reader;
    // Starting the slip with 0338 gives the FiscalUnit value format.
    const ReadingOutcome inUf = reader.read(bankSlip(1000, 10000, defaultFreeField, QStringLiteral("0338")),
                                            contextFor(QStringLiteral("0392"), SlipOperation::BankSlip));
    QCOMPARE(inUf.reading.valueFormat, Currency::FiscalUnit);
    QCOMPARE(inUf.reading.currency, Currency::Real); // the currency combo is left as it was
}

void TestBarcode::bankSlipOfAnotherBankOrOrganizationIsRefused_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("code");
    QTest::newRow("bank 237") << QStringLiteral("0392") << bankSlip(1000, 100, defaultFreeField, "2379");
    QTest::newRow("organization 9999") << QStringLiteral("9999") << bankSlip();
    // Organization 3248 refuses even a well-formed typed line under the bank-slip operation.
    QTest::newRow("organization 3248 reads no bank slip") << QStringLiteral("3248") << typedLine(bankSlip());
}

void TestBarcode::bankSlipOfAnotherBankOrOrganizationIsRefused()
{
    QFETCH(QString, org);
    QFETCH(QString, code);
    Reader reader;
    const ReadingOutcome outcome = reader.read(code, contextFor(org, SlipOperation::BankSlip));
    // Refusals by bank or organization end as NotForThisOrganization, with focus on the movement
    // combo and one message.
    QCOMPARE(outcome.end, ReadingEnd::NotForThisOrganization);
    QCOMPARE(outcome.focus, FocusTarget::MovementCombo);
    QCOMPARE(reader.prompter.texts(),
             QStringList{QStringLiteral("Boleto bancário não válido para esta empresa.")});
    QVERIFY(!outcome.charges);
}

// ---- Organization 3248 ----

void TestBarcode::org3248Classification_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("revenue");
    QTest::addColumn<QString>("fields");

    // November 2026 has index 2.0 from prepare3248. October has none, so its amounts fall back to
    // ufValue 2.5.
    const Collection own = Collection().org("3248").due("20261110");
    const Collection october = Collection(own).due("20261010"); // no index: the UF value stands in
    auto row = [](const char* name, const Collection& slip, const char* free, int revenue,
                  const char* fields) {
        QTest::newRow(name) << Collection(slip).free(free).code() << revenue << QString::fromLatin1(fields);
    };
    // Worked values: classes 88 and 89 give 123.45 x 2.5 = 308.625 even with the November index.
    // UF 1.2345 x 2 = 2.469 in November, and x 2.5 = 3.08625, shown as 3.0862, in October. Tax 12
    // in hundredths gives 123.45 x 2 = 246.9.
    row("class 88", own, "88090000001000000", 78, "0|0|0||0|2000 kind 0 R$ 308.6250 ");
    row("class 89", own, "89090000001000000", 77, "0|0|0||0|2000 kind 0 R$ 308.6250 ");
    row("class 75", own, "75090000001000000", 75, "0|0|0||0|2000 kind 0 R$ 123.4500 ");
    row("class 10", own, "10090000001000000", 76, "0|0|0||0|2000 kind 0 R$ 123.4500 ");
    row("class 0, value identifier 6", own, "00090000001000000", 76, "0|0|0||0|2000 kind 0 R$ 123.4500 ");
    // With value identifier 8, class 0 reads its fields and takes revenue 2 from the cases.
    row("class 0, value identifier 8: read by case", Collection(own).set(3, "8"), "00090000001000000", 2,
        "900|0|1||0|2026 kind 0 R$ 123.4500 ");
    row("93905", own, "93905000001000000", 75, "0|0|0||0|2000 kind 0 R$ 123.4500 ");
    row("debt in UF with index", own, "91234567801020024", 16, "123456|78|1||2|2024 kind 0 R$ 2.4690 ");
    row("debt in UF without index", october, "91234567801020024", 16,
        "123456|78|1||2|2024 kind 0 R$ 3.0862 ");
    row("tax 12 in ten-thousandths", own, "01234510012030025", 18, "12345|0|12||3|2025 kind 0 R$ 2.4690 ");
    row("tax 12 in hundredths", own, "01234500012030025", 18, "12345|0|12||3|2025 kind 0 R$ 246.9000 ");
    row("tax 08 with index, fourth digit 1", own, "01234567808041025", 19,
        "12345|678|8||4|2025 kind 0 R$ 2.4690 ");
    row("tax 08 with index, since 2004", own, "01234567808040025", 19,
        "12345|678|8||4|2025 kind 0 R$ 123.4500 ");
    row("tax 08 with index, year 00 is 2003", own, "01234567808040000", 19,
        "12345|678|8||4|2003 kind 0 R$ 246.9000 ");
    row("tax 08 without index, fourth digit 1", october, "01234567808041025", 19,
        "12345|678|8||4|2025 kind 0 R$ 3.0862 ");
    row("tax 08 without index", october, "01234567808040025", 19, "12345|678|8||4|2025 kind 0 R$ 308.6250 ");
    row("93805 other tax", own, "93805678005010026", 22, "938056|780|5||1|2026 kind 0 R$ 123.4500 ");
    row("93805 tax 01", own, "93805678001010026", 2, "938056|780|1||1|2026 kind 0 R$ 123.4500 ");
    // A slip of organization 1111 with this free field reads without the other-organization
    // question, as the empty-boxes check in org3248Classification requires.
    row("federal tax of another organization", Collection(own).org("1111"), "12345678040009524", 20,
        "12345|0|95||0|2024 kind 0 R$ 123.4500 ");
}

void TestBarcode::org3248Classification()
{
    QFETCH(QString, code);
    QFETCH(int, revenue);
    QFETCH(QString, fields);
    TestDatabase t;
    prepare3248(t.db());
    Reader reader(&t.db());
    const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("3248")));
    QCOMPARE(outcome.end, ReadingEnd::Read);
    QCOMPARE(describe(outcome.reading), fields);
    QCOMPARE(outcome.reading.chargeRevenue, revenue);
    QCOMPARE(outcome.revenueLookup, RevenueLookup::Found);
    // A found revenue carries the name seeded by prepare3248.
    QCOMPARE(outcome.revenue, (RevenueRow{revenue, QStringLiteral("RECEITA %1").arg(revenue)}));
    QCOMPARE(outcome.focus, FocusTarget::ChargedField);
    QVERIFY(outcome.charges);
    // For 3248 the reading's value is already in R$, so the charged amount equals it.
    QCOMPARE(outcome.charges->charged, outcome.reading.value);
    // On failure the message lists the texts of any unexpected boxes.
    QVERIFY2(reader.prompter.boxes().isEmpty(), qPrintable(reader.prompter.texts().join(u'\n')));
}

void TestBarcode::org3248ZeroValueGoesToRevenue18WithFocusOnTheValue()
{
    TestDatabase t;
    prepare3248(t.db());
    Reader reader(&t.db());
    const ReadingOutcome outcome =
        reader.read(Collection().org("3248").due("20261110").value(0).free("00090000001000000").code(),
                    contextFor(QStringLiteral("3248")));
    // Unlike other organizations, a zero value on 3248 still finds revenue 18 and moves focus to
    // the value field.
    QCOMPARE(outcome.revenue.code, 18);
    QCOMPARE(outcome.focus, FocusTarget::ValueField);
}

void TestBarcode::org3248CancelledInstalmentAsks()
{
    TestDatabase t;
    prepare3248(t.db());
    // Situation C makes the reading ask about this code; the later update to P shows that other
    // situations read without asking.
    t.db().exec(QStringLiteral("INSERT INTO caixa_arrec (carr_arrec, carr_situacao) VALUES (1000000, 'C')"));
    const QString code = Collection().org("3248").due("20261110").free("00090000001000000").code();
    {
        Reader reader(&t.db());
        reader.prompter.answer({false});
        const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("3248")));
        // Refusing abandons the entry but, unlike the paid question, sends focus to the movement
        // combo.
        QCOMPARE(outcome.end, ReadingEnd::EntryAbandoned);
        QCOMPARE(outcome.focus, FocusTarget::MovementCombo);
        QCOMPARE(reader.prompter.texts(),
                 QStringList{QStringLiteral(
                     "ATENÇÃO:\r\rEsta parcela está CANCELADA. Deseja realmente prosseguir?")});
        // This question defaults to Yes, unlike the organization, year and paid questions, which
        // default to No.
        QVERIFY(reader.prompter.boxes()[0].yesIsDefault);
    }
    Reader reader(&t.db());
    reader.prompter.answer({true});
    const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("3248")));
    QCOMPARE(outcome.end, ReadingEnd::Read);
    QCOMPARE(outcome.revenue.code, 76);
    // Other situations change nothing.
    t.db().exec(QStringLiteral("UPDATE caixa_arrec SET carr_situacao = 'P'"));
    Reader paid(&t.db());
    QCOMPARE(paid.read(code, contextFor(QStringLiteral("3248"))).revenue.code, 76);
    QVERIFY(paid.prompter.boxes().isEmpty());
}

void TestBarcode::org3248SlipOfAnotherOrganizationAsks()
{
    TestDatabase t;
    prepare3248(t.db());
    const QString code = Collection().org("1111").due("20261110").code();
    {
        Reader reader(&t.db());
        reader.prompter.answer({false});
        const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("3248")));
        // For 3248, refusing the other organization resets the entry with focus on the bar-code
        // field, where 9999 sends it to the movement combo.
        QCOMPARE(outcome.end, ReadingEnd::EntryReset);
        QCOMPARE(outcome.focus, FocusTarget::BarcodeField);
    }
    Reader reader(&t.db());
    reader.prompter.answer({true});
    const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("3248")));
    QCOMPARE(outcome.end, ReadingEnd::Read);
    // The other organization's slip reads with identification, unit, tax and instalment 0, no
    // subTax and year 2000, and 3248 uses its own wording for the missing revenue.
    QCOMPARE(describe(outcome.reading), QStringLiteral("0|0|0||0|2000 kind 0 R$ 123.4500 "));
    QCOMPARE(
        reader.prompter.texts(),
        (QStringList{anotherOrganization, QStringLiteral("Não há receita cadastrada para este documento.")}));
    QCOMPARE(outcome.revenueLookup, RevenueLookup::NotFound);
    QCOMPARE(outcome.focus, FocusTarget::RevenueField);
}

void TestBarcode::org3248Organization0704AsksAboutEarlierYears()
{
    TestDatabase t;
    prepare3248(t.db());
    Collection slip = Collection().org("0704").free("01234567801231226");
    const QString question =
        QStringLiteral("O ANO de vencimento da conta é inferior à data do LOTE.\r\rDeseja continuar?");
    {
        Reader reader(&t.db());
        reader.prompter.answer({false});
        const ReadingOutcome outcome =
            reader.read(slip.due("20251110").code(), contextFor(QStringLiteral("3248")));
        QCOMPARE(outcome.end, ReadingEnd::EntryReset);
        QCOMPARE(outcome.focus, FocusTarget::BarcodeField);
        QCOMPARE(reader.prompter.texts(), QStringList{question});
        QCOMPARE(reader.prompter.boxes()[0].title,
                 QStringLiteral("Ano de vencimento inferior à data do lote"));
    }
    Reader reader(&t.db());
    const ReadingOutcome outcome =
        reader.read(slip.due("20261110").code(), contextFor(QStringLiteral("3248")));
    QVERIFY(reader.prompter.boxes().isEmpty());
    // This 0704 free field reads no subTax, instalment 31 and year 2012, and takes revenue 1.
    QCOMPARE(describe(outcome.reading), QStringLiteral("12345|0|67||31|2012 kind 0 R$ 123.4500 "));
    QCOMPARE(outcome.revenue.code, 1);
}

void TestBarcode::org3248MovedDatesAndClassOf2018()
{
    TestDatabase t;
    prepare3248(t.db());
    // Index rows for January to March 2019 and for May 2018; due dates are moved before the
    // reading shows them.
    for (int month : {1, 2, 3})
        t.db().exec(QStringLiteral("INSERT INTO indices VALUES (:p_mes, 2019, 2.0000, 0, 'M')"),
                    {{"p_mes", month}});
    t.db().exec(QStringLiteral("INSERT INTO indices VALUES (5, 2018, 2.0000, 0, 'M')"));
    const Collection slip = Collection().org("3248").set(3, "8").free("00090000001000000");
    // Due date as printed and as shown: 18 January and 18 February both show 22 February, 22
    // February shows 8 March, and 21 February stays.
    const QList<std::pair<QString, QDate>> moves{{"20190118", QDate(2019, 2, 22)},
                                                 {"20190218", QDate(2019, 2, 22)},
                                                 {"20190222", QDate(2019, 3, 8)},
                                                 {"20190221", QDate(2019, 2, 21)}};
    // A fresh Reader per date keeps each read's prompts apart.
    for (const auto& [read, shown] : moves) {
        Reader reader(&t.db());
        QCOMPARE(reader.read(Collection(slip).due(read).code(), contextFor("3248")).reading.dueDate, shown);
    }
    Reader reader(&t.db());
    const ReadingOutcome of2018 = reader.read(Collection(slip).due("20180510").code(), contextFor("3248"));
    // A 2018 slip of class 0 with identifier 8 gets revenue class 1 and revenue 76; the same slip
    // in 2019 gets class 0.
    QCOMPARE(of2018.reading.revenueClass, 1);
    QCOMPARE(of2018.reading.chargeRevenue, 76);
    const ReadingOutcome of2019 = reader.read(Collection(slip).due("20190510").code(), contextFor("3248"));
    QCOMPARE(of2019.reading.revenueClass, 0);
}

// ---- Revenue links ----

void TestBarcode::linkedRevenueIsFoundOrAskedFor()
{
    TestDatabase t;
    addRevenue(t.db(), 2, QStringLiteral("IPTU"));
    addLink(t.db(), QStringLiteral("9999"), 1, 1, 2, QStringLiteral("000000"));
    Reader reader(&t.db());
    // Tax 1, kind 1 of 9999 is linked to revenue 2, so the revenue is found and focus moves to the
    // charged field.
    const ReadingOutcome found = reader.read(Collection().code(), contextFor(QStringLiteral("9999")));
    QCOMPARE(found.revenueLookup, RevenueLookup::Found);
    QCOMPARE(found.revenue, (RevenueRow{2, QStringLiteral("IPTU")}));
    QCOMPARE(found.focus, FocusTarget::ChargedField);
    QVERIFY(reader.prompter.boxes().isEmpty());

    // Tax 02 has no link, so the prompt asks for a revenue. The first read showed nothing, so the
    // prompter holds only this text.
    const ReadingOutcome missing =
        reader.read(Collection().free("01234567802001226").code(), contextFor("9999"));
    QCOMPARE(missing.revenueLookup, RevenueLookup::NotFound);
    QCOMPARE(missing.focus, FocusTarget::RevenueField);
    QCOMPARE(reader.prompter.texts(),
             QStringList{
                 QStringLiteral("Não há receita vinculada a este débito.\rSelecione a receita a vincular.")});
}

void TestBarcode::clientVariantLinkIncludesTheGuideCode()
{
    TestDatabase t;
    addRevenue(t.db(), 9, QStringLiteral("TAXA DE EXPEDIENTE"));
    // The link is keyed by guide code 010096 as well as tax 1 and kind 5.
    addLink(t.db(), QStringLiteral("0392"), 1, 5, 9, QStringLiteral("010096"));
    const Collection guide = Collection().org("0392").due("20261212");
    Reader reader(&t.db());
    QCOMPARE(reader.read(Collection(guide).free("01234567801009626").code(), contextFor("0392")).revenue.code,
             9);
    // Same tax and kind, another guide: no link on this screen, though the standard screen would find it.
    QCOMPARE(
        reader.read(Collection(guide).free("01234567801019626").code(), contextFor("0392")).revenueLookup,
        RevenueLookup::NotFound);
    // The same reader on the standard screen ignores the guide code and finds revenue 9.
    ReadingContext standard = contextFor("0392");
    standard.screen = EntryScreen::Standard;
    QCOMPARE(reader.read(Collection(guide).free("01234567801019626").code(), standard).revenue.code, 9);
}

void TestBarcode::standardScreenLearnsAndChangesLinks()
{
    TestDatabase t;
    addRevenue(t.db(), 2, QStringLiteral("IPTU"));
    addRevenue(t.db(), 6, QStringLiteral("ISSQN"));
    const QString code = Collection().code();
    const ReadingContext context = contextFor("9999");
    Reader reader(&t.db());
    // The reading supplies the keys learnRevenueLink stores the link under.
    const BarcodeReading read = reader.read(code, context).reading;

    // On the standard screen, learning revenue 2 inserts a link with guide 000000.
    const LinkOutcome inserted = reader.reader().learnRevenueLink(linkInput("2", code, read), context);
    QCOMPARE(inserted.change, LinkChange::Inserted);
    QCOMPARE(inserted.revenue, (RevenueRow{2, QStringLiteral("IPTU")}));
    auto row = linkRow(t.db(), "9999", 1, 1);
    QVERIFY(row);
    QCOMPARE(row->toInt(u"tr_cod_receita"), 2);
    QCOMPARE(row->toString(u"tr_guia"), QStringLiteral("000000"));
    QCOMPARE(reader.read(code, context).revenue.code, 2);

    const LinkOutcome updated = reader.reader().learnRevenueLink(linkInput("6", code, read), context);
    QCOMPARE(updated.change, LinkChange::Updated);
    QCOMPARE(linkRow(*t.attachAnother(), "9999", 1, 1)->toInt(u"tr_cod_receita"), 6); // committed

    // An unknown revenue is refused with a message and leaves the existing link at 6.
    const LinkOutcome unknown = reader.reader().learnRevenueLink(linkInput("77", code, read), context);
    QCOMPARE(unknown.lookup, RevenueLookup::NotFound);
    QCOMPARE(unknown.focus, FocusTarget::RevenueField);
    QCOMPARE(reader.prompter.texts().last(), QStringLiteral("Receita não cadastrada."));
    QCOMPARE(linkRow(t.db(), "9999", 1, 1)->toInt(u"tr_cod_receita"), 6);
}

void TestBarcode::clientVariantLearnsOnceAndRefusesChanges()
{
    TestDatabase t;
    addRevenue(t.db(), 2, QStringLiteral("IPTU"));
    addRevenue(t.db(), 6, QStringLiteral("ISSQN"));
    const QString code = Collection().org("0392").due("20261212").free("01234567801009626").code();
    const ReadingContext context = contextFor("0392");
    Reader reader(&t.db());
    const BarcodeReading read = reader.read(code, context).reading;

    // On the client-variant screen the first link is inserted with the slip's guide code.
    QCOMPARE(reader.reader().learnRevenueLink(linkInput("2", code, read), context).change,
             LinkChange::Inserted);
    QCOMPARE(linkRow(t.db(), "0392", 1, 5)->toString(u"tr_guia"), QStringLiteral("010096"));

    // A second revenue for the same keys is refused; the outcome returns the linked revenue and
    // moves focus on to the charged field.
    const LinkOutcome refused = reader.reader().learnRevenueLink(linkInput("6", code, read), context);
    QCOMPARE(refused.change, LinkChange::Refused);
    QCOMPARE(refused.revenue, (RevenueRow{2, QStringLiteral("IPTU")}));
    QCOMPARE(refused.focus, FocusTarget::ChargedField);
    QCOMPARE(reader.prompter.texts().last(),
             QStringLiteral("Não é possível alterar a vinculação deste tributo à receita especificada."));
    QCOMPARE(linkRow(t.db(), "0392", 1, 5)->toInt(u"tr_cod_receita"), 2);
}

void TestBarcode::revenueFieldWithoutLinking()
{
    TestDatabase t;
    addRevenue(t.db(), 2, QStringLiteral("IPTU"));
    const QString code = Collection().org("0704").code();
    Reader reader(&t.db());
    // Any reading serves for the keys; the prompter is cleared so that the final check covers only
    // the link calls.
    const BarcodeReading read = reader.read(Collection().code(), contextFor("9999")).reading;
    reader.prompter.clear();
    // Four inputs learn nothing: a bank slip, organization 3248, a slip of organization 0704 on
    // the 9999 screen, and no bar code. Each still finds revenue 2 by its code.
    const QList<std::pair<ReadingContext, LinkInput>> noLinking{
        {contextFor("0392", SlipOperation::BankSlip), linkInput("2", bankSlip(), read)},
        {contextFor("3248"), linkInput("2", Collection().org("3248").code(), read)},
        {contextFor("9999"), linkInput("2", code, read)},
        {contextFor("9999"), linkInput("2", QString(), read)},
    };
    for (const auto& [context, input] : noLinking) {
        const LinkOutcome outcome = reader.reader().learnRevenueLink(input, context);
        QCOMPARE(outcome.lookup, RevenueLookup::Found);
        QCOMPARE(outcome.revenue.name, QStringLiteral("IPTU"));
        QCOMPARE(outcome.change, LinkChange::None);
    }
    QVERIFY(!linkRow(t.db(), "9999", 1, 1));
    // A blank revenue is not looked up at all.
    QCOMPARE(reader.reader().learnRevenueLink(linkInput(" ", code, read), contextFor("9999")).lookup,
             RevenueLookup::NotDone);
    QVERIFY(reader.prompter.boxes().isEmpty());
}

// ---- Paid and cancelled ----

void TestBarcode::paidTaxIsAskedAboutForOrganization1125()
{
    TestDatabase t;
    addRevenue(t.db(), 20, QStringLiteral("TAXAS"));
    addLink(t.db(), QStringLiteral("1125"), 1, 1, 20, QStringLiteral("000000"));
    const QString code = Collection().org("1125").code(); // 012345, unit 678, tax 1, instalment 0, 2026
    // Marked as reversed, so this receipt does not count as paid.
    addReceipt(t.db(), 1, {QString(), 12345, 678, 1, 0, 2026, "1125", QDate(2026, 12, 1), 1});
    ReadingContext context = contextFor("1125");
    // Flag S turns the paid check on; N turns it off, as the last read shows.
    context.paidBarcodeFlag = QStringLiteral("S");
    {
        Reader reader(&t.db());
        QCOMPARE(reader.read(code, context).end, ReadingEnd::Read); // only a reversed receipt so far
        QVERIFY(reader.prompter.boxes().isEmpty());
    }
    addReceipt(t.db(), 2, {QString(), 12345, 678, 1, 0, 2026, "1125", QDate(2026, 12, 1), std::nullopt});
    Reader reader(&t.db());
    reader.prompter.answer({false});
    const ReadingOutcome outcome = reader.read(code, context);
    QCOMPARE(outcome.end, ReadingEnd::EntryAbandoned);
    QCOMPARE(outcome.focus, FocusTarget::BarcodeField);
    QCOMPARE(
        reader.prompter.texts(),
        QStringList{QStringLiteral("Este lançamento consta como PAGO em 01/12/2026. Deseja continuar?")});
    QCOMPARE(reader.prompter.boxes()[0].title, QStringLiteral("CONTA PAGA"));
    QVERIFY(!reader.prompter.boxes()[0].yesIsDefault);

    context.paidBarcodeFlag = QStringLiteral("N");
    Reader unchecked(&t.db());
    QCOMPARE(unchecked.read(code, context).end, ReadingEnd::Read);
    QVERIFY(unchecked.prompter.boxes().isEmpty());
}

void TestBarcode::cancelledInstalmentPlanIsAskedAbout()
{
    TestDatabase t;
    // Tax 7801, process 123456 and year 1226 of a code whose identification starts with 9.
    t.db().exec(
        QStringLiteral("INSERT INTO caixa_parctos_cancelados VALUES (7801, 123456, 1226, '2026-11-30')"));
    const QString code = Collection().org("1125").free("91234567801001226").code();
    Reader reader(&t.db());
    reader.prompter.answer({false});
    const ReadingOutcome outcome = reader.read(code, contextFor("1125"));
    QCOMPARE(outcome.end, ReadingEnd::EntryAbandoned);
    // last() is used so that any box shown before the question does not matter.
    QCOMPARE(reader.prompter.boxes().last().text,
             QStringLiteral("Este parcelamento consta como CANCELADO em 30/11/2026. Deseja continuar?"));
    QCOMPARE(reader.prompter.boxes().last().title, QStringLiteral("PARCELAMENTO CANCELADO"));
    // Other organizations never look.
    Reader other(&t.db());
    QCOMPARE(other.read(Collection().free("91234567801001226").code(), contextFor("9999")).end,
             ReadingEnd::Read);
}

void TestBarcode::paidBarcodeIsAskedAboutOnTheClientVariantScreen()
{
    TestDatabase t;
    const QString code = Collection().org("0392").code();
    // The receipt holds the bar code itself with every tax field 0, so only a match on the code
    // can find it.
    addReceipt(t.db(), 1, {code, 0, 0, 0, 0, 0, "0392", QDate(2026, 12, 2), std::nullopt});
    ReadingContext context = contextFor("0392");
    context.paidBarcodeFlag = QStringLiteral("S");
    Reader reader(&t.db());
    reader.prompter.answer({false});
    const ReadingOutcome outcome = reader.read(code, context);
    QCOMPARE(outcome.end, ReadingEnd::EntryAbandoned);
    // This screen's wording breaks the line before the question, where the 1125 wording keeps it
    // on one line.
    QCOMPARE(reader.prompter.texts().last(),
             QStringLiteral("Este lançamento consta como PAGO em 02/12/2026.\rDeseja continuar?"));
    // The standard screen does not check the bar code itself.
    ReadingContext standard = context;
    standard.screen = EntryScreen::Standard;
    Reader onStandard(&t.db());
    QCOMPARE(onStandard.read(code, standard).end, ReadingEnd::Read);
}

// ---- Field text as it stands ----

void TestBarcode::codeWithBlanksAroundIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("message");
    const QString febraban = QStringLiteral("Código de barras inválido [Febraban]");
    const QString boleto = QStringLiteral("Código de barras inválido [Boleto Bancário]");
    const int cb = int(SlipOperation::Collection);
    const int bb = int(SlipOperation::BankSlip);
    // The reader takes the field text as it stands: blanks before or after a 44-digit code are
    // refused, although validateBankSlip accepts them and collection typed lines allow them.
    QTest::newRow("collection code after a blank") << u' ' + Collection().code() << cb << febraban;
    QTest::newRow("collection code before a blank") << Collection().code() + u' ' << cb << febraban;
    QTest::newRow("bar code of 44 digits and a blank") << bankSlip() + u' ' << bb << boleto;
    // Padded to 47 characters, the length of a bank-slip typed line, the code is still refused.
    QTest::newRow("bar code padded to 47 characters") << bankSlip() + QStringLiteral("   ") << bb << boleto;
    QTest::newRow("typed line and a blank") << typedLine(bankSlip()) + u' ' << bb << boleto;
}

void TestBarcode::codeWithBlanksAroundIsRefused()
{
    QFETCH(QString, text);
    QFETCH(int, operation);
    QFETCH(QString, message);
    Reader reader;
    const ReadingOutcome outcome =
        reader.read(text, contextFor(QStringLiteral("0392"), SlipOperation(operation)));
    QCOMPARE(outcome.end, ReadingEnd::InvalidCode);
    QCOMPARE(outcome.focus, FocusTarget::BarcodeField);
    QCOMPARE(reader.prompter.texts(), QStringList{message});
}

// ---- Organization 1125: tax 1 whose positions 41-44 are the current year ----

void TestBarcode::org1125TaxOneOfTheCurrentYearKeepsItsYear_data()
{
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<QString>("fields");
    // Positions 41-44 read 1961: the four-digit year 1961 first gives way to positions 36-37 ("20"), and
    // then, when 1961 is the current year, to positions 41-44.
    QTest::newRow("1961 is the current year") << 1961 << "012345|202|01|00|05|1961 kind 1 R$ 123.4500 RI";
    QTest::newRow("another current year") << 2026 << "012345|202|01|00|05|20 kind 1 R$ 123.4500 RI";
}

void TestBarcode::org1125TaxOneOfTheCurrentYearKeepsItsYear()
{
    QFETCH(int, currentYear);
    QFETCH(QString, fields);
    ReadingContext context = contextFor(QStringLiteral("1125"));
    // Only currentYear changes between the rows; the free field ends in 1961.
    context.currentYear = currentYear;
    Reader reader;
    const ReadingOutcome outcome =
        reader.read(Collection().org("1125").free("01234520201051961").code(), context);
    QCOMPARE(outcome.end, ReadingEnd::Read);
    QCOMPARE(describe(outcome.reading), fields);
}

// ---- Organization 3248 readings, link commits and the paid checks, worked out by hand ----

namespace {

// Organization 3248 with a receipt of that code paid on 02/12/2026, and the paid-code check on.
ReadingContext withPaid3248Slip(Database& db, const QString& code)
{
    // Also seeds 3248's revenues and index, so tests call this instead of prepare3248.
    prepare3248(db);
    // The receipt matches by bar code alone; its tax fields are all 0.
    addReceipt(db, 1, {code, 0, 0, 0, 0, 0, "3248", QDate(2026, 12, 2), std::nullopt});
    ReadingContext context = contextFor(QStringLiteral("3248"));
    context.paidBarcodeFlag = QStringLiteral("S");
    return context;
}

} // namespace

void TestBarcode::org3248ReadingsByHand_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("revenue");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QDate>("dueDate");

    const Collection own = Collection().org("3248").due("20261110");
    // 0704 slips are read in the 3248 context, due in the November that has an index.
    const Collection org0704 = Collection().org("0704").due("20261110");
    // 1,2345 x the index of February 2019 (2); March 2019 (3) would give 3,7035.
    QTest::newRow("index of the date as read, not of the moved one")
        << Collection(own).due("20190222").free("91234567801020024").code() << 16
        << "123456|78|1||2|2024 kind 0 R$ 2.4690 " << QDate(2019, 3, 8);
    // 1,2345 x 2,5 = 3,08625, half to even.
    QTest::newRow("index row of value 0 stands for no row")
        << Collection(own).due("20260910").free("91234567801020024").code() << 16
        << "123456|78|1||2|2024 kind 0 R$ 3.0862 " << QDate(2026, 9, 10);
    // Class 80 is not mapped to a revenue by class; the cases give revenue 2.
    QTest::newRow("class 80 leaves the revenue to the cases")
        << Collection(own).free("80090000001000000").code() << 2 << "800900|0|1||0|2026 kind 0 R$ 123.4500 "
        << QDate(2026, 11, 10);
    QTest::newRow("tax 40 is not classified, whatever the class")
        << Collection(own).free("00090000040009526").code() << 20 << "90|0|95||0|2026 kind 0 R$ 123.4500 "
        << QDate(2026, 11, 10);
    // 0704's two-digit year window matches the general one: 61 reads as 1961 and 60 as 2060.
    QTest::newRow("organization 0704, yy 61 is 1961")
        << Collection(org0704).free("01234567806131226").code() << 1
        << "12345|0|67||31|1961 kind 0 R$ 123.4500 " << QDate(2026, 11, 10);
    QTest::newRow("organization 0704, yy 60 is 2060")
        << Collection(org0704).free("01234567806031226").code() << 1
        << "12345|0|67||31|2060 kind 0 R$ 123.4500 " << QDate(2026, 11, 10);
}

void TestBarcode::org3248ReadingsByHand()
{
    QFETCH(QString, code);
    QFETCH(int, revenue);
    QFETCH(QString, fields);
    QFETCH(QDate, dueDate);
    TestDatabase t;
    prepare3248(t.db());
    // Index rows for February and March 2019 and a zero row for September 2026; money() turns each
    // value text into the stored amount.
    const QList<std::tuple<int, int, const char*>> indices{{2, 2019, "2"}, {3, 2019, "3"}, {9, 2026, "0"}};
    for (const auto& [month, year, value] : indices)
        t.db().exec(QStringLiteral("INSERT INTO indices VALUES (:p_mes, :p_ano, :p_valor, 0, 'M')"),
                    {{"p_mes", month}, {"p_ano", year}, {"p_valor", money(value)}});
    Reader reader(&t.db());
    const ReadingOutcome outcome = reader.read(code, contextFor(QStringLiteral("3248")));
    QCOMPARE(outcome.end, ReadingEnd::Read);
    QCOMPARE(describe(outcome.reading), fields);
    QCOMPARE(outcome.reading.dueDate, dueDate);
    QCOMPARE(outcome.reading.chargeRevenue, revenue);
    QCOMPARE(outcome.revenue.code, revenue);
    QVERIFY(outcome.charges);
    QVERIFY2(reader.prompter.boxes().isEmpty(), qPrintable(reader.prompter.texts().join(u'\n')));
}

void TestBarcode::org3248MissingIndexResetsBeforeTheRevenue()
{
    TestDatabase t;
    // Class 10 (revenue 76) due in October of last year, which has no index.
    const QString code = Collection().org("3248").due("20251010").free("10090000001000000").code();
    const ReadingContext context = withPaid3248Slip(t.db(), code);
    // First with no index row for October 2025, then with a row of value 0; both read as a missing
    // index.
    for (bool zeroRow : {false, true}) {
        if (zeroRow)
            t.db().exec(QStringLiteral("INSERT INTO indices VALUES (10, 2025, 0, 0, 'M')"));
        Reader reader(&t.db());
        const ReadingOutcome outcome = reader.read(code, context);
        // The reset ends the reading before the revenue look-up and the paid check, so no charges
        // are computed.
        QCOMPARE(outcome.end, ReadingEnd::EntryReset);
        QCOMPARE(outcome.focus, FocusTarget::MovementCombo);
        QVERIFY(!outcome.charges);
        QCOMPARE(outcome.revenueLookup, RevenueLookup::NotDone);
        // Neither the revenue nor the paid code is looked at after the reset.
        QCOMPARE(reader.prompter.texts(),
                 QStringList{QStringLiteral("Não há índice cadastrado para o mês/ano especificado.")});
    }
}

void TestBarcode::org3248PaidBarcodeIsAskedAbout()
{
    TestDatabase t;
    const QString code = Collection().org("3248").due("20261110").free("10090000001000000").code();
    const ReadingContext context = withPaid3248Slip(t.db(), code);
    {
        Reader reader(&t.db());
        // Accepting the paid question reads on to revenue 76 and the charged field.
        reader.prompter.answer({true});
        const ReadingOutcome outcome = reader.read(code, context);
        QCOMPARE(outcome.end, ReadingEnd::Read);
        QCOMPARE(outcome.revenue.code, 76);
        QCOMPARE(outcome.focus, FocusTarget::ChargedField);
        QCOMPARE(reader.prompter.texts(),
                 QStringList{
                     QStringLiteral("Este lançamento consta como PAGO em 02/12/2026.\rDeseja continuar?")});
        QCOMPARE(reader.prompter.boxes()[0].title, QStringLiteral("CONTA PAGA"));
        QVERIFY(!reader.prompter.boxes()[0].yesIsDefault);
    }
    Reader reader(&t.db());
    reader.prompter.answer({false});
    const ReadingOutcome outcome = reader.read(code, context);
    QCOMPARE(outcome.end, ReadingEnd::EntryAbandoned);
    QCOMPARE(outcome.focus, FocusTarget::BarcodeField);
}

void TestBarcode::linkWritesCommitAsEachScreenSays()
{
    TestDatabase t;
    addRevenue(t.db(), 2, QStringLiteral("IPTU"));
    addRevenue(t.db(), 6, QStringLiteral("ISSQN"));
    Reader reader(&t.db());
    const QString code = Collection().code();
    const ReadingContext standard = contextFor("9999");
    const BarcodeReading read = reader.read(code, standard).reading;
    // A full commit ends the transaction; the update keeps its context.
    QCOMPARE(reader.reader().learnRevenueLink(linkInput("2", code, read), standard).change,
             LinkChange::Inserted);
    // After the standard screen's insert no transaction is left open.
    QVERIFY(!t.db().inTransaction());
    QCOMPARE(reader.reader().learnRevenueLink(linkInput("6", code, read), standard).change,
             LinkChange::Updated);
    // The update leaves its transaction open.
    QVERIFY(t.db().inTransaction());

    const QString guide = Collection().org("0392").due("20261212").free("01234567801009626").code();
    const ReadingContext variant = contextFor("0392");
    const BarcodeReading guideRead = reader.read(guide, variant).reading;
    QCOMPARE(reader.reader().learnRevenueLink(linkInput("2", guide, guideRead), variant).change,
             LinkChange::Inserted);
    // Afterwards no transaction is open, even though the update had left one open.
    QVERIFY(!t.db().inTransaction());
}

void TestBarcode::paidGuideAndCancelledPlanOf1125()
{
    TestDatabase t;
    addRevenue(t.db(), 20, QStringLiteral("TAXAS"));
    // Revenue 20 is linked for kinds 0, 3 and 5 of tax 1, covering the guide and first-digit-9
    // codes read below.
    for (int kind : {0, 3, 5})
        addLink(t.db(), QStringLiteral("1125"), 1, kind, 20, QStringLiteral("000000"));
    ReadingContext context = contextFor("1125");
    context.paidBarcodeFlag = QStringLiteral("S");

    // Guide 012345 of 2026, system code 23, tax 01, R$ 123,45, paid on 03/12/2026.
    t.db().exec(
        QStringLiteral("INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, "
                       "cla_receita, cla_operacao, cla_movimento, cla_valor, cla_nro_guia, "
                       "cla_ano_guia, cla_sis_guia, cla_tributo, cla_data_aut) VALUES (1, 1, "
                       "'2026-12-03', 1, 20, 'CB', 'N', 123.45, 12345, 2026, 23, 1, '2026-12-03')"));
    // For the paid question, the guide's number, year, system code, tax and value must all match
    // the stored row.
    const Collection guide = Collection().org("1125").due("20261212").free("01234567801239626");
    {
        Reader reader(&t.db());
        reader.prompter.answer({false});
        const ReadingOutcome outcome = reader.read(guide.code(), context);
        QCOMPARE(outcome.end, ReadingEnd::EntryAbandoned);
        QCOMPARE(outcome.focus, FocusTarget::BarcodeField);
        QCOMPARE(
            reader.prompter.texts(),
            QStringList{QStringLiteral("Este lançamento consta como PAGO em 03/12/2026. Deseja continuar?")});
    }
    {
        Reader reader(&t.db()); // the value is part of the guide's key
        // 123.46 against the stored 123.45 finds no paid guide.
        QCOMPARE(reader.read(Collection(guide).value(12346).code(), context).end, ReadingEnd::Read);
        QVERIFY(reader.prompter.boxes().isEmpty());
    }
    {
        // Identification 512345678 has no unit: the tax search is left out, without an error.
        Reader reader(&t.db());
        QCOMPARE(reader.read(Collection().org("1125").free("51234567801001226").code(), context).end,
                 ReadingEnd::Read);
        QVERIFY(reader.prompter.boxes().isEmpty());
    }
    // Paid (answered "Sim"), then the cancelled plan: tax 7801, process 123456, year 1226.
    addReceipt(t.db(), 2, {QString(), 123456, 78, 1, 0, 2026, "1125", QDate(2026, 12, 1), std::nullopt});
    t.db().exec(
        QStringLiteral("INSERT INTO caixa_parctos_cancelados VALUES (7801, 123456, 1226, '2026-11-30')"));
    Reader reader(&t.db());
    // Yes to the paid question, then no to the cancelled plan: both are asked, in that order, and
    // the second refusal abandons the entry.
    reader.prompter.answer({true, false});
    const ReadingOutcome outcome =
        reader.read(Collection().org("1125").free("91234567801001226").code(), context);
    QCOMPARE(outcome.end, ReadingEnd::EntryAbandoned);
    QCOMPARE(reader.prompter.texts(),
             (QStringList{QStringLiteral("Este lançamento consta como PAGO em 01/12/2026. Deseja continuar?"),
                          QStringLiteral(
                              "Este parcelamento consta como CANCELADO em 30/11/2026. Deseja continuar?")}));
    // The second box is the cancelled-plan question, which defaults to No.
    QCOMPARE(reader.prompter.boxes()[1].title, QStringLiteral("PARCELAMENTO CANCELADO"));
    QVERIFY(!reader.prompter.boxes()[1].yesIsDefault);
}

// Runs the suite under a QCoreApplication with no GUI. The moc include that follows is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestBarcode)
#include "tst_barcode.moc"
