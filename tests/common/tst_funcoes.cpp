/*
 * Table-driven tests for the shared text and number helpers: check digits, fixed-width fields,
 * trimming, accent removal, day counts, folder endings, e-mail validation and a reversible hex
 * scramble. The scramble tests use the two keys in the anonymous namespace and a string of every
 * Windows-1252 code from 1 to 255, built with win1252Char, to check that scrambling and then
 * unscrambling gives back every character from every start value. Helpers fed bad digits or
 * malformed scrambled text are expected to throw std::invalid_argument rather than return a value.
 */
#include "common/U_Funcoes.h"
#include "common/Win1252.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTest>

#include <stdexcept>

namespace {

// The keys are used only as inputs, shared by the known-value rows and the round-trip rows.
const QString protocolKey = QStringLiteral("vrd5817");
const QString mailKey = QStringLiteral("QwErTzuMnBvXa)(=+?#-:;,gKp|>]}[{/_");

// Builds the 255-character string of Windows-1252 codes 1 to 255 in code order, leaving out code
// 0.
QString allCodesFromOne()
{
    QString text;
    for (int code = 1; code <= 255; ++code)
        text += orv::win1252Char(static_cast<quint8>(code));
    return text;
}

// Fixes the year to 2026 so the day-difference rows vary only day, month and time; the QDateTime
// is in local time.
QDateTime at(int day, int month, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

} // namespace

class TestFuncoes : public QObject
{
    Q_OBJECT

private slots:
    void validateCnpj_data();
    void validateCnpj();
    void formatPostalCode_data();
    void formatPostalCode();
    void trimNonPrintable_data();
    void trimNonPrintable();
    void padding_data();
    void padding();
    void fixedField_data();
    void fixedField();
    void rightAlignCut_data();
    void rightAlignCut();
    void removeAccents_data();
    void removeAccents();
    void dayDifference_data();
    void dayDifference();
    void moduloTenDigit_data();
    void moduloTenDigit();
    void moduloElevenDigit_data();
    void moduloElevenDigit();
    void moduloDigitsRefuseNonDigits_data();
    void moduloDigitsRefuseNonDigits();
    void withTrailingBackslash_data();
    void withTrailingBackslash();
    void withTrailingSeparator_data();
    void withTrailingSeparator();
    void scrambleKnownValues_data();
    void scrambleKnownValues();
    void scrambleRoundTripsEveryCode_data();
    void scrambleRoundTripsEveryCode();
    void scrambleRoundTripsFromEveryStart_data();
    void scrambleRoundTripsFromEveryStart();
    void scrambleShape();
    void scrambleStartVaries();
    void scrambleOtherModesGiveEmpty_data();
    void scrambleOtherModesGiveEmpty();
    void unscrambleRefusesMalformed_data();
    void unscrambleRefusesMalformed();
    void validateEmail_data();
    void validateEmail();
};

// clang-format off
void TestFuncoes::validateCnpj_data()
{
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<bool>("valid");

    QTest::newRow("masked") << "11.222.333/0001-81" << true;
    QTest::newRow("digits only") << "11222333000181" << true;
    QTest::newRow("wrong second digit") << "11222333000182" << false;
    QTest::newRow("wrong first digit") << "11222333000191" << false;
    QTest::newRow("remainder below two gives 0 for both digits") << "00000010004700" << true;
    QTest::newRow("remainder one gives 0") << "00079190000001" << true;
    // An empty, all-blank or empty-mask field counts as valid, while a mask with only some digits
    // filled is refused.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks") << "              " << true;
    QTest::newRow("few blanks") << "   " << true;
    QTest::newRow("empty mask") << "  .   .   /    -  " << true;
    QTest::newRow("half-typed mask") << "11.222.333/    -  " << false;
    // The characters at the mask's separator places are skipped unchecked, so any character there
    // passes when the fourteen digits are right.
    QTest::newRow("mask separators are not checked") << "11x222x333x0001x81" << true;
    QTest::newRow("letter in a check digit") << "1122233300018A" << false;
    QTest::newRow("letter in the base") << "1122233300A181" << false;
    // Thirteen characters fit neither the fourteen-digit form nor the mask, and six digits are too
    // short for the weights, so both fail.
    QTest::newRow("too short") << "1122233300018" << false;
    QTest::newRow("too short for the weights") << "112223" << false;
    // Text longer than fourteen characters is read through the mask positions, so fifteen digits,
    // or fourteen digits and a trailing blank, no longer line up and fail.
    QTest::newRow("fifteen digits read through the mask") << "112223330001810" << false;
    QTest::newRow("trailing blank makes it masked") << "11222333000181 " << false;
}
// clang-format on

void TestFuncoes::validateCnpj()
{
    QFETCH(QString, cnpj);
    QFETCH(bool, valid);
    QCOMPARE(orv::validateCnpj(cnpj), valid);
}

// clang-format off
void TestFuncoes::formatPostalCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("formatted");

