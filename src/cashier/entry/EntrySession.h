#pragma once

#include "cashier/barcode/BarcodeCheck.h"
#include "cashier/barcode/BarcodeLookups.h"
#include "cashier/barcode/BarcodeReading.h"
#include "cashier/charges/Charges.h"
#include "cashier/dailylog/DailyLog.h"
#include "cashier/entry/Accumulation.h"
#include "cashier/entry/BatchRows.h"
#include "cashier/entry/EntryBatch.h"
#include "cashier/entry/EntryForm.h"
#include "cashier/entry/EntryOutput.h"
#include "cashier/entry/EntryRules.h"
#include "cashier/entry/ReceiptInHand.h"
#include "cashier/receipt/AuthText.h"
#include "cashier/receipt/ReceiptStore.h"
#include "closing/summary/DrawerCount.h"
#include "common/PrinterPort.h"
#include "common/Prompter.h"
#include "data/BatchKey.h"
#include "pix/PixStore.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace orv {
struct SessionSettings;
}

namespace orv::cashier {

class CheckpointKeeper;

// How the batch panel looks: free for choosing a batch, or held while one is worked in.
enum class BatchPanel
{
    Choose,
    InUse
};

// What the entry form lets the cashier change.
enum class EntryMode
{
    Viewing,   // nothing
    Typing,    // a new receipt; for E and S only the sequence to reverse
    Recorded,  // only the payment
    Correcting // the bar code and the detail page of the receipt's operation
};

// Where the cashier stands in the work of the entry screen. Every step moves from one phase to another;
// what the screen shows (the enabled fields, the batch panel, the focus) is worked out from the phase and
// the form, never kept beside them.
enum class EntryPhase
{
    BatchPanel,  // no batch worked in here: a batch is chosen, or a closed or queried one is looked at
    Viewing,     // a stored receipt of the batch in use is shown; nothing on the form can change
    Typing,      // a new receipt, movement N or R
    Reversing,   // movement E or S: only the sequence to reverse is typed
    Paying,      // the receipt just stored: the amount handed over
    PayingKind,  // the amount taken: the payment kind
    PayingBlock, // the receipts of an accumulation (a customer block) paid at once
    Correcting   // the bar code and the detail page of a stored receipt
};

// The controls the entry screen puts the focus on.
enum class EntryField
{
    None,
    Desk,
    Operator,
    BatchDate,
    Movement,
    ReversalSequence,
    Barcode,
    DueDate,
    Value,
    Revenue,
    Charged,
    Paid,
    PaymentKind,
    Cash,        // the client-variant screen's "Dinheiro:"
    ReceiptShown // a stored receipt shown read-only: its authentication line (or the grid) holds the focus
};

// What a key or a helper window does on the entry screen. The screen state lists those that act now; a key
// whose action is not listed is left to the control under the cursor.
enum class EntryAction
{
    NewReceipt = 1 << 0,            // Insert
    QueryBatches = 1 << 1,          // Ctrl+Alt+Shift+F10
    ReopenBatch = 1 << 2,           // Alt+F3
    ReprintAuthentication = 1 << 3, // Alt+F9
    LeaveBatch = 1 << 4,            // Alt+F10
    RevenueEntries = 1 << 5,        // Alt+F11
    CloseBatch = 1 << 6,            // Alt+F12
    ActiveDesks = 1 << 7,           // Ctrl+Alt+Shift+D
    ShortcutKeys = 1 << 8,          // F1
    PayByPix = 1 << 9,              // F6
    AutomaticBlocks = 1 << 10,      // F7 of the client-variant screen
    DiverseRevenues = 1 << 11,      // F8
    ToggleAccumulation = 1 << 12,   // F9
    CashSummary = 1 << 13,          // F11
    PaidValues = 1 << 14,           // F12
    EndCorrection = 1 << 15         // Esc
};
Q_DECLARE_FLAGS(EntryActions, EntryAction)
Q_DECLARE_OPERATORS_FOR_FLAGS(EntryActions)

// Everything the entry screen shows beyond the form's fields, worked out from the phase and the form.
struct EntryScreenState
{
    EntryPhase phase = EntryPhase::BatchPanel;
    BatchPanel batchPanel = BatchPanel::Choose;
    BatchSituation situationShown = BatchSituation::None; // LblSituacao: "Aberto" green, "Fechado" red
    std::optional<BatchFigures> totals;
    EntryMode mode = EntryMode::Viewing;
    OperationLayout layout;
    Currency valueFormat = Currency::Real;
    bool reversalFieldOn = false; // EdtSeqEstorno can be typed in (white) or not (silver)
    bool reversalTyping = false;  // E or S chosen while typing: only the sequence to reverse is typed
    bool paidEnabled = false;
    bool paymentKindEnabled = false;
    bool editEnabled = false; // BtnEditar
    bool saveEnabled = false; // BtnSalvar: a correction is open
    bool previousReceiptEnabled = false;
    bool nextReceiptEnabled = false;
    bool previousBatchEnabled = false;
    bool nextBatchEnabled = false;
    AccumulationShown accumulation;
    // The receipt on the form as the session knows it: its sequence (0 shows nothing), authentication line,
    // reversal mark, total and change.
    int sequence = 0;
    QString authText;
    ReversalMark reversalMark = ReversalMark::None;
    std::optional<Money> change;
    std::optional<Money> total;   // LblValorTotal
    bool blockTotalShown = false; // the large total is what a block being paid owes
    // The treasury takes PIX: its key is shown (F6 in `actions` while it can be used).
    bool pixOffered = false;
    EntryActions actions;
    // Where the focus goes when the step named no field and the control that has it cannot be used now.
    EntryField home = EntryField::None;
    // Where the last step sent the cursor: a field it named, or the home of the phase it entered; None: the
    // cursor stays where the cashier is, if that can be typed into now.
    EntryField focus = EntryField::None;
    bool entryPage = false; // the last step brings the entry page to the front
    bool operator==(const EntryScreenState&) const = default;
};

// The operation a stored receipt was recorded with.
Operation storedOperation(const Row& receipt);

// Where the taxpayer sees a PIX charge: shown while the cashier waits for the credit, hidden once answered.
struct PixDisplay
{
    std::function<void(const pix::PixCharge& charge)> show;
    std::function<void()> hide;
};

// The entry screen's rules without the window, in parts a reader can hold in mind: the batch shown and its
// life (EntryBatch) with its rows (BatchRows), the receipt in hand (ReceiptInHand) on the form, the payment
// (PaymentInHand), and the accumulation. The session runs the cashier's steps across them: recording,
// printing and logging, payment and change, reversal and correction. It asks its questions through the
// Prompter and prints through the station's printer port. The window reads its fields into form() and
// batchFields() before each step, then shows form(), batchFields(), screen() and the batch's rows; the rows'
// changes are signalled so a long grid is not rebuilt for each receipt. The client-variant session extends
// it through the hooks and the parts' interfaces below, never through its data.
class EntrySession : public QObject
{
    Q_OBJECT
public:
    EntrySession(Database& db, SessionSettings& session, PrinterPortMap ports, Prompter& prompter,
                 EntryRules rules);
    ~EntrySession() override;

