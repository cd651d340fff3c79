/*
 * Runs the admin program's barcode command from start to finish and checks the JSON it prints on
 * standard output, its exit status and its standard error. Each test goes through the barcode
 * helper, which passes either a demonstration database built by TestDatabase or a path that does
 * not exist, and parses the output as one JSON object. A code that reads ends with 0 and the
 * decoded fields, a refused code ends with 1 and a three-key object, and wrong usage ends with 2,
 * the usage text and no JSON.
 */
#include "AdminRun.h"

#include "TestDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using orv::test::TestDatabase;

namespace {

// Organization 9999, due 01/12/2026, R$ 123,45, identification 012345, unit 678, tax 01, year 2026.
const QString collectionCode = QStringLiteral("81630000001234599992026120101234567801001226");
// Bank 033, factor 1001, R$ 250,50, payee 12345678901, our number 7654321: the bar code and its typed line.
const QString bankSlipCode = QStringLiteral("03394100100000250501234567890176543210000047");
const QString bankSlipLine = QStringLiteral("03391234576789017654732100000473410010000025050");
// The same collection slip as printed under its bar code, and with value identifier 8 by both rules.
const QString collectionLine = QStringLiteral("81630000001-4 23459999202-6 61201012345-5 67801001226-1");
const QString modulo11Code = QStringLiteral("81840000001234599992026120101234567801001226");
// The typed form of modulo11Code: the row that reads it must report modulo11Code as its bar code,
// with the mod11 rule.
const QString modulo11Line = QStringLiteral("81840000001-0 23459999202-3 61201012345-0 67801001226-0");
const QString oldRuleCode = QStringLiteral("81890000001234599992026120101234567801001226");

// One command's result: its exit code, its standard output parsed as an object, and its standard
// error. The object is empty when the output is not a JSON object, as after wrong usage.
struct Run
{
    int status = 0;
    QJsonObject json;
    QString err;
};

// The config file lies in a temporary folder that is removed on return, so no call sees a config
// left by another call. The options come after the subcommand, in the order given.
Run barcode(const QString& database, const QStringList& options)
{
    QTemporaryDir dir;
    const test::AdminRun run = test::admin(
        QStringList{"--config", dir.filePath("caixa.ini"), "--database", database, "barcode"} + options);
    return {run.status, QJsonDocument::fromJson(run.out.toUtf8()).object(), run.err};
}

// Counts the tributos_receita rows, so a test can show that reading a slip adds no revenue link.
qint64 linkCount(Database& db)
{
    return db.queryOne(QStringLiteral("SELECT COUNT(*) AS n FROM tributos_receita"))->toInt(u"n");
}

} // namespace

// Each private slot is a test. A slot ending in _data gives rows to the slot of the same name
// without that suffix.
class TestBarcodeCli : public QObject
{
    Q_OBJECT

private slots:
    void readsWithTheOrganizationOfTheDatabase();
    void readsWithoutADatabase();
    void saysWhichFormAndRuleItRead_data();
    void saysWhichFormAndRuleItRead();
    void refusedCodesExitWithOne_data();
    void refusedCodesExitWithOne();
    void wrongUsageExitsWithTwo_data();
    void wrongUsageExitsWithTwo();
    void valueHasTheDecimalsOfItsCurrency_data();
    void valueHasTheDecimalsOfItsCurrency();
    void refusedCodeSaysWhyOnStandardError();
};

