// Leaving the revenue field: the revenue's name, and the link from the slip's tax code to it.

#include "cashier/barcode/ReaderRun.h"
#include "cashier/barcode/SlipText.h"
#include "data/Organization.h"

namespace orv::cashier {

LinkOutcome BarcodeReader::learnRevenueLink(const LinkInput& input, const ReadingContext& context)
{
    LinkOutcome outcome;
    if (input.revenueText.trimmed().isEmpty())
        return outcome;
    const std::optional<qint64> code = integerOf(input.revenueText);
    const std::optional<RevenueRow> revenue = code ? m_lookups.revenue(*code) : std::nullopt;
    if (!revenue) {
        m_prompter.error(readerText::revenueNotRegistered);
        outcome.lookup = RevenueLookup::NotFound;
        outcome.focus = FocusTarget::RevenueField;
        return outcome;
    }
    outcome.lookup = RevenueLookup::Found;
    outcome.revenue = *revenue;
    const QString barcode = input.barcodeText.trimmed();
    if (context.operation == SlipOperation::BankSlip ||
        Organization(context.orgCode()).revenueFromSlipCode() || barcode.isEmpty() ||
        Organization(barcode.mid(15, 4)).isUnchargedSlipOrigin())
        return outcome;
    linkRevenue(input, context, outcome);
    return outcome;
}

// The link is looked for under this organization and the tax field, and written under the slip's
// organization and tax code. Tax texts that are not numbers (typed by hand) leave the links alone.
void BarcodeReader::linkRevenue(const LinkInput& input, const ReadingContext& context, LinkOutcome& outcome)
{
    const bool clientVariant = context.screen == EntryScreen::ClientVariant;
    const std::optional<qint64> taxField = integerOf(input.taxField);
    const std::optional<qint64> slipTax = integerOf(input.slipTaxCode);
    if (!taxField || !slipTax)
        return;
    const std::optional<QString> guide = clientVariant ? std::optional(input.guideCode) : std::nullopt;
    const auto existing = m_lookups.linkedRevenue(context.orgCode(), *taxField, input.debtKind, guide);
    const qint64 revenue = outcome.revenue.code;
    if (!existing) {
        // The standard screen links slips without a numbered guide: six zeros, as the other screen stores.
        m_lookups.insertLink(input.slipOrgCode, *slipTax, input.debtKind, revenue,
                             clientVariant ? input.guideCode : QStringLiteral("000000"));
        outcome.change = LinkChange::Inserted;
    } else if (!clientVariant) {
        m_lookups.updateLink(input.slipOrgCode, *slipTax, input.debtKind, revenue);
        outcome.change = LinkChange::Updated;
    } else {
        m_prompter.error(
            QStringLiteral("Não é possível alterar a vinculação deste tributo à receita especificada."));
        outcome.revenue = *existing;
        outcome.change = LinkChange::Refused;
        outcome.focus = FocusTarget::ChargedField;
    }
}

} // namespace orv::cashier
