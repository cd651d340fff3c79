#pragma once

#include "data/Database.h"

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

// :p_caixa, :p_operador and :p_data of a batch, as every statement of batches and receipts names them.
inline Params batchKeyParams(const BatchKey& key)
{
    return {{"p_caixa", key.desk}, {"p_operador", key.operatorCode}, {"p_data", key.date}};
}

} // namespace orv