    const EntryRules& rules() const { return m_rules; }

    // ---- state ----
    EntryForm& form() { return m_form; }
    const EntryForm& form() const { return m_form; }
    BatchFields& batchFields() { return m_batchFields; }
    const BatchFields& batchFields() const { return m_batchFields; }
    EntryPhase phase() const { return m_phase; }
    // What the screen shows, worked out from the session's state.
    EntryScreenState screen() const;
    const Accumulation& accumulation() const { return m_accum; }
    BatchKey batchKey() const { return m_batch.key(); }
    BatchSituation situation() const { return m_batch.situation(); }
    // A batch is shown (batchDesk and batchOperator set), in use here or only viewed.
    bool batchSet() const { return m_batch.isSet(); }
    // This station marked the batch shown in use (CAIXA_ABERTO written by it).
    bool holdsBatch() const { return m_batch.held(); }
    // The batch receipts go into: open and held here.
    std::optional<BatchKey> batchInUse() const { return m_batch.inUse(); }
    int currentSequence() const { return m_receipt.sequence(); }
    Money entryTotal() const { return m_receipt.total(); }
    QString movementLetter() const { return m_receipt.movementLetter(); }
    QString authTime() const { return m_receipt.authTime(); }
    QString authText() const { return m_receipt.authText(); }
    Money changeValue() const { return m_payment.changeOrZero(); }
    const DiverseRevenues& diverseRevenues() const { return m_receipt.diverse(); }