void TestBarcodeCli::readsWithTheOrganizationOfTheDatabase()
{
    TestDatabase t(TestDatabase::Content::Demo); // organization 9999 links tax 1, kind 1 to revenue 2
    // Counted before any read, so the unlinked read below can be shown to leave the table as it
    // was.
    const qint64 links = linkCount(t.db());
    const Run run = barcode(t.path(), {"--today", "12/12/2026", collectionCode});
    QCOMPARE(run.status, 0);
    QJsonObject json = run.json;
    // The charges are taken out so that the rest can be compared whole. Charged has four decimals
    // ("123.4500") while value has two ("123.45").
    const QJsonObject charges = json.take(QStringLiteral("charges")).toObject();
    QCOMPARE(charges.value(QStringLiteral("charged")).toString(), QStringLiteral("123.4500"));
    // Correction, fine and interest depend on the day, so only their form is checked: "0.0000" or
    // "-1.2500" match, "1.25" does not.
    static const QRegularExpression fourDecimals(QStringLiteral("^-?[0-9]+\\.[0-9]{4}$"));
    for (const char* key : {"correction", "fine", "interest"})
        QVERIFY2(fourDecimals.match(charges.value(QLatin1String(key)).toString()).hasMatch(), key);
    const QJsonObject expected{
        {"operation", "CB"},
        {"valid", true},
        {"form", "barcode44"},
        {"checkDigit", "mod10"},
        {"barcode", collectionCode},
        {"slipOrgCode", "9999"},
        {"slipTaxCode", "01"},
        {"debtKind", 1},
        {"guideCode", "000000"},
        {"layout", "RI"},
        {"dueDate", "01/12/2026"},
        {"currency", "R$"},
        {"value", "123.45"},
        {"identification", "012345"},
        {"unit", "678"},
        {"tax", "01"},
        {"subTax", "12"},
        {"instalment", "00"},
        {"year", "2026"},
        {"guideNumber", ""},
        {"guideYear", ""},
        {"systemCode", ""},
        {"questions", QJsonArray()},
        {"revenue", QJsonObject{{"code", 2}, {"name", "IPTU"}}},
    };
    // Comparing whole objects fails on any extra, missing or changed key, not only on the keys
    // listed.
    QCOMPARE(json, expected);

    // A tax without a link: the screen would ask for the revenue; the command learns nothing.
    const QString otherTax = QStringLiteral("81660000001234599992026120101234567809001226");
    const Run unlinked = barcode(t.path(), {"--today", "12/12/2026", otherTax});
    QCOMPARE(unlinked.status, 0);
    // QJsonObject::value gives Undefined for a missing key, which is not equal to Null, so the key
    // must be present and null.
    QCOMPARE(unlinked.json.value("revenue"), QJsonValue(QJsonValue::Null));
    // The question's two lines are separated by a carriage return, as in the expected text.
    QCOMPARE(unlinked.json.value("questions").toArray(),
             QJsonArray{"Não há receita vinculada a este débito.\rSelecione a receita a vincular."});
    QCOMPARE(linkCount(t.db()), links);
}

void TestBarcodeCli::readsWithoutADatabase()
{
    QTemporaryDir dir;
    // The path lies in an empty temporary folder, so no database exists there.
    const QString missing = dir.filePath("NONE.FDB");
    for (const QString& code : {bankSlipCode, bankSlipLine}) {
        // --org supplies the organization that a database would otherwise give. Both the bar code
        // and its typed line must read to the same fields.
        const Run run = barcode(missing, {"--org", "0392", "--today", "12/12/2026", "--bankslip", code});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.json.value("operation").toString(), QStringLiteral("BB"));
        QCOMPARE(run.json.value("dueDate").toString(),
                 QStringLiteral("23/02/2025")); // factor 1001, current cycle
        QCOMPARE(run.json.value("guideNumber").toString(), QStringLiteral("7654321"));
        QCOMPARE(run.json.value("systemCode").toString(), QStringLiteral("12345678901"));
        QCOMPARE(run.json.value("guideYear").toString(), QStringLiteral("2025"));
        QCOMPARE(run.json.value("value").toString(), QStringLiteral("250.50"));
        QCOMPARE(run.json.value("revenue"), QJsonValue(QJsonValue::Null));
        QCOMPARE(run.json.value("charges").toObject().value("charged").toString(),
                 QStringLiteral("250.5000"));
    }
    // Reading without a database leaves nothing at the path.
    QVERIFY(!QFileInfo::exists(missing));

    // Without a database and without --org the organization is unknown: every slip belongs to another one.
    const Run unknown = barcode(missing, {"--today", "12/12/2026", collectionCode});
    QCOMPARE(unknown.status, 0);
    // Only the first question is checked; others may follow it.
    QCOMPARE(unknown.json.value("questions").toArray().first().toString(),
             QStringLiteral("Este débito não pertence a esta empresa. Deseja realmente continuar?"));
}