    // The result is the first five characters, a hyphen, then the next three, whatever they are:
    // 123 gives 123-, and 12345-678 gives 12345--67.
    QTest::newRow("eight digits") << "12345678" << "12345-678";
    QTest::newRow("empty") << "" << "-";
    QTest::newRow("short") << "123" << "123-";
    QTest::newRow("seven digits") << "1234567" << "12345-67";
    QTest::newRow("longer is cut") << "123456789" << "12345-678";
    QTest::newRow("already formatted") << "12345-678" << "12345--67";
}
// clang-format on

void TestFuncoes::formatPostalCode()
{
    QFETCH(QString, text);
    QFETCH(QString, formatted);
    QCOMPARE(orv::formatPostalCode(text), formatted);
}

// clang-format off
void TestFuncoes::trimNonPrintable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    // Only codes 33 to 126 survive at the ends; blanks, control codes, DEL, codes above 127 and
    // characters with no Windows-1252 code are stripped from both ends, while the same characters
    // inside the text are kept.
    QTest::newRow("accented letter at the start") << QStringLiteral("çasa ") << "asa";
    QTest::newRow("accented letter inside stays") << QStringLiteral("a ç b") << QStringLiteral("a ç b");
    QTest::newRow("upper half at both ends") << QStringLiteral("ção") << "o";
    QTest::newRow("euro sign at the ends") << QStringLiteral("€10€") << "10";
    QTest::newRow("control characters") << "\t\r\nabc\x01" << "abc";
    QTest::newRow("boundaries 33 and 126 kept") << " !~ " << "!~";
    QTest::newRow("delete removed") << "\x7F" "a\x7F" << "a";
    QTest::newRow("no Windows-1252 code") << QStringLiteral("中a中b中") << QStringLiteral("a中b");
    QTest::newRow("only blanks") << "   " << "";
    QTest::newRow("empty") << "" << "";
    // Leading characters are stripped first, then the text is cut to 255, then the end is
    // stripped: 254 x, a blank and y become 254 x and the blank after the cut, and the blank then
    // goes.
    QTest::newRow("255 kept after the leading blanks") << QStringLiteral("  ") + QString(300, u'x') << QString(255, u'x');
    QTest::newRow("cut before the trailing strip")
        << QStringLiteral("  ") + QString(254, u'x') + QStringLiteral(" y") << QString(254, u'x');
}
// clang-format on

void TestFuncoes::trimNonPrintable()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(orv::trimNonPrintable(text), trimmed);
}

// clang-format off
void TestFuncoes::padding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("zeros");
    QTest::addColumn<QString>("blanks");

    // Both pads strip surrounding whitespace, then fill on the left to the width; text still too
    // long after stripping becomes that many stars, and width 0 gives an empty string.
    QTest::newRow("stripped then filled") << " 42 " << 5 << "00042" << "   42";
    QTest::newRow("too long gives stars") << "123456" << 4 << "****" << "****";
    QTest::newRow("exact width") << "1234" << 4 << "1234" << "1234";
    QTest::newRow("fits once stripped") << "  1234\t" << 4 << "1234" << "1234";
    QTest::newRow("single digit") << "7" << 3 << "007" << "  7";
    QTest::newRow("empty") << "" << 3 << "000" << "   ";
    QTest::newRow("desk above 99 in two") << "100" << 2 << "**" << "**";
    QTest::newRow("zero width") << "1" << 0 << "" << "";
}
// clang-format on