    // The batch's receipts as the grid shows them, and the grid's current row (-1: none).
    const Rows& rows() const { return m_rows.rows(); }
    // The receipt was paid by PIX, alone or in a block: its payment kind shows as "PIX".
    bool paidByPix(int sequence) const { return m_rows.paidByPix(sequence); }
    int currentRow() const { return m_rows.current(); }
    std::optional<Row> currentReceipt() const { return m_rows.currentRow(); }

    // One step of the cashier's. What a step asks of the screen (where the cursor goes, the entry page in
    // front) replaces what the step before asked and lasts until the next step, so the screen can be shown
    // from the session any number of times; a step run from inside another adds to the outer one's. When the
    // outermost step ends, the form's shown-only fields are put from the session's state.
    class Step
    {
    public:
        explicit Step(EntrySession& session);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        EntrySession& m_session;
    };

    // ---- the batch ----
    virtual void start(); // the window is shown
    enum class LookUp
    {
        Done,
        RegisterRequested // "Deseja cadastrá-lo?" answered "Sim": the window opens the register
    };
    LookUp deskLeft();
    LookUp operatorLeft();
    void batchDateLeft();
    void queryBatches();
    void moveQueriedBatch(int step);
    void reopenBatch();
    void leaveBatch();
    void closeBatch();
    void release(); // the window closes

    // Where the organization counts the drawer at closing: the cashier's count, asked with the expected
    // amount filled in (after a failure to store it, with the count as typed); nullopt when the cashier gave
    // up (the batch stays open). No asker: nothing is closed while counting is on.
    using DrawerCountAsker =
        std::function<std::optional<closing::DrawerCount>(const closing::DrawerCount& expected)>;
    void setDrawerCountAsker(DrawerCountAsker asker) { m_askDrawerCount = std::move(asker); }
    // Writes the checkpoints of this station's recordings and closings; none by default.
    void setCheckpointKeeper(CheckpointKeeper* keeper) { m_checkpoints = keeper; }

    // ---- PIX ----
    void setPixDisplay(PixDisplay display) { m_pixDisplay = std::move(display); }
    // The treasury's settings were found when the screen opened.
    bool pixOffered() const { return m_pixSettings.has_value(); }
    // The payment in hand taken by PIX: the code shown to the taxpayer, "Pagamento PIX recebido?" ("Não"
    // preselected); "Sim" stores the payment as kind "O" with its own row, "Não" leaves the payment open.
    void payByPix();

    // ---- a receipt ----
    // The receipt just recorded waits for the amount handed over or the payment kind.
    bool paymentPending() const;
    void newReceipt();
    void barcodeEntered(); // Enter in the bar-code field
    void barcodeLeft();
    void valueLeft();
    void chargedLeft();
    void revenueLeft();
    void recordReceipt();
    virtual void paidEntered() {}
    // A receipt whose insert was cut off by a lost connection is looked up by its key before anything is
    // recorded again: when it was stored, the recording goes on from there (true: the step asked for is
    // not run); when it was not, the cashier is told and the step runs.
    bool settleUnknownOutcome();
    virtual void paidLeft();
    void paymentKindLeft();
    virtual void toggleAccumulation();
    void reprintAuthentication();
    void reversalSequenceLeft();
    void startCorrection();
    void saveCorrection();

    // ---- the form's drop-downs ----
    void currencyChosen(Currency currency);
    void movementChosen(Movement movement);
    void operationChosen(Operation operation);

    // ---- the grid and receipt navigation ----
    void moveReceipt(int step);
    void chooseRow(int row);           // a double click or Enter on the grid
    void setCurrentRow(int row);       // the grid's cursor moved
    void sortBy(const QString& field); // a title click; the field comes from the grid's own columns