void TestBarcodeCli::saysWhichFormAndRuleItRead_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("checkDigit");
    QTest::addColumn<QString>("barcode");
    // Each row gives the options, then the form, rule and 44-digit code the command must report.
    // The typed rows report the code they stand for, not the text typed.
    QTest::newRow("typed line") << QStringList{collectionLine} << "typed48" << "mod10" << collectionCode;
    QTest::newRow("identifier 8, modulo 11") << QStringList{modulo11Code} << "barcode44" << "mod11"
                                             << modulo11Code;
    QTest::newRow("identifier 8, old modulo 10") << QStringList{oldRuleCode} << "barcode44" << "mod10"
                                                 << oldRuleCode;
    QTest::newRow("typed line of identifier 8") << QStringList{modulo11Line} << "typed48" << "mod11"
                                                << modulo11Code;
    QTest::newRow("bank slip") << QStringList{"--bankslip", bankSlipCode} << "barcode44" << "mod11"
                               << bankSlipCode;
    QTest::newRow("bank slip's typed line") << QStringList{"--bankslip", bankSlipLine} << "typed47" << "mod10"
                                            << bankSlipLine;
}

// Everything else reads as the 44-digit code itself would.
void TestBarcodeCli::saysWhichFormAndRuleItRead()
{
    QFETCH(QStringList, options);
    QFETCH(QString, form);
    QFETCH(QString, checkDigit);
    QFETCH(QString, barcode);
    QTemporaryDir dir;
    const QStringList common{"--org", "0392", "--today", "12/12/2026"};
    // Qualified because the QString barcode fetched above hides the helper function.
    const Run run = ::barcode(dir.filePath("NONE.FDB"), common + options);
    QCOMPARE(run.status, 0);
    QJsonObject json = run.json;
    QCOMPARE(json.take("form").toString(), form);
    QCOMPARE(json.take("checkDigit").toString(), checkDigit);
    QCOMPARE(json.take("barcode").toString(), barcode);

    // The same options plus the reported code, with --bankslip kept when the row used it. Once the
    // three keys are removed, the typed line must read exactly as that code does.
    QStringList asScanned = common;
    if (options.first() == u"--bankslip")
        asScanned << "--bankslip";
    QJsonObject scanned = ::barcode(dir.filePath("NONE.FDB"), asScanned << barcode).json;
    for (const char* key : {"form", "checkDigit", "barcode"})
        scanned.remove(QLatin1String(key));
    QCOMPARE(json, scanned);
}

void TestBarcodeCli::refusedCodesExitWithOne_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    // Each row gives the options, the operation the refusal reports and its message.
    QTest::newRow("wrong check digit")
        << QStringList{QStringLiteral("81640000001234599992026120101234567801001226")} << "CB"
        << "Código de barras inválido [Febraban]";
    QTest::newRow("letters") << QStringList{QStringLiteral("8163000000123459999202612010123456780100122X")}
                             << "CB"
                             << "Código de barras inválido [Febraban]";
    // A wrong field digit in a typed line adds a second line, after a carriage return, that names
    // the field.
    QTest::newRow("typed line, second field digit wrong")
        << QStringList{QStringLiteral("81630000001-4 23459999202-7 61201012345-5 67801001226-1")} << "CB"
        << "Código de barras inválido [Febraban]\rDígito verificador do campo 2 não confere.";
    // The operation follows --bankslip, not the code: a collection code read as a bank slip is
    // refused as BB.
    QTest::newRow("collection code as a bank slip") << QStringList{"--bankslip", collectionCode} << "BB"
                                                    << "Código de barras inválido [Boleto Bancário]";
    // The same slip reads under --org 0392 in readsWithoutADatabase, so only the organization
    // makes the difference here.
    QTest::newRow("bank slip of another organization")
        << QStringList{"--org", "9999", "--bankslip", bankSlipCode} << "BB"
        << "Boleto bancário não válido para esta empresa.";
}