void TestFuncoes::padding()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, zeros);
    QFETCH(QString, blanks);
    QCOMPARE(orv::padZeros(text, width), zeros);
    QCOMPARE(orv::padBlanks(text, width), blanks);
}

// clang-format off
void TestFuncoes::fixedField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("field");

    // C strips and left-aligns with blanks but never cuts, N zero-fills, S right-aligns with
    // blanks, and N and S both give stars when too long. The kind is case-sensitive, and any other
    // character, lower-case c included, gives an empty string.
    QTest::newRow("C left-aligned") << "AB" << QChar(u'C') << 5 << "AB   ";
    QTest::newRow("C longer stays whole") << "ABCDEFG" << QChar(u'C') << 5 << "ABCDEFG";
    QTest::newRow("C stripped first") << " AB\t" << QChar(u'C') << 5 << "AB   ";
    QTest::newRow("C empty bar code") << "" << QChar(u'C') << 47 << QString(47, u' ');
    QTest::newRow("N zero-filled") << "42" << QChar(u'N') << 6 << "000042";
    QTest::newRow("N too long") << "1234567" << QChar(u'N') << 6 << "******";
    QTest::newRow("S right-aligned") << "3,50" << QChar(u'S') << 14 << "          3,50";
    QTest::newRow("S too long") << "123456789012345" << QChar(u'S') << 14 << "**************";
    QTest::newRow("lower-case kind") << "AB" << QChar(u'c') << 5 << "";
    QTest::newRow("unknown kind") << "AB" << QChar(u'X') << 5 << "";
}
// clang-format on

void TestFuncoes::fixedField()
{
    QFETCH(QString, text);
    QFETCH(QChar, kind);
    QFETCH(int, width);
    QFETCH(QString, field);
    QCOMPARE(orv::fixedField(text, kind, width), field);
}

// clang-format off
void TestFuncoes::rightAlignCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("field");

    // Unlike the pads, it neither strips nor gives stars: a long text keeps its first width
    // characters, blanks included, and a short one gets blanks on the left.
    QTest::newRow("cut to its first characters") << "ABCDEFG" << 3 << "ABC";
    QTest::newRow("right-aligned") << "AB" << 4 << "  AB";
    QTest::newRow("not stripped") << " AB " << 6 << "   AB ";
    QTest::newRow("blanks kept when cut") << " ABC" << 2 << " A";
    QTest::newRow("empty") << "" << 3 << "   ";
    QTest::newRow("zero width") << "AB" << 0 << "";
}
// clang-format on

void TestFuncoes::rightAlignCut()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, field);
    QCOMPARE(orv::rightAlignCut(text, width), field);
}

// clang-format off
void TestFuncoes::removeAccents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");

    // Only the table's letters change, each into one plain letter, so the length is always kept;
    // other accented letters pass through unchanged.
    QTest::newRow("words") << QStringLiteral("Ação São João") << "Acao Sao Joao";
    QTest::newRow("whole table") << QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ")
                                 << "aaeouaoaeioucuAAEOUAOAEIOUCU";
    QTest::newRow("letters outside the table") << QStringLiteral("èÈñÑäìò") << QStringLiteral("èÈñÑäìò");
    QTest::newRow("plain text") << "IPTU 2026" << "IPTU 2026";
}
// clang-format on

void TestFuncoes::removeAccents()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    const QString result = orv::removeAccents(text);
    QCOMPARE(result, plain);
    QCOMPARE(result.size(), text.size());
}

