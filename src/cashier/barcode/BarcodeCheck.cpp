#include "cashier/barcode/BarcodeCheck.h"

#include "cashier/barcode/SlipText.h"
#include "common/U_Funcoes.h"

namespace orv::cashier {

namespace {

int moduloTen(const QString& digits)
{
    return moduloTenDigit(digits).toInt();
}

int digitBy(CheckRule rule, const QString& digits)
{
    return (rule == CheckRule::Modulo11 ? moduloElevenDigit(digits) : moduloTenDigit(digits)).toInt();
}

// Modulo 11 for value identifiers 8 and 9 before the modulo 10 they may still carry; modulo 10 alone for the
// others.
QList<CheckRule> rulesOf(QChar valueIdentifier)
{
    if (valueIdentifier == u'8' || valueIdentifier == u'9')
        return {CheckRule::Modulo11, CheckRule::Modulo10};
    return {CheckRule::Modulo10};
}

bool isLineSeparator(QChar c)
{
    return c.isSpace() || c == u'.' || c == u'-';
}

// The digits of a text made of digits and separators; empty when anything else is in it.
QString digitsBetweenSeparators(const QString& text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
        else if (!isLineSeparator(c))
            return {};
    }
    return digits;
}

constexpr int typedFieldWidth = 11;
constexpr int typedFieldCount = 4;

// The fields of a 48-digit line whose digit does not follow the rule, 1 to 4.
QList<int> wrongFields(const QString& line, CheckRule rule)
{
    QList<int> wrong;
    for (int field = 0; field < typedFieldCount; ++field) {
        const int start = field * (typedFieldWidth + 1);
        if (digitBy(rule, line.mid(start, typedFieldWidth)) != digitValue(line[start + typedFieldWidth]))
            wrong.append(field + 1);
    }
    return wrong;
}

// One rule for all four fields. When none fits, the field named is the first wrong one under the rule that
// leaves the fewest wrong: a mistyped digit spoils one field of its own rule, while the other rule misses
// almost every field.
CollectionCodeCheck checkTypedLine(const QString& line)
{
    CollectionCodeCheck check;
    check.form = SlipForm::TypedLine;
    QList<int> fewest;
    for (CheckRule rule : rulesOf(line[2])) {
        const QList<int> wrong = wrongFields(line, rule);
        if (wrong.isEmpty()) {
            fewest.clear();
            break;
        }
        if (fewest.isEmpty() || wrong.size() < fewest.size())
            fewest = wrong;
    }
    if (!fewest.isEmpty()) {
        check.wrongField = fewest.first();
        return check;
    }
    QString code;
    for (int field = 0; field < typedFieldCount; ++field)
        code += line.mid(field * (typedFieldWidth + 1), typedFieldWidth);
    const auto rule = collectionCheckRule(code);
    if (rule) {
        check.valid = true;
        check.rule = *rule;
        check.code = code;
    }
    return check;
}

// Sum of the digits weighted 2, 3, ... up to maxWeight from the last one leftwards, cycling back to 2.
int weightedSum(const QString& digits, int maxWeight)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digitValue(digits[i]) * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    return sum;
}

struct FreeFieldDigits
{
    int first = 0;
    int second = 0;
};

// DV1 (modulo 10) and DV2 (modulo 11) over positions 20-42. A remainder of 1 raises DV1 by one (9 wraps to
// 0) and repeats; in a repetition a remainder of 10 repeats as well. Ten raises always come back to the
// first DV1, and two of them can never both give 1 or 10, so the loop ends.
FreeFieldDigits freeFieldDigits(const QString& code)
{
    const QString free = slipDigits(code, 20, 42);
    FreeFieldDigits dv{moduloTen(free), 0};
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int remainder = weightedSum(free + QChar(u'0' + dv.first), 7) % 11;
        const bool repeat = remainder == 1 || (remainder == 10 && attempt > 0);
        if (!repeat) {
            dv.second = remainder == 0 ? 0 : remainder == 10 ? 1 : 11 - remainder;
            return dv;
        }
        dv.first = (dv.first + 1) % 10;
    }
    return dv;
}

int bankSlipGeneralDigit(const QString& code)
{
    const int remainder = weightedSum(slipDigits(code, 1, 4) + slipDigits(code, 6, 44), 9) % 11;
    return remainder <= 1 || remainder == 10 ? 1 : 11 - remainder;
}

bool validBarcodeForm(const QString& code)
{
    const FreeFieldDigits dv = freeFieldDigits(code);
    return slipDigit(code, 43) == dv.first && slipDigit(code, 44) == dv.second &&
           slipDigit(code, 5) == bankSlipGeneralDigit(code);
}

bool validTypedLine(const QString& line)
{
    return moduloTen(slipDigits(line, 1, 9)) == slipDigit(line, 10) &&
           moduloTen(slipDigits(line, 11, 20)) == slipDigit(line, 21) &&
           moduloTen(slipDigits(line, 22, 31)) == slipDigit(line, 32);
}

} // namespace

std::optional<CheckRule> collectionCheckRule(const QString& code)
{
    const QString digits = slipDigits(code, 1, 3) + slipDigits(code, 5, 44);
    for (CheckRule rule : rulesOf(slipChar(code, 3)))
        if (digitBy(rule, digits) == slipDigit(code, 4))
            return rule;
    return std::nullopt;
}

bool validateCollectionCode(const QString& text)
{
    return text.size() == 44 && allDigits(text) && collectionCheckRule(text).has_value();
}

// A code of 44 digits is read as it stands (a scanner sends nothing else); only the typed line is taken
// with the separators it is printed with.
CollectionCodeCheck checkCollectionText(const QString& text)
{
    CollectionCodeCheck check;
    if (text.size() == 44 && allDigits(text)) {
        const auto rule = collectionCheckRule(text);
        if (rule) {
            check.valid = true;
            check.rule = *rule;
            check.code = text;
        }
        return check;
    }
    const QString line = digitsBetweenSeparators(text);
    if (line.size() == typedFieldCount * (typedFieldWidth + 1))
        return checkTypedLine(line);
    return check;
}

bool validateBankSlip(const QString& text, QChar form)
{
    if (form == bankSlipBarcodeForm) {
        const QString code = text.trimmed();
        return code.size() == 44 && allDigits(code) && validBarcodeForm(code);
    }
    if (form == bankSlipTypedLineForm)
        return text.size() == 47 && allDigits(text) && validTypedLine(text);
    return false;
}

QDate bankSlipDueDate(int factor, const QDate& today)
{
    static const QDate firstCycleBase(2000, 7, 3);
    constexpr int cycleDays = 9000;
    const QDate firstCycle = firstCycleBase.addDays(factor - 1000);
    if (factor < 1000 || factor > 9999)
        return firstCycle;
    const qint64 daysAhead = firstCycle.daysTo(today);
    const qint64 cycles = daysAhead <= 0 ? 0 : (daysAhead + cycleDays / 2) / cycleDays;
    return firstCycle.addDays(cycles * cycleDays);
}

} // namespace orv::cashier
