// The entry screen's keys and the fields' exits, as tables of session steps, and the windows it opens.

#include "cashier/ULancamentos.h"

#include "cashier/ULancReceitasDiversas.h"
#include "cashier/UPixPagamento.h"
#include "closing/URegistraValoresPagos.h"
#include "closing/UResumoCaixa.h"
#include "data/SessionSettings.h"
#include "registers/RegisterWindows.h"
#include "registers/UBuscaCaixa.h"
#include "registers/UBuscaOperador.h"
#include "registers/UBuscaReceita.h"
#include "registers/UListaLancamentosReceita.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTableView>

namespace orv::cashier {

namespace {

constexpr Qt::KeyboardModifiers ctrlAltShift = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

} // namespace

void TfrmLancamentos::connectHandlers()
{
    connect(CbEdtCaixa, &SearchEdit::buttonClicked, this, guarded(this, [this] { openSearch(CbEdtCaixa); }));
    connect(CbEdtOperador, &SearchEdit::buttonClicked, this,
            guarded(this, [this] { openSearch(CbEdtOperador); }));
    connect(CbEdtReceita, &SearchEdit::buttonClicked, this,
            guarded(this, [this] { openSearch(CbEdtReceita); }));
    connect(BtnCxAnterior, &QPushButton::clicked, this,
            [this] { run([this] { m_entry->moveQueriedBatch(-1); }); });
    connect(BtnCxProximo, &QPushButton::clicked, this,
            [this] { run([this] { m_entry->moveQueriedBatch(1); }); });
    connect(BtnLancAnterior, &QPushButton::clicked, this,
            [this] { run([this] { m_entry->moveReceipt(-1); }); });
    connect(BtnLancProximo, &QPushButton::clicked, this,
            [this] { run([this] { m_entry->moveReceipt(1); }); });
    connect(BtnEditar, &QPushButton::clicked, this, step(&EntrySession::startCorrection));
    connect(BtnSalvar, &QPushButton::clicked, this, step(&EntrySession::saveCorrection));
    connect(BtnFechar, &QPushButton::clicked, this, &QWidget::close);
    connect(CbboxMoeda, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating)
            run([this, index] {
                m_entry->currencyChosen(index == 1 ? Currency::FiscalUnit : Currency::Real);
            });
    });
    connect(CbboxMovimento, &QComboBox::activated, this,
            [this](int index) { run([this, index] { m_entry->movementChosen(Movement(index)); }); });
    connect(CbBoxOperacao, &QComboBox::activated, this,
            [this](int index) { run([this, index] { m_entry->operationChosen(Operation(index)); }); });
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { run([this, index] { m_entry->chooseRow(index.row()); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_entry->rows().isEmpty() || !m_entry->batchSet())
            return;
        const std::optional<QString> field = m_gridModel->orderByField(column);
        if (!field)
            return;
        m_gridModel->setHighlightedTitle(column);
        run([this, field] { m_entry->sortBy(*field); });
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_updating)
                    m_entry->setCurrentRow(current.row());
            });
    // The grid follows the session's rows: a recording puts one row, it never rebuilds the grid. Rows read
    // anew are a batch shown anew: the next update applies everything.
    connect(m_entry.get(), &EntrySession::rowsReset, this, [this] {
        m_gridModel->setRows(m_entry->rows());
        m_applied.reset();
    });
    connect(m_entry.get(), &EntrySession::rowPut, this,
            [this](int index) { m_gridModel->putRowAt(index, m_entry->rows()[index]); });
}