// clang-format off
void TestFuncoes::dayDifference_data()
{
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("second");
    QTest::addColumn<QString>("days");

    // The result is the count of whole days as text, cut toward zero both ways: 10 January 00:00
    // to 12 January 18:00 is 2.75 days and gives 2, and the reverse gives -2.
    QTest::newRow("fraction dropped") << at(10, 1, 0) << at(12, 1, 18) << "2";
    QTest::newRow("backwards") << at(12, 1, 0) << at(10, 1, 0) << "-2";
    QTest::newRow("backwards fraction towards zero") << at(12, 1, 18) << at(10, 1, 0) << "-2";
    QTest::newRow("almost a day") << at(10, 1, 12) << at(11, 1, 11, 59, 59) << "0";
    QTest::newRow("almost a day backwards") << at(11, 1, 11, 59) << at(10, 1, 12) << "0";
    QTest::newRow("same moment") << at(10, 1, 8) << at(10, 1, 8) << "0";
    QTest::newRow("exactly one day") << at(10, 1, 8) << at(11, 1, 8) << "1";
    // 31 December to 1 March is 31 + 28 + 1 = 60 days plus 9.5 hours, which are dropped.
    QTest::newRow("across the year")
        << QDateTime(QDate(2025, 12, 31), QTime(0, 0)) << QDateTime(QDate(2026, 3, 1), QTime(9, 30)) << "60";
    // Noon at UTC-3 to noon the next day at UTC-2 is only 23 hours of elapsed time, yet the result
    // is 1, so the count follows the wall-clock date and time, not elapsed seconds.
    QTest::newRow("clock moved forward in between")
        << QDateTime(QDate(2018, 11, 3), QTime(12, 0), Qt::OffsetFromUTC, -3 * 3600)
        << QDateTime(QDate(2018, 11, 4), QTime(12, 0), Qt::OffsetFromUTC, -2 * 3600) << "1";
}
// clang-format on

void TestFuncoes::dayDifference()
{
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, second);
    QFETCH(QString, days);
    QCOMPARE(orv::dayDifference(first, second), days);
}

// clang-format off
void TestFuncoes::moduloTenDigit_data()
{
    // Weights 2 and 1 alternate leftward from the rightmost digit, a two-digit product counts as
    // the sum of its digits, and the check digit is 10 minus the sum mod 10, or 0 when that is 0.
    // For 43 ones: 22 weights of 2 and 21 of 1 sum to 65, giving 10 - 5 = 5.
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("digit");

    QTest::newRow("first of 43 has weight 2") << QStringLiteral("8") + QString(42, u'0') << "3";
    QTest::newRow("all zeros") << QString(43, u'0') << "0";
    QTest::newRow("all ones") << QString(43, u'1') << "5";
    QTest::newRow("all nines") << QString(43, u'9') << "3";
    QTest::newRow("last has weight 2, 10 counts 1") << QString(42, u'0') + QStringLiteral("5") << "9";
    QTest::newRow("second last has weight 1") << QString(41, u'0') + QStringLiteral("50") << "5";
    QTest::newRow("sum multiple of ten") << QString(43, u'2') << "0";
    QTest::newRow("collection code without its digit") << "8169000000100000000004000000000000000000000" << "4";
}
// clang-format on

void TestFuncoes::moduloTenDigit()
{
    QFETCH(QString, digits);
    QFETCH(QString, digit);
    QCOMPARE(orv::moduloTenDigit(digits), digit);
}

// clang-format off
void TestFuncoes::moduloElevenDigit_data()
{
    // Weights 2 to 9 cycle leftward from the rightmost digit; with r the sum mod 11 the digit is
    // 11 - r, except that r of 0 or 1 gives 0. For "1": weight 2 makes the sum 2, so the digit is
    // 9.
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("digit");

    QTest::newRow("remainder 2 gives 9") << "1" << "9";
    QTest::newRow("remainder 0 gives 0") << "01230067896" << "0";
    QTest::newRow("remainder 1 gives 0") << "6" << "0";
    QTest::newRow("remainder 10 gives 1") << "5" << "1";
    QTest::newRow("eighth from the end has weight 9") << "10000000" << "2";
    QTest::newRow("ninth from the end has weight 2 again") << "100000000" << "9";
    QTest::newRow("all zeros") << QString(43, u'0') << "0";
}
// clang-format on

