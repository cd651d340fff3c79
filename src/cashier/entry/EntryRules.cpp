/*
 * Builds one organization's entry rules: the screen and closing totals follow its code, the
 * client-variant screen then replaces the defaults, and any other screen takes only the
 * slip-reading choice.
 */
#include "cashier/entry/EntryRules.h"

#include "cashier/barcode/BarcodeReading.h"
#include "data/Organization.h"

namespace orv::cashier {

EntryRules EntryRules::forOrganization(const QString& orgCode)
{
    const Organization org(orgCode);
    EntryRules rules;
    rules.screen = entryScreenFor(orgCode);
    rules.closingTotals = closing::closingSummaryTotals(orgCode);
    if (rules.screen == EntryScreen::ClientVariant) {
        rules.logLayout = LogLayout::ClientVariant;
        // With its own summary the panel uses CaixaResumo without the currency symbol; otherwise
        // it uses TotalDiscriminado with the symbol.
        rules.panelTotals = org.hasOwnSummary() ? closing::TotalsProcedure::CaixaResumo
                                                : closing::TotalsProcedure::TotalDiscriminado;
        rules.panelValueWithSymbol = !org.hasOwnSummary();
        rules.thirdCopyQuestion = QStringLiteral("Deseja autenticar a terceira via do documento?");
        rules.fourthCopyQuestion = QStringLiteral("Deseja autenticar a quarta via do documento?");
        rules.recordsOnLeavingInterest = true;
        rules.storedChangeShown = false;
        rules.cashAndChequePayment = true;
        rules.reversalsPaid = false;
        rules.recordingFailureTold = true;
    } else {
        // Every other field keeps the struct's defaults on this path.
        rules.readsSlipOnLeaving = org.readsSlipOnLeaving();
    }
    return rules;
}

} // namespace orv::cashier
