/*
 * Builds the fixed-width header, detail and trailer lines of a batch file and the bar codes the
 * details carry. Local helpers zero-fill numbers and amounts to their widths and write dates as
 * yyyyMMdd. A DetailRecords object prebuilds the part that every detail of one batch date shares.
 */
#include "febraban/generator/FebrabanRecords.h"

#include "common/U_Funcoes.h"

#include <algorithm>

namespace orv::febraban {

namespace {

QString blanks(int count)
{
    return QString(count, u' ');
}

QString dateField(QDate date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Zero-filled to the width; what does not fit (or is negative) takes the common routine's form.
QString numberField(qint64 number, int width)
{
    // The loop writes digits from the right over a field of zeros, so 42 at width 3 gives "042";
    // 1000 at width 3, or any negative number, goes to padZeros instead.
    if (number < 0 || number >= powerOfTen(width))
        return padZeros(QString::number(number), width);
    QString field(width, u'0');
    for (qsizetype i = width - 1; number > 0; --i, number /= 10)
        field[i] = QChar(u'0' + int(number % 10));
    return field;
}

// The amount in centavos, at least two digits, zero-filled to the width.
QString amountField(Money amount, int width)
{
    // For example, 12.34 gives 1234 cents, zero-filled by numberField, and -0.05 gives -5, written
    // as "-05" before padZeros fills it.
    const qint64 cents = amount.toScaled(2);
    if (cents < 0)
        return padZeros(u'-' + QString::number(-cents).rightJustified(2, u'0'), width);
    return numberField(cents, width);
}

bool isDigits(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString deskDigits(int desk)
{
    return numberField(desk, 3);
}

QString headerRecord(int desk, int operatorCode, const QString& acronym, const QString& bankCode,
                     QDate fileDate)
{
    // The widths 2+3+3+14+20+3+20+8+77 add up to 150 when bankCode has its 3 digits.
    return QStringLiteral("A0") + deskDigits(desk) + numberField(operatorCode, 3) + blanks(14) +
           fixedField(acronym, u'C', 20) + bankCode + blanks(20) + dateField(fileDate) + blanks(77);
}

// The shared head is "G" and 16 zeros, 4 blanks and the batch date twice: 37 characters, built
// once instead of for each detail.
DetailRecords::DetailRecords(QDate batchDate)
    : m_head(QStringLiteral("G0000000000000000") + blanks(4) + dateField(batchDate) + dateField(batchDate))
{
}

// With a 44-digit bar code the widths 37+44+12+7+8+42 make 150, and the record number lands in
// positions 101-108; a bar code of any other length changes the record's width by the difference.
QString DetailRecords::operator()(const QString& barCode, Money amount, qint64 recordNumber) const
{
    static const QString tariff = QStringLiteral("0000100");
    static const QString tail = QStringLiteral("0000    400000000               1         ");
    QString record;
    record.reserve(recordWidth);
    record += m_head;
    record += barCode;
    record += amountField(amount, 12);
    record += tariff;
    record += numberField(recordNumber, 8);
    record += tail;
    return record;
}

QString trailerRecord(qint64 recordCount, Money total)
{
    // The widths 1+6+17+126 make 150.
    return u'Z' + numberField(recordCount, 6) + amountField(total, 17) + blanks(126);
}

QString bankSlipBarCode(const QString& typedLine)
{
    // The pieces are 4+1+14+5+10+10 = 44 digits; indexes 9, 20 and 31 of the typed line are not
    // copied.
    return typedLine.mid(0, 4) + typedLine.mid(32, 1) + typedLine.mid(33, 14) + typedLine.mid(4, 5) +
           typedLine.mid(10, 10) + typedLine.mid(21, 10);
}

QString detailBarCode(const QString& stored)
{
    const QString code = trimNonPrintable(stored);
    // Only a trimmed code of exactly 47 digits is treated as a typed line; 44-digit bar codes and
    // anything containing a non-digit pass through unchanged.
    if (code.size() == 47 && isDigits(code))
        return bankSlipBarCode(code);
    return code;
}

bool isRebuildableTax(const QString& tax)
{
    static const QStringList taxes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4")};
    // The comparison trims first, so " 3 " counts as "3".
    return taxes.contains(tax.trimmed());
}

QString slipInstalmentBarCode(const SlipInstalment& slip, const QString& orgCode)
{
    const QString tax = slip.tax.trimmed();
    // Both blocks are 11 characters when the year has 4: unit 3, tax 2, instalment 2 and year 4;
    // or "000", tax 2, instalment 2, "00" and the year's third and fourth characters.
    const QString taxBlock =
        tax == u"1" ? numberField(slip.unit, 3) + padZeros(tax, 2) + padZeros(slip.instalment, 2) + slip.year
                    : QStringLiteral("000") + padZeros(tax, 2) + padZeros(slip.instalment, 2) +
                          QStringLiteral("00") + slip.year.mid(2, 2);
    const QString digits = QStringLiteral("817") + amountField(slip.value, 11) + orgCode +
                           dateField(slip.dueDate) + numberField(slip.identification, 6) + taxBlock;
    // With a 4-character organization code the digits are 3+11+4+8+6+11 = 43, and the modulo-ten
    // digit, computed over all of them, is inserted after "817", which gives 44.
    return digits.left(3) + moduloTenDigit(digits) + digits.mid(3);
}

} // namespace orv::febraban