void TestFuncoes::moduloElevenDigit()
{
    QFETCH(QString, digits);
    QFETCH(QString, digit);
    QCOMPARE(orv::moduloElevenDigit(digits), digit);
}

// clang-format off
void TestFuncoes::moduloDigitsRefuseNonDigits_data()
{
    QTest::addColumn<QString>("digits");

    // Both digit functions throw on anything but ASCII 0 to 9, including an Arabic-Indic digit
    // that Unicode counts as a digit.
    QTest::newRow("blank") << "123 456";
    QTest::newRow("letter") << "12A";
    QTest::newRow("sign") << "-1";
    QTest::newRow("non-ASCII digit") << QStringLiteral("1٣");
}
// clang-format on

void TestFuncoes::moduloDigitsRefuseNonDigits()
{
    QFETCH(QString, digits);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, orv::moduloTenDigit(digits));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, orv::moduloElevenDigit(digits));
}

// clang-format off
void TestFuncoes::withTrailingBackslash_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("result");

    // A backslash is added unless the text already ends with one; a forward slash does not count,
    // and an empty folder becomes a lone backslash.
    QTest::newRow("appended") << "C:\\dados" << "C:\\dados\\";
    QTest::newRow("already there") << "C:\\dados\\" << "C:\\dados\\";
    QTest::newRow("empty") << "" << "\\";
    QTest::newRow("slash is not a backslash") << "/tmp/" << "/tmp/\\";
}
// clang-format on

void TestFuncoes::withTrailingBackslash()
{
    QFETCH(QString, folder);
    QFETCH(QString, result);
    QCOMPARE(orv::withTrailingBackslash(folder), result);
}

// clang-format off
void TestFuncoes::withTrailingSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("result");

    // Any run of slashes and backslashes at the end becomes one slash, inner backslashes stay, and
    // an empty folder stays empty instead of becoming the root.
    QTest::newRow("appended") << "/srv/orv/febra" << "/srv/orv/febra/";
    QTest::newRow("already there") << "/srv/orv/febra/" << "/srv/orv/febra/";
    QTest::newRow("older installation's backslash") << "/srv/orv/febra\\" << "/srv/orv/febra/";
    QTest::newRow("several at the end") << "/srv/orv/febra\\/" << "/srv/orv/febra/";
    QTest::newRow("inner backslash kept") << "/srv/a\\b" << "/srv/a\\b/";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("empty stays empty") << "" << "";
}
// clang-format on

void TestFuncoes::withTrailingSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, result);
    QCOMPARE(orv::withTrailingSeparator(folder), result);
    // A file name joined to it lands inside the folder.
    if (!result.isEmpty())
        QCOMPARE(QFileInfo(result + QStringLiteral("LOTE.REM")).dir().path(), QDir::cleanPath(result));
}

// clang-format off
void TestFuncoes::scrambleKnownValues_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("scrambled");

    // scrambleFrom takes the start value, so its output is fixed and can be compared; scramble in
    // mode D must read the same hex back to the plain text without being told the start.
    QTest::newRow("three letters") << 0 << protocolKey << "abc" << "00170B0A";
    QTest::newRow("key wraps around") << 200 << protocolKey << "Senha@2024" << "C86ABD4885DE2E57F156EE";
    QTest::newRow("accents and sum past 255") << 255 << mailKey << QStringLiteral("ação") << "FF306F16F7";
    QTest::newRow("one-character key") << 17 << "k" << "aaaa" << "1119111911";
}
// clang-format on

void TestFuncoes::scrambleKnownValues()
{
    QFETCH(int, start);
    QFETCH(QString, key);
    QFETCH(QString, plain);
    QFETCH(QString, scrambled);
    QCOMPARE(orv::scrambleFrom(start, key, plain), scrambled);
    QCOMPARE(orv::scramble(QStringLiteral("D"), key, scrambled), plain);
}

