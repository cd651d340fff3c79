#include "cashier/entry/EntryRules.h"

#include "cashier/barcode/BarcodeReading.h"

namespace orv::cashier {

EntryRules EntryRules::forOrganization(const QString& orgCode)
{
    EntryRules rules;
    rules.screen = entryScreenFor(orgCode);
    rules.closingTotals = closing::closingSummaryTotals(orgCode);
    if (rules.screen == EntryScreen::ClientVariant) {
        rules.logLayout = LogLayout::ClientVariant;
        rules.panelTotals = orgCode == u"3248" ? closing::TotalsProcedure::CaixaResumo
                                               : closing::TotalsProcedure::TotalDiscriminado;
        rules.panelValueWithSymbol = orgCode != u"3248";
        rules.thirdCopyQuestion = QStringLiteral("Deseja autenticar a terceira via do documento?");
        rules.fourthCopyQuestion = QStringLiteral("Deseja autenticar a quarta via do documento?");
        rules.recordsOnLeavingInterest = true;
    } else {
        rules.readsSlipOnLeaving = orgCode == u"0442";
    }
    return rules;
}

} // namespace orv::cashier
