#pragma once

#include "cashier/barcode/BarcodeCheck.h"
#include "cashier/charges/Charges.h"
#include "cashier/receipt/ReceiptTotal.h"
#include "common/Money.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace orv::cashier {

// The drop-downs of the entry form, in their item order; the letters are what the rows store.
enum class Movement
{
    Normal,              // "N"
    Reversal,            // "E": reverses an N receipt
    Registration,        // "R"
    RegistrationReversal // "S": reverses an R receipt
};

enum class Operation
{
    Collection,        // "CB"
    NumberedGuide,     // "GN"
    Payment,           // "PG"
    GeneralReceipt,    // "RG"
    IdentifiedReceipt, // "RI"
    GeneralWithdrawal, // "RT"
    BankSlip           // "BB"
};

enum class PaymentKind
{
    Cash,   // "D"
    Cheque, // "C"
    Both,   // "A"
    Other   // "O"
};

QString letter(Movement movement);
QString code(Operation operation);
QString letter(PaymentKind payment);
std::optional<Movement> movementOf(QStringView letter);
std::optional<Operation> operationOf(QStringView code);
std::optional<PaymentKind> paymentOf(QStringView letter);
inline bool isReversal(Movement m)
{
    return m == Movement::Reversal || m == Movement::RegistrationReversal;
}

// What "[ ESTORNO ]" beside the sequence says of the receipt shown.
enum class ReversalMark
{
    None,
    Reversal, // "[ ESTORNO ]", red
    Reversed  // "[ ESTORNADO ]", blue
};

// The eight amounts of the values panel, in screen order; an empty field is nullopt.
enum class Amount
{
    Launched,
    Correction,
    Fine,
    Interest,
    Discount,
    Extra1,
    Extra2,
    Extra3
};
using AmountFields = std::array<std::optional<Money>, 8>;

// The pages of the slip-detail notebook.
enum class DetailPage
{
    Tax,          // "Tributo"
    Guide,        // "Guia"
    Appropriation // "Dotacao"
};

// The notebook and bar-code field as an operation sets them.
struct OperationLayout
{
    DetailPage page = DetailPage::Tax;
    std::optional<DetailPage> enabledPage = DetailPage::Tax; // nullopt: every page off
    int barcodeLength = collectionFieldMaxLength;
    // A collection code may be typed as its printed 48-digit line, with the blanks, dots and hyphens printed.
    bool acceptsTypedLine = true;
    bool bankSlipLabels = false; // "Nosso nº:" and "Cód. Cedente:" instead of "Nº Guia:" and "Cód. Sistema:"
    bool operator==(const OperationLayout&) const = default;
};

// The layout an operation sets, from the one shown: an operation without a detail page leaves the page shown
// and its captions as they were.
OperationLayout layoutFor(Operation operation, OperationLayout shown);

// The batch panel as typed: the window reads it before every step; the session fills it when it shows a
// batch of the query, and empties it when the panel is freed.
struct BatchFields
{
    QString desk;         // CbEdtCaixa, digits
    QString operatorCode; // CbEdtOperador, digits
    QDate date;           // DateEdtDataLote; invalid when blank or not a date
    bool dateBlank = true;
    bool dateInvalid = false;
    QString deskName;     // LblNomeCaixa
    QString operatorName; // LblNomeOperador
};

// The receipt being typed or shown. The window reads the typed fields into it before every step and shows
// every field from it afterwards; what it only shows (sequence, names, total, change, authentication,
// reversal mark) the session alone sets: the names as it looks them up, the rest from its own state (the
// screen state's) once a step ends.
struct EntryForm
{
    int sequence = 0; // LblCodSequencia; 0 shows nothing
    Movement movement = Movement::Normal;
    QString reversalSequence; // EdtSeqEstorno
    Operation operation = Operation::Collection;
    QString barcode;
    Currency currency = Currency::Real;
    QDate dueDate; // invalid: blank
    QString revenue;
    QString revenueName;
    std::optional<Money> value; // CurrencyEdtValor
    // "Tributo"
    QString identification, unit, tax, subTax, instalment, year;
    // "Guia"
    QString guideNumber, guideYear, systemCode;
    // "Dotacao"
    QString appropriation, appropriationName, commitment, item, bank, cashArticle;
    AmountFields amounts;
    std::optional<Money> paid; // CurrencyEdtValorPago ("Valor Pago" of the client-variant screen)
    PaymentKind payment = PaymentKind::Cash;
    bool paidByPix = false; // shown only: "Pagto em" says "PIX", whatever kind the receipt keeps
    // The client-variant screen's split payment.
    std::optional<Money> cash;   // CurrencyEdtValorDinheiro
    std::optional<Money> cheque; // CurrencyEdtValorCheque

    // How the form is laid out: the detail page of its operation (or of the slip read).
    OperationLayout layout;

    // Shown only: the session's state put here once a step ends.
    std::optional<Money> total;  // LblValorTotal: blue at 0 or more, red below
    std::optional<Money> change; // LblValorTroco
    QString authText;            // LblValAutenticado
    ReversalMark reversalMark = ReversalMark::None;

    Money amount(Amount which) const { return amounts[int(which)].value_or(Money()); }
    void setAmount(Amount which, Money value) { amounts[int(which)] = value; }
    ReceiptValues values() const;
};

} // namespace orv::cashier
