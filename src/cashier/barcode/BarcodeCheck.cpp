#include "cashier/barcode/BarcodeCheck.h"

#include "cashier/barcode/SlipText.h"
#include "common/U_Funcoes.h"

namespace orv::cashier {

namespace {

int moduloTen(const QString& digits)
{
    return moduloTenDigit(digits).toInt();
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

bool validateCollectionCode(const QString& text)
{
    if (text.size() != 44 || !allDigits(text))
        return false;
    return moduloTen(slipDigits(text, 1, 3) + slipDigits(text, 5, 44)) == slipDigit(text, 4);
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
