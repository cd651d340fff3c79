#pragma once

#include "cashier/entry/CustomerBlock.h"
#include "cashier/entry/DeskMemory.h"
#include "cashier/entry/EntrySession.h"
#include "cashier/printer/Printouts.h"

namespace orv::cashier {

// The entry session of the client-variant screen (organizations 3248, 0392 and 0777), where its steps work
// otherwise than the rules can say: its receipts are paid in cash and cheque with the change worked out on
// the screen, and grouped in customer blocks that F9 (or the automatic option) starts and ends; the desk and
// operator are remembered on the workstation.
class KvlEntrySession : public EntrySession
{
    Q_OBJECT
public:
    KvlEntrySession(Database& db, SessionSettings& session, PrinterPortMap ports, Prompter& prompter,
                    const QString& deskMemoryPath);

    // "Acúmulo automático", read from the screen before every step.
    bool automaticBlocks() const { return m_automaticBlocks; }
    void setAutomaticBlocks(bool on) { m_automaticBlocks = on; }
    const CustomerBlock& block() const { return m_block; }
    // A customer block is open (accumState "A").
    bool blockOpen() const { return m_block.open(); }

    void start() override;
    void paidEntered() override;
    void paidLeft() override;
    void toggleAccumulation() override;
    void paidValuesRegistered(Money total) override;

protected:
    void batchOpened() override;
    void batchResumed() override;
    bool mayLeave() override;
    void batchLeft() override;
    void completeReceipt(NewReceipt& receipt) override;
    void receiptStored() override;
    void finishRecording(bool dueDateToday) override;
    NewReceipt reversalRow(const Row& original, int sequence, Movement movement, const QString& line,
                           const QString& time) const override;
    void reversalStored(const Row& original, Money total) override;
    void describe(EntryScreenState& screen) const override;
    bool finishPaymentForNewReceipt() override;
    Money pixAmount() const override;
    bool payingAlone() const override;
    void storePixPayment(const pix::PixCharge& charge) override;
    void showReceipt(const Row& row) override;
    AccumulationShown accumulationShown() const override;

private:
    void printBlockStart();
    void startBlock();
    QString paymentKind() const;
    // The block end slip and the next receipt, once the payment is stored (`pix`: what came by PIX).
    void splitPaymentStored(Money pix = Money());
    BlockPayment blockPayment(Money total, int count, Money pix = Money()) const;
    void rememberDesk();

    DeskMemory m_deskMemory;
    CustomerBlock m_block;
    bool m_automaticBlocks = false;
};

} // namespace orv::cashier