// The keys, checked in this order; the first row whose key matches and whose action acts in the screen the
// last step left takes the key.
void TfrmLancamentos::createKeyTable()
{
    m_keys = {
        {Qt::Key_Insert, Qt::NoModifier, false, acts(EntryAction::NewReceipt),
         [this] {
             // The field being typed in is taken into the step, not left: its exit would run on the form the
             // step has just cleared.
             m_enteredField = nullptr;
             run([this] { m_entry->newReceipt(); });
             // Where the focus stayed, the field counts as entered again.
             if (QWidget* now = QApplication::focusWidget(); !m_enteredField && now && now->window() == this)
                 m_enteredField = now;
         }},
        {Qt::Key_F10, ctrlAltShift, false, acts(EntryAction::QueryBatches), step(&EntrySession::queryBatches)},
        {Qt::Key_F3, Qt::AltModifier, false, acts(EntryAction::ReopenBatch), step(&EntrySession::reopenBatch)},
        {Qt::Key_F9, Qt::AltModifier, false, acts(EntryAction::ReprintAuthentication),
         step(&EntrySession::reprintAuthentication)},
        {Qt::Key_F10, Qt::AltModifier, false, acts(EntryAction::LeaveBatch), step(&EntrySession::leaveBatch)},
        {Qt::Key_F11, Qt::AltModifier, false, acts(EntryAction::RevenueEntries), [this] { openRevenueEntries(); }},
        {Qt::Key_F12, Qt::AltModifier, false, acts(EntryAction::CloseBatch), step(&EntrySession::closeBatch)},
        {Qt::Key_D, ctrlAltShift, false, acts(EntryAction::ActiveDesks),
         [this] {
             if (m_openers.activeDesks)
                 m_openers.activeDesks(this, batchInUse());
         }},
        // Whatever the modifiers.
        {Qt::Key_F1, Qt::NoModifier, true, acts(EntryAction::ShortcutKeys),
         [this] {
             if (m_openers.shortcutKeys)
                 m_openers.shortcutKeys(this, m_shown.actions);
         }},
        {Qt::Key_F9, Qt::NoModifier, true, acts(EntryAction::ToggleAccumulation),
         step(&EntrySession::toggleAccumulation)},
        {Qt::Key_F11, Qt::NoModifier, true, acts(EntryAction::CashSummary), [this] { openCashSummary(); }},
        {Qt::Key_F12, Qt::NoModifier, true, acts(EntryAction::PaidValues), [this] { openPaidValues(); }},
        {Qt::Key_F8, Qt::NoModifier, true, acts(EntryAction::DiverseRevenues), [this] { openDiverseRevenues(); }},
        {Qt::Key_F6, Qt::NoModifier, true, acts(EntryAction::PayByPix), step(&EntrySession::payByPix)},
        {Qt::Key_Escape, Qt::NoModifier, true, acts(EntryAction::EndCorrection),
         step(&EntrySession::saveCorrection)},
    };
}

std::function<bool()> TfrmLancamentos::acts(EntryAction action) const
{
    return [this, action] { return m_shown.actions.testFlag(action); };
}

std::function<void()> TfrmLancamentos::step(void (EntrySession::*action)())
{
    return [this, action] { run([this, action] { (m_entry.get()->*action)(); }); };
}

// Leaving these fields runs a step of the session.
void TfrmLancamentos::createFieldExits()
{
    m_exits = {
        {CbEdtCaixa, [this] { lookUpBatchField(&EntrySession::deskLeft, openCadCaixas); }},
        {CbEdtOperador, [this] { lookUpBatchField(&EntrySession::operatorLeft, openCadOperadores); }},
        {DateEdtDataLote, step(&EntrySession::batchDateLeft)},
        {EdtSeqEstorno, step(&EntrySession::reversalSequenceLeft)},
        {EdtCodigoBarras, step(&EntrySession::barcodeLeft)},
        {CbEdtReceita, step(&EntrySession::revenueLeft)},
        {CurrencyEdtValor, step(&EntrySession::valueLeft)},
        {amountEdit(Amount::Launched), step(&EntrySession::chargedLeft)},
        {amountEdit(Amount::Extra3), step(&EntrySession::recordReceipt)},
        {CurrencyEdtValorPago, step(&EntrySession::paidLeft)},
    };
    if (CbBoxPagto)
        m_exits.insert(CbBoxPagto, step(&EntrySession::paymentKindLeft));
    if (m_entry->rules().recordsOnLeavingInterest)
        m_exits.insert(amountEdit(Amount::Interest), step(&EntrySession::recordReceipt));
}

