// One receipt on the entry screen: the slip read, the amounts worked out, the receipt recorded, printed and
// paid, and receipts accumulated for one payment.

#include "cashier/ULancamentos.h"

#include "cashier/EntryScreenTexts.h"
#include "cashier/ULancReceitasDiversas.h"
#include "cashier/barcode/SlipText.h"
#include "cashier/dailylog/DailyLog.h"
#include "cashier/printer/Printouts.h"
#include "cashier/printer/ReceiptPrinter.h"
#include "cashier/receipt/AuthText.h"
#include "closing/URegistraValoresPagos.h"
#include "closing/UResumoCaixa.h"
#include "common/Clock.h"
#include "common/Format.h"
#include "data/SessionSettings.h"
#include "ui/Edits.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

namespace orv::cashier {

namespace {

// Turns a field's text into an optional number through integerOf, for the optional numeric columns
// of NewReceipt.
std::optional<qint64> integerOrNull(const QLineEdit* edit)
{
    return integerOf(edit->text());
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The slip

void TfrmLancamentos::EdtCodigoBarrasEnter()
{
    // Focus moves on before the code is read, so the reading's own focus target is set last.
    focusNextChild();
    // Organization 0442 reads the code when the field is left, whatever moved the focus.
    if (m_session.orgCode != u"0442")
        readBarcode();
}

void TfrmLancamentos::EdtCodigoBarrasExit()
{
    // For 0442 the code is read on exit only when it is not blank and no edit is under way (Salvar
    // off).
    if (m_session.orgCode == u"0442" && !EdtCodigoBarras->text().trimmed().isEmpty() &&
        !BtnSalvar->isEnabled())
        readBarcode();
}

void TfrmLancamentos::readBarcode()
{
    const int operation = CbBoxOperacao->currentIndex();
    const bool editing = BtnSalvar->isEnabled();
    // Only operations 0 and 6 read slips. For the others, a blank code outside an edit only resets
    // the entry.
    if (operation != 0 && operation != 6) {
        if (EdtCodigoBarras->text().trimmed().isEmpty() && !editing)
            newEntryReset();
        return;
    }
    // Operation 6 reads a bank slip; operation 0 reads a collection slip.
    ReadingContext context =
        ReadingContext::from(m_session, operation == 6 ? SlipOperation::BankSlip : SlipOperation::Collection,
                             m_batchDate, Clock::now());
    // Currency index 1 means the fiscal unit, and any other index means reais, as in runCharges
    // and receiptFromScreen.
    context.currencyCombo = CbboxMoeda->currentIndex() == 1 ? Currency::FiscalUnit : Currency::Real;
    context.entryBeingEdited = editing;
    BarcodeReader reader(m_barcodeLookups, m_chargeLookups, prompter());
    // Each way a reading ends is turned into screen changes by applyReading.
    applyReading(reader.read(EdtCodigoBarras->text(), context));
}

void TfrmLancamentos::forgetSlip()
{
    // These four values are used by runCharges (the debt kind) and by CbEdtReceitaExit's link
    // learning.
    m_slipOrgCode.clear();
    m_slipTaxCode.clear();
    m_debtKind = 0;
    m_guideCode.clear();
}

// A fresh entry for the operation and movement chosen: every field cleared, reais, due today.
void TfrmLancamentos::newEntryReset()
{
    // Operation and movement are read before clearEntryForm and put back afterwards, so the fresh
    // entry keeps the cashier's choice.
    const int operation = CbBoxOperacao->currentIndex();
    const int movement = CbboxMovimento->currentIndex();
    clearEntryForm();
    CbBoxOperacao->setCurrentIndex(operation);
    // The layout is applied from the restored operation before the movement is set back and the
    // reversal rule applied.
    applyOperationLayout(currentOperation());
    CbboxMovimento->setCurrentIndex(movement);
    applyReversalRule();
    DateEdtVencimento->setDate(Clock::today());
}

void TfrmLancamentos::writeReading(const BarcodeReading& r)
{
    m_slipOrgCode = r.slipOrgCode;
    m_slipTaxCode = r.slipTaxCode;
    m_debtKind = r.debtKind;
    m_guideCode = r.guideCode;
    // An empty layout keeps the layout already applied.
    if (!r.layout.isEmpty())
        applyOperationLayout(r.layout);
    DateEdtVencimento->setDate(r.dueDate);
    // The currency combo index is taken from the enum's value.
    CbboxMoeda->setCurrentIndex(int(r.currency));
    applyValueFormat(r.valueFormat);
    CurrencyEdtValor->setValue(r.value);
    // A Tax reading fills the six tax fields, and any other reading fills the guide fields;
    // EdtTributo is filled in both cases.
    if (r.fields == FieldGroup::Tax) {
        EdtIdentTributo->setText(r.identification);
        EdtUnidTributo->setText(r.unit);
        EdtTributo->setText(r.tax);
        EdtSubTributo->setText(r.subTax);
        EdtParcelaTributo->setText(r.instalment);
        EdtAnoTributo->setText(r.year);
    } else {
        EdtNumeroGuia->setText(r.guideNumber);
        EdtAnoGuia->setText(r.guideYear);
        EdtCodigoSistema->setText(r.systemCode);
        EdtTributo->setText(r.tax);
    }
}

void TfrmLancamentos::applyReading(const ReadingOutcome& outcome)
{
    switch (outcome.end) {
    // These two ends leave the form alone, but the charges, revenue and focus below are still
    // applied.
    case ReadingEnd::Ignored:
    case ReadingEnd::InvalidCode:
        break;
    case ReadingEnd::Read:
        writeReading(outcome.reading);
        break;
    // The slip identifiers survive a cleared entry, while a reset forgets them.
    case ReadingEnd::EntryCleared:
        newEntryReset();
        break;
    case ReadingEnd::EntryReset:
        forgetSlip();
        newEntryReset();
        break;
    // These ends go furthest: the totals are refreshed, typing resumes in reais, edit goes off and
    // the diverse revenues are dropped.
    case ReadingEnd::EntryAbandoned:
    case ReadingEnd::NotForThisOrganization:
        forgetSlip();
        refreshTotals();
        setEntryTyping();
        applyValueFormat(Currency::Real);
        BtnEditar->setEnabled(false);
        newEntryReset();
        m_diverseRevenues = {};
        break;
    }
    // A charged amount is set first; charges, when present, then overwrite it with their own
    // charged value.
    if (outcome.charged)
        CurrencyEdtValorLancado->setValue(*outcome.charged);
    if (outcome.charges)
        applyCharges(*outcome.charges);
    // Any lookup result other than Found or NotFound leaves the revenue fields as they are.
    if (outcome.revenueLookup == RevenueLookup::Found) {
        CbEdtReceita->setText(QString::number(outcome.revenue.code));
        LblReceita->setText(outcome.revenue.name);
    } else if (outcome.revenueLookup == RevenueLookup::NotFound) {
        CbEdtReceita->clear();
        LblReceita->clear();
    }
    setFocusTarget(outcome.focus);
}

void TfrmLancamentos::applyCharges(const Charges& charges)
{
    // The four amounts are written together, then showEntryTotal shows the total from them.
    CurrencyEdtValorLancado->setValue(charges.charged);
    CurrencyEdtCorrecao->setValue(charges.correction);
    CurrencyEdtMulta->setValue(charges.fine);
    CurrencyEdtJuros->setValue(charges.interest);
    showEntryTotal();
}

void TfrmLancamentos::setFocusTarget(FocusTarget target)
{
    QWidget* field = nullptr;
    switch (target) {
    case FocusTarget::Unchanged:
        return;
    case FocusTarget::BarcodeField:
        field = EdtCodigoBarras;
        break;
    case FocusTarget::MovementCombo:
        field = CbboxMovimento;
        break;
    case FocusTarget::DueDateField:
        field = DateEdtVencimento;
        break;
    case FocusTarget::ValueField:
        field = CurrencyEdtValor;
        break;
    case FocusTarget::RevenueField:
        field = CbEdtReceita;
        break;
    case FocusTarget::ChargedField:
        field = CurrencyEdtValorLancado;
        break;
    }
    field->setFocus();
}

// ---------------------------------------------------------------------------------------------------------
// Amounts and revenue

void TfrmLancamentos::CurrencyEdtValorExit()
{
    runCharges();
}

void TfrmLancamentos::CurrencyEdtValorLancadoExit()
{
    // The charged amount is always rebuilt from the value field; a zero only empties the total.
    if (CurrencyEdtValorLancado->value() == Money())
        LblValorTotal->clear();
    else
        runCharges();
}

void TfrmLancamentos::runCharges()
{
    // The debt kind comes from the last slip read, and the four characters from offset 15 of the
    // barcode text are passed unread here.
    const ChargeInput input{EntryScreen::Standard,
                            DateEdtVencimento->date(),
                            CurrencyEdtValor->value(),
                            CbboxMoeda->currentIndex() == 1 ? Currency::FiscalUnit : Currency::Real,
                            EdtCodigoBarras->text().mid(15, 4),
                            m_debtKind};
    const ChargeResult result =
        computeCharges(input, ChargeParameters::from(m_session), m_chargeLookups, Clock::now());
    // On a failure the amounts on the form stay as they were. Only a blank due date moves focus,
    // to the date field.
    if (!result.ok()) {
        showMessage(this, chargeFailureText(result.failure), MsgIcon::Error);
        if (result.failure == ChargeFailure::BlankDueDate)
            DateEdtVencimento->setFocus();
        return;
    }
    applyCharges(result.charges);
}

void TfrmLancamentos::CbEdtReceitaExit()
{
    // Besides the revenue code, the link uses the barcode, the tax field and the slip identifiers
    // kept by writeReading.
    const LinkInput input{CbEdtReceita->text(), EdtCodigoBarras->text(), EdtTributo->text(),
                          m_slipOrgCode,        m_slipTaxCode,           m_debtKind,
                          m_guideCode};
    const ReadingContext context = ReadingContext::from(
        m_session, CbBoxOperacao->currentIndex() == 6 ? SlipOperation::BankSlip : SlipOperation::Collection,
        m_batchDate, Clock::now());
    BarcodeReader reader(m_barcodeLookups, m_chargeLookups, prompter());
    const LinkOutcome outcome = reader.learnRevenueLink(input, context);
    // The revenue name is cleared unless the lookup found it.
    LblReceita->setText(outcome.lookup == RevenueLookup::Found ? outcome.revenue.name : QString());
    setFocusTarget(outcome.focus);
}

// ---------------------------------------------------------------------------------------------------------
// Recording

// The receipt as the form holds it; the caller gives it its sequence and accumulation columns.
NewReceipt TfrmLancamentos::receiptFromScreen()
{
    NewReceipt r;
    r.batch = batchKey();
    r.revenue = CbEdtReceita->text().toLongLong();
    r.operation = currentOperation();
    // m_movementLetter is set by recordReceipt just before this call.
    r.movement = m_movementLetter;
    r.barcode = EdtCodigoBarras->text();
    // Currency index 1 is stored as "U"; any other index is stored as "R".
    r.currency = CbboxMoeda->currentIndex() == 1 ? QStringLiteral("U") : QStringLiteral("R");
    r.dueDate = DateEdtVencimento->date();
    r.barcodeValue = CurrencyEdtValor->value();
    r.values = {CurrencyEdtValorLancado->value(), CurrencyEdtCorrecao->value(), CurrencyEdtMulta->value(),
                CurrencyEdtJuros->value(),        CurrencyEdtDesconto->value(), CurrencyEdtExtra1->value(),
                CurrencyEdtExtra2->value(),       CurrencyEdtExtra3->value()};
    // m_entryTotal is computed by computeEntryTotal before recording.
    r.total = m_entryTotal;
    r.payment = currentPayment();
    // The cheque column takes the paid field as it stands when the receipt is recorded.
    r.cheque = CurrencyEdtValorPago->value();
    r.authText = m_authText;
    // The authentication date is today; the time is the text already built by recordReceipt.
    r.authDate = Clock::today();
    r.authTime = m_authTime;
    r.diverse = m_diverseRevenues;
    r.guideNumber = integerOrNull(EdtNumeroGuia);
    r.guideYear = integerOrNull(EdtAnoGuia);
    r.guideSystem = integerOrNull(EdtCodigoSistema);
    r.appropriation = integerOrNull(CbEdtDotacao);
    r.commitment = integerOrNull(EdtNumeroDotacao);
    r.subCommitment = integerOrNull(EdtItemDotacao);
    r.payingBank = integerOrNull(ComboEdtBanco);
    r.cashArticle = integerOrNull(EdtArtigoCaixa);
    r.identification = integerOrNull(EdtIdentTributo);
    r.unit = integerOrNull(EdtUnidTributo);
    r.tax = integerOrNull(EdtTributo);
    r.subTax = integerOrNull(EdtSubTributo);
    r.instalment = integerOrNull(EdtParcelaTributo);
    r.year = integerOrNull(EdtAnoTributo);
    r.company = m_session.orgCode;
    r.reversal = integerOrNull(EdtSeqEstorno);
    return r;
}

// The accumulation columns of the receipt about to be stored; the screen's accumulation changes only once
// it is stored.
void TfrmLancamentos::accumulationColumns(NewReceipt& receipt)
{
    // Outside an accumulation, only the mark "IF" is set.
    if (m_accumState != u"A") {
        receipt.accumMark = QStringLiteral("IF");
        return;
    }
    // A count of 1 means the first receipt of the accumulation: it carries the count 1, its own
    // total and the mark "I".
    if (m_accumCount == 1) {
        receipt.accumCount = 1;
        receipt.accumValue = m_entryTotal;
        receipt.accumMark = QStringLiteral("I");
    } else {
        receipt.accumMark = QStringLiteral(""); // an empty text, not NULL
    }
}

void TfrmLancamentos::accumulate(bool stored)
{
    // Outside an accumulation the labels are emptied and the reversed total reset.
    if (m_accumState != u"A") {
        LblQtdAcumulado->clear();
        LblValorAcumulado->clear();
        m_accumReversed = Money();
        return;
    }
    // `stored` matters only for the first receipt: "LA" when it was stored, "NA" when it was
    // declined. payAccumulation branches on that mark.
    if (m_accumCount == 1) {
        m_accumValue = m_entryTotal;
        m_accumMark = stored ? QStringLiteral("LA") : QStringLiteral("NA");
    } else {
        m_accumValue = m_accumValue + m_entryTotal;
    }
    // The labels show the count before it grows. For example, after the start, a first receipt of
    // 50 shows 1 and 50 and leaves the count at 2; a second of 30 shows 2 and 80 and leaves 3.
    LblQtdAcumulado->setText(QString::number(m_accumCount));
    LblValorAcumulado->setText(formatCurrency(m_accumValue));
    ++m_accumCount;
}

void TfrmLancamentos::recordReceipt()
{
    // A revenue code is required before anything is computed.
    if (CbEdtReceita->text().isEmpty()) {
        showMessage(this, QStringLiteral("É necessário informar o código da receita."), MsgIcon::Error);
        CbEdtReceita->setFocus();
        return;
    }
    // The total is computed before the confirmation, and accumulate uses it even when recording is
    // declined.
    computeEntryTotal();
    // The authentication and movement are cleared before asking, so a declined recording leaves
    // none of them set.
    m_authText.clear();
    m_authTime.clear();
    m_movementLetter.clear();
    if (!ask(this, QStringLiteral("Confirma a autenticação?")))
        return declineRecording();

    const BatchKey key = batchKey();
    // The sequence is the next one for the shown batch.
    const int sequence = m_receipts.nextSequence(key);
    const QTime now = Clock::time();
    // The movement letter is set before receiptFromScreen reads it.
    m_movementLetter = currentMovement();
    const AuthFields auth{m_session.orgAcronym,
                          key,
                          now,
                          sequence,
                          m_movementLetter,
                          m_entryTotal,
                          m_receipts.revenueAcronym(CbEdtReceita->text().toLongLong())};
    // The authentication text is built from the acronym, the key, the time, the sequence, the
    // movement, the total and the revenue acronym.
    m_authTime = formatTime(now);
    m_authText = authText(auth);
    NewReceipt receipt = receiptFromScreen();
    receipt.sequence = sequence;
    // The columns are set from the accumulation state before accumulate(true) changes that state.
    accumulationColumns(receipt);
    // A sequence another station took fails here on the key, before anything on the screen changes: the
    // payment and the accumulation's end still write to the last receipt this screen stored.
    m_receipts.insert(receipt);
    m_currentSequence = sequence;
    accumulate(true);

    // Only the new sequence is read back when the grid is still in sequence order.
    reload(ReloadMode::AfterRecording, {sequence});
    // The log line is written from the row as read back from the grid, not from the form.
    if (const std::optional<Row> row = currentGridRow())
        appendLog(*row);
    recordingPasses();
    m_diverseRevenues = {};
}

void TfrmLancamentos::recordingPasses()
{
    // Two copies without asking, at most two more on request, then the feed. Once the printer has failed
    // no further copy is offered: none could be printed, and Alt+F9 prints it again.
    if (!printAuthentication(u"CF") || !printAuthentication(u"CF"))
        return finishRecording(true);
    if (!ask(this, entryText::anotherCopy, MsgButton::No)) {
        printAuthentication(u"A");
        return finishRecording(true);
    }
    // A failed third copy ends without the feed; the due date is not reset on this path or the one
    // below.
    if (!printAuthentication(u"CF"))
        return finishRecording(false);
    const bool fourthCopy = ask(this, entryText::anotherCopy, MsgButton::No);
    // A declined fourth copy, or one that prints, is followed by the feed; a failed fourth copy
    // skips it.
    if (!fourthCopy || printAuthentication(u"CF"))
        printAuthentication(u"A");
    finishRecording(false);
}

void TfrmLancamentos::finishRecording(bool dueDateToday)
{
    // Outside an accumulation the receipt is paid now, so the paid field and the payment combo
    // open. In an accumulation the form is cleared for the next receipt, and payment waits for F9.
    if (m_accumState != u"A") {
        CurrencyEdtValorPago->setEnabled(true);
        CbBoxPagto->setEnabled(true);
        CurrencyEdtValorPago->setFocus();
    } else {
        setEntryTyping();
        clearEntryForm();
        focusMovement();
    }
    if (dueDateToday)
        DateEdtVencimento->setDate(Clock::today());
}

void TfrmLancamentos::declineRecording()
{
    // During an accumulation the declined total still counts; a declined first receipt marks the
    // accumulation "NA".
    accumulate(false);
    clearEntryForm();
    DateEdtVencimento->setDate(Clock::today());
    m_diverseRevenues = {};
    EdtCodigoBarras->setFocus();
}

bool TfrmLancamentos::printAuthentication(QStringView modes)
{
    try {
        // The label's authentication text is printed with the modes given; on a PrinterError the
        // failure is reported as one with the receipt stored, and the call returns false.
        ReceiptPrinter(m_ports, m_session.printerPort).authenticate(LblValAutenticado->text(), modes);
        return true;
    } catch (const PrinterError& error) {
        reportPrinterFailure(error, true);
        return false;
    }
}

void TfrmLancamentos::appendLog(const Row& row)
{
    // With no log path, for example before any batch is worked, nothing is written.
    if (m_session.logFilePath.isEmpty())
        return;
    const LogResult result =
        appendLogLine(m_session.logFilePath, LogEntry::fromRow(row), LogLayout::Standard);
    // A write failure is only shown; the receipt stays stored.
    if (result.failed())
        showMessage(this, result.message(), MsgIcon::Error);
}

void TfrmLancamentos::reprintAuthentication()
{
    // All three modes go in one call, and a failure is reported like any other authentication
    // failure.
    if (ask(this, QStringLiteral("Deseja realmente efetuar a autenticação?")))
        printAuthentication(u"CFA");
}

// ---------------------------------------------------------------------------------------------------------
// Change and payment

void TfrmLancamentos::CurrencyEdtValorPagoExit()
{
    // The change starts at zero, so a zero payment shows zero change.
    m_changeValue = Money();
    const Money paid = CurrencyEdtValorPago->value();
    if (paid != Money()) {
        // A closed accumulation's total comes first. Without one, change is worked out only while
        // no accumulation value is running. For example, a total of 45.00 paid with 50.00 gives
        // 5.00, and 40.00 gives −5.00, which asks.
        if (m_accumClosedValue > Money())
            m_changeValue = paid - m_accumClosedValue;
        else if (m_accumValue == Money())
            m_changeValue = paid - m_entryTotal;
    }
    LblValorTroco->setText(formatCurrency(m_changeValue));
    // A negative change asks with No as default; declining empties the paid field and keeps focus
    // on it.
    if (m_changeValue < Money() &&
        !ask(this, QStringLiteral("O valor digitado é MENOR que o total. Deseja continuar?"),
             MsgButton::No)) {
        CurrencyEdtValorPago->setValue(Money());
        LblValorTroco->clear();
        CurrencyEdtValorPago->setFocus();
        return;
    }
    // The paid field is locked once accepted; CbBoxPagtoExit opens it again when the next entry is
    // declined.
    CbBoxPagto->setFocus();
    CurrencyEdtValorPago->setEnabled(false);
}

void TfrmLancamentos::CbBoxPagtoExit()
{
    // Declining keeps the payment open, with both controls enabled again.
    if (!ask(this, QStringLiteral("Realizar novo lançamento?"))) {
        CurrencyEdtValorPago->setEnabled(true);
        CbBoxPagto->setEnabled(true);
        CurrencyEdtValorPago->setFocus();
        return;
    }
    // An empty change label, as after a refused payment, stores zero change.
    const Money change = LblValorTroco->text().isEmpty() ? Money() : m_changeValue;
    // The payment goes to m_currentSequence, the last receipt this screen stored.
    m_receipts.storePayment(batchKey(), m_currentSequence, currentPayment(), change,
                            CurrencyEdtValorPago->value());
    forgetSlip();
    reload(ReloadMode::AfterRecording, {m_currentSequence});
    applyValueFormat(Currency::Real);
    // Cleared first: a reversal just paid would otherwise keep its panels off.
    clearEntryForm();
    setEntryTyping();
    DateEdtVencimento->setDate(Clock::today());
    // The accumulation values are zeroed and the state set to "D", so the next F9 can start a new
    // accumulation.
    m_accumClosedValue = Money();
    m_accumValue = Money();
    m_entryTotal = Money();
    m_accumReversed = Money();
    m_accumState = QStringLiteral("D");
    EdtCodigoBarras->setFocus();
    for (QWidget* control : {static_cast<QWidget*>(BtnEditar), static_cast<QWidget*>(BtnSalvar),
                             static_cast<QWidget*>(CurrencyEdtValorPago), static_cast<QWidget*>(CbBoxPagto)})
        control->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------------------
// Accumulation (F9)

void TfrmLancamentos::toggleAccumulation()
{
    // The batch needs a desk, an operator, a date and the situation "A".
    if (CbEdtCaixa->text().isEmpty() || CbEdtOperador->text().isEmpty() || DateEdtDataLote->isBlank() ||
        m_batchSituation != u"A") {
        showMessage(this,
                    QStringLiteral("Não é possível iniciar o acúmulo. Verifique se a situação\rdo lote está "
                                   "'ABERTO' ou se existe valor a acumular."),
                    MsgIcon::Error);
        return;
    }
    // The state must be "D" with a count of 0 to start; any other state other than a running "A"
    // is ignored below.
    if (m_accumState == u"D" && m_accumCount == 0)
        return startAccumulation();
    if (m_accumState != u"A" || m_accumCount < 1)
        return;
    // The count starts at 1 and grows with each receipt, so 1 means no receipt. Three receipts
    // leave it at 4, and closeAccumulation receives 3.
    const bool withReceipts = m_accumCount > 1;
    // The reversed total comes off a copy: a refused write leaves the accumulation to be ended again.
    const Money total = withReceipts ? m_accumValue - m_accumReversed : m_accumValue;
    // The end mark prints before any payment is written; a printer failure is only reported.
    printMark(
        accumulationEndMark(total, withReceipts ? AccumulationEnd::WithReceipts : AccumulationEnd::Empty));
    if (withReceipts)
        payAccumulation(total);
    GroupBoxAcumulado->setTitle(QStringLiteral("Acúmulo - Desativado"));
    // Kept for the change of the payment that follows; an accumulation whose first receipt was declined
    // is not paid here, and its total must not stand against the next receipt.
    if (withReceipts && m_accumMark == u"LA")
        m_accumClosedValue = total;
    // Everything but m_accumClosedValue is reset, and that value is kept for
    // CurrencyEdtValorPagoExit.
    m_accumCount = 0;
    m_accumValue = Money();
    m_accumReversed = Money();
    m_accumState = QStringLiteral("D");
    m_accumMark.clear();
}

void TfrmLancamentos::startAccumulation()
{
    // The start mark prints first; a printer failure does not stop the accumulation from starting.
    printMark(accumulationStartMark());
    GroupBoxAcumulado->setTitle(QStringLiteral("Acúmulo - Ativado"));
    // A count of 1 tells accumulationColumns and accumulate that the next receipt is the first
    // one.
    m_accumCount = 1;
    m_accumState = QStringLiteral("A");
    LblQtdAcumulado->setText(QStringLiteral("0"));
    LblValorAcumulado->setText(formatCurrency(Money()));
}

// The accumulation's receipts are paid at once: the last stored one carries the count and the total.
void TfrmLancamentos::payAccumulation(Money total)
{
    // "LA": the last stored receipt receives the receipt count and the total, its row is read
    // back, and the payment controls open for the payment.
    if (m_accumMark == u"LA") {
        m_receipts.closeAccumulation(batchKey(), m_currentSequence, m_accumCount - 1, total);
        reload(ReloadMode::AfterRecording, {m_currentSequence});
        CurrencyEdtValorPago->setEnabled(true);
        CbBoxPagto->setEnabled(true);
        CurrencyEdtValorPago->setFocus();
    } else if (m_accumMark == u"NA") {
        setEntryTyping();
        applyOperationLayout(QStringLiteral("CB"));
        applyReversalRule();
        applyValueFormat(Currency::Real);
        focusMovement();
    }
}

void TfrmLancamentos::printMark(const QByteArray& mark)
{
    try {
        // A PrinterError is only reported, so the caller carries on.
        ReceiptPrinter(m_ports, m_session.printerPort).print(mark);
    } catch (const PrinterError& error) {
        reportPrinterFailure(error, false);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Helper windows: diverse revenues (F8), cash summary (F11), paid values (F12)

void TfrmLancamentos::openDiverseRevenues()
{
    // Editing is allowed only on a set, open batch, with the entry panel enabled and no
    // authentication shown yet; otherwise the window only views.
    const bool edit = batchSet() && m_batchSituation == u"A" && PanelLancamentos1->isEnabled() &&
                      LblValAutenticado->text().isEmpty();
    DiverseRevenues stored{};
    if (!edit) {
        const std::optional<Row> row = currentGridRow();
        bool any = false;
        // In view mode, the six code and value pairs cla_cod1 to cla_cod6 and cla_val1 to cla_val6
        // come from the selected row. No row, or no code above 0, opens nothing.
        for (int n = 0; row && n < 6; ++n) {
            stored[n] = {int(row->toInt(QStringLiteral("cla_cod%1").arg(n + 1))),
                         row->toMoney(QStringLiteral("cla_val%1").arg(n + 1))};
            any = any || stored[n].code > 0;
        }
        if (!any)
            return;
    }
    // The screen's diverse revenues are emptied before the window opens, and view mode leaves them
    // empty.
    m_diverseRevenues = {};
    TfrmLancReceitasDiversas window(
        m_db, edit ? TfrmLancReceitasDiversas::Mode::Edit : TfrmLancReceitasDiversas::Mode::View, stored,
        this);
    window.exec();
    // Only an edit takes the window's revenues and shows the total again.
    if (edit) {
        m_diverseRevenues = window.revenues();
        showEntryTotal();
    }
}

void TfrmLancamentos::openCashSummary()
{
    // The summary window opens modal for the shown batch and its operator name.
    closing::TfrmResumoCaixa(m_db, m_session, m_ports, batchKey(), LblNomeOperador->text(), this).exec();
}

void TfrmLancamentos::openPaidValues()
{
    // The sequence comes from the label text; toInt gives 0 for a blank label.
    const int sequence = LblCodSequencia->text().toInt();
    closing::TfrmRegistraValoresPagos window(m_db, m_session.orgCode, batchKey(), sequence, this);
    // Both an accepted window and a paid total are needed before anything on the screen changes.
    if (window.exec() != QDialog::Accepted || !window.paidTotal())
        return;
    // The receipt's row is read again, put in place by cla_sequencia and selected.
    if (const std::optional<Row> row = m_receipts.gridRow(batchFieldsKey(), sequence))
        showGridRow(m_gridModel->putRow(*row, u"cla_sequencia"));
    // The paid field takes the window's total.
    CurrencyEdtValorPago->setValue(*window.paidTotal());
}

} // namespace orv::cashier
