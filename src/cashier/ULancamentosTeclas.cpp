// The entry screen's keys, the fields' exits and the windows it opens.

#include "cashier/ULancamentos.h"

#include "data/SessionSettings.h"
#include "registers/RegisterWindows.h"
#include "registers/UBuscaCaixa.h"
#include "registers/UBuscaOperador.h"
#include "registers/UBuscaReceita.h"
#include "registers/UListaLancamentosReceita.h"
#include "ui/Edits.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace orv::cashier {

namespace {

// A field is left when the focus moves to another control of the window; a message box or a menu taking
// the focus for a moment is not leaving it.
bool leavesField(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool isKey(const QKeyEvent* key, int code, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers pressed = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == code && pressed == modifiers;
}

constexpr Qt::KeyboardModifiers ctrlAltShift = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

} // namespace

void TfrmLancamentos::connectHandlers()
{
    connect(CbEdtCaixa, &SearchEdit::buttonClicked, this, [this] { openSearch(CbEdtCaixa); });
    connect(CbEdtOperador, &SearchEdit::buttonClicked, this, [this] { openSearch(CbEdtOperador); });
    connect(CbEdtReceita, &SearchEdit::buttonClicked, this, [this] { openSearch(CbEdtReceita); });
    connect(BtnCxAnterior, &QPushButton::clicked, this, [this] { showQueriedBatch(m_batchQueryIndex - 1); });
    connect(BtnCxProximo, &QPushButton::clicked, this, [this] { showQueriedBatch(m_batchQueryIndex + 1); });
    connect(BtnLancAnterior, &QPushButton::clicked, this, [this] { moveReceipt(-1); });
    connect(BtnLancProximo, &QPushButton::clicked, this, [this] { moveReceipt(1); });
    connect(BtnEditar, &QPushButton::clicked, this, &TfrmLancamentos::BtnEditarClick);
    connect(BtnSalvar, &QPushButton::clicked, this, &TfrmLancamentos::saveCorrection);
    connect(BtnFechar, &QPushButton::clicked, this, &QWidget::close);
    connect(CbboxMoeda, &QComboBox::currentIndexChanged, this,
            [this](int index) { applyValueFormat(index == 1 ? Currency::FiscalUnit : Currency::Real); });
    connect(CbboxMovimento, &QComboBox::activated, this, [this] { applyReversalRule(); });
    connect(CbBoxOperacao, &QComboBox::activated, this, [this] { applyOperationLayout(currentOperation()); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { gridChoose(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmLancamentos::gridTitleClick);
}

void TfrmLancamentos::setEntryScreenDestinations(bool open)
{
    auto into = [this](QLineEdit* code, QLabel* name) -> SearchDestination {
        return [code, name](const QString& chosen, const QString& chosenName) {
            code->setText(chosen);
            name->setText(chosenName);
        };
    };
    TfrmBuscaCaixa::setEntryScreenDestination(open ? into(CbEdtCaixa, LblNomeCaixa) : SearchDestination());
    TfrmBuscaOperador::setEntryScreenDestination(open ? into(CbEdtOperador, LblNomeOperador)
                                                      : SearchDestination());
    TfrmBuscaReceita::setEntryScreenDestination(open ? into(CbEdtReceita, LblReceita) : SearchDestination());
}

void TfrmLancamentos::openSearch(QWidget* field)
{
    // The entry screen's destination: the dialog writes into the field that opened it.
    if (field == CbEdtCaixa) {
        TfrmBuscaCaixa(m_db, this).exec();
    } else if (field == CbEdtOperador) {
        TfrmBuscaOperador(m_db, this).exec();
    } else if (field == CbEdtReceita) {
        TfrmBuscaReceita(m_db, this).exec();
    }
    field->setFocus();
}

bool TfrmLancamentos::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (handleKey(static_cast<QKeyEvent*>(event)))
            return true;
        if (watched == EdtCodigoBarras && isEnterPress(event)) {
            EdtCodigoBarrasEnter();
            return true;
        }
        if (watched == DBGrid1 && isEnterPress(event)) {
            gridChoose();
            return true;
        }
        break;
    case QEvent::FocusIn:
        m_enteredEdit = static_cast<QWidget*>(watched);
        break;
    case QEvent::FocusOut:
        // Only a field the focus really reached is left: one that a handler skipped over never was.
        if (watched == m_enteredEdit && leavesField(event)) {
            m_enteredEdit = nullptr;
            fieldLeft(watched);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLancamentos::fieldLeft(QObject* field)
{
    if (field == CbEdtCaixa)
        CbEdtCaixaExit();
    else if (field == CbEdtOperador)
        CbEdtOperadorExit();
    else if (field == DateEdtDataLote)
        DateEdtDataLoteExit();
    else if (field == EdtSeqEstorno)
        EdtSeqEstornoExit();
    else if (field == EdtCodigoBarras)
        EdtCodigoBarrasExit();
    else if (field == CbEdtReceita)
        CbEdtReceitaExit();
    else if (field == CurrencyEdtValor)
        CurrencyEdtValorExit();
    else if (field == CurrencyEdtValorLancado)
        CurrencyEdtValorLancadoExit();
    else if (field == CurrencyEdtExtra3)
        recordReceipt();
    else if (field == CurrencyEdtValorPago)
        CurrencyEdtValorPagoExit();
    else if (field == CbBoxPagto)
        CbBoxPagtoExit();
}

// The key table, checked in order; the first row whose key and condition match takes the key.
bool TfrmLancamentos::handleKey(QKeyEvent* key)
{
    const int code = key->key();
    const bool batchOpen = batchSet() && m_batchSituation == u"A";
    if (isKey(key, Qt::Key_Insert, Qt::NoModifier) && batchOpen) {
        newReceipt();
        return true;
    }
    if (isKey(key, Qt::Key_F10, ctrlAltShift)) {
        queryBatches();
        return true;
    }
    if (isKey(key, Qt::Key_F3, Qt::AltModifier) && LblSituacao->text() == u"Fechado") {
        reopenBatch();
        return true;
    }
    if (isKey(key, Qt::Key_F9, Qt::AltModifier) && batchSet() && !LblValAutenticado->text().isEmpty()) {
        reprintAuthentication();
        return true;
    }
    if (isKey(key, Qt::Key_F10, Qt::AltModifier) && batchSet()) {
        leaveBatch();
        return true;
    }
    if (isKey(key, Qt::Key_F11, Qt::AltModifier)) {
        openRevenueEntries();
        return true;
    }
    if (isKey(key, Qt::Key_F12, Qt::AltModifier) && batchSet()) {
        closeBatch();
        return true;
    }
    if (isKey(key, Qt::Key_D, ctrlAltShift)) {
        if (m_openers.activeDesks)
            m_openers.activeDesks(this, batchInUse());
        return true;
    }
    // Whatever the modifiers.
    switch (code) {
    case Qt::Key_F1:
        if (m_openers.shortcutKeys)
            m_openers.shortcutKeys(this);
        return true;
    case Qt::Key_F9:
        toggleAccumulation();
        return true;
    case Qt::Key_F11:
        openCashSummary();
        return true;
    case Qt::Key_F12:
        if (batchSet() && !LblCodSequencia->text().isEmpty()) {
            openPaidValues();
            return true;
        }
        break;
    case Qt::Key_F8:
        openDiverseRevenues();
        return true;
    default:
        break;
    }
    if (code == Qt::Key_Escape && batchSet() && !LblValAutenticado->text().isEmpty() &&
        BtnSalvar->isEnabled()) {
        saveCorrection();
        return true;
    }
    return false;
}

void TfrmLancamentos::openRevenueEntries()
{
    TfrmListaLancamentosReceita(
        m_db, [this] { return batchInUse(); }, this)
        .exec();
}

} // namespace orv::cashier
