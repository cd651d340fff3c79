#pragma once

#include "common/Prompter.h"
#include "cashier/barcode/BarcodeLookups.h"
#include "cashier/barcode/BarcodeReader.h"
#include "cashier/charges/Charges.h"
#include "cashier/receipt/BatchStore.h"
#include "cashier/receipt/ReceiptStore.h"
#include "cashier/receipt/ReceiptTotal.h"
#include "common/PrinterPort.h"
#include "data/BatchKey.h"
#include "ui/MessageBoxPrompter.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace orv {
class CurrencyEdit;
class Database;
class DateEdit;
class RowsTableModel;
class SearchEdit;
struct SessionSettings;
} // namespace orv

namespace orv::cashier {

// The windows of the main program the entry screen opens by key.
struct EntryScreenOpeners
{
    // Ctrl+Alt+Shift+D: the batches in use, given the one this screen works in (if any).
    std::function<void(QWidget* parent, std::optional<BatchKey> batchInUse)> activeDesks;
    // F1: the shortcut-key list.
    std::function<void(QWidget* parent)> shortcutKeys;
};

// The cashier's working window: a daily batch of one desk, one operator and one date; its receipts typed
// or scanned, recorded, printed and paid one after another; reversals and corrections; the batch closed
// with its summary printed. The client-variant screen builds on it and replaces the steps that differ.
class TfrmLancamentos : public QDialog
{
    Q_OBJECT
public:
    TfrmLancamentos(Database& db, SessionSettings& session, PrinterPortMap ports, EntryScreenOpeners openers,
                    QWidget* parent = nullptr);
    ~TfrmLancamentos() override;

    // The batch this screen works in (CAIXA_ABERTO written by it), if any.
    std::optional<BatchKey> batchInUse() const;

    // Screen states.
    void setBatchChoose();
    void setBatchInUse();
    void setBatchClosed();
    void setEntryTyping();
    void setEntryViewing();
    void setEntryRecorded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    // -- the steps the client-variant screen replaces --
    // Leaving the last value field (Extra3): confirm, number, store, print and start the payment.
    virtual void recordReceipt();
    // F9.
    virtual void toggleAccumulation();
    // F11 and the Alt+F12 printout.
    virtual void openCashSummary();
    virtual void printClosingSummary(const BatchKey& key);

    // -- building blocks --
    BatchKey batchKey() const;       // batchDesk, batchOperator, batchDate
    BatchKey batchFieldsKey() const; // the desk, operator and date fields of the batch panel
    bool batchSet() const { return m_batchDesk != 0 && m_batchOperator != 0; }
    Prompter& prompter() { return m_prompter; }

    enum class ReloadMode
    {
        First,         // opening, resuming, reopening, browsing, closing, answering a correction
        AfterRecording // a receipt, a reversal, a payment or an accumulation end was stored
    };
    // Batch totals and grid. After a recording only the rows that changed are fetched again.
    void reload(ReloadMode mode, std::initializer_list<int> changedSequences = {});
    void reloadGridOnly();
    void refreshTotals();

    void clearEntryForm();
    void newEntryReset();
    void showReceipt(const Row& row);
    void applyOperationLayout(const QString& operation);
    void applyValueFormat(Currency currency);
    void applyReversalRule();
    void updateReceiptNavigation();
    // False when the printer failed (reported): the copies still to come are not attempted.
    bool printAuthentication(QStringView modes);
    void reportPrinterFailure(const std::exception& error, bool receiptStored);
    void appendLog(const Row& row);
    void focusMovement();
    Money computeEntryTotal();
    void showEntryTotal();
    QString currentOperation() const;
    QString currentMovement() const;
    QString currentPayment() const;
    std::optional<Row> currentGridRow() const;

    Database& m_db;
    SessionSettings& m_session;
    PrinterPortMap m_ports;
    EntryScreenOpeners m_openers;
    BatchStore m_batches;
    ReceiptStore m_receipts;
    DatabaseBarcodeLookups m_barcodeLookups;
    DatabaseChargeLookups m_chargeLookups;

