// The entry session: its state, the batch life cycle (opening, resuming, browsing, reopening, leaving,
// closing), the batch's rows and totals, and the receipt on the form.

#include "cashier/entry/EntrySession.h"

#include "cashier/checkpoint/CheckpointKeeper.h"
#include "cashier/entry/EntryTexts.h"
#include "cashier/printer/Printouts.h"
#include "cashier/receipt/DigitPadding.h"
#include "closing/summary/DrawerCountStore.h"
#include "closing/summary/SummaryReader.h"
#include "closing/summary/SupervisorLimit.h"
#include "common/Clock.h"
#include "common/Format.h"
#include "common/U_Funcoes.h"
#include "data/Organization.h"
#include "data/SessionSettings.h"

#include <algorithm>

namespace orv::cashier {

namespace {

const QString inExecutionText =
    QStringLiteral("ATENÇÃO:\r\rEste lote já está em EXECUÇÃO.\rNão é possível abri-lo novamente.\r\r"
                   "Verifique os lotes ativos clicando CTRL+ALT+SHIFT+D");

QString code3(int code)
{
    return padZeros(QString::number(code), 3);
}

} // namespace

EntrySession::EntrySession(Database& db, SessionSettings& session, PrinterPortMap ports, Prompter& prompter,
                           EntryRules rules)
    : m_db(db), m_session(session), m_prompter(prompter), m_rules(std::move(rules)), m_receipts(db),
      m_barcodeLookups(db), m_chargeLookups(db), m_batch(db),
      m_rows({[this] { emit rowsReset(); }, [this](int index) { emit rowPut(index); }}),
      m_output(std::move(ports), session, prompter, m_rules.logLayout)
{
}

EntrySession::~EntrySession() = default;

EntrySession::Step::Step(EntrySession& session) : m_session(session)
{
    if (m_session.m_stepDepth++ > 0)
        return;
    m_session.m_cursor = EntryField::None;
    m_session.m_cursorHome = false;
    m_session.m_entryPage = false;
}

EntrySession::Step::~Step()
{
    if (--m_session.m_stepDepth == 0)
        m_session.showOnForm();
}

void EntrySession::enter(EntryPhase phase, Cursor cursor)
{
    m_phase = phase;
    if (cursor == Cursor::Stays)
        return;
    m_cursor = EntryField::None;
    m_cursorHome = true;
}

EntryField EntrySession::homeField() const
{
    switch (m_phase) {
    case EntryPhase::BatchPanel:
        return EntryField::Desk;
    case EntryPhase::Viewing:
        return EntryField::ReceiptShown;
    case EntryPhase::Typing:
    case EntryPhase::Correcting:
        return EntryField::Barcode;
    case EntryPhase::Reversing:
        return EntryField::ReversalSequence;
    case EntryPhase::Paying:
    case EntryPhase::PayingBlock:
        return m_rules.cashAndChequePayment ? EntryField::Cash : EntryField::Paid;
    case EntryPhase::PayingKind:
        return EntryField::PaymentKind;
    }
    return EntryField::None;
}

EntryScreenState EntrySession::screen() const
{
    EntryScreenState screen;
    describe(screen);
    return screen;
}

void EntrySession::describe(EntryScreenState& screen) const
{
    const EntryPhase phase = m_phase;
    screen.phase = phase;
    switch (phase) {
    case EntryPhase::BatchPanel:
    case EntryPhase::Viewing:
        screen.mode = EntryMode::Viewing;
        break;
    case EntryPhase::Typing:
    case EntryPhase::Reversing:
        screen.mode = EntryMode::Typing;
        break;
    case EntryPhase::Paying:
    case EntryPhase::PayingKind:
    case EntryPhase::PayingBlock:
        screen.mode = EntryMode::Recorded;
        break;
    case EntryPhase::Correcting:
        screen.mode = EntryMode::Correcting;
        break;
    }
    // The panel is held only while this station works in an open batch; a closed or queried batch, and
    // a correction in it, leave it free.
    const bool working = phase != EntryPhase::BatchPanel && batchInUse() && !m_batch.browsing();
    screen.batchPanel = working ? BatchPanel::InUse : BatchPanel::Choose;
    if (batchSet())
        screen.situationShown = m_batch.situation();
    screen.totals = m_batch.totals();
    screen.layout = m_form.layout;
    // A correction changes the columns of the receipt's stored operation, whatever the form was left showing.
    if (const std::optional<Row>& stored = m_receipt.shown(); phase == EntryPhase::Correcting && stored)
        screen.layout = layoutFor(storedOperation(*stored), m_form.layout);
    // A value shows the way its slip gives it until the cashier chooses the currency.
    screen.valueFormat = m_receipt.slip().valueFormat.value_or(m_form.currency);
    screen.reversalTyping = phase == EntryPhase::Reversing;
    screen.reversalFieldOn = screen.reversalTyping || !m_form.reversalSequence.isEmpty();
    screen.paidEnabled = phase == EntryPhase::Paying || phase == EntryPhase::PayingBlock;
    screen.paymentKindEnabled = paymentPending() && !m_rules.cashAndChequePayment;
    screen.pixOffered = pixOffered();
    // A stored receipt on the form that was never reversed can have its slip data corrected.
    const bool storedShown = m_receipt.shownSequence() > 0 && !m_receipt.shownAuthentication().isEmpty();
    screen.editEnabled =
        batchSet() && storedShown && m_form.reversalSequence.isEmpty() &&
        (phase == EntryPhase::BatchPanel || phase == EntryPhase::Viewing || paymentPending());
    screen.saveEnabled = phase == EntryPhase::Correcting;
    // Receipts are browsed only while none is being typed, paid or corrected.
    if (phase == EntryPhase::BatchPanel || phase == EntryPhase::Viewing) {
        const int rows = int(m_rows.rows().size());
        screen.previousReceiptEnabled = rows > 0 && m_rows.current() > 0;
        screen.nextReceiptEnabled = rows > 0 && m_rows.current() >= 0 && m_rows.current() < rows - 1;
    }
    if (phase == EntryPhase::BatchPanel) {
        screen.previousBatchEnabled = m_batch.hasPrevious();
        screen.nextBatchEnabled = m_batch.hasNext();
    }
    screen.accumulation = accumulationShown();
    screen.sequence = m_receipt.shownSequence();
    screen.authText = m_receipt.shownAuthentication();
    screen.reversalMark = reversalMarkShown();
    screen.change = changeShown();
    screen.total = m_receipt.formTotal();
    screen.actions = actions();
    screen.home = homeField();
    screen.focus = m_cursor != EntryField::None ? m_cursor : m_cursorHome ? screen.home : EntryField::None;
    screen.entryPage = m_entryPage;
}

ReversalMark EntrySession::reversalMarkShown() const
{
    const std::optional<Row>& row = m_receipt.shown();
    if (!row || row->isNull(u"cla_estorno"))
        return ReversalMark::None;
    const QString movement = row->toString(u"cla_movimento");
    return movement == u"N" || movement == u"R" ? ReversalMark::Reversed : ReversalMark::Reversal;
}

std::optional<Money> EntrySession::changeShown() const
{
    // While it is paid, what the payment took (nothing once refused); otherwise the stored receipt's own.
    if (paymentPending() && m_payment.answered())
        return m_payment.change();
    if (const std::optional<Row>& row = m_receipt.shown(); row && m_rules.storedChangeShown)
        return row->toMoney(u"cla_vr_troco");
    return std::nullopt;
}

// The window and the session's callers read these from the form too.
void EntrySession::showOnForm()
{
    m_form.sequence = m_receipt.shownSequence();
    m_form.authText = m_receipt.shownAuthentication();
    m_form.reversalMark = reversalMarkShown();
    m_form.change = changeShown();
    m_form.total = m_receipt.formTotal();
}

EntryActions EntrySession::actions() const
{
    // The helper windows and the batch query are there whatever the cashier does.
    EntryActions actions = EntryAction::QueryBatches | EntryAction::RevenueEntries |
                           EntryAction::ActiveDesks | EntryAction::ShortcutKeys |
                           EntryAction::DiverseRevenues | EntryAction::CashSummary |
                           EntryAction::ToggleAccumulation;
    // Receipts go only into a batch this station has marked in use; a batch reached by the query is viewed.
    if (batchInUse())
        actions |= EntryAction::NewReceipt;
    if (batchSet()) {
        // Closing asks nothing of a batch this station does not hold, but the key is taken all the same.
        actions |= EntryAction::LeaveBatch | EntryAction::CloseBatch;
        if (m_batch.situation() == BatchSituation::Closed)
            actions |= EntryAction::ReopenBatch;
        if (!m_receipt.shownAuthentication().isEmpty())
            actions |= EntryAction::ReprintAuthentication;
        // Esc ends a correction with its question; it never closes the window.
        if (m_phase == EntryPhase::Correcting && !m_receipt.shownAuthentication().isEmpty())
            actions |= EntryAction::EndCorrection;
    }
    // A correction changes the slip's data only: the paid values wait until it ends.
    if (paidValuesAvailable() && m_phase != EntryPhase::Correcting)
        actions |= EntryAction::PaidValues;
    if (pixOffered() && paymentPending())
        actions |= EntryAction::PayByPix;
    return actions;
}

// A stored receipt shown: read-only in the batch in use, or on the free batch panel otherwise.
void EntrySession::setViewing()
{
    enter(batchInUse() && !m_batch.browsing() ? EntryPhase::Viewing : EntryPhase::BatchPanel, Cursor::Stays);
}

BatchKey EntrySession::batchFieldsKey() const
{
    return {m_batchFields.desk.toInt(), m_batchFields.operatorCode.toInt(), m_batchFields.date};
}

void EntrySession::start()
{
    const Step cashierStep(*this);
    m_accum.stop();
    showEntryPage();
    m_batchFields.date = Clock::today();
    m_batchFields.dateBlank = false;
    m_batchFields.dateInvalid = false;
    m_pixSettings = m_pix.settings();
    clearForm();
    enter(EntryPhase::BatchPanel);
}

// ---------------------------------------------------------------------------------------------------------
// Desk and operator

EntrySession::LookUp EntrySession::deskLeft()
{
    const Step cashierStep(*this);
    return lookUpBatchField(m_batchFields.desk, m_batchFields.deskName,
                            QStringLiteral("Não há caixa cadastrado com o código \"0\"."),
                            QStringLiteral("O caixa informado não está cadastrado. Deseja cadastrá-lo?"),
                            EntryField::Desk, true);
}

EntrySession::LookUp EntrySession::operatorLeft()
{
    const Step cashierStep(*this);
    return lookUpBatchField(m_batchFields.operatorCode, m_batchFields.operatorName,
                            QStringLiteral("Não há operador cadastrado com o código \"0\"."),
                            QStringLiteral("O operador informado não está cadastrado. Deseja cadastrá-lo?"),
                            EntryField::Operator, false);
}

// The desk or the operator of the batch panel: its name, or the offer to register it.
EntrySession::LookUp EntrySession::lookUpBatchField(QString& code, QString& name, const QString& zeroText,
                                                    const QString& unknownText, EntryField field, bool desk)
{
    if (code.isEmpty())
        return LookUp::Done;
    const qint64 number = code.toLongLong();
    if (number == 0) {
        m_prompter.error(zeroText);
        focus(field);
        return LookUp::Done;
    }
    if (const std::optional<QString> found =
            desk ? m_batch.store().deskName(number) : m_batch.store().operatorName(number)) {
        name = *found;
        return LookUp::Done;
    }
    const bool create = m_prompter.askAfterError(unknownText, true);
    name.clear();
    if (create)
        return LookUp::RegisterRequested;
    focus(field);
    return LookUp::Done;
}

// ---------------------------------------------------------------------------------------------------------
// Opening a batch

void EntrySession::batchDateLeft()
{
    const Step cashierStep(*this);
    auto refuse = [this](const QString& text, EntryField field) {
        m_prompter.error(text);
        focus(field);
    };
    if (m_batchFields.desk.isEmpty())
        return refuse(QStringLiteral("É necessário informar o caixa."), EntryField::Desk);
    if (m_batchFields.operatorCode.isEmpty())
        return refuse(QStringLiteral("É necessário informar o operador do caixa."), EntryField::Operator);
    if (m_batchFields.dateBlank)
        return refuse(QStringLiteral("É necessário informar a data do lote."), EntryField::BatchDate);
    if (m_batchFields.dateInvalid)
        return refuse(QStringLiteral("Data inválida."), EntryField::BatchDate);
    openBatch(batchFieldsKey());
}

void EntrySession::openBatch(const BatchKey& key)
{
    m_batch.clear();
    m_session.logFilePath.clear();
    showEntryPage();
    // This station's own marker (left while browsing other batches) lets its batch be resumed.
    const bool ours = m_batch.marks(key);
    if (!ours && m_batch.store().inExecution(key))
        return refuseBatchInUse();
    const QDate latest = m_batch.store().latestBatchDate();
    const std::optional<Row> batch = m_batch.store().batch(key);
    if (!batch)
        openNewBatch(key, latest);
    else if (batch->toString(u"clo_situacao") == u"F")
        showClosedBatch(key);
    else if (batch->toString(u"clo_situacao") == u"A")
        resumeBatch(key, latest);
    else
        return;
    if (const std::optional<Row> row = currentReceipt())
        if (const std::optional<Operation> operation = operationOf(row->toString(u"cla_operacao")))
            applyLayout(*operation);
}

void EntrySession::refuseBatchInUse()
{
    m_prompter.error(inExecutionText);
    emptyBatchPanel();
    m_rows.reset({}, m_rows.bySequence());
    m_batch.forgetQuery();
    enter(EntryPhase::BatchPanel);
}

void EntrySession::openNewBatch(const BatchKey& key, const QDate& latest)
{
    const QString who = QStringLiteral("Caixa.......: ") + code3(key.desk) + QStringLiteral(" - ") +
                        m_batchFields.deskName + u'\r' + QStringLiteral("Operador..: ") +
                        code3(key.operatorCode) + QStringLiteral(" - ") + m_batchFields.operatorName + u'\r' +
                        QStringLiteral("Data........: ") + formatDate(key.date);
    const bool earlier = latest.isValid() && key.date < latest;
    const bool confirmed =
        earlier
            ? m_prompter.ask(
                  QStringLiteral("ATENÇÃO:\r\rA data de abertura do lote é INFERIOR à data do último lote "
                                 "aberto.\r\rData do ÚLTIMO LOTE ABERTO....:   ") +
                      formatDate(latest) + u'\r' + QStringLiteral("Data do LOTE..: ") + QStringLiteral("  ") +
                      formatDate(key.date) + QStringLiteral("\r\rConfirma a abertura?\r\r") + who + u'\r',
                  QStringLiteral("Orvalis"), false)
            : m_prompter.ask(QStringLiteral("Confirma a ABERTURA? \r\r") + who, QStringLiteral("Orvalis"),
                             true);
    if (!confirmed) {
        m_rows.reset({}, m_rows.bySequence());
        emptyBatchPanel();
        enter(EntryPhase::BatchPanel);
        return;
    }
    if (m_batch.store().openNew(key, Clock::time()) == BatchStore::Marking::InUse)
        return refuseBatchInUse();
    startWorking(key);
    batchOpened();
    focusMovement();
}

void EntrySession::batchOpened()
{
    print(batchOpeningSlip({m_session.orgAcronym, m_batch.key(), m_batchFields.operatorName, Clock::time()}));
}

void EntrySession::resumeBatch(const BatchKey& key, const QDate& latest)
{
    if (latest.isValid() && key.date < latest)
        m_prompter.error(QStringLiteral("ATENÇÃO:\r\rEste lote está ABERTO, mas a data é INFERIOR à data do "
                                        "último lote.\r\rData do ÚLTIMO LOTE ABERTO..:   ") +
                         formatDate(latest) + u'\r' + QStringLiteral("Data do LOTE..: ") +
                         QStringLiteral("  ") + formatDate(key.date) +
                         QStringLiteral("\r\rVerifique se realmente a data está correta antes de efetuar os "
                                        "lançamentos.\r"));
    // The marker's key is the guard: a station that marked it first keeps it.
    if (!m_batch.marks(key) && m_batch.store().markInUse(key) == BatchStore::Marking::InUse)
        return refuseBatchInUse();
    startWorking(key);
    batchResumed();
    m_output.logMissed(m_batch.key(), m_rows.rows());
    focusMovement();
}

// What opening and resuming share once the batch is marked in use here.
void EntrySession::startWorking(const BatchKey& key)
{
    m_batch.work(key);
    m_form.operation = Operation::Collection;
    m_form.movement = Movement::Normal;
    m_form.currency = Currency::Real;
    setTyping();
    applyLayout(Operation::Collection);
    reload(ReloadMode::First);
    // A receipt shown keeps its own due date; an empty form is due today.
    if (!currentReceipt())
        setDueToday();
    m_session.logFilePath =
        buildLogFilePath(m_session.logFolder, m_session.logFileMask, m_batch.key().date, m_batch.key().desk);
}

void EntrySession::showClosedBatch(const BatchKey& key)
{
    m_batch.view(key, BatchSituation::Closed);
    reload(ReloadMode::First);
    m_prompter.error(
        QStringLiteral("ATENÇÃO:\r\rEste lote está FECHADO. Não é possível inserir nenhum registro.\r"));
    enter(EntryPhase::BatchPanel);
}

// The batch panel emptied: nothing of a batch is shown.
void EntrySession::emptyBatchPanel()
{
    m_batchFields.desk.clear();
    m_batchFields.operatorCode.clear();
    m_batchFields.deskName.clear();
    m_batchFields.operatorName.clear();
    m_batch.clearTotals();
}

// ---------------------------------------------------------------------------------------------------------
// Batch query (Ctrl+Alt+Shift+F10)

void EntrySession::queryBatches()
{
    const Step cashierStep(*this);
    if (!m_batch.query(m_session.currentYear)) {
        m_prompter.error(QStringLiteral("Nenhum lote encontrado."));
        return;
    }
    showQueriedBatch(0);
}

void EntrySession::moveQueriedBatch(int step)
{
    const Step cashierStep(*this);
    showQueriedBatch(m_batch.browsed() + step);
}

void EntrySession::showQueriedBatch(int index)
{
    const std::optional<Row> batch = m_batch.browse(index);
    if (!batch)
        return;
    emptyBatchPanel();
    const BatchKey key = m_batch.key();
    m_batchFields.desk = QString::number(key.desk);
    m_batchFields.operatorCode = QString::number(key.operatorCode);
    m_batchFields.date = key.date;
    m_batchFields.dateBlank = !key.date.isValid();
    m_batchFields.dateInvalid = false;
    m_batchFields.deskName = batch->toString(u"Caixa");
    m_batchFields.operatorName = batch->toString(u"Operador");
    reload(ReloadMode::First);
    if (const std::optional<Row> first = currentReceipt()) {
        const Operation layout = !first->isNull(u"cla_codigo")     ? Operation::IdentifiedReceipt
                                 : !first->isNull(u"cla_nro_guia") ? Operation::NumberedGuide
                                 : !first->isNull(u"cla_ficha")    ? Operation::Payment
                                                                   : Operation::Collection;
        applyLayout(layout);
    }
    // Browsed, not worked in: nothing can be typed into it.
    enter(EntryPhase::BatchPanel);
}

// ---------------------------------------------------------------------------------------------------------
// Reopening (Alt+F3), leaving (Alt+F10), closing (Alt+F12) and closing the window

void EntrySession::reopenBatch()
{
    const Step cashierStep(*this);
    if (!m_prompter.ask(QStringLiteral("Deseja realmente reabrir este lote?"), QStringLiteral("Orvalis"),
                        false)) {
        // Asked from any phase of a closed batch (a correction in it included): only the cursor moves.
        focus(EntryField::Desk);
        return;
    }
    const BatchKey key = batchFieldsKey();
    // A reopened batch is worked in like any other: marked in use here, its receipts logged.
    if (m_batch.store().markInUse(key) == BatchStore::Marking::InUse)
        return refuseBatchInUse();
    try {
        m_batch.store().reopen(key, Clock::today());
    } catch (...) {
        // Refused (a station whose role may not reopen, a lost connection): the batch is not left marked in
        // use by a station that never worked in it.
        try {
            m_batch.store().unmark(key);
        } catch (const DatabaseError&) {
        }
        throw;
    }
    startWorking(key);
    focusMovement();
}

void EntrySession::leaveBatch()
{
    const Step cashierStep(*this);
    if (!mayLeave())
        return;
    if (!m_prompter.ask(QStringLiteral("Deseja SAIR deste lote?"), QStringLiteral("Orvalis"), false))
        return;
    m_rows.reset({}, m_rows.bySequence());
    m_batch.forgetQuery();
    m_batch.unmarkOwn();
    m_batch.forget();
    emptyBatchPanel();
    batchLeft();
    clearForm();
    enter(EntryPhase::BatchPanel);
}

// An accumulation's receipts are paid at once in the batch they are stored in: the cashier ends it and takes
// its payment before leaving or closing the batch, so nothing of it runs on into the next batch opened.
bool EntrySession::mayLeave()
{
    if (!(m_accum.on() && m_accum.ending().withReceipts()) && m_phase != EntryPhase::PayingBlock)
        return true;
    m_prompter.error(
        QStringLiteral("Há um acúmulo em aberto neste lote.\r\rFinalize o acúmulo (F9) e registre o "
                       "seu pagamento antes de sair do lote ou de fechá-lo."));
    return false;
}

// An accumulation with no receipt yet ends with the batch: the next batch starts as a new screen does.
void EntrySession::batchLeft()
{
    m_accum = Accumulation();
}

void EntrySession::closeBatch()
{
    const Step cashierStep(*this);
    // A batch reached by the query is only viewed: another station may be working in it.
    if (!holdsBatch())
        return;
    const BatchKey key = batchFieldsKey();
    const std::optional<Row> batch = m_batch.store().batch(key);
    if (!batch || batch->toString(u"clo_situacao") != u"A")
        return;
    if (!mayLeave())
        return;
    if (!m_prompter.ask(QStringLiteral("Deseja realmente FECHAR este lote?"), QStringLiteral("Orvalis"),
                        false))
        return;
    if (!mayClose(key))
        return;
    closing::DrawerCountStore counts(m_db);
    const bool counting = counts.countingOn();
    closing::DrawerCount asked;
    if (counting) {
        asked.expected = counts.expected(key);
        asked.supervisorLimit = closing::supervisorLimit(m_db);
    }
    std::optional<closing::DrawerCount> count;
    ClosingSeal seal;
    for (;;) {
        if (counting) {
            count = m_askDrawerCount ? m_askDrawerCount(asked) : std::nullopt;
            if (!count)
                return;
        }
        try {
            // Never closed without its count, nor counted without the closing.
            const QDate today = Clock::today();
            const QTime now = Clock::time();
            WriteScope scope(m_db);
            seal = m_batch.store().close(
                key, today, now,
                [&] {
                    if (count)
                        counts.insert(key, *count, m_session.loggedUser, today, now);
                },
                count ? count->supervisor : QString());
            scope.commit();
            break;
        } catch (const DatabaseError& error) {
            // The count typed is asked again as it was, so a failure costs the cashier no recount. A lost
            // connection leaves the closing's outcome unknown: its own box tells so.
            if (!count || error.isConnectionLost())
                throw;
            m_prompter.error(
                QStringLiteral("Não foi possível gravar a conferência e fechar o lote; a contagem "
                               "digitada volta para ser confirmada de novo.\rOcorreu o seguinte "
                               "erro:\r\r") +
                error.message());
            asked = *count;
        }
    }
    m_batch.closed(seal);
    batchLeft();
    // After the closing's commit, on its own: it never fails the closing.
    m_closingCheckpoint.reset();
    if (m_checkpoints && seal.recorded)
        m_closingCheckpoint = m_checkpoints->checkpointNow({journal::batchChain(key)});
    reload(ReloadMode::First);
    enter(EntryPhase::BatchPanel);
    // Beside the checkpoints, which are kept even by a station with no daily log.
    m_output.keepSeal(key, m_batch.seal(), m_closingCheckpoint,
                      m_checkpoints ? m_checkpoints->sealPath() : QString());
    printClosingSummary(key, count);
}

bool EntrySession::mayClose(const BatchKey& key)
{
    if (!Organization(m_session.orgCode).collectsHulbTariffs())
        return true;
    auto count = [this, &key](int revenue) {
        const std::optional<Row> row = m_db.queryOne(
            QStringLiteral("SELECT count(*) as total FROM caixa_lancamentos WHERE cla_caixa=:p1 AND "
                           "cla_operador=:p2 AND cla_data = :p3 AND cla_receita=%1 and cla_estorno is null")
                .arg(revenue),
            {{"p1", key.desk}, {"p2", key.operatorCode}, {"p3", key.date}});
        return row ? row->toInt(u"total") : 0;
    };
    if (count(1) > 0 && count(10) == 0) {
        m_prompter.error(QStringLiteral(
            "Não é possível fechar este lote.\r\rExistem lançamentos com a receita: \"1 - TARIFA HULB\", mas "
            "não existe nenhum lançamento com a receita: \"10 - TRANSFERENCIA HULB\""));
        return false;
    }
    return true;
}

bool EntrySession::printClosingSummary(const BatchKey& key, const std::optional<closing::DrawerCount>& count)
{
    closing::CashSummary summary = closing::SummaryReader(m_db).summary(key, m_rules.closingTotals);
    summary.count = count;
    if (const ClosingSeal& seal = m_batch.seal(); seal.recorded)
        summary.seal = closing::PrintedSeal{seal.batchHead.short16(),
                                            seal.perpetualTotal,
                                            seal.fingerprint,
                                            m_closingCheckpoint ? m_closingCheckpoint->number : 0,
                                            m_closingCheckpoint ? m_closingCheckpoint->hash.left(16).toUpper()
                                                                : QString(),
                                            treasuryLine(m_db)};
    const closing::PrintoutHeading heading{
        closing::SummaryKind::Closing, false, m_session.orgAcronym, key.date, key.desk, key.operatorCode,
        m_batchFields.operatorName};
    if (!m_output.printSummary(heading, summary))
        return false;
    if (Organization(m_session.orgCode).collectsHulbTariffs())
        printTransferReceipt(key);
    return true;
}

void EntrySession::printTransferReceipt(const BatchKey& key)
{
    TransferReceipt receipt{key, m_batchFields.operatorName, {}};
    for (const Row& row : m_db.query(QStringLiteral("select r_codigo, r_descricao, r_qtdade, r_valor from "
                                                    "total_lanctos_hulb(:p1,:p2,:p3)"),
                                     {{"p1", key.desk}, {"p2", key.operatorCode}, {"p3", key.date}}))
        receipt.rows.append({int(row.toInt(u"r_codigo")), row.toString(u"r_descricao"),
                             int(row.toInt(u"r_qtdade")), row.toMoney(u"r_valor")});
    if (!receipt.rows.isEmpty())
        print(transferReceipt(receipt));
}

// Closing the window gives this station's batch back and forgets the batch shown.
void EntrySession::release()
{
    const Step cashierStep(*this);
    m_batch.unmarkOwn();
    if (!batchSet())
        return;
    m_batch.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Totals and rows

void EntrySession::refreshTotals()
{
    if (const std::optional<QString> failure = m_batch.readTotals(m_rules.panelTotals))
        m_prompter.error(
            QStringLiteral("Não foi possível carregar o resumo do lote.\rOcorreu o seguinte erro:\r\r") +
                *failure,
            QStringLiteral("Erro ao carregar o RESUMO"));
}

void EntrySession::reload(ReloadMode mode, std::initializer_list<int> changedSequences)
{
    refreshTotals();
    const BatchKey key = batchFieldsKey();
    if (mode == ReloadMode::AfterRecording && m_checkpoints)
        m_checkpoints->recorded(key);
    // The batch is worked by this station alone: after a recording only its own changes need reading, so
    // the thousandth receipt of the day costs what the first did.
    const bool incremental = mode == ReloadMode::AfterRecording && m_rows.bySequence() &&
                             changedSequences.size() > 0 && !m_rows.isEmpty();
    if (incremental) {
        for (int sequence : changedSequences)
            if (const std::optional<Row> row = m_receipts.gridRow(key, sequence))
                m_rows.put(*row);
    } else {
        m_rows.reset(m_receipts.gridRows(key), true);
        m_rows.setPaidByPix(m_pix.paidSequences(key));
        m_rows.select(0);
    }
    showReloaded(mode);
}

void EntrySession::showReloaded(ReloadMode mode)
{
    if (m_rows.isEmpty()) {
        clearForm();
        if (mode == ReloadMode::First)
            setDueToday();
        return;
    }
    if (mode == ReloadMode::AfterRecording)
        m_rows.select(m_rows.find(m_receipt.sequence()));
    const std::optional<Row> row = currentReceipt();
    if (!row)
        return;
    clearForm();
    showReceipt(*row);
    // After a recording the step that stored it says what follows (the payment, or the next receipt).
    if (mode == ReloadMode::First)
        setViewing();
}

void EntrySession::reloadRowsUnordered()
{
    m_rows.reset(m_receipts.gridRowsUnordered(m_batch.key()), false);
    m_rows.select(0);
}

void EntrySession::setCurrentRow(int row)
{
    m_rows.select(row);
}

void EntrySession::moveReceipt(int step)
{
    const Step cashierStep(*this);
    if (m_phase == EntryPhase::Correcting)
        saveCorrection();
    m_rows.select(m_rows.current() + step);
    const std::optional<Row> row = currentReceipt();
    if (!row)
        return;
    clearForm();
    showReceipt(*row);
    setViewing();
}

void EntrySession::chooseRow(int row)
{
    const Step cashierStep(*this);
    if (m_rows.isEmpty())
        return;
    m_rows.select(row);
    moveReceipt(0);
    showEntryPage();
}

void EntrySession::sortBy(const QString& field)
{
    const Step cashierStep(*this);
    if (m_rows.isEmpty() || !batchSet())
        return;
    m_rows.reset(m_receipts.gridRows(batchFieldsKey(), field),
                 field.compare(u"CLA_SEQUENCIA", Qt::CaseInsensitive) == 0);
    m_rows.select(0);
}

// ---------------------------------------------------------------------------------------------------------
// The receipt on the form

void EntrySession::clearForm()
{
    const EntryForm cleared;
    m_form = cleared;
    m_receipt.formCleared();
    applyLayout(Operation::Collection);
    m_accum.formCleared();
}

void EntrySession::showReceipt(const Row& row)
{
    m_receipt.show(row);
    m_form.movement = movementOf(row.toString(u"cla_movimento")).value_or(Movement::Normal);
    if (!row.isNull(u"cla_estorno"))
        m_form.reversalSequence = QString::number(row.toInt(u"cla_estorno"));
    const QString operation = row.toString(u"cla_operacao");
    m_form.operation = operationOf(operation).value_or(Operation::Collection);
    applyLayout(storedOperation(row));
    const bool units = row.toString(u"cla_moeda") == u"U";
    m_form.currency = units ? Currency::FiscalUnit : Currency::Real;
    m_form.barcode = row.toString(u"cla_barra").trimmed();
    m_form.dueDate = row.toDate(u"cla_data_vencto");
    m_form.revenue = QString::number(row.toInt(u"cla_receita"));
    m_form.revenueName = row.toString(u"cr_nome");
    m_form.value = row.toMoney(u"cla_vr_barra");
    auto number = [&row](const char16_t* column) {
        const auto value = row.optInt(column);
        return value ? QString::number(*value) : QString();
    };
    m_form.identification = number(u"cla_codigo");
    m_form.unit = number(u"cla_unidade");
    m_form.tax = number(u"cla_tributo");
    m_form.subTax = number(u"cla_sub_trib");
    m_form.instalment = number(u"cla_parcela");
    m_form.year = number(u"cla_ano");
    m_form.guideNumber = number(u"cla_nro_guia");
    m_form.guideYear = number(u"cla_ano_guia");
    m_form.systemCode = number(u"cla_sis_guia");
    // A bank slip shows its own number and payee code as the slip gives them (leading zeros, eleven digits);
    // one stored before they had columns of their own shows the guide columns, which a correction keeps.
    if (operation == u"BB") {
        if (const QString own = row.toString(u"cla_nossonro"); !own.isEmpty())
            m_form.guideNumber = own;
        if (const QString payee = row.toString(u"cla_codcedente"); !payee.isEmpty())
            m_form.systemCode = payee;
    }
    m_form.appropriation = number(u"cla_ficha");
    m_form.commitment = number(u"cla_empenho");
    m_form.item = number(u"cla_subemp");
    m_form.bank = number(u"cla_banco_pgto");
    m_form.cashArticle = number(u"cla_artcx");
    const std::array<const char16_t*, 8> columns{u"cla_valor",     u"cla_vr_corr",  u"cla_vr_multa",
                                                 u"cla_vr_juros",  u"cla_vr_desc",  u"cla_vr_extra1",
                                                 u"cla_vr_extra2", u"cla_vr_extra3"};
    for (int i = 0; i < 8; ++i)
        m_form.amounts[i] = row.toMoney(columns[i]);
    m_form.payment = paymentOf(row.toString(u"cla_pagto")).value_or(PaymentKind::Cash);
    m_form.paidByPix = m_rows.paidByPix(m_receipt.shownSequence());
    m_form.paid = row.toMoney(u"cla_vr_pago");
}

void EntrySession::applyLayout(Operation operation)
{
    m_form.layout = layoutFor(operation, m_form.layout);
}

Operation storedOperation(const Row& receipt)
{
    // An operation this program does not know keeps every detail page off.
    return operationOf(receipt.toString(u"cla_operacao")).value_or(Operation::GeneralReceipt);
}

// E and S type only the sequence to reverse; every other movement types a receipt.
void EntrySession::applyReversalRule()
{
    const bool reversing = isReversal(m_form.movement);
    if (m_phase == EntryPhase::Typing || m_phase == EntryPhase::Reversing)
        enter(reversing ? EntryPhase::Reversing : EntryPhase::Typing, Cursor::Stays);
    if (!reversing)
        m_form.reversalSequence.clear();
}

void EntrySession::setDueToday()
{
    m_form.dueDate = Clock::today();
}

Money EntrySession::computeEntryTotal()
{
    m_receipt.setTotal(cashier::entryTotal(m_form.values(), m_receipt.diverse()));
    return m_receipt.total();
}

void EntrySession::showEntryTotal()
{
    m_receipt.setFormTotal(computeEntryTotal());
}

void EntrySession::focusMovement()
{
    // Only where a receipt can be typed.
    if (m_phase == EntryPhase::Typing || m_phase == EntryPhase::Reversing)
        focus(EntryField::Movement);
}

void EntrySession::currencyChosen(Currency currency)
{
    const Step cashierStep(*this);
    m_form.currency = currency;
    m_receipt.forgetValueFormat();
}

void EntrySession::movementChosen(Movement movement)
{
    const Step cashierStep(*this);
    m_form.movement = movement;
    applyReversalRule();
}

void EntrySession::operationChosen(Operation operation)
{
    const Step cashierStep(*this);
    m_form.operation = operation;
    applyLayout(operation);
}

void EntrySession::revenueChosen(const QString& code, const QString& name)
{
    const Step cashierStep(*this);
    m_form.revenue = code;
    m_form.revenueName = name;
}

// ---------------------------------------------------------------------------------------------------------
// Printing and logging

void EntrySession::print(const QByteArray& printout)
{
    m_output.print(printout);
}

void EntrySession::reportPrinterFailure(const std::exception& error, bool receiptStored)
{
    m_output.reportPrinterFailure(error, receiptStored);
}

} // namespace orv::cashier
