// One receipt in the entry session: the slip read, the amounts worked out, the receipt recorded, printed
// and paid, receipts accumulated for one payment, reversals and corrections.

#include "cashier/entry/EntrySession.h"

#include "cashier/barcode/BarcodeReader.h"
#include "cashier/barcode/SlipText.h"
#include "cashier/checkpoint/CheckpointKeeper.h"
#include "cashier/entry/EntryTexts.h"
#include "cashier/printer/Printouts.h"
#include "cashier/receipt/AuthText.h"
#include "cashier/receipt/DigitPadding.h"
#include "common/Clock.h"
#include "common/Format.h"
#include "data/Database.h"
#include "data/SessionSettings.h"

#include <limits>

namespace orv::cashier {

namespace {

const QString orvalis = QStringLiteral("Orvalis");

// An INTEGER column of the receipt takes a number only where it fits: a bank slip's payee code has eleven
// digits, and the slip is recorded all the same, its code kept whole in a text column of its own.
std::optional<qint64> integerColumn(const QString& text)
{
    const std::optional<qint64> value = integerOf(text);
    if (value && (*value > std::numeric_limits<qint32>::max() || *value < std::numeric_limits<qint32>::min()))
        return std::nullopt;
    return value;
}

} // namespace

bool EntrySession::paymentPending() const
{
    return m_phase == EntryPhase::Paying || m_phase == EntryPhase::PayingKind ||
           m_phase == EntryPhase::PayingBlock;
}

void EntrySession::newReceipt()
{
    const Step cashierStep(*this);
    if (settleUnknownOutcome())
        return;
    if (paymentPending() && !finishPaymentForNewReceipt())
        return;
    // A correction is left as Esc leaves it: its question first.
    if (m_phase == EntryPhase::Correcting)
        saveCorrection();
    m_batch.forgetQuery();
    forgetSlip();
    showEntryPage();
    freshReceipt();
}

// Insert while paying finishes the payment as typed, with its own questions; it never drops an amount
// typed, nor stores one nobody typed: with nothing typed the cashier is taken back to the amount.
bool EntrySession::finishPaymentForNewReceipt()
{
    // The kind alone is not a payment: on it with no amount, the cashier goes back to the amount too.
    if (m_form.paid.value_or(Money()) == Money()) {
        if (m_phase == EntryPhase::PayingKind)
            enter(m_accum.blockBeingPaid() ? EntryPhase::PayingBlock : EntryPhase::Paying);
        else
            enter(m_phase);
        return false;
    }
    if (m_phase != EntryPhase::PayingKind) {
        paidLeft();
        if (m_phase != EntryPhase::PayingKind)
            return false; // refused: the amount is typed again
    }
    paymentKindLeft();
    return !paymentPending(); // "Realizar novo lançamento?" answered Não: still paying
}

void EntrySession::setTyping()
{
    enter(EntryPhase::Typing, Cursor::Stays);
    applyReversalRule();
}

// The next receipt, on an empty form due today. Cleared first: a reversal left on the form would otherwise
// keep its panels off.
void EntrySession::freshReceipt()
{
    clearForm();
    enter(EntryPhase::Typing);
    setDueToday();
}

void EntrySession::startPayment(EntryPhase phase)
{
    m_payment.open();
    enter(phase);
}

// ---------------------------------------------------------------------------------------------------------
// The slip

void EntrySession::barcodeEntered()
{
    const Step cashierStep(*this);
    // Organization 0442 reads the code when the field is left, whatever moved the focus.
    if (!m_rules.readsSlipOnLeaving)
        readBarcode();
}

void EntrySession::barcodeLeft()
{
    const Step cashierStep(*this);
    if (m_rules.readsSlipOnLeaving && !m_form.barcode.trimmed().isEmpty() &&
        m_phase != EntryPhase::Correcting)
        readBarcode();
}

ReadingContext EntrySession::readingContext() const
{
    return ReadingContext::from(m_session,
                                m_form.operation == Operation::BankSlip ? SlipOperation::BankSlip
                                                                        : SlipOperation::Collection,
                                m_batch.key().date, Clock::now());
}

void EntrySession::readBarcode()
{
    const bool editing = m_phase == EntryPhase::Correcting;
    if (m_form.operation != Operation::Collection && m_form.operation != Operation::BankSlip) {
        if (m_form.barcode.trimmed().isEmpty() && !editing)
            newEntryReset();
        return;
    }
    ReadingContext context = readingContext();
    context.currencyCombo = m_form.currency;
    context.entryBeingEdited = editing;
    BarcodeReader reader(m_barcodeLookups, m_chargeLookups, m_prompter);
    applyReading(reader.read(m_form.barcode, context));
}

// A fresh entry for the operation and movement chosen: every field cleared, reais, due today.
void EntrySession::newEntryReset()
{
    const Operation operation = m_form.operation;
    const Movement movement = m_form.movement;
    clearForm();
    m_form.operation = operation;
    applyLayout(operation);
    m_form.movement = movement;
    applyReversalRule();
    setDueToday();
}

void EntrySession::writeReading(const BarcodeReading& r)
{
    m_receipt.read(r);
    if (const std::optional<Operation> layout = operationOf(r.layout))
        applyLayout(*layout);
    m_form.dueDate = r.dueDate;
    m_form.currency = r.currency;
    m_form.value = r.value;
    if (r.fields == FieldGroup::Tax) {
        m_form.identification = r.identification;
        m_form.unit = r.unit;
        m_form.tax = r.tax;
        m_form.subTax = r.subTax;
        m_form.instalment = r.instalment;
        m_form.year = r.year;
    } else {
        m_form.guideNumber = r.guideNumber;
        m_form.guideYear = r.guideYear;
        m_form.systemCode = r.systemCode;
        m_form.tax = r.tax;
    }
}

void EntrySession::applyReading(const ReadingOutcome& outcome)
{
    switch (outcome.end) {
    case ReadingEnd::Ignored:
    case ReadingEnd::InvalidCode:
        break;
    case ReadingEnd::Read:
        writeReading(outcome.reading);
        break;
    case ReadingEnd::EntryCleared:
        newEntryReset();
        break;
    case ReadingEnd::EntryReset:
        forgetSlip();
        newEntryReset();
        break;
    case ReadingEnd::EntryAbandoned:
    case ReadingEnd::NotForThisOrganization:
        forgetSlip();
        refreshTotals();
        setTyping();
        newEntryReset();
        m_receipt.forgetDiverse();
        break;
    }
    // A typed line is kept as the code it stands for: that is what the receipt stores and what is read again.
    if (!outcome.barcode.isEmpty())
        m_form.barcode = outcome.barcode;
    if (outcome.charged)
        m_form.setAmount(Amount::Launched, *outcome.charged);
    if (outcome.charges)
        applyCharges(*outcome.charges);
    if (outcome.revenueLookup == RevenueLookup::Found) {
        m_form.revenue = QString::number(outcome.revenue.code);
        m_form.revenueName = outcome.revenue.name;
    } else if (outcome.revenueLookup == RevenueLookup::NotFound) {
        m_form.revenue.clear();
        m_form.revenueName.clear();
    }
    focusTarget(outcome.focus);
}

void EntrySession::applyCharges(const Charges& charges)
{
    m_form.setAmount(Amount::Launched, charges.charged);
    m_form.setAmount(Amount::Correction, charges.correction);
    m_form.setAmount(Amount::Fine, charges.fine);
    m_form.setAmount(Amount::Interest, charges.interest);
    showEntryTotal();
}

void EntrySession::focusTarget(FocusTarget target)
{
    switch (target) {
    case FocusTarget::Unchanged:
        return;
    case FocusTarget::BarcodeField:
        return focus(EntryField::Barcode);
    case FocusTarget::MovementCombo:
        return focus(EntryField::Movement);
    case FocusTarget::DueDateField:
        return focus(EntryField::DueDate);
    case FocusTarget::ValueField:
        return focus(EntryField::Value);
    case FocusTarget::RevenueField:
        return focus(EntryField::Revenue);
    case FocusTarget::ChargedField:
        return focus(EntryField::Charged);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Amounts and revenue

void EntrySession::valueLeft()
{
    const Step cashierStep(*this);
    runCharges();
}

void EntrySession::chargedLeft()
{
    const Step cashierStep(*this);
    // The charged amount is always rebuilt from the value field; a zero only empties the total.
    if (m_form.amount(Amount::Launched) == Money())
        m_receipt.setFormTotal(std::nullopt);
    else
        runCharges();
}

void EntrySession::runCharges()
{
    const ChargeInput input{m_rules.screen,
                            m_form.dueDate,
                            m_form.value.value_or(Money()),
                            m_form.currency,
                            m_form.barcode.mid(15, 4),
                            m_receipt.slip().debtKind};
    const ChargeResult result =
        computeCharges(input, ChargeParameters::from(m_session), m_chargeLookups, Clock::now());
    if (!result.ok()) {
        m_prompter.error(chargeFailureText(result.failure));
        if (result.failure == ChargeFailure::BlankDueDate)
            focus(EntryField::DueDate);
        return;
    }
    applyCharges(result.charges);
}

void EntrySession::revenueLeft()
{
    const Step cashierStep(*this);
    const SlipRead& slip = m_receipt.slip();
    const LinkInput input{m_form.revenue, m_form.barcode, m_form.tax,    slip.orgCode,
                          slip.taxCode,   slip.debtKind,  slip.guideCode};
    BarcodeReader reader(m_barcodeLookups, m_chargeLookups, m_prompter);
    const LinkOutcome outcome = reader.learnRevenueLink(input, readingContext());
    m_form.revenueName = outcome.lookup == RevenueLookup::Found ? outcome.revenue.name : QString();
    focusTarget(outcome.focus);
}

// ---------------------------------------------------------------------------------------------------------
// Recording

// The receipt as the form holds it; the caller gives it its sequence and accumulation columns.
NewReceipt EntrySession::receiptFromForm() const
{
    const EntryForm& f = m_form;
    NewReceipt r;
    r.batch = m_batch.key();
    r.revenue = f.revenue.toLongLong();
    r.operation = code(f.operation);
    r.movement = m_receipt.movementLetter();
    r.barcode = f.barcode;
    r.currency = f.currency == Currency::FiscalUnit ? QStringLiteral("U") : QStringLiteral("R");
    r.dueDate = f.dueDate;
    r.barcodeValue = f.value.value_or(Money());
    r.values = f.values();
    r.total = m_receipt.total();
    r.payment = letter(f.payment);
    r.cheque = f.paid.value_or(Money());
    r.authText = m_receipt.authText();
    r.authDate = Clock::today();
    r.authTime = m_receipt.authTime();
    r.diverse = m_receipt.diverse();
    r.guideNumber = integerOf(f.guideNumber);
    r.guideYear = integerOf(f.guideYear);
    r.guideSystem = integerOf(f.systemCode);
    r.appropriation = integerOf(f.appropriation);
    r.commitment = integerOf(f.commitment);
    r.subCommitment = integerOf(f.item);
    r.payingBank = integerOf(f.bank);
    r.cashArticle = integerOf(f.cashArticle);
    r.identification = integerOf(f.identification);
    r.unit = integerOf(f.unit);
    r.tax = integerOf(f.tax);
    r.subTax = integerOf(f.subTax);
    r.instalment = integerOf(f.instalment);
    r.year = integerOf(f.year);
    r.company = m_session.orgCode;
    r.reversal = integerOf(f.reversalSequence);
    if (f.operation == Operation::BankSlip) {
        // The slip's own number is what reports and the payment-batch file look the slip register up by.
        r.ourNumber = f.guideNumber.trimmed();
        r.payeeCode = f.systemCode.trimmed();
        r.guideNumber = integerColumn(f.guideNumber);
        r.guideSystem = integerColumn(f.systemCode);
    }
    return r;
}

QString EntrySession::authenticationLine(const AuthFields& fields, AuthPurpose purpose) const
{
    if (m_rules.screen == EntryScreen::ClientVariant)
        return clientVariantAuthText(m_session.orgCode, fields, purpose);
    return cashier::authText(fields);
}

void EntrySession::completeReceipt(NewReceipt& receipt)
{
    // The accumulation changes only once the receipt is stored.
    m_accum.fillColumns(receipt, m_receipt.total());
}

void EntrySession::receiptStored()
{
    m_accum.recorded(true, m_receipt.total());
}

void EntrySession::recordReceipt()
{
    const Step cashierStep(*this);
    if (!m_rules.recordingFailureTold)
        return recordFromForm();
    auto tell = [this](const QString& detail) {
        m_prompter.error(QStringLiteral("Não foi possível gravar.\r\rOcorreu o seguinte erro:\r") + detail,
                         QStringLiteral("Atenção"));
    };
    try {
        recordFromForm();
    } catch (const DatabaseError& error) {
        tell(error.message());
    } catch (const std::exception& error) {
        tell(QString::fromLocal8Bit(error.what()));
    }
}

void EntrySession::recordFromForm()
{
    if (settleUnknownOutcome())
        return;
    if (m_form.revenue.isEmpty()) {
        m_prompter.error(QStringLiteral("É necessário informar o código da receita."));
        focus(EntryField::Revenue);
        return;
    }
    computeEntryTotal();
    m_receipt.clearAuthentication();
    if (!m_prompter.ask(QStringLiteral("Confirma a autenticação?"), orvalis, true))
        return declineRecording();

    const BatchKey key = m_batch.key();
    const int sequence = m_receipts.nextSequence(key);
    const QTime now = Clock::time();
    const QString movement = letter(m_form.movement);
    const AuthFields auth{m_session.orgAcronym,
                          key,
                          now,
                          sequence,
                          movement,
                          m_receipt.total(),
                          m_receipts.revenueAcronym(m_form.revenue.toLongLong())};
    m_receipt.authenticated(movement, formatTime(now), authenticationLine(auth, AuthPurpose::Recording));
    NewReceipt receipt = receiptFromForm();
    receipt.sequence = sequence;
    completeReceipt(receipt);
    // A sequence another station took fails here on the key, before anything of the session changes: the
    // payment and the accumulation's end still write to the last receipt this station stored.
    try {
        m_receipts.insert(receipt);
    } catch (const DatabaseError& error) {
        // Cut off with the insert or its commit on the way: stored or not, only a look-up can tell.
        if (error.isConnectionLost())
            m_receipt.setUnsettled(receipt);
        if (!error.isUniqueViolation())
            throw;
        m_receipt.clearAuthentication();
        m_prompter.error(entryText::sequenceTaken);
        return;
    }
    m_receipt.stored(sequence);
    // Stored: whatever stops the printing from here on, the receipt is there to be paid.
    enter(EntryPhase::Paying, Cursor::Stays);
    receiptStored();

    reload(ReloadMode::AfterRecording, {sequence});
    if (const std::optional<Row> row = currentReceipt())
        m_output.log(*row);
    recordingPasses();
    m_receipt.forgetDiverse();
}

bool EntrySession::settleUnknownOutcome()
{
    if (!m_receipt.unsettled())
        return false;
    const NewReceipt receipt = *m_receipt.unsettled();
    // Still unreachable: this throws again and the receipt stays to be looked up.
    const std::optional<Row> stored = m_receipts.receipt(receipt.batch, receipt.sequence);
    m_receipt.settled();
    if (!stored || stored->toString(u"cla_autenticacao") != receipt.authText ||
        stored->toString(u"cla_hora_aut") != receipt.authTime) {
        m_prompter.warning(entryText::receiptNotStored);
        return false;
    }
    // Stored before the connection dropped: the recording goes on from there, never twice.
    m_prompter.warning(entryText::receiptStoredBeforeDrop.arg(receipt.sequence, 5, 10, QLatin1Char('0')));
    m_receipt.authenticated(receipt.movement, receipt.authTime, receipt.authText);
    m_receipt.setTotal(receipt.total);
    m_receipt.stored(receipt.sequence);
    enter(EntryPhase::Paying, Cursor::Stays);
    receiptStored();
    reload(ReloadMode::AfterRecording, {receipt.sequence});
    if (const std::optional<Row> row = currentReceipt())
        m_output.log(*row);
    recordingPasses();
    m_receipt.forgetDiverse();
    return true;
}

void EntrySession::recordingPasses()
{
    // Two copies without asking, at most two more on request, then the feed. Once the printer has failed
    // no further copy is offered: none could be printed, and Alt+F9 prints it again.
    if (!authenticate(u"CF") || !authenticate(u"CF"))
        return finishRecording(true);
    if (!m_prompter.ask(m_rules.thirdCopyQuestion, orvalis, false)) {
        authenticate(u"A");
        return finishRecording(true);
    }
    if (!authenticate(u"CF"))
        return finishRecording(false);
    const bool fourthCopy = m_prompter.ask(m_rules.fourthCopyQuestion, orvalis, false);
    if (!fourthCopy || authenticate(u"CF"))
        authenticate(u"A");
    finishRecording(false);
}

void EntrySession::finishRecording(bool dueDateToday)
{
    if (!m_accum.on()) {
        startPayment();
    } else {
        setTyping();
        clearForm();
        focusMovement();
    }
    if (dueDateToday)
        setDueToday();
}

void EntrySession::declineRecording()
{
    m_accum.recorded(false, m_receipt.total());
    freshReceipt();
    m_receipt.forgetDiverse();
}

void EntrySession::reprintAuthentication()
{
    const Step cashierStep(*this);
    if (m_prompter.ask(QStringLiteral("Deseja realmente efetuar a autenticação?"), orvalis, true))
        m_output.authenticate(m_receipt.shownAuthentication(), u"CFA");
}

// ---------------------------------------------------------------------------------------------------------
// Change and payment

void EntrySession::paidLeft()
{
    const Step cashierStep(*this);
    if (m_phase != EntryPhase::Paying && m_phase != EntryPhase::PayingBlock)
        return;
    // Worked out against the accumulation just ended, or the receipt alone; none while one runs.
    Money change;
    const Money paid = m_form.paid.value_or(Money());
    if (const std::optional<Money> owed = m_accum.owed(m_receipt.total()); paid != Money() && owed)
        change = paid - *owed;
    m_payment.take(change);
    if (change < Money() && !m_prompter.ask(entryText::paidBelowTotal, orvalis, false)) {
        m_form.paid = Money();
        m_payment.refuse();
        enter(m_phase);
        return;
    }
    enter(EntryPhase::PayingKind);
}

void EntrySession::paymentKindLeft()
{
    const Step cashierStep(*this);
    if (m_phase != EntryPhase::PayingKind)
        return;
    if (!m_prompter.ask(QStringLiteral("Realizar novo lançamento?"), orvalis, true)) {
        enter(m_accum.blockBeingPaid() ? EntryPhase::PayingBlock : EntryPhase::Paying);
        return;
    }
    m_receipts.storePayment(m_batch.key(), m_receipt.sequence(), letter(m_form.payment),
                            m_payment.changeOrZero(), m_form.paid.value_or(Money()));
    paymentStored();
}

void EntrySession::paymentStored()
{
    forgetSlip();
    reload(ReloadMode::AfterRecording, {m_receipt.sequence()});
    freshReceipt();
    m_accum.paid();
    m_receipt.setTotal(Money());
}

// ---------------------------------------------------------------------------------------------------------
// Accumulation (F9)

void EntrySession::toggleAccumulation()
{
    const Step cashierStep(*this);
    if (m_batchFields.desk.isEmpty() || m_batchFields.operatorCode.isEmpty() || m_batchFields.dateBlank ||
        m_batch.situation() != BatchSituation::Open) {
        m_prompter.error(QStringLiteral("Não é possível iniciar o acúmulo. Verifique se a situação\rdo lote "
                                        "está 'ABERTO' ou se existe valor a acumular."));
        return;
    }
    if (!m_accum.on() && !m_accum.started()) {
        print(accumulationStartMark());
        m_accum.start();
        return;
    }
    if (!m_accum.on())
        return;
    // Worked out on a copy: a refused write leaves the accumulation to be ended again.
    const Accumulation::Ending ending = m_accum.ending();
    print(accumulationEndMark(ending.total, ending.withReceipts() ? AccumulationEnd::WithReceipts
                                                                  : AccumulationEnd::Empty));
    if (ending.withReceipts())
        payAccumulation(ending);
    m_accum.end(ending);
}

AccumulationShown EntrySession::accumulationShown() const
{
    return m_accum.shown();
}

// The accumulation's receipts are paid at once: the last stored one carries the count and the total.
void EntrySession::payAccumulation(const Accumulation::Ending& ending)
{
    if (ending.mark == Accumulation::Mark::Stored) {
        m_receipts.closeAccumulation(m_batch.key(), m_receipt.sequence(), ending.receipts, ending.total);
        reload(ReloadMode::AfterRecording, {m_receipt.sequence()});
        startPayment(EntryPhase::PayingBlock);
    } else if (ending.mark == Accumulation::Mark::Declined) {
        setTyping();
        applyLayout(Operation::Collection);
        m_receipt.forgetValueFormat();
        focusMovement();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Reversal

void EntrySession::reversalSequenceLeft()
{
    const Step cashierStep(*this);
    const QString typed = m_form.reversalSequence;
    if (typed.isEmpty())
        return;
    const int sequence = typed.toInt();
    const Movement movement = m_form.movement;
    m_receipt.setTotal(Money());
    const std::optional<Row> row = m_receipts.gridRow(m_batch.key(), sequence);
    if (!row) {
        m_prompter.error(QStringLiteral("Registro não encontrado."));
        clearForm();
        reloadRowsUnordered();
        setTyping();
        setDueToday();
        focusMovement();
        return;
    }
    if (!row->isNull(u"cla_estorno")) {
        m_prompter.error(QStringLiteral("Este registro já foi estornado."));
        showAfterReversal(sequence);
        return;
    }
    const QString stored = row->toString(u"cla_movimento");
    if ((movement == Movement::Reversal && stored != u"N") ||
        (movement == Movement::RegistrationReversal && stored != u"R")) {
        // The stored receipt shown under the cashier's own choice, which is what must change.
        clearForm();
        showReceipt(*row);
        m_form.movement = movement;
        m_form.reversalSequence = typed;
        m_prompter.error(
            movement == Movement::Reversal
                ? QStringLiteral("Não é possível realizar o estorno. O tipo de movimento NÃO é "
                                 "'N - Normal'.\rEste registro só pode ser estornado como 'S - "
                                 "Estorno de Registro'. Verifique.")
                : QStringLiteral("Não é possível realizar o estorno. O tipo de movimento NÃO é "
                                 "'R - Registro'.\rEste registro só pode ser estornado como 'E - "
                                 "Estorno'. Verifique."));
        focus(EntryField::Movement);
        return;
    }
    if (!isReversal(movement))
        return;
    // The receipt to reverse, under the reversal's movement.
    clearForm();
    showReceipt(*row);
    m_form.movement = movement;
    m_form.reversalSequence = typed;
    m_form.dueDate = row->toDate(u"cla_data");
    if (!m_prompter.ask(QStringLiteral("Deseja realmente estornar este registro?"), orvalis, true)) {
        showAfterReversal(sequence);
        return;
    }
    reverse(movement, sequence);
}

// The plain reload, the typed receipt shown and nothing to type.
void EntrySession::showAfterReversal(int sequence)
{
    reloadRowsUnordered();
    m_rows.select(m_rows.find(sequence));
    if (const std::optional<Row> row = currentReceipt()) {
        clearForm();
        showReceipt(*row);
    }
    setViewing();
}

void EntrySession::reverse(Movement movement, int reversedSequence)
{
    const BatchKey key = m_batch.key();
    const int sequence = m_receipts.nextSequence(key);
    const std::optional<Row> original = m_receipts.receipt(key, reversedSequence);
    if (!original)
        return showAfterReversal(reversedSequence);
    const Money total = original->toMoney(u"cla_vr_total");
    const QTime now = Clock::time();
    const AuthFields auth{m_session.orgAcronym,
                          key,
                          now,
                          sequence,
                          letter(movement),
                          total,
                          m_receipts.revenueAcronym(m_form.revenue.toLongLong())};
    const QString line = authenticationLine(auth, AuthPurpose::Reversal);
    // Both writes or neither: a reversal never stands beside an original that still looks unreversed.
    try {
        m_receipts.insertReversal(reversalRow(*original, sequence, movement, line, formatTime(now)),
                                  reversedSequence);
    } catch (const DatabaseError& error) {
        if (!error.isUniqueViolation())
            throw;
        m_prompter.error(entryText::sequenceTaken);
        return;
    }
    m_receipt.stored(sequence);
    m_receipt.authenticated(letter(movement), formatTime(now), line);
    m_receipt.setTotal(total);
    reversalStored(*original, total);

    reload(ReloadMode::AfterRecording, {sequence, reversedSequence});
    if (const std::optional<Row> row = currentReceipt())
        m_output.log(*row);
    reversalPasses(movement == Movement::Reversal, reversedSequence);
}

NewReceipt EntrySession::reversalRow(const Row& original, int sequence, Movement movement,
                                     const QString& line, const QString& time) const
{
    return reversalOf(original, sequence, letter(movement), letter(m_form.payment), line, time);
}

void EntrySession::reversalStored(const Row&, Money total)
{
    m_accum.reversed(total);
}

void EntrySession::reversalPasses(bool normal, int reversedSequence)
{
    // A normal receipt's reversal prints the authentication position first, a registration's the other.
    const QStringView pair = normal ? u"CF" : u"FC";
    const QString done =
        QStringLiteral("Registro nº ") + atLeastDigits(reversedSequence, 5) + QStringLiteral(" estornado!");
    bool printing = authenticate(pair);
    if (!normal)
        m_prompter.warning(done);
    printing = printing && authenticate(pair);
    if (normal)
        m_prompter.warning(done);
    // Once the printer has failed no further copy is offered.
    bool declined = false;
    for (int pass = 3; printing && !declined && pass <= 4; ++pass) {
        declined = !m_prompter.ask(pass == 3 ? m_rules.thirdCopyQuestion : m_rules.fourthCopyQuestion,
                                   orvalis, false);
        if (declined)
            authenticate(u"A");
        else
            printing = authenticate(pair);
    }
    finishReversal();
}

void EntrySession::finishReversal()
{
    // The reversal is paid whether or not a fourth copy was printed.
    if (m_rules.reversalsPaid)
        startPayment();
    else
        freshReceipt();
}

// ---------------------------------------------------------------------------------------------------------
// Correction

void EntrySession::startCorrection()
{
    const Step cashierStep(*this);
    // The receipt on the form, not the grid's current row: browsing the grid does not change what is shown.
    const int shown = m_rows.find(m_receipt.shownSequence());
    const bool reversed = shown >= 0 && !m_rows.rows()[shown].isNull(u"cla_estorno");
    if (!batchSet() || m_receipt.shownAuthentication().isEmpty() || reversed)
        return;
    showEntryPage();
    enter(EntryPhase::Correcting);
}

void EntrySession::saveCorrection()
{
    const Step cashierStep(*this);
    // The receipt as stored, not as the form shows it: its sequence, and the operation it was recorded with.
    const std::optional<Row> stored = m_receipt.shown();
    if (!batchSet() || !stored || stored->toString(u"cla_autenticacao").isEmpty())
        return;
    const int sequence = int(stored->toInt(u"cla_sequencia"));
    const Operation operation = storedOperation(*stored);
    if (m_prompter.ask(QStringLiteral("Deseja realmente salvar as alterações efetuadas?"), orvalis, true)) {
        Correction correction;
        correction.barcode = m_form.barcode;
        auto take = [&correction](CorrectionPanel panel, std::initializer_list<QString> fields) {
            correction.panel = panel;
            int i = 0;
            for (const QString& field : fields)
                correction.fields[i++] = integerOf(field);
        };
        const EntryForm& f = m_form;
        // The detail page of the receipt's operation is the one corrected; without one, the bar code.
        if (const std::optional<DetailPage> page = layoutFor(operation, {}).enabledPage) {
            switch (*page) {
            case DetailPage::Tax:
                take(CorrectionPanel::Tax, {f.identification, f.unit, f.tax, f.subTax, f.instalment, f.year});
                break;
            case DetailPage::Guide:
                take(CorrectionPanel::Guide, {f.guideNumber, f.guideYear, f.systemCode});
                if (operation == Operation::BankSlip) {
                    correction.fields[0] = integerColumn(f.guideNumber);
                    correction.fields[2] = integerColumn(f.systemCode);
                    // One stored before it had columns of its own keeps them empty unless its numbers change.
                    auto shown = [&stored](const char16_t* column) {
                        const std::optional<qint64> value = stored->optInt(column);
                        return value ? QString::number(*value) : QString();
                    };
                    const bool ownColumns =
                        !stored->isNull(u"cla_nossonro") || !stored->isNull(u"cla_codcedente");
                    if (ownColumns || f.guideNumber.trimmed() != shown(u"cla_nro_guia") ||
                        f.systemCode.trimmed() != shown(u"cla_sis_guia"))
                        correction.bankSlip =
                            Correction::BankSlip{f.guideNumber.trimmed(), f.systemCode.trimmed()};
                }
                break;
            case DetailPage::Appropriation:
                take(CorrectionPanel::Appropriation,
                     {f.appropriation, f.commitment, f.item, f.bank, f.cashArticle});
                break;
            }
        }
        m_receipts.correct(m_batch.key(), sequence, correction);
        // A closed batch takes corrections too: its chain is cited by the next checkpoint.
        if (m_checkpoints)
            m_checkpoints->recorded(m_batch.key());
    }
    reload(ReloadMode::First);
    m_rows.select(m_rows.find(sequence));
    if (const std::optional<Row> row = currentReceipt()) {
        clearForm();
        showReceipt(*row);
    }
    setViewing();
}

// ---------------------------------------------------------------------------------------------------------
// Helper windows: diverse revenues (F8) and paid values (F12)

bool EntrySession::diverseRevenuesEditable() const
{
    return batchSet() && m_batch.situation() == BatchSituation::Open && m_phase != EntryPhase::Viewing &&
           m_phase != EntryPhase::BatchPanel && m_receipt.shownAuthentication().isEmpty();
}

std::optional<DiverseRevenues> EntrySession::storedDiverseRevenues() const
{
    const std::optional<Row> row = currentReceipt();
    if (!row)
        return std::nullopt;
    DiverseRevenues stored{};
    bool any = false;
    for (int n = 0; n < 6; ++n) {
        stored[n] = {int(row->toInt(QStringLiteral("cla_cod%1").arg(n + 1))),
                     row->toMoney(QStringLiteral("cla_val%1").arg(n + 1))};
        any = any || stored[n].code > 0;
    }
    if (!any)
        return std::nullopt;
    return stored;
}

void EntrySession::setDiverseRevenues(const DiverseRevenues& revenues)
{
    const Step cashierStep(*this);
    m_receipt.setDiverse(revenues);
    showEntryTotal();
}

void EntrySession::forgetDiverseRevenues()
{
    m_receipt.forgetDiverse();
}

bool EntrySession::paidValuesAvailable() const
{
    return batchSet() && m_receipt.shownSequence() != 0;
}

void EntrySession::paidValuesRegistered(Money total)
{
    const Step cashierStep(*this);
    if (const std::optional<Row> row = m_receipts.gridRow(batchFieldsKey(), m_receipt.shownSequence()))
        m_rows.select(m_rows.put(*row));
    m_form.paid = total;
    if (m_checkpoints)
        m_checkpoints->recorded(batchFieldsKey());
}

} // namespace orv::cashier