    // Entry-screen state.
    int m_batchDesk = 0;
    int m_batchOperator = 0;
    QDate m_batchDate;
    QString m_batchSituation;
    int m_currentSequence = 0;
    Money m_entryTotal;
    QString m_movementLetter;
    QString m_authTime;
    QString m_authText;
    QString m_accumState = QStringLiteral("D");
    int m_accumCount = 0;
    Money m_accumValue;
    QString m_accumMark;
    Money m_accumReversed;
    Money m_accumClosedValue;
    Money m_changeValue;
    DiverseRevenues m_diverseRevenues{};
    // What the last slip reading left for the revenue link and the recording.
    QString m_slipOrgCode;
    QString m_slipTaxCode;
    int m_debtKind = 0;
    QString m_guideCode;
    bool m_gridOrderedBySequence = true;
    // The batch query (Ctrl+Alt+Shift+F10) and its current batch.
    Rows m_batchQuery;
    int m_batchQueryIndex = -1;
    QWidget* m_enteredEdit = nullptr;

    // Batch panel.
    QFrame* PanelLote = nullptr;
    SearchEdit* CbEdtCaixa = nullptr;
    QLabel* LblNomeCaixa = nullptr;
    SearchEdit* CbEdtOperador = nullptr;
    QLabel* LblNomeOperador = nullptr;
    DateEdit* DateEdtDataLote = nullptr;
    QPushButton* BtnCxAnterior = nullptr;
    QPushButton* BtnCxProximo = nullptr;
    QFrame* PanelValorMostra = nullptr;
    QLabel* LblValorQtdLancada = nullptr;
    QLabel* LblValorLancado = nullptr;
    QLabel* LblSituacao = nullptr;

    // Entry area.
    QTabWidget* PageControl = nullptr;
    QFrame* PanelLancamentos1 = nullptr;
    QFrame* PanelSequencia = nullptr;
    QLabel* LblCodSequencia = nullptr;
    QFrame* PanelMovimento = nullptr;
    QComboBox* CbboxMovimento = nullptr;
    QLineEdit* EdtSeqEstorno = nullptr;
    QFrame* PanelOperacao = nullptr;
    QComboBox* CbBoxOperacao = nullptr;
    QFrame* PnlCodBarras = nullptr;
    QLineEdit* EdtCodigoBarras = nullptr;
    QFrame* PanelCodBarras = nullptr;
    QComboBox* CbboxMoeda = nullptr;
    DateEdit* DateEdtVencimento = nullptr;
    QFrame* PanelReceita = nullptr;
    SearchEdit* CbEdtReceita = nullptr;
    QLabel* LblReceita = nullptr;
    QFrame* PnlValorOriginal = nullptr;
    CurrencyEdit* CurrencyEdtValor = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QFrame* PanelTributo = nullptr;
    QLineEdit* EdtIdentTributo = nullptr;
    QLineEdit* EdtUnidTributo = nullptr;
    QLineEdit* EdtTributo = nullptr;
    QLineEdit* EdtSubTributo = nullptr;
    QLineEdit* EdtParcelaTributo = nullptr;
    QLineEdit* EdtAnoTributo = nullptr;
    QFrame* PanelGuia = nullptr;
    QLabel* LblNumeroGuia = nullptr;
    QLineEdit* EdtNumeroGuia = nullptr;
    QLineEdit* EdtAnoGuia = nullptr;
    QLabel* LblCodigoSistema = nullptr;
    QLineEdit* EdtCodigoSistema = nullptr;
    QFrame* PanelDotacao = nullptr;
    SearchEdit* CbEdtDotacao = nullptr;
    QLabel* LblNomeDotacao = nullptr;
    QLineEdit* EdtNumeroDotacao = nullptr;
    QLineEdit* EdtItemDotacao = nullptr;
    QLineEdit* ComboEdtBanco = nullptr;
    QLineEdit* EdtArtigoCaixa = nullptr;
    QFrame* PanelValores = nullptr;
    CurrencyEdit* CurrencyEdtValorLancado = nullptr;
    CurrencyEdit* CurrencyEdtCorrecao = nullptr;
    CurrencyEdit* CurrencyEdtMulta = nullptr;
    CurrencyEdit* CurrencyEdtJuros = nullptr;
    CurrencyEdit* CurrencyEdtDesconto = nullptr;
    CurrencyEdit* CurrencyEdtExtra1 = nullptr;
    CurrencyEdit* CurrencyEdtExtra2 = nullptr;
    CurrencyEdit* CurrencyEdtExtra3 = nullptr;
    QFrame* PanelValorPago = nullptr;
    CurrencyEdit* CurrencyEdtValorPago = nullptr;
    QComboBox* CbBoxPagto = nullptr;
    QLabel* LblValorTroco = nullptr;
    QFrame* PanelValorTotal = nullptr;
    QLabel* LblValorTotal = nullptr;
    QGroupBox* GroupBoxAcumulado = nullptr;
    QLabel* LblQtdAcumulado = nullptr;
    QLabel* LblValorAcumulado = nullptr;
    QLabel* LblEstorno = nullptr;
    QPushButton* BtnEditar = nullptr;
    QPushButton* BtnSalvar = nullptr;
    QTableView* DBGrid1 = nullptr;
    RowsTableModel* m_gridModel = nullptr;