void TfrmLancamentos::lookUpBatchField(EntrySession::LookUp (EntrySession::*step)(),
                                       void (*openRegister)(Database&, QWidget*))
{
    EntrySession::LookUp result = EntrySession::LookUp::Done;
    run([this, step, &result] { result = (m_entry.get()->*step)(); });
    if (result == EntrySession::LookUp::RegisterRequested)
        openRegister(m_db, this);
}

bool TfrmLancamentos::previewKey(QWidget* watched, QKeyEvent* key)
{
    if (const KeyBinding* binding = bindingFor(m_keys, key)) {
        // The helper windows run outside a session step: their errors are caught here, not by Qt.
        try {
            binding->action();
        } catch (const std::exception& error) {
            showError(this, error);
        }
        return true;
    }
    if (!isEnterPress(key))
        return false;
    if (watched == DBGrid1) {
        run([this] { m_entry->chooseRow(DBGrid1->currentIndex().row()); });
        return true;
    }
    // A focused button takes Enter as a press (reached by Tab or a click, never by Enter).
    if (qobject_cast<QAbstractButton*>(watched) && !qobject_cast<QCheckBox*>(watched))
        return false;
    enterPressed(watched);
    if (watched == EdtCodigoBarras)
        run([this] { m_entry->barcodeEntered(); });
    return true;
}

