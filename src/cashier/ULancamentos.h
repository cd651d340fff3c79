#pragma once

#include "cashier/entry/EntrySession.h"
#include "common/PrinterPort.h"
#include "data/BatchKey.h"
#include "ui/KeyTable.h"
#include "ui/MessageBoxPrompter.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QGridLayout;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QValidator;

namespace orv {
class CurrencyEdit;
class Database;
class DateEdit;
enum class MoneyFormat;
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
    // F1: the shortcut-key list, given the keys that act where the cashier is.
    std::function<void(QWidget* parent, EntryActions acting)> shortcutKeys;
    // The station's checkpoint writer, kept by whoever opens the screen; none: no checkpoints.
    CheckpointKeeper* checkpoints = nullptr;
};

// The cashier's working window: a view of the entry session. It reads its fields into the session before
// each step, runs the step, and shows the session's state again with one updateControls(); the keys and the
// fields' exits are tables of session steps. The client-variant screen builds on it: it extends the tables,
// the form it reads and shows, and gives the session of its own organization.
class TfrmLancamentos : public QDialog
{
    Q_OBJECT
public:
    TfrmLancamentos(Database& db, SessionSettings& session, PrinterPortMap ports, EntryScreenOpeners openers,
                    QWidget* parent = nullptr);
    ~TfrmLancamentos() override;

    // The batch this screen works in (CAIXA_ABERTO written by it), if any.
    std::optional<BatchKey> batchInUse() const { return m_entry->batchInUse(); }
    EntrySession& entry() { return *m_entry; }

protected:
    // The client-variant screen gives the session of its organizations.
    using SessionFactory = std::function<std::unique_ptr<EntrySession>(Database&, SessionSettings&,
                                                                       PrinterPortMap, Prompter&)>;
    TfrmLancamentos(Database& db, SessionSettings& session, PrinterPortMap ports, EntryScreenOpeners openers,
                    const SessionFactory& createSession, QWidget* parent);

    // Lays the screen out and connects it: called by the constructor of the most derived screen, so that
    // its panel builders are the ones used.
    void build();

    // The panels a variant builds its own way, each on the entry form (`form`) or the payment column (`box`);
    // the base lays out what they return.
    virtual QWidget* createNotebook(QWidget* form);
    virtual QWidget* createValuesPanel(QWidget* form);
    // The payment typed: the panel, the amount handed over, the payment kind (none: the kind follows what
    // was typed) and the change.
    struct PaidPanel
    {
        QFrame* panel = nullptr;
        CurrencyEdit* paid = nullptr;
        QComboBox* kind = nullptr;
        QLabel* change = nullptr;
    };
    virtual PaidPanel createPaidPanel(QWidget* box);
    // The payment kind's items are the kinds' letters in order, then "PIX", shown for a receipt paid by PIX.
    static constexpr int pixPaymentItem = 4;
    virtual QGroupBox* createAccumulationBox(QWidget* box);
    // One of the eight amounts, captioned, on a line of `grid`; the screen reads and shows it.
    CurrencyEdit* createAmountEdit(Amount which, QWidget* parent, QGridLayout* grid, int line);
    CurrencyEdit* amountEdit(Amount which) const { return m_amountEdits[size_t(which)]; }
    // The third page of the slip's detail (appropriation) with its fields, and the tax page's year: the
    // variant lays the page out again for a payment's commitment, whose year it keeps on that page.
    struct AppropriationPage
    {
        QFrame* page = nullptr;
        SearchEdit* appropriation = nullptr;
        QLabel* appropriationName = nullptr;
        QLineEdit* number = nullptr;
        QLineEdit* item = nullptr;
        QLineEdit* bank = nullptr;
        QLineEdit* cashArticle = nullptr;
        QLineEdit* taxYear = nullptr;
    };
    AppropriationPage appropriationPage() const;
    // How the value field shows reais; fiscal units look alike on every screen.
    virtual MoneyFormat valueInReais() const;
    // The large total in `format`, captioned for a block while one is paid.
    void showTotal(MoneyFormat format);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    // Runs one step of the session: the fields read into it first, the screen shown from it afterwards. An
    // error the step did not handle is shown once; what was committed stays committed.
    void run(const std::function<void()>& step);
    // The form's fields into the session, and the session's state onto the screen. An update applies what
    // differs from the screen last shown, the first one after the window opens or the batch's rows are read
    // again everything.
    virtual void readForm();
    virtual void showForm();
    virtual void updateControls();

    // A field of the session's form and the control that holds it: read before a step, shown after it. What
    // the control holds is remembered, read or shown: a field whose value the step left alone is not shown
    // again, unless the whole screen is.
    struct FormField
    {
        std::function<void()> read;
        std::function<void(bool everything)> show;
    };
    // read: the session's value from the control, and the value the control shows (none: text that reads as
    // no value, so that showing the session's value would change it); value: the session's value; show: it
    // onto the control.
    template <class T>
    static FormField formField(std::function<std::optional<T>()> read, std::function<T()> value,
                               std::function<void(const T&)> show);
    FormField amountField(std::optional<Money> EntryForm::*field, CurrencyEdit* edit);
    FormField amountField(CurrencyEdit* edit, const std::function<std::optional<Money>&(EntryForm&)>& slot);

    // The payment fields, read and shown with the form.
    QList<FormField>& paymentFields() { return m_paymentFields; }
    void readPayment();
    virtual void showPayment();
    // Everything is shown at the next update (the window opens, the batch's rows were read again).
    bool showingEverything() const { return !m_applied; }
    // A part of the screen state differs from the one last applied, or everything is shown.
    template <class T> bool changed(T EntryScreenState::*part) const
    {
        return !m_applied || (*m_applied).*part != m_shown.*part;
    }
    // Which controls the session's state lets the cashier use.
    virtual void showEntryPanels(QList<std::pair<QWidget*, bool>>& states);