    // Bottom panel.
    QPushButton* BtnLancAnterior = nullptr;
    QPushButton* BtnLancProximo = nullptr;
    QLabel* LblValAutenticado = nullptr;
    QPushButton* BtnFechar = nullptr;

private:
    // Layout.
    void createLayout();
    QWidget* createBatchPanel();
    QWidget* createEntryArea();
    QWidget* createEntryForm();
    QWidget* createNotebook();
    QWidget* createValuesPanel();
    QWidget* createPaymentPanel();
    QWidget* createGridPage();
    QWidget* createBottomPanel();
    void connectHandlers();
    // The search dialogs opened without a destination of their own write into this screen while it is open.
    void setEntryScreenDestinations(bool open);
    bool handleKey(QKeyEvent* event);
    void fieldLeft(QObject* field);
    void paintPanel(QWidget* panel, bool enabled);
    QList<QLineEdit*> batchFields() const;
    void freeBatchPanel();
    QList<QWidget*> entryPanels() const;

    // Batch life cycle.
    void CbEdtCaixaExit();
    void CbEdtOperadorExit();
    void lookUpBatchField(QLineEdit* field, QLabel* name, const QString& zeroText, const QString& unknownText,
                          const std::function<std::optional<QString>(qint64)>& lookUp,
                          void (*openRegister)(Database&, QWidget*));
    void DateEdtDataLoteExit();
    void openBatch(const BatchKey& key);
    void openNewBatch(const BatchKey& key, const QDate& latest);
    void resumeBatch(const BatchKey& key, const QDate& latest);
    void showClosedBatch(const BatchKey& key);
    void startWorking(const BatchKey& key);
    void refuseBatchInUse();
    void printOpeningSlip();
    void newReceipt();
    void queryBatches();
    void showQueriedBatch(int index);
    void reopenBatch();
    void leaveBatch();
    void closeBatch();
    void releaseBatch();
    void unmarkOwnBatch();
    // The batch shown is the one this screen marked in use.
    bool ownsShownBatch() const;
    void moveReceipt(int step);
    void showGridRow(int row);
    void gridTitleClick(int column);
    void gridChoose();

    // A receipt.
    void EdtCodigoBarrasEnter();
    void EdtCodigoBarrasExit();
    void readBarcode();
    void forgetSlip();
    void writeReading(const BarcodeReading& reading);
    void applyReading(const ReadingOutcome& outcome);
    void applyCharges(const Charges& charges);
    void setFocusTarget(FocusTarget target);
    void CurrencyEdtValorExit();
    void CurrencyEdtValorLancadoExit();
    void runCharges();
    void CbEdtReceitaExit();
    void CurrencyEdtValorPagoExit();
    void CbBoxPagtoExit();
    NewReceipt receiptFromScreen();
    void accumulationColumns(NewReceipt& receipt);
    void accumulate(bool stored);
    void recordingPasses();
    void finishRecording(bool dueDateToday);
    void declineRecording();
    void reprintAuthentication();
    void startAccumulation();
    void payAccumulation(Money total);
    void printMark(const QByteArray& mark);

    // Reversal and correction.
    void EdtSeqEstornoExit();
    void reverse(const QString& movement, int reversedSequence);
    void reversalPasses(bool normal, int reversedSequence);
    void showAfterReversal(int sequence);
    void BtnEditarClick();
    void saveCorrection();

    // Helper windows.
    void openDiverseRevenues();
    void openPaidValues();
    void openRevenueEntries();
    void openSearch(QWidget* field);

    MessageBoxPrompter m_prompter{this};
    bool m_closing = false;
    // The batch whose CAIXA_ABERTO row this screen wrote: the only marker it may remove. A batch browsed
    // or reopened here may be marked by another station.
    std::optional<BatchKey> m_markedBatch;
};

} // namespace orv::cashier
