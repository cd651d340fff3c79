// The batch life cycle of the entry screen: opening, resuming, browsing, reopening, leaving and closing,
// and the reload of the batch totals and the receipts grid.

#include "cashier/ULancamentos.h"

#include "cashier/EntryScreenLook.h"
#include "cashier/EntryScreenTexts.h"
#include "cashier/dailylog/DailyLog.h"
#include "cashier/printer/Printouts.h"
#include "cashier/printer/ReceiptPrinter.h"
#include "closing/PrintFailure.h"
#include "closing/summary/SummaryReader.h"
#include "common/Clock.h"
#include "common/Format.h"
#include "common/U_Funcoes.h"
#include "data/SessionSettings.h"
#include "registers/RegisterWindows.h"
#include "ui/Edits.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace orv::cashier {

namespace {

// Shown by refuseBatchInUse whenever the store reports the batch as held; it points the cashier to
// Ctrl+Alt+Shift+D to see the active batches.
const QString inExecutionText =
    QStringLiteral("ATENÇÃO:\r\rEste lote já está em EXECUÇÃO.\rNão é possível abri-lo novamente.\r\r"
                   "Verifique os lotes ativos clicando CTRL+ALT+SHIFT+D");

// Widens a desk or operator code to three digits through padZeros, for the lines of the opening
// confirmation.
QString code3(int code)
{
    return padZeros(QString::number(code), 3);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Desk and operator

void TfrmLancamentos::CbEdtCaixaExit()
{
    // Checks the desk code against m_batches.deskName and offers the desk register when the code
    // is unknown.
    lookUpBatchField(
        CbEdtCaixa, LblNomeCaixa, QStringLiteral("Não há caixa cadastrado com o código \"0\"."),
        QStringLiteral("O caixa informado não está cadastrado. Deseja cadastrá-lo?"),
        [this](qint64 code) { return m_batches.deskName(code); }, openCadCaixas);
}

void TfrmLancamentos::CbEdtOperadorExit()
{
    // Same check as the desk, but for the operator code, through m_batches.operatorName and the
    // operator register.
    lookUpBatchField(
        CbEdtOperador, LblNomeOperador, QStringLiteral("Não há operador cadastrado com o código \"0\"."),
        QStringLiteral("O operador informado não está cadastrado. Deseja cadastrá-lo?"),
        [this](qint64 code) { return m_batches.operatorName(code); }, openCadOperadores);
}

// The desk or the operator of the batch panel: its name, or the offer to register it.
void TfrmLancamentos::lookUpBatchField(QLineEdit* field, QLabel* name, const QString& zeroText,
                                       const QString& unknownText,
                                       const std::function<std::optional<QString>(qint64)>& lookUp,
                                       void (*openRegister)(Database&, QWidget*))
{
    // A blank field is left alone, with no message and no lookup; DateEdtDataLoteExit refuses the
    // blank desk or operator later.
    if (field->text().isEmpty())
        return;
    // QString::toLongLong gives 0 for text that is not a number, so letters end in the zero branch
    // as well.
    const qint64 code = field->text().toLongLong();
    if (code == 0) {
        showMessage(this, zeroText, MsgIcon::Error);
        field->setFocus();
        return;
    }
    // A nullopt from lookUp means the code is not registered.
    if (const std::optional<QString> found = lookUp(code)) {
        name->setText(*found);
        return;
    }
    // Yes is the default button, so Enter opens the register.
    const bool create = showBox(this, unknownText, MsgIcon::Error, MsgButton::Yes | MsgButton::No,
                                MsgButton::Yes) == MsgButton::Yes;
    // The name is cleared on both answers, so the name of a previous code never stays beside an
    // unknown one.
    name->clear();
    // After the register window closes, the code stays in the field and focus is not moved back to
    // it.
    if (create)
        openRegister(m_db, this);
    else
        field->setFocus();
}

// ---------------------------------------------------------------------------------------------------------
// Opening a batch

void TfrmLancamentos::DateEdtDataLoteExit()
{
    // The lambda returns void, which lets each check below end the handler with `return
    // refuse(...)`.
    auto refuse = [this](const QString& text, QWidget* field) {
        showMessage(this, text, MsgIcon::Error);
        field->setFocus();
    };
    // The checks run in order (desk, operator, blank date, invalid date), and only the first
    // failure is reported.
    if (CbEdtCaixa->text().isEmpty())
        return refuse(QStringLiteral("É necessário informar o caixa."), CbEdtCaixa);
    if (CbEdtOperador->text().isEmpty())
        return refuse(QStringLiteral("É necessário informar o operador do caixa."), CbEdtOperador);
    if (DateEdtDataLote->isBlank())
        return refuse(QStringLiteral("É necessário informar a data do lote."), DateEdtDataLote);
    if (DateEdtDataLote->isInvalid())
        return refuse(QStringLiteral("Data inválida."), DateEdtDataLote);
    // The key comes from the panel's desk, operator and date fields.
    openBatch(batchFieldsKey());
}

void TfrmLancamentos::openBatch(const BatchKey& key)
{
    // The batch state is emptied before anything is decided, so a refused batch or one with an
    // unknown situation leaves the screen holding no batch and no log file.
    m_batchDesk = 0;
    m_batchOperator = 0;
    m_batchDate = {};
    m_batchSituation.clear();
    m_session.logFilePath.clear();
    PageControl->setCurrentIndex(0);
    // This screen's own marker (left while browsing other batches) lets its batch be resumed.
    const bool ours = m_markedBatch == key;
    // inExecution would also report this screen's own marker, so the check is skipped for the
    // marked key; that lets the screen's own batch be resumed.
    if (!ours && m_batches.inExecution(key))
        return refuseBatchInUse();
    // The latest batch date is read before any opening, so a new batch is compared only with
    // earlier ones.
    const QDate latest = m_batches.latestBatchDate();
    const std::optional<Row> batch = m_batches.batch(key);
    // No row means a new batch, "F" is shown closed and "A" is resumed. Any other situation
    // returns before the navigation buttons and the layout are touched.
    if (!batch)
        openNewBatch(key, latest);
    else if (batch->toString(u"clo_situacao") == u"F")
        showClosedBatch(key);
    else if (batch->toString(u"clo_situacao") == u"A")
        resumeBatch(key, latest);
    else
        return;
    // The previous and next batch buttons belong to query browsing, so they are switched off once
    // a batch is chosen from the panel.
    BtnCxAnterior->setEnabled(false);
    BtnCxProximo->setEnabled(false);
    // The layout follows the operation of the receipt selected after the reload; an empty grid
    // keeps the layout already applied.
    if (const std::optional<Row> row = currentGridRow())
        applyOperationLayout(row->toString(u"cla_operacao"));
}

void TfrmLancamentos::refuseBatchInUse()
{
    // m_markedBatch is not touched, so a batch this screen already marked stays marked.
    showMessage(this, inExecutionText, MsgIcon::Error);
    setEntryViewing();
    setBatchChoose();
    m_gridModel->setRows({});
    m_batchQuery = {};
    m_batchQueryIndex = -1;
    CbEdtCaixa->setFocus();
}

void TfrmLancamentos::openNewBatch(const BatchKey& key, const QDate& latest)
{
    // Three lines joined with \r: desk code and name, operator code and name, and the batch date.
    const QString who = QStringLiteral("Caixa.......: ") + code3(key.desk) + QStringLiteral(" - ") +
                        LblNomeCaixa->text() + u'\r' + QStringLiteral("Operador..: ") +
                        code3(key.operatorCode) + QStringLiteral(" - ") + LblNomeOperador->text() + u'\r' +
                        QStringLiteral("Data........: ") + formatDate(key.date);
    // The date counts as earlier only when a latest batch exists and this date is before it. Only
    // then does the warning text appear and the default answer become No.
    const bool earlier = latest.isValid() && key.date < latest;
    const bool confirmed =
        earlier
            ? ask(this,
                  QStringLiteral("ATENÇÃO:\r\rA data de abertura do lote é INFERIOR à data do último lote "
                                 "aberto.\r\rData do ÚLTIMO LOTE ABERTO....:   ") +
                      formatDate(latest) + u'\r' + QStringLiteral("Data do LOTE..: ") + QStringLiteral("  ") +
                      formatDate(key.date) + QStringLiteral("\r\rConfirma a abertura?\r\r") + who + u'\r',
                  MsgButton::No)
            : ask(this, QStringLiteral("Confirma a ABERTURA? \r\r") + who);
    // A declined opening empties the grid and returns the panel to choosing a batch, with no batch
    // opened.
    if (!confirmed) {
        m_gridModel->setRows({});
        setEntryViewing();
        setBatchChoose();
        CbEdtCaixa->setFocus();
        return;
    }
    // openNew can still answer InUse; the batch is then refused the same way as one found in
    // execution.
    if (m_batches.openNew(key, Clock::time()) == BatchStore::Marking::InUse)
        return refuseBatchInUse();
    startWorking(key);
    // Receipt navigation is refreshed here only when the date is not earlier.
    if (!earlier)
        updateReceiptNavigation();
    // The opening slip is printed after the batch is working. A printer failure is only reported,
    // and the batch stays open.
    printOpeningSlip();
    focusMovement();
}

void TfrmLancamentos::resumeBatch(const BatchKey& key, const QDate& latest)
{
    // An earlier date on an open batch only warns; the resume goes on.
    if (latest.isValid() && key.date < latest)
        showMessage(
            this,
            QStringLiteral("ATENÇÃO:\r\rEste lote está ABERTO, mas a data é INFERIOR à data do último "
                           "lote.\r\rData do ÚLTIMO LOTE ABERTO..:   ") +
                formatDate(latest) + u'\r' + QStringLiteral("Data do LOTE..: ") + QStringLiteral("  ") +
                formatDate(key.date) +
                QStringLiteral("\r\rVerifique se realmente a data está correta antes de efetuar os "
                               "lançamentos.\r"),
            MsgIcon::Error);
    LblSituacao->setText(QStringLiteral("Aberto"));
    // The marker's key is the guard: a station that marked it first keeps it.
    if (m_markedBatch != key && m_batches.markInUse(key) == BatchStore::Marking::InUse)
        return refuseBatchInUse();
    // startWorking sets the situation label again, with its colour.
    startWorking(key);
    updateReceiptNavigation();
    focusMovement();
}

// What opening and resuming share once the batch is marked in use here.
void TfrmLancamentos::startWorking(const BatchKey& key)
{
    // One batch at a time: a batch this screen left behind (browsing past it) is given back now.
    if (m_markedBatch != key)
        unmarkOwnBatch();
    // The marker is taken before the batch fields are set, so unmarkOwnBatch gives back exactly
    // this key later.
    m_markedBatch = key;
    m_batchDesk = key.desk;
    m_batchOperator = key.operatorCode;
    m_batchDate = key.date;
    // "A" is what closeBatch, toggleAccumulation and openDiverseRevenues test for before letting
    // the batch be worked.
    m_batchSituation = QStringLiteral("A");
    // Operation, movement and currency return to their first items, matching the "CB" layout and
    // reais applied next.
    CbBoxOperacao->setCurrentIndex(0);
    CbboxMovimento->setCurrentIndex(0);
    CbboxMoeda->setCurrentIndex(0);
    setEntryTyping();
    setBatchInUse();
    applyOperationLayout(QStringLiteral("CB"));
    applyValueFormat(Currency::Real);
    // The First mode leaves the selected receipt only viewed, with Editar on only for a
    // non-reversal row.
    reload(ReloadMode::First);
    LblSituacao->setText(QStringLiteral("Aberto"));
    setTextColour(LblSituacao, green);
    DateEdtVencimento->setDate(Clock::today());
    // The log path is built from the batch date and desk, so appendLog writes to this batch's
    // file. openBatch clears it again whenever another batch is looked up.
    m_session.logFilePath =
        buildLogFilePath(m_session.logFolder, m_session.logFileMask, m_batchDate, m_batchDesk);
}

void TfrmLancamentos::showClosedBatch(const BatchKey& key)
{
    // A closed batch is shown without being marked, so unmarkOwnBatch never gives it back.
    m_batchDesk = key.desk;
    m_batchOperator = key.operatorCode;
    m_batchDate = key.date;
    LblSituacao->setText(QStringLiteral("Fechado"));
    setTextColour(LblSituacao, Qt::red);
    reload(ReloadMode::First);
    setEntryViewing();
    // With "F", F9 and the diverse revenues edit refuse this batch.
    m_batchSituation = QStringLiteral("F");
    updateReceiptNavigation();
    showMessage(
        this, QStringLiteral("ATENÇÃO:\r\rEste lote está FECHADO. Não é possível inserir nenhum registro.\r"),
        MsgIcon::Error);
    CbEdtCaixa->setFocus();
}

void TfrmLancamentos::printOpeningSlip()
{
    // The slip carries the organization acronym, the shown batch key, the operator name and the
    // time it is printed.
    const BatchSlip slip{m_session.orgAcronym, batchKey(), LblNomeOperador->text(), Clock::time()};
    try {
        ReceiptPrinter(m_ports, m_session.printerPort).print(batchOpeningSlip(slip));
    } catch (const PrinterError& error) {
        // false: no receipt was stored, so the text about the kept receipt is not added.
        reportPrinterFailure(error, false);
    }
}

void TfrmLancamentos::reportPrinterFailure(const std::exception& error, bool receiptStored)
{
    // When receiptStored is true, entryText::receiptKept is appended to the printer failure text.
    showMessage(this, closing::printFailureText(error) + (receiptStored ? entryText::receiptKept : QString()),
                MsgIcon::Error);
}

// ---------------------------------------------------------------------------------------------------------
// A new receipt (Insert)

void TfrmLancamentos::newReceipt()
{
    // The query is dropped, so batch browsing starts over from the next query.
    m_batchQuery = {};
    m_batchQueryIndex = -1;
    m_slipOrgCode.clear();
    m_slipTaxCode.clear();
    m_debtKind = 0;
    m_guideCode.clear();
    PageControl->setCurrentIndex(0);
    CbboxMoeda->setCurrentIndex(0);
    // The new receipt starts in reais, with the slip identifiers left by the previous reading
    // already cleared.
    applyValueFormat(Currency::Real);
    // Cleared first: a reversal left on the form would otherwise keep its panels off.
    clearEntryForm();
    setEntryTyping();
    DateEdtVencimento->setDate(Clock::today());
    // Navigation, edit, save and payment stay off until the receipt is recorded; finishRecording
    // turns the payment controls on again.
    for (QWidget* control : {static_cast<QWidget*>(BtnLancAnterior), static_cast<QWidget*>(BtnLancProximo),
                             static_cast<QWidget*>(BtnCxAnterior), static_cast<QWidget*>(BtnCxProximo),
                             static_cast<QWidget*>(BtnEditar), static_cast<QWidget*>(BtnSalvar),
                             static_cast<QWidget*>(CurrencyEdtValorPago), static_cast<QWidget*>(CbBoxPagto)})
        control->setEnabled(false);
    EdtCodigoBarras->setFocus();
}

// ---------------------------------------------------------------------------------------------------------
// Batch query (Ctrl+Alt+Shift+F10)

void TfrmLancamentos::queryBatches()
{
    // Only batches of the session's current year are listed.
    m_batchQuery = m_batches.batchesOfYear(m_session.currentYear);
    if (m_batchQuery.isEmpty()) {
        m_batchQueryIndex = -1;
        showMessage(this, QStringLiteral("Nenhum lote encontrado."), MsgIcon::Error);
        return;
    }
    // The first batch of the list is shown.
    showQueriedBatch(0);
}

void TfrmLancamentos::showQueriedBatch(int index)
{
    // An index out of range is ignored, so previous and next are no-ops at the ends of the list.
    if (index < 0 || index >= m_batchQuery.size())
        return;
    m_batchQueryIndex = index;
    const Row& batch = m_batchQuery[index];
    // The batch state comes from the queried row; m_markedBatch is kept, so a batch this screen
    // works in stays marked while others are browsed.
    m_batchDesk = int(batch.toInt(u"clo_caixa"));
    m_batchOperator = int(batch.toInt(u"clo_operador"));
    m_batchDate = batch.toDate(u"clo_data");
    m_batchSituation = batch.toString(u"clo_situacao");
    // Browsed, not worked in: nothing can be typed into it.
    setEntryViewing();
    setBatchChoose();
    CbEdtCaixa->setText(QString::number(m_batchDesk));
    CbEdtOperador->setText(QString::number(m_batchOperator));
    DateEdtDataLote->setDate(m_batchDate);
    LblNomeCaixa->setText(batch.toString(u"Caixa"));
    LblNomeOperador->setText(batch.toString(u"Operador"));
    // For example, with three batches at index 2, previous is on and next is off.
    BtnCxAnterior->setEnabled(index > 0);
    BtnCxProximo->setEnabled(index < m_batchQuery.size() - 1);
    reload(ReloadMode::First);
    updateReceiptNavigation();
    const bool open = m_batchSituation == u"A";
    LblSituacao->setText(open ? QStringLiteral("Aberto") : QStringLiteral("Fechado"));
    setTextColour(LblSituacao, open ? green : QColor(Qt::red));
    // After reload(First) the selection is row 0. The layout is inferred from which of its columns
    // are filled: cla_codigo gives RI, a guide number gives GN, a ficha gives PG, and none of them
    // gives CB.
    if (const std::optional<Row> first = currentGridRow()) {
        const QString layout = !first->isNull(u"cla_codigo")     ? QStringLiteral("RI")
                               : !first->isNull(u"cla_nro_guia") ? QStringLiteral("GN")
                               : !first->isNull(u"cla_ficha")    ? QStringLiteral("PG")
                                                                 : QStringLiteral("CB");
        applyOperationLayout(layout);
    }
    CbEdtCaixa->setFocus();
}

// ---------------------------------------------------------------------------------------------------------
// Reopening (Alt+F3), leaving (Alt+F10), closing (Alt+F12) and closing the window

void TfrmLancamentos::reopenBatch()
{
    // No is the default answer; declining leaves the batch as it is.
    if (!ask(this, QStringLiteral("Deseja realmente reabrir este lote?"), MsgButton::No)) {
        CbEdtCaixa->setFocus();
        return;
    }
    const BatchKey key = batchFieldsKey();
    // A reopened batch is worked in like any other: marked in use here, its receipts logged.
    if (m_batches.markInUse(key) == BatchStore::Marking::InUse)
        return refuseBatchInUse();
    // Once reopened with today's date, the batch is worked like a resumed one, and startWorking
    // builds its log path.
    m_batches.reopen(key, Clock::today());
    startWorking(key);
    updateReceiptNavigation();
    focusMovement();
}

void TfrmLancamentos::leaveBatch()
{
    if (!ask(this, QStringLiteral("Deseja SAIR deste lote?"), MsgButton::No))
        return;
    m_gridModel->setRows({});
    m_batchQuery = {};
    // The own batch is given back even when the shown batch is another one being browsed.
    unmarkOwnBatch();
    m_batchDesk = 0;
    m_batchOperator = 0;
    setEntryViewing();
    setBatchChoose();
    updateReceiptNavigation();
    clearEntryForm();
    BtnEditar->setEnabled(false);
    BtnSalvar->setEnabled(false);
    CbEdtCaixa->setFocus();
}

void TfrmLancamentos::closeBatch()
{
    // A batch reached by the query is only viewed: another station may be working in it.
    if (!ownsShownBatch())
        return;
    // The key comes from the panel fields, while ownsShownBatch compares with batchKey().
    const BatchKey key = batchFieldsKey();
    const std::optional<Row> batch = m_batches.batch(key);
    // A batch that is missing or not open is ignored without a message.
    if (!batch || batch->toString(u"clo_situacao") != u"A")
        return;
    if (!ask(this, QStringLiteral("Deseja realmente FECHAR este lote?"), MsgButton::No))
        return;
    // The close records today's date and the current time.
    m_batches.close(key, Clock::today(), Clock::time());
    if (m_markedBatch == key)
        m_markedBatch.reset();
    setBatchClosed();
    setEntryViewing();
    reload(ReloadMode::First);
    updateReceiptNavigation();
    CbEdtCaixa->setFocus();
    // The situation is set to "F" before the summary prints, so the printout's outcome does not
    // change it.
    m_batchSituation = QStringLiteral("F");
    // The summary is printed after the batch is closed; a printer failure is reported and the
    // batch stays closed.
    printClosingSummary(key);
}

void TfrmLancamentos::printClosingSummary(const BatchKey& key)
{
    // The totals procedure is chosen by the organization code.
    const closing::TotalsProcedure procedure = closing::closingSummaryTotals(m_session.orgCode);
    const closing::CashSummary summary = closing::SummaryReader(m_db).summary(key, procedure);
    const closing::PrintoutHeading heading{
        closing::SummaryKind::Closing, false, m_session.orgAcronym, key.date, key.desk, key.operatorCode,
        LblNomeOperador->text()};
    try {
        closing::printSummary(m_ports, m_session.printerPort, heading, summary);
    } catch (const PrinterError& error) {
        reportPrinterFailure(error, false);
    }
}

// Closing the window gives this screen's batch back and forgets the batch shown.
void TfrmLancamentos::releaseBatch()
{
    // The marker is given back even when no batch is shown.
    unmarkOwnBatch();
    // batchSet() false means no batch fields to forget.
    if (!batchSet())
        return;
    m_batchDesk = 0;
    m_batchOperator = 0;
    m_batchDate = {};
    m_batchSituation.clear();
}

bool TfrmLancamentos::ownsShownBatch() const
{
    // True only when a marker exists and it matches the key of the batch shown.
    return m_markedBatch && *m_markedBatch == batchKey();
}

void TfrmLancamentos::unmarkOwnBatch()
{
    // Calling it with no marker does nothing but the reset.
    if (m_markedBatch)
        m_batches.unmark(*m_markedBatch);
    m_markedBatch.reset();
}

// ---------------------------------------------------------------------------------------------------------
// Totals and grid

void TfrmLancamentos::refreshTotals()
{
    try {
        // The CaixaResumo procedure supplies the count of R_VRRECEITAS and the value of R_VRCAIXA.
        const closing::BatchTotals totals =
            closing::SummaryReader(m_db).totals(batchKey(), closing::TotalsProcedure::CaixaResumo);
        LblValorQtdLancada->setText(QString::number(totals.figure(QStringLiteral("R_VRRECEITAS")).quantity));
        LblValorLancado->setText(formatCurrency(totals.figure(QStringLiteral("R_VRCAIXA")).value));
    } catch (const DatabaseError& error) {
        // On a DatabaseError the two labels keep their previous values.
        showMessage(
            this,
            QStringLiteral("Não foi possível carregar o resumo do lote.\rOcorreu o seguinte erro:\r\r") +
                error.message(),
            MsgIcon::Error, QStringLiteral("Erro ao carregar o RESUMO"));
    }
}

void TfrmLancamentos::reload(ReloadMode mode, std::initializer_list<int> changedSequences)
{
    // The totals are read before the grid on every reload, whatever the mode.
    refreshTotals();
    const BatchKey key = batchFieldsKey();
    // The batch is worked by this station alone: after a recording only its own changes need reading, so
    // the thousandth receipt of the day costs what the first did.
    const bool incremental = mode == ReloadMode::AfterRecording && m_gridOrderedBySequence &&
                             changedSequences.size() > 0 && m_gridModel->rowCount() > 0;
    if (incremental) {
        for (int sequence : changedSequences)
            if (const std::optional<Row> row = m_receipts.gridRow(key, sequence))
                m_gridModel->putRow(*row, u"cla_sequencia");
    } else {
        // A full read restores the sequence order and selects the first row.
        m_gridModel->setRows(m_receipts.gridRows(key));
        m_gridOrderedBySequence = true;
        showGridRow(0);
    }
    // An empty grid clears the form; only the First mode also sets the due date to today and
    // switches edit and save off.
    if (m_gridModel->rowCount() == 0) {
        clearEntryForm();
        if (mode == ReloadMode::First) {
            DateEdtVencimento->setDate(Clock::today());
            BtnEditar->setEnabled(false);
            BtnSalvar->setEnabled(false);
        }
        return;
    }
    // After a recording, the selection moves to the row of m_currentSequence.
    if (mode == ReloadMode::AfterRecording)
        showGridRow(m_gridModel->findRow(u"cla_sequencia", qint64(m_currentSequence)));
    const std::optional<Row> row = currentGridRow();
    if (!row)
        return;
    // The form is cleared before the row is shown, so no field of the previous receipt stays
    // behind.
    clearEntryForm();
    showReceipt(*row);
    if (mode == ReloadMode::First)
        setEntryViewing();
    else
        setEntryRecorded();
    // Editar is on only when cla_estorno is null on the row shown.
    BtnEditar->setEnabled(row->isNull(u"cla_estorno"));
    BtnSalvar->setEnabled(false);
}

void TfrmLancamentos::reloadGridOnly()
{
    // The unordered rows clear m_gridOrderedBySequence, so the next AfterRecording reload reads
    // the whole grid again.
    m_gridModel->setRows(m_receipts.gridRowsUnordered(batchKey()));
    m_gridOrderedBySequence = false;
    showGridRow(0);
}

} // namespace orv::cashier