// clang-format off
void TestFuncoes::scrambleRoundTripsEveryCode_data()
{
    QTest::addColumn<QString>("key");

    QTest::newRow("protocol password key") << protocolKey;
    QTest::newRow("mail account key") << mailKey;
    QTest::newRow("accented key") << QStringLiteral("çÿ€\x81");
}
// clang-format on

void TestFuncoes::scrambleRoundTripsEveryCode()
{
    QFETCH(QString, key);
    const QString text = allCodesFromOne();
    const QString scrambled = orv::scramble(QStringLiteral("C"), key, text);
    // The hex text holds two digits for the start plus two per character, so 255 characters give
    // 512 digits.
    QCOMPARE(scrambled.size(), 2 + 2 * text.size());
    QCOMPARE(orv::scramble(QStringLiteral("D"), key, scrambled), text);
}

// clang-format off
void TestFuncoes::scrambleRoundTripsFromEveryStart_data()
{
    // Runs the round trip for the same three keys.
    scrambleRoundTripsEveryCode_data();
}
// clang-format on

// Every pair of running value and character code, including start 255 with code 255.
void TestFuncoes::scrambleRoundTripsFromEveryStart()
{
    QFETCH(QString, key);
    const QString text = allCodesFromOne();
    // All 65280 pairs of start and code run inside one test function, so the message names the
    // failing pair and what came back.
    for (int start = 0; start < 256; ++start) {
        for (const QChar c : text) {
            const QString scrambled = orv::scrambleFrom(start, key, QString(c));
            if (orv::scramble(QStringLiteral("D"), key, scrambled) != QString(c)) {
                QFAIL(qPrintable(QStringLiteral("start %1, code %2 came back as %3")
                                     .arg(start)
                                     .arg(orv::win1252Code(c))
                                     .arg(orv::scramble(QStringLiteral("D"), key, scrambled))));
            }
        }
    }
}

void TestFuncoes::scrambleShape()
{
    // Mode C picks its own start, so only the shape is checked: three characters give eight
    // upper-case hex digits, and the text reads back.
    const QString scrambled = orv::scramble(QStringLiteral("C"), protocolKey, QStringLiteral("abc"));
    QCOMPARE(scrambled.size(), 8);
    for (const QChar c : scrambled)
        QVERIFY2((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'), qPrintable(scrambled));
    QCOMPARE(orv::scramble(QStringLiteral("D"), protocolKey, scrambled), QStringLiteral("abc"));

    // Empty text stays empty both ways, a start pair with no characters after it unscrambles to
    // empty, and lower-case hex reads like upper-case.
    QCOMPARE(orv::scramble(QStringLiteral("C"), protocolKey, QString()), QString());
    QCOMPARE(orv::scramble(QStringLiteral("D"), protocolKey, QString()), QString());
    QCOMPARE(orv::scramble(QStringLiteral("D"), protocolKey, QStringLiteral("7F")), QString());
    QCOMPARE(orv::scramble(QStringLiteral("D"), protocolKey, QStringLiteral("00170b0a")),
             QStringLiteral("abc"));
}

void TestFuncoes::scrambleStartVaries()
{
    // Twenty scrambles of the same text must not all match, which shows that the start changes
    // between calls.
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i)
        seen.insert(orv::scramble(QStringLiteral("C"), protocolKey, QStringLiteral("senha")));
    QVERIFY(seen.size() > 1);
}

// clang-format off
void TestFuncoes::scrambleOtherModesGiveEmpty_data()
{
    QTest::addColumn<QString>("mode");

    // Only the exact upper-case modes C and D act; any other mode, including an empty one, returns
    // an empty string.
    QTest::newRow("lower-case c") << "c";
    QTest::newRow("lower-case d") << "d";
    QTest::newRow("other letter") << "X";
    QTest::newRow("two letters") << "CD";
    QTest::newRow("empty") << "";
}
// clang-format on

void TestFuncoes::scrambleOtherModesGiveEmpty()
{
    QFETCH(QString, mode);
    QCOMPARE(orv::scramble(mode, protocolKey, QStringLiteral("00170B0A")), QString());
}

// clang-format off
void TestFuncoes::unscrambleRefusesMalformed_data()
{
    QTest::addColumn<QString>("scrambled");

    // Unscrambling throws for a pair that is not hex, a blank inside a pair, or an odd length, a
    // lone character included.
    QTest::newRow("not hexadecimal") << "0G12";
    QTest::newRow("blank in a pair") << "00 7";
    QTest::newRow("odd length") << "00170";
    QTest::newRow("single character") << "A";
}
// clang-format on

void TestFuncoes::unscrambleRefusesMalformed()
{
    QFETCH(QString, scrambled);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             orv::scramble(QStringLiteral("D"), protocolKey, scrambled));
}