    QList<KeyBinding>& keyBindings() { return m_keys; }
    QHash<QWidget*, std::function<void()>>& fieldExits() { return m_exits; }
    // Reaching these fields runs a step of the session.
    QHash<QWidget*, std::function<void()>>& fieldEntries() { return m_entries; }
    virtual QWidget* fieldFor(EntryField field) const;
    // The Enter chain of each phase: Enter moves to the next control of it that can be typed into now, and
    // in the chain's last control runs that control's step where the cashier stands. Enter never reaches a
    // button; a control outside the chain sends the cashier to the phase's own field.
    virtual QList<QWidget*> enterChain(EntryPhase phase) const;
    // The slip's detail fields the cashier types, in Enter order.
    virtual QList<QWidget*> detailChain() const;
    // A control can be typed into now; a page of values may have to be shown first (reveal).
    virtual bool reachable(const QWidget* control) const;
    virtual void reveal(QWidget* control) { Q_UNUSED(control); }
    // F11: the cash summary of the batch.
    virtual void openCashSummary();
    // A session step run from a key or a field.
    std::function<void()> step(void (EntrySession::*action)());
    // A key's condition: its action acts in the screen the last step left.
    std::function<bool()> acts(EntryAction action) const;

    // The screen as the last step left it, worked out by the session, and the state the screen last had
    // applied (none: everything is applied at the next update).
    EntryScreenState m_shown;
    std::optional<EntryScreenState> m_applied;

    Database& m_db;
    SessionSettings& m_session;
    PrinterPortMap m_ports;
    EntryScreenOpeners m_openers;
    MessageBoxPrompter m_prompter{this};
    std::unique_ptr<EntrySession> m_entry;

private:
    // Layout.
    void createLayout();
    QWidget* createBatchPanel();
    QWidget* createEntryArea();
    QWidget* createEntryForm();
    QWidget* createPaymentPanel();
    QWidget* createTotalPanel(QWidget* box);
    QWidget* createGridPage();
    QWidget* createBottomPanel();
    void connectHandlers();
    void createKeyTable();
    void createFieldExits();
    void createFormFields();
    // The search dialogs opened without a destination of their own write into this screen while it is open.
    void setEntryScreenDestinations(bool open);

    // Keys and focus.
    bool previewKey(QWidget* watched, QKeyEvent* key);
    void enterPressed(QWidget* watched);
    void focusMoved(QWidget* old, QWidget* now);
    // The focus after a step: the field the step named, else where the cashier is if it can be typed
    // into in the new phase, else the phase's own field. Never a button, a page tab or nothing.
    void placeFocus(const QList<std::pair<QWidget*, bool>>& states);
    void moveFocus(QWidget* target);
    bool canHoldFocus(const QWidget* widget, const QList<std::pair<QWidget*, bool>>& states) const;
    // The last step sent the cursor to a field (one it named, or the home of the phase it entered) that
    // can be typed into now.
    bool stepSentCursor() const;

    // Showing the session.
    void showBatchPanel();
    void showAccumulation();
    void showLayout();
    void colourEdit(QWidget* edit, const QColor& colour);
    void syncGridCursor();

    // Helper windows.
    void showPixCharge(const pix::PixCharge& charge);
    void hidePixCharge();
    void openDiverseRevenues();
    void openPaidValues();
    void openRevenueEntries();
    void openSearch(QWidget* field);
    void lookUpBatchField(EntrySession::LookUp (EntrySession::*step)(), void (*openRegister)(Database&, QWidget*));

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
    // The bar code's validators: digits only, and a collection slip's typed line (made when first needed).
    const QValidator* m_digitsValidator = nullptr;
    const QValidator* m_typedLineValidator = nullptr;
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
    QWidget* PanelValores = nullptr;
    std::array<CurrencyEdit*, 8> m_amountEdits{}; // Lançado ... Extra3, in screen order
    QFrame* PanelValorPago = nullptr;
    CurrencyEdit* CurrencyEdtValorPago = nullptr;
    QComboBox* CbBoxPagto = nullptr;
    QLabel* LblValorTroco = nullptr;
    QFrame* PanelValorTotal = nullptr;
    QLabel* LblValorTotal = nullptr;
    QLabel* LblTotalCaption = nullptr;
    QLabel* LblTeclaPix = nullptr; // "F6 - Pagamento PIX" while the treasury takes PIX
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

    QList<FormField> m_formFields;
    QList<FormField> m_paymentFields;
    // Each edit's own colour (white or silver) as last applied, and where the focus was then: an edit that
    // has the focus shows the focus colour, and the focus leaving paints it white.
    QHash<QWidget*, QColor> m_editColours;
    QPointer<QWidget> m_focusWhenColoured;
    QList<KeyBinding> m_keys;
    QHash<QWidget*, std::function<void()>> m_exits;
    QHash<QWidget*, std::function<void()>> m_entries;
    // The field the focus last reached: only that one is left when the focus moves on.
    QPointer<QWidget> m_enteredField;
    // Set while the screen is shown from the session: fields the update moves past are not left.
    bool m_updating = false;
    bool m_closing = false;
    // The format CurrencyEdtValor was last given.
    std::optional<MoneyFormat> m_valueShownAs;
    QPointer<QDialog> m_pixWindow; // the taxpayer's view of a PIX charge, made at the first one
    QWidget* m_paymentBox = nullptr; // amount handed over, change and total: the PIX window keeps clear of it
};

} // namespace orv::cashier
