#include "cashier/entry/KvlEntrySession.h"

#include "cashier/entry/EntryTexts.h"
#include "cashier/printer/Printouts.h"
#include "common/Clock.h"
#include "data/Database.h"
#include "data/Organization.h"
#include "data/SessionSettings.h"

namespace orv::cashier {

namespace {

const QString orvalis = QStringLiteral("Orvalis");

Money orZero(const std::optional<Money>& amount)
{
    return amount.value_or(Money());
}

} // namespace

KvlEntrySession::KvlEntrySession(Database& db, SessionSettings& session, PrinterPortMap ports,
                                 Prompter& prompter, const QString& deskMemoryPath)
    : EntrySession(db, session, std::move(ports), prompter, EntryRules::forOrganization(session.orgCode)),
      m_deskMemory(deskMemoryPath)
{
}

void KvlEntrySession::start()
{
    const Step cashierStep(*this);
    EntrySession::start();
    m_accum = {};
    const RememberedDesk desk = m_deskMemory.recall();
    if (!desk.desk.isEmpty())
        m_batchFields.desk = desk.desk;
    if (!desk.deskName.isEmpty())
        m_batchFields.deskName = desk.deskName;
    if (!desk.operatorCode.isEmpty())
        m_batchFields.operatorCode = desk.operatorCode;
    if (!desk.operatorName.isEmpty())
        m_batchFields.operatorName = desk.operatorName;
}

// ---------------------------------------------------------------------------------------------------------
// The batch

void KvlEntrySession::rememberDesk()
{
    m_deskMemory.remember({m_batchFields.desk, m_batchFields.deskName, m_batchFields.operatorCode,
                           m_batchFields.operatorName});
}

void KvlEntrySession::batchOpened()
{
    rememberDesk();
    EntrySession::batchOpened();
    if (m_automaticBlocks)
        startBlock();
}

void KvlEntrySession::batchResumed()
{
    rememberDesk();
}

// Organization 3248 hands the water authority's tariffs over with a transfer receipt: a batch with
// tariffs and no transfer is not closed.
bool KvlEntrySession::mayClose(const BatchKey& key)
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

bool KvlEntrySession::printClosingSummary(const BatchKey& key,
                                          const std::optional<closing::DrawerCount>& count)
{
    if (!EntrySession::printClosingSummary(key, count))
        return false;
    if (Organization(m_session.orgCode).collectsHulbTariffs())
        printTransferReceipt(key);
    return true;
}

void KvlEntrySession::printTransferReceipt(const BatchKey& key)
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

// ---------------------------------------------------------------------------------------------------------
// Customer blocks

void KvlEntrySession::showBlock(int count, Money value)
{
    m_accum.countShown = count;
    m_accum.valueShown = value;
}

void KvlEntrySession::startBlock()
{
    print(customerBlockStartSlip({m_session.orgAcronym, m_batch, m_batchFields.operatorName, Clock::time()}));
    m_accum.closedValue = Money();
    m_accum.on = true;
    showBlock(0, Money());
}

void KvlEntrySession::toggleAccumulation()
{
    const Step cashierStep(*this);
    if (m_phase == EntryPhase::BatchPanel || m_phase == EntryPhase::Viewing)
        return;
    if (m_batchFields.desk.isEmpty() || m_batchFields.operatorCode.isEmpty() || m_batchFields.dateBlank ||
        situation() != BatchSituation::Open) {
        m_prompter.error(QStringLiteral("Não é possível iniciar o acúmulo. Verifique se a situação\rdo lote "
                                        "está 'ABERTO' ou se existe valor a acumular."));
        return;
    }
    if (!m_accum.on) {
        if (m_accum.count == 0)
            startBlock();
        return;
    }
    const bool stored = m_accum.mark == Accumulation::Mark::Stored;
    if (m_accum.count == 0 && m_accum.countShown.value_or(0) == 0)
        print(customerBlockEndSlip(blockPayment(m_accum.closedValue, 0)));
    if (stored) {
        // The block's last receipt carries its count and total; the payment follows.
        m_receipts.closeAccumulation(m_batch, m_currentSequence, m_accum.count, m_accum.value);
        reload(ReloadMode::AfterRecording, {m_currentSequence});
        payingStarts(EntryPhase::PayingBlock);
    }
    m_accum.on = false;
    m_accum.mark = Accumulation::Mark::None;
    if (m_accum.count == 0) {
        m_accum.value = Money();
        m_accum.closedValue = Money();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Recording

void KvlEntrySession::recordReceipt()
{
    const Step cashierStep(*this);
    try {
        EntrySession::recordReceipt();
    } catch (const DatabaseError& error) {
        m_prompter.error(QStringLiteral("Não foi possível gravar.\r\rOcorreu o seguinte erro:\r") + error.message(),
                         QStringLiteral("Atenção"));
    } catch (const std::exception& error) {
        m_prompter.error(QStringLiteral("Não foi possível gravar.\r\rOcorreu o seguinte erro:\r") +
                             QString::fromLocal8Bit(error.what()),
                         QStringLiteral("Atenção"));
    }
}

QString KvlEntrySession::authenticationLine(const AuthFields& fields, AuthPurpose purpose) const
{
    return clientVariantAuthText(m_session.orgCode, fields, purpose);
}

QString KvlEntrySession::paymentKind() const
{
    return orZero(m_form.cash) == Money() && orZero(m_form.cheque) != Money() ? QStringLiteral("C")
                                                                               : QStringLiteral("D");
}

void KvlEntrySession::completeReceipt(NewReceipt& receipt)
{
    receipt.payment = paymentKind();
    receipt.chequeNumber = 0;
    receipt.cheque = Money();
    receipt.cash = Money();
    receipt.paid = Money();
    receipt.change = m_form.change;
    receipt.payingBank.reset();
    receipt.entryType = 0;
    if (!m_accum.on) {
        receipt.accumCount = 0;
        receipt.accumValue = Money();
        receipt.accumMark = QStringLiteral("IF");
        return;
    }
    // Outflow receipts take from the customer's total.
    Money total = m_entryTotal;
    if (m_receipts.revenueType(receipt.revenue) == u"S")
        total = -total;
    m_pendingCount = m_accum.count + 1;
    m_pendingValue = m_accum.value + total;
    receipt.accumCount = m_pendingCount;
    receipt.accumValue = m_pendingValue;
    receipt.accumMark = m_pendingCount == 1 ? QStringLiteral("I") : QStringLiteral(""); // empty, not NULL
}

void KvlEntrySession::receiptStored()
{
    if (!m_accum.on) {
        showBlock(0, Money());
        return;
    }
    m_accum.count = m_pendingCount;
    m_accum.value = m_pendingValue;
    if (m_accum.count == 1)
        m_accum.mark = Accumulation::Mark::Stored;
    showBlock(m_accum.count, m_accum.value);
}

void KvlEntrySession::declineRecording()
{
    freshReceipt();
    m_diverseRevenues = {};
}

void KvlEntrySession::finishRecording(bool)
{
    freshReceipt();
    m_diverseRevenues = {};
    if (m_accum.on)
        return;
    if (m_automaticBlocks)
        return startBlock();
    // Read right after the insert, with nothing written since: shown again as read. A failed read of the
    // totals is tried, and reported, again.
    if (m_totalsFailed)
        reload(ReloadMode::AfterRecording, {m_currentSequence});
    else
        showReloaded(ReloadMode::AfterRecording);
    payingStarts();
}

// ---------------------------------------------------------------------------------------------------------
// Payment

void KvlEntrySession::payingStarts(EntryPhase phase)
{
    m_paidEntered = false;
    startPayment(phase);
}

EntryField KvlEntrySession::homeField() const
{
    if (m_phase == EntryPhase::Paying || m_phase == EntryPhase::PayingBlock)
        return EntryField::Cash;
    return EntrySession::homeField();
}

void KvlEntrySession::describe(EntryScreenState& screen) const
{
    EntrySession::describe(screen);
    screen.paymentKindEnabled = false; // no payment-kind list: the kind follows cash and cheque
    // F9 and F7 act where receipts are typed: the block box and its option are off elsewhere.
    const bool typing = screen.mode == EntryMode::Typing || screen.mode == EntryMode::Correcting;
    screen.actions.setFlag(EntryAction::ToggleAccumulation,
                           m_phase != EntryPhase::BatchPanel && m_phase != EntryPhase::Viewing);
    screen.actions.setFlag(EntryAction::AutomaticBlocks, typing);
    // What the customer owes is the large figure: the block's total while a block is paid.
    screen.blockTotalShown = m_phase == EntryPhase::PayingBlock;
    if (screen.blockTotalShown)
        screen.total = m_accum.value;
}

bool KvlEntrySession::finishPaymentForNewReceipt()
{
    // Nothing typed yet: nothing is stored, the cashier is taken back to the cash.
    if (orZero(m_form.cash) == Money() && orZero(m_form.cheque) == Money() &&
        orZero(m_form.paid) == Money()) {
        enter(m_phase);
        return false;
    }
    paidLeft();
    return !paymentPending();
}

void KvlEntrySession::paidEntered()
{
    const Step cashierStep(*this);
    if (!paymentPending())
        return;
    m_paidEntered = true;
    const Money paid = orZero(m_form.cash) + orZero(m_form.cheque);
    m_form.paid = paid;
    m_change = paid == Money() ? Money() : paid - (m_accum.value != Money() ? m_accum.value : m_entryTotal);
    m_form.change = m_change;
}

BlockPayment KvlEntrySession::blockPayment(Money total, int count) const
{
    return {total, count, orZero(m_form.cash), orZero(m_form.cheque), orZero(m_form.paid), orZero(m_change)};
}

void KvlEntrySession::paidLeft()
{
    const Step cashierStep(*this);
    if (!paymentPending())
        return;
    if (!m_paidEntered)
        paidEntered(); // the payment finished before "Valor Pago" was reached
    m_paidEntered = false;
    // A payment short of what is owed is never taken without a word.
    if (orZero(m_change) < Money() && !m_prompter.ask(entryText::paidBelowTotal, orvalis, false)) {
        enter(m_phase);
        return;
    }
    if (!m_prompter.ask(QStringLiteral("Realizar novo lançamento?"), orvalis, true)) {
        enter(m_phase);
        return;
    }
    m_receipts.storeSplitPayment(m_batch, m_currentSequence, paymentKind(), orZero(m_change), orZero(m_form.cheque),
                                 orZero(m_form.cash), orZero(m_form.paid));
    splitPaymentStored();
}

void KvlEntrySession::splitPaymentStored()
{
    // The block just paid, or a receipt paid alone (no block: nothing counted).
    print(customerBlockEndSlip(blockPayment(m_accum.value, m_accum.count)));
    forgetSlip();
    reload(ReloadMode::AfterRecording, {m_currentSequence});
    freshReceipt();
    m_accum.count = 0;
    m_form.cash = Money();
    m_form.cheque = Money();
    m_form.paid = Money();
    m_change.reset();
    if (m_automaticBlocks) {
        startBlock();
    } else {
        m_accum.value = Money();
        m_accum.on = false;
        m_accum.mark = Accumulation::Mark::None;
        showBlock(0, Money());
    }
    // Kept only when a new block started by itself: the total of the block just paid.
    m_accum.closedValue = m_accum.value;
    m_accum.value = Money();
}

void KvlEntrySession::paidValuesRegistered(Money total)
{
    const Step cashierStep(*this);
    const std::optional<Money> paid = m_form.paid;
    EntrySession::paidValuesRegistered(total);
    m_form.paid = paid;
    m_form.cheque = total;
}

// ---------------------------------------------------------------------------------------------------------
// The form

void KvlEntrySession::clearForm()
{
    // The block's box keeps its figures while receipts are typed.
    const std::optional<int> count = m_accum.countShown;
    const std::optional<Money> value = m_accum.valueShown;
    EntrySession::clearForm();
    m_accum.countShown = count;
    m_accum.valueShown = value;
}

void KvlEntrySession::showReceipt(const Row& row)
{
    EntrySession::showReceipt(row);
    m_form.cash = orZero(row.optMoney(u"cla_vr_dinheiro"));
    m_form.cheque = orZero(row.optMoney(u"cla_vr_cheque"));
    m_form.paid = orZero(row.optMoney(u"cla_vr_pago"));
    m_form.change.reset();
}

// ---------------------------------------------------------------------------------------------------------
// Reversal

NewReceipt KvlEntrySession::reversalRow(const Row& original, int sequence, Movement movement,
                                        const QString& line, const QString& time) const
{
    NewReceipt reversal = EntrySession::reversalRow(original, sequence, movement, line, time);
    reversal.cash = original.optMoney(u"cla_vr_dinheiro");
    return reversal;
}

void KvlEntrySession::reversalStored(const Row& original, Money total)
{
    if (!m_accum.on || m_accum.count <= 0)
        return;
    --m_accum.count;
    if (m_receipts.revenueType(original.toInt(u"cla_receita")) == u"E")
        total = -total;
    m_accum.value = m_accum.value + total;
    m_accum.closedValue = m_accum.value;
    showBlock(m_accum.count, m_accum.value);
}

void KvlEntrySession::finishReversal()
{
    // No payment step: the form is free for the next receipt.
    freshReceipt();
}

} // namespace orv::cashier
