#pragma once

#include "common/Money.h"
#include "data/BatchKey.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

namespace orv::closing {

// A Brazilian note or coin in circulation, as the count lists it.
struct Denomination
{
    Money value;
    QString label;  // on the count window: "R$ 200,00", "Moeda R$ 0,50"
    QString column; // ccf_qtd_...
    QString suffix; // of the window's controls: EdtQtd200, LblVr200; coins EdtQtdM050
};

inline constexpr int denominationCount = 12;
// Notes of 200, 100, 50, 20, 10, 5 and 2 reais, then coins of 1,00, 0,50, 0,25, 0,10 and 0,05.
const std::array<Denomination, denominationCount>& denominations();

// What the cashier counted at closing, against what the batch says the drawer holds.
struct DrawerCount
{
    std::array<qint64, denominationCount> quantities{};
    Money cheques;
    Money expected;
    QString reason;
    // A difference above this (short or over) closes only with a supervisor's approval; none: never asked.
    std::optional<Money> supervisorLimit;
    // Who approved it: written into the closing's event and printed on the slip.
    QString supervisor;

    // A quantity is an INTEGER column: one line stays within Money::limit().
    Money amountOf(int denomination) const;
    // The sums, nullopt past Money::limit(): such a count cannot be stored.
    std::optional<Money> notesAndCoins() const;
    std::optional<Money> counted() const;
    // Negative: a shortage; positive: a surplus.
    std::optional<Money> difference() const;
    bool withinLimit() const { return difference().has_value(); }
    bool balanced() const { return difference() == Money(); }
    // A difference is explained before the batch is closed.
    bool needsReason() const { return !balanced() && reason.trimmed().isEmpty(); }
    bool needsSupervisor() const;
};

// A stored count, with who made it and when.
struct StoredCount
{
    BatchKey batch;
    int sequence = 0; // 1 for the first closing of the batch, 2 after a reopening...
    DrawerCount count;
    Money counted;    // as stored
    Money difference; // as stored
    QString user;
    QDate date;
    QString time;
    QString operatorName; // ope_nome, for the period report
};

// What the expected-cash rule needs of one receipt of the batch.
struct DrawerReceipt
{
    QString movement;      // cla_movimento: N, E, R, S
    bool reversed = false; // cla_estorno set: a reversed receipt and its reversal entry alike
    QString revenueType;   // cr_tipo: 'S' outflow; anything else (an unregistered revenue too) income
    QString paymentKind;   // cla_pagto: D cash, C cheque, A both, O other; empty counts as cash
    Money total;           // cla_vr_total
    bool paidByPix = false; // alone or in a block, whatever kind it keeps
};

// What the drawer should hold when the batch closes, notes, coins and cheques together: the normal
// receipts (movement N) of income revenues less those of outflow revenues, each at its total. The change a
// payment gave back is already out of it (amount handed over less change is the total), and so is the
// block of a customer paid at once (each of its receipts counts at its own total). Left out: receipts
// reversed and their reversal entries (the money went back), registrations (R and S move no money), and
// receipts paid in another form ('O') or by PIX: not in the drawer.
Money expectedCash(const QList<DrawerReceipt>& receipts);

// The count's lines on the closing printout, after the totals: each 48 characters at most, without the
// printer's escape. Notes and coins counted, the cheques, the counted, expected and difference figures and
// the reason, if any.
QStringList countPrintoutLines(const DrawerCount& count);

} // namespace orv::closing
