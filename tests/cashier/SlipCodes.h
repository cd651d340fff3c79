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
