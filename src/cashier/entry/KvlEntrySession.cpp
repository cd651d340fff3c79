#include "cashier/entry/KvlEntrySession.h"

#include "cashier/entry/EntryTexts.h"
#include "cashier/printer/Printouts.h"
#include "common/Clock.h"
#include "data/Database.h"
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
    m_block = {};
    const RememberedDesk desk = m_deskMemory.recall();
    BatchFields& fields = batchFields();
    if (!desk.desk.isEmpty())
        fields.desk = desk.desk;
    if (!desk.deskName.isEmpty())
        fields.deskName = desk.deskName;
    if (!desk.operatorCode.isEmpty())
        fields.operatorCode = desk.operatorCode;
    if (!desk.operatorName.isEmpty())
        fields.operatorName = desk.operatorName;
}

// ---------------------------------------------------------------------------------------------------------
// The batch

void KvlEntrySession::rememberDesk()
{
    const BatchFields& fields = batchFields();
    m_deskMemory.remember({fields.desk, fields.deskName, fields.operatorCode, fields.operatorName});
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

// A block's receipts are paid at once in the batch they are stored in: the cashier ends the block and takes
// its payment before leaving or closing the batch, so nothing of it runs on into the next batch opened.
bool KvlEntrySession::mayLeave()
{
    if (phase() != EntryPhase::PayingBlock && !(m_block.open() && m_block.count() > 0))
        return true;
    prompter().error(QStringLiteral("Há um bloco de cliente em aberto neste lote.\r\rFinalize o bloco (F9) e "
                                    "registre o seu pagamento antes de sair do lote ou de fechá-lo."));
    return false;
}

// An empty block (the automatic one) ends with the batch: the next batch starts as a new screen does.
void KvlEntrySession::batchLeft()
{
    EntrySession::batchLeft();
    m_block = {};
}

// ---------------------------------------------------------------------------------------------------------
// Customer blocks

void KvlEntrySession::printBlockStart()
{
    print(customerBlockStartSlip(
        {settings().orgAcronym, batchKey(), batchFields().operatorName, Clock::time()}));
}

void KvlEntrySession::startBlock()
{
    printBlockStart();
    m_block.start();
}

void KvlEntrySession::toggleAccumulation()
{
    const Step cashierStep(*this);
    if (phase() == EntryPhase::BatchPanel || phase() == EntryPhase::Viewing)
        return;
    const BatchFields& fields = batchFields();
    if (fields.desk.isEmpty() || fields.operatorCode.isEmpty() || fields.dateBlank ||
        situation() != BatchSituation::Open) {
        prompter().error(QStringLiteral("Não é possível iniciar o acúmulo. Verifique se a situação\rdo lote "
                                        "está 'ABERTO' ou se existe valor a acumular."));
        return;
    }
    if (!m_block.open()) {
        if (m_block.count() == 0)
            startBlock();
        return;
    }
    if (m_block.count() == 0)
        print(customerBlockEndSlip(blockPayment(m_block.closedValue(), 0)));
    if (m_block.firstStored()) {
        // The block's last receipt carries its count and total; the payment follows.
        receipts().closeAccumulation(batchKey(), currentSequence(), m_block.count(), m_block.value());
        reload(ReloadMode::AfterRecording, {currentSequence()});
        startPayment(EntryPhase::PayingBlock);
    }
    m_block.close();
}

// ---------------------------------------------------------------------------------------------------------
// Recording

QString KvlEntrySession::paymentKind() const
{
    return orZero(form().cash) == Money() && orZero(form().cheque) != Money() ? QStringLiteral("C")
                                                                              : QStringLiteral("D");
}

void KvlEntrySession::completeReceipt(NewReceipt& receipt)
{
    receipt.payment = paymentKind();
    receipt.chequeNumber = 0;
    receipt.cheque = Money();
    receipt.cash = Money();
    receipt.paid = Money();
    // No change yet: it is worked out with the payment, which stores it (cla_vr_troco stays null until then).
    receipt.change.reset();
    receipt.payingBank.reset();
    receipt.entryType = 0;
    // Outflow receipts take from the customer's total.
    Money total = entryTotal();
    if (m_block.open() && receipts().revenueType(receipt.revenue) == u"S")
        total = -total;
    m_block.fillColumns(receipt, total);
}

void KvlEntrySession::receiptStored()
{
    m_block.stored();
}

void KvlEntrySession::finishRecording(bool)
{
    freshReceipt();
    forgetDiverseRevenues();
    if (m_block.open())
        return;
    if (m_automaticBlocks)
        return startBlock();
    // Read right after the insert, with nothing written since: shown again as read. A failed read of the
    // totals is tried, and reported, again.
    if (totalsFailed())
        reload(ReloadMode::AfterRecording, {currentSequence()});
    else
        showReloaded(ReloadMode::AfterRecording);
    startPayment();
}

// ---------------------------------------------------------------------------------------------------------
// Payment

void KvlEntrySession::describe(EntryScreenState& screen) const
{
    EntrySession::describe(screen);
    // F9 and F7 act where receipts are typed: the block box and its option are off elsewhere.
    const bool typing = screen.mode == EntryMode::Typing || screen.mode == EntryMode::Correcting;
    screen.actions.setFlag(EntryAction::ToggleAccumulation,
                           phase() != EntryPhase::BatchPanel && phase() != EntryPhase::Viewing);
    screen.actions.setFlag(EntryAction::AutomaticBlocks, typing);
    // What the customer owes is the large figure: the block's total while a block is paid.
    screen.blockTotalShown = phase() == EntryPhase::PayingBlock;
    if (screen.blockTotalShown)
        screen.total = m_block.value();
}

AccumulationShown KvlEntrySession::accumulationShown() const
{
    return m_block.shown();
}

bool KvlEntrySession::finishPaymentForNewReceipt()
{
    // Nothing typed yet: nothing is stored, the cashier is taken back to the cash.
    const EntryForm& f = form();
    if (orZero(f.cash) == Money() && orZero(f.cheque) == Money() && orZero(f.paid) == Money()) {
        enter(phase());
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
    EntryForm& f = form();
    const Money paid = orZero(f.cash) + orZero(f.cheque);
    f.paid = paid;
    const Money change = paid == Money() ? Money() : paid - m_block.owed(entryTotal());
    takeChange(change);
}

BlockPayment KvlEntrySession::blockPayment(Money total, int count, Money pix) const
{
    const EntryForm& f = form();
    return {total, count, orZero(f.cash), orZero(f.cheque), orZero(f.paid), payment().changeOrZero(), pix};
}

void KvlEntrySession::paidLeft()
{
    const Step cashierStep(*this);
    if (!paymentPending())
        return;
    if (!payment().takenSinceLeft())
        paidEntered(); // the payment finished before "Valor Pago" was reached
    markPaymentLeft();
    // A payment short of what is owed is never taken without a word.
    if (payment().changeOrZero() < Money() && !prompter().ask(entryText::paidBelowTotal, orvalis, false)) {
        enter(phase());
        return;
    }
    if (!prompter().ask(QStringLiteral("Realizar novo lançamento?"), orvalis, true)) {
        enter(phase());
        return;
    }
    const EntryForm& f = form();
    receipts().storeSplitPayment(batchKey(), currentSequence(), paymentKind(), payment().changeOrZero(),
                                 orZero(f.cheque), orZero(f.cash), orZero(f.paid));
    splitPaymentStored();
}

void KvlEntrySession::splitPaymentStored(Money pix)
{
    // The block just paid, or a receipt paid alone (no block: nothing counted).
    print(customerBlockEndSlip(blockPayment(m_block.value(), m_block.count(), pix)));
    forgetSlip();
    reload(ReloadMode::AfterRecording, {currentSequence()});
    freshReceipt();
    EntryForm& f = form();
    f.cash = Money();
    f.cheque = Money();
    f.paid = Money();
    takeChange(Money());
    if (m_automaticBlocks)
        printBlockStart();
    m_block.paid(m_automaticBlocks);
}

Money KvlEntrySession::pixAmount() const
{
    return m_block.owed(entryTotal());
}

bool KvlEntrySession::payingAlone() const
{
    return m_block.payingAlone();
}

void KvlEntrySession::storePixPayment(const pix::PixCharge& charge)
{
    pixStore().storeSplitPayment(receipts(), charge, Clock::now());
    EntryForm& f = form();
    f.cash = Money();
    f.cheque = Money();
    f.paid = charge.amount;
    takeChange(Money());
    refreshPaidByPix();
    splitPaymentStored(charge.amount);
}

void KvlEntrySession::paidValuesRegistered(Money total)
{
    const Step cashierStep(*this);
    const std::optional<Money> paid = form().paid;
    EntrySession::paidValuesRegistered(total);
    form().paid = paid;
    form().cheque = total;
}

// ---------------------------------------------------------------------------------------------------------
// The form

void KvlEntrySession::showReceipt(const Row& row)
{
    EntrySession::showReceipt(row);
    EntryForm& f = form();
    f.cash = orZero(row.optMoney(u"cla_vr_dinheiro"));
    f.cheque = orZero(row.optMoney(u"cla_vr_cheque"));
    f.paid = orZero(row.optMoney(u"cla_vr_pago"));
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
    if (!m_block.open() || m_block.count() <= 0)
        return;
    m_block.reversed(total, receipts().revenueType(original.toInt(u"cla_receita")) == u"E");
}

} // namespace orv::cashier
