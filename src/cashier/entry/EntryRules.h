#pragma once

#include "cashier/charges/Charges.h"
#include "cashier/dailylog/DailyLog.h"
#include "closing/summary/CashSummary.h"

#include <QString>

namespace orv::cashier {

// What differs between the organizations working on one entry session: the plain choices live here; the
// steps of the client-variant screen that work differently (customer blocks instead of accumulation, the
// split payment's sum and storing, the remembered desk) are its own session's overrides of the steps.
struct EntryRules
{
    EntryScreen screen = EntryScreen::Standard;
    LogLayout logLayout = LogLayout::Standard;
    closing::TotalsProcedure panelTotals = closing::TotalsProcedure::CaixaResumo;
    closing::TotalsProcedure closingTotals = closing::TotalsProcedure::CaixaResumo;
    // The batch panel's value in the currency format ("R$ 1.234,56") or without the symbol ("1.234,56").
    bool panelValueWithSymbol = true;
    // Organization 0442 reads the slip when the bar-code field is left, whatever moved the focus.
    bool readsSlipOnLeaving = false;
    // The questions before the third and the fourth copy of an authentication.
    QString thirdCopyQuestion = QStringLiteral("Deseja autenticar outra via do documento?");
    QString fourthCopyQuestion = QStringLiteral("Deseja autenticar outra via do documento?");
    // Leaving "Juros" records the receipt as leaving "Extra3" does.
    bool recordsOnLeavingInterest = false;
    // A stored receipt shown on the form shows the change it was paid with.
    bool storedChangeShown = true;
    // The amount handed over is typed as cash and cheque: the payment starts at the cash and has no list of
    // payment kinds (the kind follows the amounts).
    bool cashAndChequePayment = false;
    // A reversal is paid as a receipt is; otherwise the form is free for the next receipt at once.
    bool reversalsPaid = true;
    // A recording that fails is told in a box of its own, and the cashier goes on from where he was.
    bool recordingFailureTold = false;

    static EntryRules forOrganization(const QString& orgCode);
};

} // namespace orv::cashier