    // ---- the helper windows ----
    // F8: the pairs can be typed for the receipt being typed; otherwise the stored ones are shown, if any.
    bool diverseRevenuesEditable() const;
    std::optional<DiverseRevenues> storedDiverseRevenues() const;
    void setDiverseRevenues(const DiverseRevenues& revenues);
    void forgetDiverseRevenues();
    // F12: the paid values of the receipt shown were registered; their total goes into "Valor Pago".
    bool paidValuesAvailable() const;
    virtual void paidValuesRegistered(Money total);
    // Searches chose a code for the form.
    void revenueChosen(const QString& code, const QString& name);

signals:
    void rowsReset();
    void rowPut(int index);

protected:
    // ---- what the client-variant session works with ----
    Database& db() { return m_db; }
    const SessionSettings& settings() const { return m_session; }
    Prompter& prompter() { return m_prompter; }
    ReceiptStore& receipts() { return m_receipts; }
    const ReceiptInHand& receipt() const { return m_receipt; }
    const PaymentInHand& payment() const { return m_payment; }
    // The change the variant's split payment works out, and its PIX store.
    void takeChange(Money change) { m_payment.take(change); }
    // Leaving the payment acted on what was taken: the next leaving takes the amount handed over again.
    void markPaymentLeft() { m_payment.left(); }
    pix::PixStore& pixStore() { return m_pix; }
    bool totalsFailed() const { return m_batch.totalsFailed(); }

    enum class ReloadMode
    {
        First,         // opening, resuming, reopening, browsing, closing, a correction answered
        AfterRecording // a receipt, a reversal, a payment or an accumulation end was stored
    };
    // Batch totals and rows; after a recording only the rows that changed are fetched again.
    void reload(ReloadMode mode, std::initializer_list<int> changedSequences = {});
    // What a reload shows once the rows are read; on its own, the rows and totals as last read.
    void showReloaded(ReloadMode mode);
    void clearForm();
    virtual void showReceipt(const Row& row);
    // The next receipt, on an empty form due today.
    void freshReceipt();
    // The screen's state beyond the phase's defaults; the client-variant session adds its own.
    virtual void describe(EntryScreenState& screen) const;
    // The cursor to a field the step names; where the phase's own field is meant, the step enters the phase.
    void focus(EntryField field)
    {
        m_cursor = field;
        m_cursorHome = false;
    }
    // Where the cursor goes when a phase is entered: to the phase's own field, or where the step left it (a
    // choice made on the form, a receipt shown where the cashier browses).
    enum class Cursor
    {
        Home,
        Stays
    };
    // Every change of phase: the cursor goes to the phase's own field unless it stays.
    void enter(EntryPhase phase, Cursor cursor = Cursor::Home);
    // The steps the client-variant session replaces.
    virtual void batchOpened(); // a new batch was stored: the opening slip
    virtual void batchResumed() {}
    // Alt+F10 and Alt+F12: false refuses to leave or close the batch (the cashier told why); once it is left
    // or closed, what belonged to it goes.
    virtual bool mayLeave();
    virtual void batchLeft();
    // The receipt's columns the form does not give (accumulation), just before the insert; and the session's
    // state once the insert is committed.
    virtual void completeReceipt(NewReceipt& receipt);
    virtual void receiptStored();
    virtual void finishRecording(bool dueDateToday);
    virtual NewReceipt reversalRow(const Row& original, int sequence, Movement movement, const QString& line,
                                   const QString& time) const;
    virtual void reversalStored(const Row& original, Money total);
    // The payment opens on the receipt (or block) just stored: nothing taken for it yet.
    void startPayment(EntryPhase phase = EntryPhase::Paying);
    // Insert while paying: the payment as typed is finished with its questions first (false: still paying);
    // with nothing typed nothing is stored and the payment stays open.
    virtual bool finishPaymentForNewReceipt();
    // What the payment in hand owes (a block's total, or the receipt's), and storing it as paid by PIX.
    virtual Money pixAmount() const;
    // The payment in hand is a receipt paid alone, not a group's.
    virtual bool payingAlone() const;
    virtual void storePixPayment(const pix::PixCharge& charge);
    // A PIX payment stored: the receipts it paid (a whole block's) are read again as paid by PIX.
    void refreshPaidByPix();
    // The accumulation box.
    virtual AccumulationShown accumulationShown() const;
    void forgetSlip() { m_receipt.forgetSlip(); }