void TfrmLancamentos::enterPressed(QWidget* watched)
{
    const QList<QWidget*> chain = enterChain(m_shown.phase);
    const qsizetype at = chain.indexOf(watched);
    if (at < 0) {
        if (QWidget* home = fieldFor(m_shown.home); home && home != watched && reachable(home)) {
            reveal(home);
            home->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    QWidget* next = nullptr;
    for (qsizetype i = at + 1; i < chain.size() && !next; ++i)
        if (reachable(chain[i]))
            next = chain[i];
    // Leaving the field runs its step first, where the cashier stands: a step that names a field, or
    // leaves this one unusable, has said where the cashier goes.
    if (const auto exit = m_exits.constFind(watched); exit != m_exits.constEnd()) {
        m_enteredField = nullptr;
        (*exit)();
        if (stepSentCursor() || focusWidget() != watched)
            return;
        m_enteredField = watched;
    }
    if (!next)
        return;
    {
        // Another page of values shown on the way is not a field left.
        QScopedValueRollback updating(m_updating, true);
        reveal(next);
    }
    m_enteredField = nullptr; // left already
    next->setFocus(Qt::TabFocusReason);
}

// A field is left when the focus moves to another control of this window; a message box, a search dialog
// or a drop-down list taking the focus for a while is not leaving it. The exit runs before the control the
// focus went to counts as entered: when the exit sends the focus elsewhere, that control was never reached.
void TfrmLancamentos::focusMoved(QWidget* old, QWidget* now)
{
    if (!now || now->window() != this)
        return;
    Q_UNUSED(old);
    // The field entered last is the one left, even when the focus passed through nothing on the way (a
    // page of values shown in place of another).
    QWidget* left = m_enteredField;
    const bool leaving = left && left != now && !m_updating;
    if (left == now)
        return;
    m_enteredField = nullptr;
    if (leaving)
        if (const auto exit = m_exits.constFind(left); exit != m_exits.constEnd())
            (*exit)();
    if (!m_enteredField && QApplication::focusWidget() == now) {
        m_enteredField = now;
        if (const auto entry = m_entries.constFind(now); entry != m_entries.constEnd() && !m_updating)
            (*entry)();
    }
}

void TfrmLancamentos::setEntryScreenDestinations(bool open)
{
    auto into = [this](QString BatchFields::*code, QString BatchFields::*name) -> SearchDestination {
        return [this, code, name](const QString& chosen, const QString& chosenName) {
            run([&] {
                m_entry->batchFields().*code = chosen;
                m_entry->batchFields().*name = chosenName;
            });
        };
    };
    TfrmBuscaCaixa::setEntryScreenDestination(open ? into(&BatchFields::desk, &BatchFields::deskName)
                                                   : SearchDestination());
    TfrmBuscaOperador::setEntryScreenDestination(
        open ? into(&BatchFields::operatorCode, &BatchFields::operatorName) : SearchDestination());
    TfrmBuscaReceita::setEntryScreenDestination(
        open ? SearchDestination([this](const QString& chosen, const QString& chosenName) {
            run([&] { m_entry->revenueChosen(chosen, chosenName); });
        })
             : SearchDestination());
}

void TfrmLancamentos::openSearch(QWidget* field)
{
    // The entry screen's destination: the dialog writes into the field that opened it.
    if (field == CbEdtCaixa)
        TfrmBuscaCaixa(m_db, this).exec();
    else if (field == CbEdtOperador)
        TfrmBuscaOperador(m_db, this).exec();
    else if (field == CbEdtReceita)
        TfrmBuscaReceita(m_db, this).exec();
    field->setFocus();
}

// ---------------------------------------------------------------------------------------------------------
// Helper windows: diverse revenues (F8), cash summary (F11), paid values (F12), receipts of a revenue

void TfrmLancamentos::openDiverseRevenues()
{
    if (m_entry->diverseRevenuesEditable()) {
        TfrmLancReceitasDiversas window(m_db, TfrmLancReceitasDiversas::Mode::Edit, {}, this);
        window.exec();
        run([this, &window] { m_entry->setDiverseRevenues(window.revenues()); });
        return;
    }
    const std::optional<DiverseRevenues> stored = m_entry->storedDiverseRevenues();
    if (!stored)
        return;
    m_entry->forgetDiverseRevenues();
    TfrmLancReceitasDiversas(m_db, TfrmLancReceitasDiversas::Mode::View, *stored, this).exec();
}

void TfrmLancamentos::showPixCharge(const pix::PixCharge& charge)
{
    if (!m_pixWindow)
        m_pixWindow = new TfrmPixPagamento(this, m_paymentBox);
    static_cast<TfrmPixPagamento*>(m_pixWindow.data())->showCharge(charge);
    // The taxpayer's window is drawn before the question holds the cashier's screen.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmLancamentos::hidePixCharge()
{
    if (!m_pixWindow || !m_pixWindow->isVisible())
        return;
    m_pixWindow->hide();
    // The cashier goes on here, where the step puts the focus.
    if (QApplication::activeWindow() != this)
        QApplication::setActiveWindow(this);
}

void TfrmLancamentos::openCashSummary()
{
    closing::TfrmResumoCaixa(m_db, m_session, m_ports, m_entry->batchKey(),
                             m_entry->batchFields().operatorName, this)
        .exec();
}

void TfrmLancamentos::openPaidValues()
{
    closing::TfrmRegistraValoresPagos window(m_db, m_session.orgCode, m_entry->batchKey(),
                                             m_entry->form().sequence, this);
    if (window.exec() != QDialog::Accepted || !window.paidTotal())
        return;
    const Money total = *window.paidTotal();
    run([this, total] { m_entry->paidValuesRegistered(total); });
}

void TfrmLancamentos::openRevenueEntries()
{
    TfrmListaLancamentosReceita(
        m_db, [this] { return batchInUse(); }, this)
        .exec();
}

// ---------------------------------------------------------------------------------------------------------
// Showing and closing

void TfrmLancamentos::reject()
{
    // Esc does not close the cashier's window: only "Fechar" and the close box do.
    if (m_closing)
        QDialog::reject();
}

void TfrmLancamentos::closeEvent(QCloseEvent* event)
{
    m_closing = true;
    run([this] { m_entry->release(); });
    QDialog::closeEvent(event);
    m_closing = false;
}

void TfrmLancamentos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    run([this] { m_entry->start(); });
}

} // namespace orv::cashier
