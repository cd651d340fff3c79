#pragma once

#include "cashier/receipt/DigitPadding.h"
#include "data/BatchKey.h"
#include "common/Money.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>

namespace orv::cashier {

// The receipt-printer printouts of the entry screens as the exact bytes of one print job: Windows-1252
// text on 48 columns, every piece led by ESC "a" "0" (ESC "a" "1" for the authentication copy).

// Who works the batch, for the slips that head a batch or a customer block.
struct BatchSlip
{
    QString orgAcronym;
    BatchKey batch;
    QString operatorName; // as stored; the slips print it without removing accents
    QTime printedAt;      // the current time
};

QByteArray batchOpeningSlip(const BatchSlip& slip);

// One authentication step: 'C' the copy in the authentication position, 'F' the copy in the normal position,
// 'A' the final feed. Any other letter prints nothing (an empty printout).
QByteArray authenticationStep(QChar mode, const QString& authLine);

QByteArray accumulationStartMark();

enum class AccumulationEnd
{
    Empty,        // ended right after it started: nothing was accumulated
    WithReceipts, // the value already has the reversed total taken off
};
QByteArray accumulationEndMark(Money accumValue, AccumulationEnd end);

QByteArray customerBlockStartSlip(const BatchSlip& slip);

// The payment of a customer block (or of one receipt paid outside a block: total 0 and count 0).
struct BlockPayment
{
    Money total;
    int receiptCount = 0;
    Money cash;
    Money cheque;
    Money paid;
    Money change;
    Money pix = {}; // received by PIX: a line of its own after the cheque's
};
QByteArray customerBlockEndSlip(const BlockPayment& payment);

// One row of the batch's hand-over to the water authority (total_lanctos_hulb).
struct TransferRow
{
    int code = 0;        // r_codigo
    QString description; // r_descricao
    int quantity = 0;    // r_qtdade
    Money value;         // r_valor
};

struct TransferReceipt
{
    BatchKey batch;
    QString operatorName;
    QList<TransferRow> rows;
};

// The transfer receipt with its second copy in the same print job; empty (nothing to print) without rows.
QByteArray transferReceipt(const TransferReceipt& receipt);

} // namespace orv::cashier