void TestBarcodeCli::refusedCodesExitWithOne()
{
    QFETCH(QStringList, options);
    QFETCH(QString, operation);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const Run run = barcode(dir.filePath("NONE.FDB"), options);
    QCOMPARE(run.status, 1);
    // A refusal prints exactly these three keys and nothing decoded.
    const QJsonObject expected{{"operation", operation}, {"valid", false}, {"message", message}};
    QCOMPARE(run.json, expected);
}

void TestBarcodeCli::wrongUsageExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("options");
    // Each row is one wrong use, with no expected values beyond the exit status.
    QTest::newRow("no code") << QStringList{"--org", "0392"};
    QTest::newRow("two codes") << QStringList{collectionCode, collectionCode};
    QTest::newRow("unknown option") << QStringList{"--fast", collectionCode};
    QTest::newRow("date not DD/MM/YYYY") << QStringList{"--today", "2026-12-12", collectionCode};
    QTest::newRow("year of two digits") << QStringList{"--current-year", "26", collectionCode};
    QTest::newRow("organization of three digits") << QStringList{"--org", "392", collectionCode};
    // A trailing line break makes the organization invalid: it must be four digits with nothing
    // after them.
    QTest::newRow("organization with a trailing line break") << QStringList{"--org", "0392\n", collectionCode};
    // An option given last has no value, and this is not taken as a missing code.
    QTest::newRow("option without its value") << QStringList{collectionCode, "--org"};
}

void TestBarcodeCli::wrongUsageExitsWithTwo()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const Run run = barcode(dir.filePath("NONE.FDB"), options);
    QCOMPARE(run.status, 2);
    // The usage text goes to standard error and standard output stays empty, so the parsed object
    // is empty.
    QVERIFY(run.err.contains(QStringLiteral("Uso:")));
    QVERIFY(run.json.isEmpty());
}

void TestBarcodeCli::valueHasTheDecimalsOfItsCurrency_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("value");
    // Organization 1125, identification starting with 9 (UF, ten-thousandths), marker 96: the screen shows
    // the value in the R$ format, but the amount is 1.2345 UF.
    QTest::newRow("numbered guide in UF")
        << QStringList{"--org", "1125", QStringLiteral("81680000001234511252026121291234567801009626")}
        << "UF"
        << "1.2345";
    // Currency digit 8: shown in the UF format, but the currency combo stays R$ and the value has cents.
    QTest::newRow("bank slip with currency digit 8")
        << QStringList{"--org", "0392", "--bankslip",
                       QStringLiteral("03382100100000250501234567890176543210000047")}
        << "R$"
        << "250.50";
}

void TestBarcodeCli::valueHasTheDecimalsOfItsCurrency()
{
    QFETCH(QStringList, options);
    QFETCH(QString, currency);
    QFETCH(QString, value);
    QTemporaryDir dir;
    // --today fixes the day, so the reads do not depend on when the test runs.
    const Run run = barcode(dir.filePath("NONE.FDB"), QStringList{"--today", "12/12/2026"} + options);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.json.value("currency").toString(), currency);
    QCOMPARE(run.json.value("value").toString(), value);
}

void TestBarcodeCli::refusedCodeSaysWhyOnStandardError()
{
    QTemporaryDir dir;
    // The same refusal as the row "bank slip of another organization". Here standard error must
    // hold the message with the "barcode: " prefix and exactly one line break after it.
    const Run run = barcode(dir.filePath("NONE.FDB"), {"--org", "9999", "--bankslip", bankSlipCode});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QStringLiteral("barcode: Boleto bancário não válido para esta empresa.\n"));
}

// Builds main with a QCoreApplication and no GUI. The moc include that follows is needed because
// the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestBarcodeCli)
#include "tst_barcode_cli.moc"
