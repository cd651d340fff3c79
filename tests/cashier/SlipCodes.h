#pragma once

// Slip codes for tests, with their check digits worked out here independently of the program.

#include <QString>

namespace orv::test {

inline int moduloTen(const QString& digits)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const int product = digits[i].digitValue() * weight;
        sum += product > 9 ? product - 9 : product;
        weight = 3 - weight;
    }
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

inline int weightedRemainder(const QString& digits, int maxWeight)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digits[i].digitValue() * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    return sum % 11;
}

inline QString digit(int value)
{
    return QString::number(value);
}

// The free field's two check digits of a bank slip of bank 033.
struct FreeFieldDigits
{
    int first = 0;
    int second = 0;
    int firstRemainder = 0;
};

inline FreeFieldDigits freeFieldDigits(const QString& free23)
{
    FreeFieldDigits dv{moduloTen(free23), 0, weightedRemainder(free23 + digit(moduloTen(free23)), 7)};
    for (bool first = true;; first = false) {
        const int r = weightedRemainder(free23 + digit(dv.first), 7);
        if (r == 1 || (r == 10 && !first)) {
            dv.first = (dv.first + 1) % 10;
            continue;
        }
        dv.second = r == 0 ? 0 : r == 10 ? 1 : 11 - r;
        return dv;
    }
}

// Payee code 12345678901, our number 7654321, then five digits of our own.
inline const QString defaultFreeField = QStringLiteral("12345678901"
                                                       "7654321"
                                                       "00000");

// A 44-digit bank-slip bar code: bank and currency, general digit, due factor, value in hundredths, free
// field and its two digits.
inline QString bankSlip(int factor = 1000, qint64 value = 10000, const QString& free23 = defaultFreeField,
                 const QString& bankAndCurrency = QStringLiteral("0339"))
{
    const FreeFieldDigits dv = freeFieldDigits(free23);
    QString code = bankAndCurrency + u'0' + QString::number(factor).rightJustified(4, u'0') +
                   QString::number(value).rightJustified(10, u'0') + free23 + digit(dv.first) +
                   digit(dv.second);
    const int r = weightedRemainder(code.left(4) + code.mid(5), 9);
    code[4] = QChar(u'0' + (r <= 1 || r == 10 ? 1 : 11 - r));
    return code;
}

// A collection code from a template: positions are overwritten and digit 4 is worked out on code().
class Collection
{
public:
    Collection()
        : m_digits(QStringLiteral("8160"
                                  "00000012345"
                                  "9999"
                                  "20261201"
                                  "01234567801001226"))
    {
    }

    Collection& set(int position, const QString& digits)
    {
        m_digits.replace(position - 1, digits.size(), digits);
        return *this;
    }
    Collection& value(qint64 printed) { return set(5, QString::number(printed).rightJustified(11, u'0')); }
    Collection& org(const QString& code) { return set(16, code); }
    Collection& due(const QString& yyyymmdd) { return set(20, yyyymmdd); }
    Collection& free(const QString& positions28to44) { return set(28, positions28to44); }

    QString code() const
    {
        QString code = m_digits;
        code[3] = QChar(u'0' + moduloTen(code.left(3) + code.mid(4)));
        return code;
    }
    QString wrongDigit() const
    {
        QString wrong = code();
        wrong[3] = QChar(u'0' + (wrong[3].digitValue() + 1) % 10);
        return wrong;
    }

private:
    QString m_digits;
};

} // namespace orv::test
