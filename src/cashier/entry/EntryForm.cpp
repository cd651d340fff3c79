/*
 * Maps the form's enums to the letters and codes stored in rows, and back, by position in the text
 * lists, and works out the notebook and bar-code layout an operation sets. The rows' amounts are
 * gathered here in screen order.
 */
#include "cashier/entry/EntryForm.h"

#include "cashier/entry/EntryTexts.h"

namespace orv::cashier {

namespace {

template <typename Enum> std::optional<Enum> indexOf(const QStringList& texts, QStringView text)
{
    // The list position is the enumerator's value, so each list must follow its enum's order; a
    // text not in the list gives nullopt.
    const qsizetype index = texts.indexOf(text);
    if (index < 0)
        return std::nullopt;
    return Enum(index);
}

} // namespace

QString letter(Movement movement)
{
    // An enumerator past the end of the list gives an empty string rather than failing.
    return movementLetters().value(int(movement));
}

QString code(Operation operation)
{
    return operationCodes().value(int(operation));
}

QString letter(PaymentKind payment)
{
    return paymentLetters().value(int(payment));
}

std::optional<Movement> movementOf(QStringView letter)
{
    return indexOf<Movement>(movementLetters(), letter);
}

std::optional<Operation> operationOf(QStringView code)
{
    return indexOf<Operation>(operationCodes(), code);
}

std::optional<PaymentKind> paymentOf(QStringView letter)
{
    return indexOf<PaymentKind>(paymentLetters(), letter);
}

OperationLayout layoutFor(Operation operation, OperationLayout layout)
{
    switch (operation) {
    case Operation::Collection:
    case Operation::IdentifiedReceipt:
        layout.page = DetailPage::Tax;
        layout.enabledPage = DetailPage::Tax;
        break;
    case Operation::NumberedGuide:
    case Operation::BankSlip:
        layout.page = DetailPage::Guide;
        layout.enabledPage = DetailPage::Guide;
        layout.bankSlipLabels = operation == Operation::BankSlip;
        break;
    case Operation::Payment:
        layout.page = DetailPage::Appropriation;
        layout.enabledPage = DetailPage::Appropriation;
        break;
    case Operation::GeneralReceipt:
    case Operation::GeneralWithdrawal:
        // The page shown and the bank-slip captions are kept from the layout passed in; only the
        // enabled page is cleared.
        layout.enabledPage.reset(); // the page shown stays
        break;
    }
    layout.acceptsTypedLine = operation == Operation::Collection;
    // Collection takes the typed-line length, BankSlip 47, and every other operation 44.
    layout.barcodeLength = layout.acceptsTypedLine            ? collectionFieldMaxLength
                           : operation == Operation::BankSlip ? 47
                                                              : 44;
    return layout;
}

ReceiptValues EntryForm::values() const
{
    // Listed in Amount order; an empty field counts as zero.
    return {amount(Amount::Launched), amount(Amount::Correction), amount(Amount::Fine),
            amount(Amount::Interest), amount(Amount::Discount),   amount(Amount::Extra1),
            amount(Amount::Extra2),   amount(Amount::Extra3)};
}

} // namespace orv::cashier
