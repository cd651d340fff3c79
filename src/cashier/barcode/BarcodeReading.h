#pragma once

#include "cashier/barcode/BarcodeCheck.h"
#include "cashier/charges/Charges.h"
#include "common/Money.h"
#include "data/SessionSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orv::cashier {

// The two operations that read a code: "CB" (FEBRABAN collection code) and "BB" (bank slip).
enum class SlipOperation
{
    Collection,
    BankSlip
};
QString operationCode(SlipOperation operation);

// Organizations 3248, 0392 and 0777 work in the client-variant entry screen, every other in the standard one.
EntryScreen entryScreenFor(const QString& orgCode);

// Which group of the slip-detail fields a reading writes (besides due date, value and currency):
// Tax: identification, unit, tax, sub-tax, instalment and year (EdtIdentTributo ... EdtAnoTributo);
// Guide: guide number, guide year and system code (EdtNumeroGuia, EdtAnoGuia, EdtCodigoSistema) plus the
// tax field. The fields of the other group are left as they are.
enum class FieldGroup
{
    Tax,
    Guide
};

// What a slip's code yields. The texts are what the screen fields show; a field the reading leaves empty is
// an empty text.
struct BarcodeReading
{
    QString slipOrgCode; // compared with orgCode; linkage key; cla_empresa
    QString slipTaxCode; // linkage key (the tax code as finally read)
    int debtKind = 0;    // tr_tipo: 1 ordinary, 3 debt in UF, 5 numbered guide, 40, 51
    QString
        guideCode;  // tr_guia of the client-variant screen: positions 37-42 under marker "96", else "000000"
    QString layout; // "RI" or "GN"; empty: the layout stays as it is
    QDate dueDate;  // DateEdtVencimento; invalid when the digits make no date
    Money value;    // CurrencyEdtValor, as printed on the slip
    Currency currency = Currency::Real;    // CbboxMoeda: what the charges are worked out in
    Currency valueFormat = Currency::Real; // how CurrencyEdtValor shows the value: two or four decimals
    FieldGroup fields = FieldGroup::Tax;
    QString identification, unit, tax, subTax, instalment, year;
    QString guideNumber, guideYear, systemCode;
    // Bank slips: "Nosso nº" and "Cód. Cedente", shown in the guide-number and system-code fields.
    QString ourNumber, payeeCode;
    // Organization 3248: the revenue the code decided and the class read from positions 28-29, which every
    // later run of the charge computation needs again.
    int chargeRevenue = 0;
    int revenueClass = 0;
};

// What the reading needs of the entry screen and the session.
struct ReadingContext
{
    EntryScreen screen = EntryScreen::Standard;
    SlipOperation operation = SlipOperation::Collection;
    ChargeParameters parameters; // orgCode, ufValue, rates
    int currentYear = 0;
    QString paidBarcodeFlag; // "S": warn about codes already paid
    QDate batchDate;
    QDateTime now;
    Currency currencyCombo = Currency::Real; // a bank slip leaves the currency combo as it is
    bool entryBeingEdited = false;           // BtnSalvar enabled: a collection code is not read again

    const QString& orgCode() const { return parameters.orgCode; }
    QDate today() const { return now.date(); }

    // The session's values, the screen of its organization.
    static ReadingContext from(const SessionSettings& session, SlipOperation operation,
                               const QDate& batchDate, const QDateTime& now);
};

// Where the screen puts the focus afterwards.
enum class FocusTarget
{
    Unchanged,     // where Enter put it: the control after the bar-code field
    BarcodeField,  // EdtCodigoBarras
    MovementCombo, // CbboxMovimento
    DueDateField,  // DateEdtVencimento
    ValueField,    // CurrencyEdtValor
    RevenueField,  // CbEdtReceita
    ChargedField,  // CurrencyEdtValorLancado, with the entry panel on its first page
};

enum class ReadingEnd
{
    Ignored, // an entry being edited is not read again from a collection code: nothing changes
    // Empty field: new-entry reset (layout of the operation, fields cleared, due date today); the
    // invalid-code message of the operation has been shown and the focus goes back to the bar-code field.
    EntryCleared,
    InvalidCode, // the check digits refused it (message shown): nothing changes, focus to the bar-code field
    Read,        // write `reading`, then the amounts and the revenue below
    // A new-entry reset: every field cleared, currency R$, due date today, and the state values slipOrgCode,
    // slipTaxCode, debtKind and guideCode cleared.
    EntryReset,
    // As EntryReset, and also: batch summary refreshed, panels re-enabled, edit button disabled, the six
    // pairs of diverseRevenues zeroed.
    EntryAbandoned,
    // A bank slip this organization does not take (message shown); handled as EntryAbandoned.
    NotForThisOrganization,
};

struct RevenueRow
{
    qint64 code = 0;
    QString name;
    bool operator==(const RevenueRow&) const = default;
};

enum class RevenueLookup
{
    NotDone,  // CbEdtReceita and LblReceita are left as they are
    Found,    // CbEdtReceita := code, LblReceita := name
    NotFound, // both emptied (the message was shown)
};

// Everything the screen does after Enter in the bar-code field. Messages and questions have already been
// shown through the Prompter; the screen applies the rest in this order: the end (write `reading`, or reset),
// the charged amount, the four amounts, the revenue, the focus.
struct ReadingOutcome
{
    ReadingEnd end = ReadingEnd::Ignored;
    FocusTarget focus = FocusTarget::Unchanged;
    BarcodeReading reading; // meaningful when end is Read
    // The amount set into CurrencyEdtValorLancado before the computation; nullopt leaves it as it is.
    std::optional<Money> charged;
    // The computation ran and gave these (charged, correction, fine, interest); nullopt: it did not run, or
    // it failed and its message was shown, and those four fields are left as they are.
    std::optional<Charges> charges;
    RevenueLookup revenueLookup = RevenueLookup::NotDone;
    RevenueRow revenue;

    // Set whenever the check digits passed. `barcode` is the code as the receipt stores it (cla_barra) and
    // as the screen shows it from then on in EdtCodigoBarras: a collection slip's typed line becomes its
    // 44-digit code; a bank slip stays as it was given.
    QString barcode;
    SlipForm form = SlipForm::BarCode;
    CheckRule checkRule = CheckRule::Modulo10; // of the general digit; a bank slip's typed line: its fields

    bool read() const { return end == ReadingEnd::Read; }
};

// What leaving the revenue field (CbEdtReceita) needs.
struct LinkInput
{
    QString revenueText; // CbEdtReceita
    QString barcodeText; // EdtCodigoBarras
    QString taxField;    // EdtTributo
    // The state values the last reading left.
    QString slipOrgCode;
    QString slipTaxCode;
    int debtKind = 0;
    QString guideCode;
};

enum class LinkChange
{
    None,
    Inserted,
    Updated,
    Refused, // client-variant screen: the tax already has a link, which was put back
};

struct LinkOutcome
{
    // NotDone: empty field, LblReceita emptied. Found: LblReceita := revenue.name. NotFound: "Receita não
    // cadastrada." was shown, LblReceita emptied, focus back to the field.
    RevenueLookup lookup = RevenueLookup::NotDone;
    RevenueRow revenue; // Refused: the linked revenue, written back into CbEdtReceita and LblReceita
    LinkChange change = LinkChange::None;
    FocusTarget focus = FocusTarget::Unchanged;
};

} // namespace orv::cashier
