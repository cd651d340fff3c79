#pragma once

#include "cashier/receipt/DigitPadding.h"
#include "data/BatchKey.h"
#include "common/Money.h"

#include <QString>
#include <QStringView>
#include <QTime>

namespace orv::cashier {

// What the authentication line of a receipt or a reversal is built from.
struct AuthFields
{
    QString orgAcronym; // orgAcronym of the session
    BatchKey batch;
    QTime authTime;         // the workstation's time when the receipt was recorded
    int sequence = 0;       // currentSequence: the receipt's (or the reversal's) own sequence
    QString movementLetter; // "N", "E", "R" or "S"
    Money total;            // entryTotal, or the reversed receipt's total
    QString revenueAcronym; // cr_sigla of the revenue; empty when the revenue row is missing
};

// How the amount of the line is written: "1234,56" or "1.234,56".
enum class AmountGrouping
{
    None,
    Thousands
};

// Why the line is built: the client-variant screen writes the amount differently for each.
enum class AuthPurpose
{
    Recording,
    Reversal
};

// The 48-character authentication line of the standard entry screen, stored in cla_autenticacao and printed
// on the receipt: "KVLR-120505-22:27-0001-01-02-A   9999999,99 IPTU".
QString authText(const AuthFields& fields, AmountGrouping grouping = AmountGrouping::None);

// The line of organization 3248: "KVL-", the whole batch date, no acronym and no operator, grouped amount:
// "KVL-12/05/2005-22:27-0001-01-N     1.234,56 IPTU".
QString kvlAuthText(const AuthFields& fields);

// The line of the client-variant screen: 0392 and 0777 use authText, with the thousands separator when
// recording and without it on a reversal; every other organization (in practice 3248) uses kvlAuthText.
QString clientVariantAuthText(QStringView orgCode, const AuthFields& fields, AuthPurpose purpose);

} // namespace orv::cashier
