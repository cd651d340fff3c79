#include "cashier/entry/EntryForm.h"

#include "cashier/entry/EntryTexts.h"

namespace orv::cashier {

namespace {

template <typename Enum> std::optional<Enum> indexOf(const QStringList& texts, QStringView text)
{
    const qsizetype index = texts.indexOf(text);
    if (index < 0)
        return std::nullopt;
    return Enum(index);
}

} // namespace

QString letter(Movement movement)
{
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

ReceiptValues EntryForm::values() const
{
    return {amount(Amount::Launched), amount(Amount::Correction), amount(Amount::Fine),
            amount(Amount::Interest), amount(Amount::Discount),   amount(Amount::Extra1),
            amount(Amount::Extra2),   amount(Amount::Extra3)};
}

} // namespace orv::cashier
