// Reversing a stored receipt, and correcting the identifying data of one.

#include "cashier/ULancamentos.h"

#include "cashier/EntryScreenTexts.h"
#include "cashier/barcode/SlipText.h"
#include "cashier/receipt/AuthText.h"
#include "cashier/receipt/DigitPadding.h"
#include "common/Clock.h"
#include "common/Format.h"
#include "data/SessionSettings.h"
#include "ui/Edits.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

namespace orv::cashier {

namespace {

// A panel switched on by the layout of its operation, whatever its parents are.
bool ownEnabled(const QWidget* widget)
{
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Reversal

void TfrmLancamentos::EdtSeqEstornoExit()
{
    const QString typed = EdtSeqEstorno->text();
    if (typed.isEmpty())
        return;
    // toInt gives 0 for text that is not a number, so such text is looked up as sequence 0.
    const int sequence = typed.toInt();
    const QString movement = currentMovement();
    // The entry total is cleared before any branch, so none of the early returns leaves the
    // previous receipt's amount in place.
    m_entryTotal = Money();
    const std::optional<Row> row = m_receipts.gridRow(batchKey(), sequence);
    // When no row is found, the form goes back to a fresh typing state with today's due date and
    // focus on the movement choice.
    if (!row) {
        showMessage(this, QStringLiteral("Registro não encontrado."), MsgIcon::Error);
        clearEntryForm();
        reloadGridOnly();
        setEntryTyping();
        DateEdtVencimento->setDate(Clock::today());
        focusMovement();
        return;
    }
    // A non-null reversal column marks a receipt that was already reversed. It is shown for
    // viewing and is not reversed a second time.
    if (!row->isNull(u"cla_estorno")) {
        showMessage(this, QStringLiteral("Este registro já foi estornado."), MsgIcon::Error);
        showAfterReversal(sequence);
        return;
    }
    const QString stored = row->toString(u"cla_movimento");
    // Movement E reverses only receipts stored as N, and S only those stored as R. For example,
    // choosing E on an R receipt shows that receipt with the message pointing to S, then puts
    // focus back on the movement box.
    if ((movement == u"E" && stored != u"N") || (movement == u"S" && stored != u"R")) {
        clearEntryForm();
        showReceipt(*row);
        showMessage(
            this,
            movement == u"E"
                ? QStringLiteral("Não é possível realizar o estorno. O tipo de movimento NÃO é 'N - "
                                 "Normal'.\rEste registro só pode ser estornado como 'S - Estorno de "
                                 "Registro'. Verifique.")
                : QStringLiteral("Não é possível realizar o estorno. O tipo de movimento NÃO é 'R - "
                                 "Registro'.\rEste registro só pode ser estornado como 'E - Estorno'. "
                                 "Verifique."),
            MsgIcon::Error);
        CbboxMovimento->setFocus();
        return;
    }
    // Any other movement is not a reversal, so the typed sequence only moves the receipt
    // navigation.
    if (movement != u"E" && movement != u"S") {
        updateReceiptNavigation();
        return;
    }
    // The receipt to reverse, under the reversal's movement.
    const int movementIndex = CbboxMovimento->currentIndex();
    clearEntryForm();
    showReceipt(*row);
    CbboxMovimento->setCurrentIndex(movementIndex);
    EdtSeqEstorno->setText(typed);
    LblEstorno->clear();
    DateEdtVencimento->setDate(row->toDate(u"cla_data"));
    // If the cashier declines, nothing is written and the receipt is shown as it is stored.
    if (!ask(this, QStringLiteral("Deseja realmente estornar este registro?"))) {
        showAfterReversal(sequence);
        return;
    }
    reverse(movement, sequence);
}

// The plain reload, the typed receipt shown and nothing to type.
void TfrmLancamentos::showAfterReversal(int sequence)
{
    // The grid is reloaded and moved to the row with this sequence. If that row is current, the
    // form is redrawn from it, and the screen ends in viewing mode either way.
    reloadGridOnly();
    showGridRow(m_gridModel->findRow(u"cla_sequencia", qint64(sequence)));
    if (const std::optional<Row> row = currentGridRow()) {
        clearEntryForm();
        showReceipt(*row);
    }
    setEntryViewing();
}

void TfrmLancamentos::reverse(const QString& movement, int reversedSequence)
{
    const BatchKey key = batchKey();
    // The reversal takes a new sequence from the batch, while the original keeps its own. That new
    // sequence goes into the authentication line and becomes the current sequence.
    const int sequence = m_receipts.nextSequence(key);
    // The original is read again by sequence. If it is gone, only the display is refreshed and
    // nothing is recorded.
    const std::optional<Row> original = m_receipts.receipt(key, reversedSequence);
    if (!original)
        return showAfterReversal(reversedSequence);
    // The reversal carries the original's whole total. The authentication line is built from the
    // acronym, batch, current time, new sequence, movement, that total and the revenue acronym for
    // the code in the revenue field.
    const Money total = original->toMoney(u"cla_vr_total");
    const QTime now = Clock::time();
    const AuthFields auth{m_session.orgAcronym,
                          key,
                          now,
                          sequence,
                          movement,
                          total,
                          m_receipts.revenueAcronym(CbEdtReceita->text().toLongLong())};
    const QString line = authText(auth);
    // Both writes or neither: a reversal never stands beside an original that still looks unreversed.
    m_receipts.insertReversal(
        reversalOf(*original, sequence, movement, currentPayment(), line, formatTime(now)), reversedSequence);
    // From here on, these members describe the reversal just recorded rather than the original.
    m_currentSequence = sequence;
    m_movementLetter = movement;
    m_authTime = formatTime(now);
    m_authText = line;
    m_entryTotal = total;
    // In accumulation state A the reversed total is added to the running sum; for example, 50.00
    // plus a 20.00 reversal gives 70.00. Any other state resets the sum to zero.
    m_accumReversed = m_accumState == u"A" ? m_accumReversed + total : Money();

    reload(ReloadMode::AfterRecording, {sequence, reversedSequence});
    if (const std::optional<Row> row = currentGridRow())
        appendLog(*row);
    // Movement E is the reversal of a normal receipt, so true selects the normal printing order.
    reversalPasses(movement == u"E", reversedSequence);
}

void TfrmLancamentos::reversalPasses(bool normal, int reversedSequence)
{
    // A normal receipt's reversal prints the authentication position first, a registration's the other.
    const QStringView pair = normal ? u"CF" : u"FC";
    const QString done =
        QStringLiteral("Registro nº ") + atLeastDigits(reversedSequence, 5) + QStringLiteral(" estornado!");
    // The second copy is tried only if the first one printed. The completion message comes after
    // the first copy for a registration and after the second for a normal receipt.
    bool printing = printAuthentication(pair);
    if (!normal)
        showMessage(this, done, MsgIcon::Warning);
    printing = printing && printAuthentication(pair);
    if (normal)
        showMessage(this, done, MsgIcon::Warning);
    // Once the printer has failed no further copy is offered.
    bool declined = false;
    // Copies three and four are offered one at a time. A No prints the A form once and stops, and
    // a failed print also stops. Two Yes answers give four copies with printing still true.
    for (int pass = 3; printing && !declined && pass <= 4; ++pass) {
        declined = !ask(this, entryText::anotherCopy, MsgButton::No);
        if (declined)
            printAuthentication(u"A");
        else
            printing = printAuthentication(pair);
    }
    if (printing && !declined) // a fourth copy: no feed, the payment fields as they are
        return updateReceiptNavigation();
    // After a failed print or a No, the cash-paid field and payment box are enabled and the cash
    // field gets focus.
    CurrencyEdtValorPago->setEnabled(true);
    CbBoxPagto->setEnabled(true);
    CurrencyEdtValorPago->setFocus();
}

// ---------------------------------------------------------------------------------------------------------
// Correction

void TfrmLancamentos::BtnEditarClick()
{
    // The receipt on the form, not the grid's current row: browsing the grid does not change what is shown.
    const int shown = m_gridModel->findRow(u"cla_sequencia", qint64(LblCodSequencia->text().toInt()));
    // If the shown sequence is not in the grid, shown is -1 and the receipt counts as not
    // reversed. Editing is refused without a batch, without an authenticated value on the form, or
    // on a reversed receipt.
    const bool reversed = shown >= 0 && !m_gridModel->row(shown).isNull(u"cla_estorno");
    if (!batchSet() || LblValAutenticado->text().isEmpty() || reversed)
        return;
    // In correction mode the first page is shown and Save takes the place of Edit. Of the listed
    // panels only the barcode panel and the notebook stay enabled, so movement and amounts cannot
    // be changed.
    PageControl->setCurrentIndex(0);
    BtnEditar->setEnabled(false);
    BtnSalvar->setEnabled(true);
    PanelLancamentos1->setEnabled(true);
    for (QWidget* part : {static_cast<QWidget*>(PanelMovimento), static_cast<QWidget*>(PanelOperacao),
                          static_cast<QWidget*>(PanelCodBarras), static_cast<QWidget*>(PanelReceita),
                          static_cast<QWidget*>(PnlValorOriginal), static_cast<QWidget*>(PanelValores),
                          static_cast<QWidget*>(PanelValorPago)})
        part->setEnabled(false);
    PnlCodBarras->setEnabled(true);
    Notebook1->setEnabled(true);
    EdtCodigoBarras->setFocus();
}

// Of the tax, guide and appropriation panels, only the first one in that order that is itself
// enabled is taken. If none is, the correction carries the barcode and otherwise stays as
// constructed.
void TfrmLancamentos::saveCorrection()
{
    if (!batchSet() || LblValAutenticado->text().isEmpty())
        return;
    const int sequence = LblCodSequencia->text().toInt();
    if (ask(this, QStringLiteral("Deseja realmente salvar as alterações efetuadas?"))) {
        Correction correction;
        correction.barcode = EdtCodigoBarras->text();
        // Fills correction.fields from index 0 in the order given, for example indices 0 to 2 for
        // a guide. The tax panel passes six fields, so fields must hold at least six.
        auto take = [&correction](CorrectionPanel panel, std::initializer_list<const QLineEdit*> fields) {
            correction.panel = panel;
            int i = 0;
            for (const QLineEdit* field : fields)
                correction.fields[i++] = integerOf(field->text());
        };
        if (ownEnabled(PanelTributo))
            take(CorrectionPanel::Tax, {EdtIdentTributo, EdtUnidTributo, EdtTributo, EdtSubTributo,
                                        EdtParcelaTributo, EdtAnoTributo});
        else if (ownEnabled(PanelGuia))
            take(CorrectionPanel::Guide, {EdtNumeroGuia, EdtAnoGuia, EdtCodigoSistema});
        else if (ownEnabled(PanelDotacao))
            take(CorrectionPanel::Appropriation,
                 {CbEdtDotacao, EdtNumeroDotacao, EdtItemDotacao, ComboEdtBanco, EdtArtigoCaixa});
        m_receipts.correct(batchKey(), sequence, correction);
    }
    // This runs whether or not the save was confirmed, so after a No the edits are dropped and the
    // stored receipt is shown again.
    reload(ReloadMode::First);
    showGridRow(m_gridModel->findRow(u"cla_sequencia", qint64(sequence)));
    if (const std::optional<Row> row = currentGridRow()) {
        clearEntryForm();
        showReceipt(*row);
        // Edit is offered again only for a receipt that has not been reversed.
        BtnEditar->setEnabled(row->isNull(u"cla_estorno"));
    }
    BtnSalvar->setEnabled(false);
    setEntryViewing();
}

} // namespace orv::cashier