// clang-format off
void TestFuncoes::validateEmail_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");

    // In the local part, atoms separated by single periods may hold accented letters and
    // punctuation but no blank. A quoted string may hold blanks and escaped quotes but no carriage
    // return, and must be followed by a period or the at sign.
    QTest::newRow("shortest") << "a@b.c" << true;
    QTest::newRow("accented local part, inner period and hyphen")
        << QStringLiteral("joão.silva@meu-dominio.com.br") << true;
    QTest::newRow("quoted local part with a blank") << "\"joao silva\"@prefeitura.gov" << true;
    QTest::newRow("escaped quote inside quotes") << "\"a\\\"b\"@c.d" << true;
    QTest::newRow("quoted part then a period") << "\"a b\".c@d.e" << true;
    QTest::newRow("period then a quoted part") << "a.\"b c\"@d.e" << true;
    QTest::newRow("atom punctuation") << "!#$%&'*+-=?^_`{|}~@a.b" << true;
    QTest::newRow("hyphen run inside a label") << "a@b--c.d" << true;
    QTest::newRow("digits after the first letter") << "a@b1.c2" << true;

    // The domain needs at least two labels, each starting with an ASCII letter and made of
    // letters, digits and inner hyphens, with no empty label, trailing period or trailing hyphen;
    // accents and underscores are refused there.
    QTest::newRow("single domain label") << "a@b" << false;
    QTest::newRow("period before the at sign") << "a.@b.c" << false;
    QTest::newRow("two periods in the local part") << "a..b@c.d" << false;
    QTest::newRow("local part begins with a period") << ".a@b.c" << false;
    QTest::newRow("label begins with a digit") << "a@1b.c" << false;
    QTest::newRow("label ends with a hyphen") << "a@b-.c" << false;
    QTest::newRow("domain ends with a hyphen") << "a@b.c-" << false;
    QTest::newRow("domain ends with a period") << "a@b.c." << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank in the local part") << "a b@c.d" << false;
    QTest::newRow("carriage return inside quotes") << "\"a\rb\"@c.d" << false;
    QTest::newRow("text after closing quote") << "\"ab\"c@d.e" << false;
    QTest::newRow("underscore in the domain") << "a@b_c.d" << false;
    QTest::newRow("two at signs") << "a@@b.c" << false;
    QTest::newRow("empty label") << "a@b..c" << false;
    QTest::newRow("accented letter in the domain") << QStringLiteral("a@b.ç") << false;
    // A character with no Windows-1252 code, or DEL, anywhere in the address makes it invalid.
    QTest::newRow("character without a Windows-1252 code") << QStringLiteral("中@a.b") << false;
    QTest::newRow("delete character") << "a\x7F@b.c" << false;
    QTest::newRow("no local part") << "@b.c" << false;
}
// clang-format on

void TestFuncoes::validateEmail()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(orv::validateEmail(address), valid);
}

QTEST_APPLESS_MAIN(TestFuncoes)
#include "tst_funcoes.moc"
