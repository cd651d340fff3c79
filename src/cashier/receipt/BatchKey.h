#pragma once

#include <QDate>
#include <QString>

namespace orv::cashier {

// The daily batch: one cash desk, one operator, one date.
struct BatchKey
{
    int desk = 0;         // bco_codigo, batchDesk
    int operatorCode = 0; // ope_codigo, batchOperator
    QDate date;           // batchDate
};

// A code or count printed with at least that many digits, zero-padded; a longer number keeps every digit
// (a desk 12345 prints "12345", never a row of asterisks).
QString atLeastDigits(qint64 value, int digits);

} // namespace orv::cashier