    void print(const QByteArray& printout);
    void reportPrinterFailure(const std::exception& error, bool receiptStored);

private:
    EntryActions actions() const;
    // The phase's own field, where the focus goes when a step names none.
    EntryField homeField() const;
    // What the screen shows of the receipt on the form, from the receipt in hand and the payment.
    ReversalMark reversalMarkShown() const;
    std::optional<Money> changeShown() const;
    // The form's shown-only fields as the session's state gives them, once the outermost step ends.
    void showOnForm();
    BatchKey batchFieldsKey() const;
    // The batch
    void openBatch(const BatchKey& key);
    void openNewBatch(const BatchKey& key, const QDate& latest);
    void resumeBatch(const BatchKey& key, const QDate& latest);
    void showClosedBatch(const BatchKey& key);
    void startWorking(const BatchKey& key);
    void refuseBatchInUse();
    // Organization 3248 hands the water authority's tariffs over with a transfer receipt: a batch with
    // tariffs and no transfer is not closed, and the transfer receipt is printed after the summary.
    bool mayClose(const BatchKey& key);
    // false when the printer failed (reported): nothing more is printed after it. count: the closing's drawer
    // count, if the organization counts.
    bool printClosingSummary(const BatchKey& key, const std::optional<closing::DrawerCount>& count);
    void printTransferReceipt(const BatchKey& key);
    void emptyBatchPanel();
    void showQueriedBatch(int index);
    LookUp lookUpBatchField(QString& code, QString& name, const QString& zeroText, const QString& unknownText,
                            EntryField field, bool desk);
    void refreshTotals();
    void reloadRowsUnordered();
    // The receipt on the form
    void applyLayout(Operation operation);
    void applyReversalRule();
    void setDueToday();
    void setTyping(); // entryTyping: the form open, the phase following the movement (E and S reverse)
    // A stored receipt shown read-only: in the batch in use, or on the free batch panel.
    void setViewing();
    void focusMovement();
    void showEntryPage() { m_entryPage = true; }
    Money computeEntryTotal();
    void showEntryTotal();
    ReadingContext readingContext() const;
    void readBarcode();
    void newEntryReset();
    void writeReading(const BarcodeReading& reading);
    void applyReading(const ReadingOutcome& outcome);
    void applyCharges(const Charges& charges);
    void focusTarget(FocusTarget target);
    void runCharges();
    NewReceipt receiptFromForm() const;
    void recordFromForm();
    void recordingPasses();
    QString authenticationLine(const AuthFields& fields, AuthPurpose purpose) const;
    void declineRecording();
    // The payment
    void paymentStored();
    // The accumulation
    void payAccumulation(const Accumulation::Ending& ending);
    // Reversal
    void reverse(Movement movement, int reversedSequence);
    void reversalPasses(bool normal, int reversedSequence);
    void showAfterReversal(int sequence);
    void finishReversal();
    // The receipt just stored, its authentication printed in the modes given (false: the printer failed).
    bool authenticate(QStringView modes) { return m_output.authenticate(m_receipt.authText(), modes); }

    Database& m_db;
    SessionSettings& m_session;
    Prompter& m_prompter;
    EntryRules m_rules;
    ReceiptStore m_receipts;
    DatabaseBarcodeLookups m_barcodeLookups;
    DatabaseChargeLookups m_chargeLookups;

    EntryPhase m_phase = EntryPhase::BatchPanel;
    EntryBatch m_batch;
    BatchRows m_rows;
    BatchFields m_batchFields;
    EntryForm m_form;
    ReceiptInHand m_receipt;
    PaymentInHand m_payment;
    Accumulation m_accum;
    EntryOutput m_output;

    DrawerCountAsker m_askDrawerCount;
    CheckpointKeeper* m_checkpoints = nullptr;
    std::optional<journal::Checkpoint> m_closingCheckpoint; // the last closing's, for its printout
    pix::PixStore m_pix{m_db};
    std::optional<pix::PixSettings> m_pixSettings;
    PixDisplay m_pixDisplay;

    // What the current step asked of the screen.
    int m_stepDepth = 0;
    EntryField m_cursor = EntryField::None;
    bool m_cursorHome = false;
    bool m_entryPage = false;
};

} // namespace orv::cashier
