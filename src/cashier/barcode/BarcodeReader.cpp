/*
 * Runs one reading of a slip code. read trims the text into a Run, checks the code, interprets it
 * by operation and organization, then looks for earlier payments. Each step writes into the Run's
 * outcome and can end the run early. invalidCode replaces the text with the accepted code.
 * computeCharges and findLinkedRevenue fill in the amounts, the revenue and the focus, and
 * confirmOrAbandon ends the entry when a question is declined. Every message goes through the
 * Prompter.
 */
#include "cashier/barcode/BarcodeReader.h"

#include "cashier/barcode/BarcodeCheck.h"
#include "cashier/barcode/ReaderRun.h"
#include "cashier/barcode/SlipText.h"
#include "data/Organization.h"

namespace orv::cashier {

QString operationCode(SlipOperation operation)
{
    // Any operation other than BankSlip gives "CB".
    return operation == SlipOperation::BankSlip ? QStringLiteral("BB") : QStringLiteral("CB");
}

EntryScreen entryScreenFor(const QString& orgCode)
{
    return Organization(orgCode).isClientVariant() ? EntryScreen::ClientVariant : EntryScreen::Standard;
}

ReadingContext ReadingContext::from(const SessionSettings& session, SlipOperation operation,
                                    const QDate& batchDate, const QDateTime& now)
{
    // currencyCombo and entryBeingEdited keep their defaults here; the screen sets them
    // afterwards.
    ReadingContext context;
    context.screen = entryScreenFor(session.orgCode);
    context.operation = operation;
    context.parameters = ChargeParameters::from(session);
    context.currentYear = session.currentYear;
    context.paidBarcodeFlag = session.paidBarcodeFlag;
    context.batchDate = batchDate;
    context.now = now;
    return context;
}

QString guideCodeOf(const QString& code)
{
    // Marker "96" in positions 41-42 selects the six digits in positions 37-42, marker included.
    // Any other code gives "000000".
    return slipDigits(code, 41, 42) == u"96" ? slipDigits(code, 37, 42) : QStringLiteral("000000");
}

BarcodeReader::BarcodeReader(BarcodeLookups& lookups, ChargeLookups& chargeLookups, Prompter& prompter)
    : m_lookups(lookups), m_chargeLookups(chargeLookups), m_prompter(prompter)
{
}

ReadingOutcome BarcodeReader::read(const QString& barcodeText, const ReadingContext& context)
{
    // The trimmed text decides emptiness and feeds the later steps. The check itself still
    // receives the raw field text.
    Run run{barcodeText.trimmed(), context, {}};
    const bool collection = context.operation == SlipOperation::Collection;
    // The check runs only to show the operation's invalid-code message; its InvalidCode end is
    // then overwritten with EntryCleared.
    if (run.text.isEmpty() && !context.entryBeingEdited) {
        // The empty field asks for a new entry; the check then refuses the empty code, as it always has.
        invalidCode(run, barcodeText);
        run.outcome.end = ReadingEnd::EntryCleared;
        return run.outcome;
    }
    // An empty field while an entry is being edited reaches this point and ends as InvalidCode.
    if (invalidCode(run, barcodeText))
        return run.outcome;
    // The code was checked and its barcode and form were recorded, but end stays at its default,
    // Ignored.
    if (collection && context.entryBeingEdited)
        return run.outcome; // Ignored
    interpret(run);
    if (run.ended())
        return run.outcome;
    // Only one paid check runs. A client-variant collection reading skips the first branch and can
    // only reach the paid-barcode check.
    if (collection && !run.clientVariant() && Organization(run.orgCode()).checksPaidTaxes())
        checkPaidTaxes(run);
    else if (run.clientVariant() && context.paidBarcodeFlag == u"S")
        checkPaidBarcode(run);
    return run.outcome;
}

// A 44-digit code is checked on the field's text as it stands: blanks around it refuse it. A collection
// slip's typed line may come with the blanks, dots and hyphens it is printed with; from here on the reading
// goes on with its 44-digit code.
bool BarcodeReader::invalidCode(Run& run, const QString& fieldText)
{
    // Returning false means "not invalid", so the caller goes on with run.text set to the accepted
    // code.
    auto accept = [&run](const QString& code, SlipForm form, CheckRule rule) {
        run.text = code;
        run.outcome.barcode = code;
        run.outcome.form = form;
        run.outcome.checkRule = rule;
        return false;
    };
    QString message;
    if (run.context.operation == SlipOperation::Collection) {
        // For a collection slip, a valid typed line comes back as its 44-digit code, and that code
        // replaces run.text.
        const CollectionCodeCheck check = checkCollectionText(fieldText);
        if (check.valid)
            return accept(check.code, check.form, check.rule);
        message = QStringLiteral("Código de barras inválido [Febraban]");
        // wrongField is non-zero only for a typed line whose field digit failed, so the message
        // names that field, 1 to 4.
        if (check.wrongField)
            message += QStringLiteral("\rDígito verificador do campo %1 não confere.").arg(check.wrongField);
    } else {
        // The raw field length picks the form: 44 means a bar code, recorded as modulo 11; 47
        // means a typed line, recorded as modulo 10.
        if (fieldText.size() == 44 && validateBankSlip(fieldText, bankSlipBarcodeForm))
            return accept(run.text, SlipForm::BarCode, CheckRule::Modulo11);
        if (fieldText.size() == 47 && validateBankSlip(fieldText, bankSlipTypedLineForm))
            return accept(run.text, SlipForm::TypedLine, CheckRule::Modulo10);
        message = QStringLiteral("Código de barras inválido [Boleto Bancário]");
    }
    m_prompter.error(message);
    run.end(ReadingEnd::InvalidCode, FocusTarget::BarcodeField);
    return true;
}

void BarcodeReader::interpret(Run& run)
{
    // end is set to Read first, so the interpreting steps only call run.end when the reading stops
    // some other way.
    run.outcome.end = ReadingEnd::Read;
    if (run.context.operation == SlipOperation::BankSlip)
        readBankSlip(run); // a bank slip is never read as a collection code, organization 3248 included
    else if (Organization(run.orgCode()).revenueFromSlipCode())
        readOrg3248(run);
    else
        readCollectionCode(run);
}

bool BarcodeReader::computeCharges(Run& run)
{
    const BarcodeReading& r = run.reading();
    const ChargeInput input{run.context.screen,   r.dueDate,     r.value,
                            r.currency,           r.slipOrgCode, r.debtKind,
                            int(r.chargeRevenue), r.revenueClass};
    const ChargeResult result =
        orv::cashier::computeCharges(input, run.context.parameters, m_chargeLookups, run.context.now);
    if (result.ok()) {
        run.outcome.charges = result.charges;
        return true;
    }
    m_prompter.error(chargeFailureText(result.failure));
    // Only a missing index ends the entry. Any other failure returns true, so the reading goes on
    // with charges left empty and the focus on the due date.
    if (result.failure == ChargeFailure::MissingIndex) {
        run.end(ReadingEnd::EntryReset, FocusTarget::MovementCombo);
        return false;
    }
    run.outcome.focus = FocusTarget::DueDateField;
    return true;
}

void BarcodeReader::findLinkedRevenue(Run& run)
{
    const BarcodeReading& r = run.reading();
    // The guide code narrows the link search only on the client-variant screen.
    const std::optional<QString> guide = run.clientVariant() ? std::optional(r.guideCode) : std::nullopt;
    // A tax code that is not a number converts to 0 and is looked up as tax 0.
    const auto revenue =
        m_lookups.linkedRevenue(r.slipOrgCode, r.slipTaxCode.toLongLong(), r.debtKind, guide);
    if (!revenue) {
        m_prompter.error(readerText::noLinkedRevenue);
        run.outcome.revenueLookup = RevenueLookup::NotFound;
        run.outcome.focus = FocusTarget::RevenueField;
        return;
    }
    run.outcome.revenueLookup = RevenueLookup::Found;
    run.outcome.revenue = *revenue;
    run.outcome.focus = FocusTarget::ChargedField;
}

bool BarcodeReader::confirmOrAbandon(Run& run, const QString& text, const QString& title)
{
    // false is the answer the question starts on; a declined question ends the entry and sends the
    // focus back to the bar-code field.
    if (m_prompter.ask(text, title, false))
        return true;
    run.end(ReadingEnd::EntryAbandoned, FocusTarget::BarcodeField);
    return false;
}

} // namespace orv::cashier
