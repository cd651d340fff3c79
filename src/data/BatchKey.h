#pragma once

#include <QDate>

namespace orv {

// The daily batch: one cash desk, one operator, one date.
struct BatchKey
{
    int desk = 0;         // bco_codigo, batchDesk
    int operatorCode = 0; // ope_codigo, batchOperator
    QDate date;           // batchDate

    // A window opened without a batch in use shows nothing.
    bool isComplete() const { return desk > 0 && operatorCode > 0 && date.isValid(); }
    bool operator==(const BatchKey&) const = default;
};

} // namespace orv
