// The entry screen as a view of its session: the fields read into it before a step, and everything shown
// from it afterwards.

#include "cashier/ULancamentos.h"

#include "cashier/EntryFormFields.h"
#include "cashier/EntryScreenLook.h"
#include "cashier/receipt/DigitPadding.h"
#include "common/Format.h"
#include "ui/Edits.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

#include <iostream>
#include <memory>
#include <tuple>

namespace orv::cashier {

using namespace formFields;

namespace {

// Writes only when the shown date differs. An invalid date means no date, so it clears the edit,
// unless the edit is already blank.
void setDate(DateEdit* edit, const QDate& date)
{
    if (!date.isValid()) {
        if (!edit->isBlank())
            edit->clearDate();
    } else if (edit->date() != date) {
        edit->setDate(date);
    }
}

// The combo is touched only when the index differs, so showing the same choice again leaves the
// combo as it is.
void setIndex(QComboBox* combo, int index)
{
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
}

// An absent amount shows as empty text, never as zero.
QString moneyText(const std::optional<Money>& amount)
{
    return amount ? formatCurrency(*amount) : QString();
}

} // namespace

// Every session step runs through here: the controls are read into the session first, so the step
// sees what the cashier typed, then the step runs, then the screen is redrawn from the session. An
// error from reading, from opening the step or from the step itself is shown once and the redraw
// still runs.
void TfrmLancamentos::run(const std::function<void()>& step)
{
    try {
        readForm();
        // The Step object spans only the step's call: by scope it is destroyed before
        // updateControls runs, and also when the step throws.
        const EntrySession::Step cashierStep(*m_entry);
        step();
    } catch (const std::exception& error) {
        // Qt forbids an exception crossing its event loop: shown here, once.
        showError(this, error);
    }
    // This also runs after a failed step, so the screen shows whatever state the session was left
    // in rather than what the cashier last typed.
    updateControls();
}

// Builds a read and show pair that shares one cached value. Read stores what the control holds, or
// nullopt when the text can't be read. Show puts the session's value only when it differs from
// that cache, or when everything is asked for. For example, if the edit read "12" and the session
// still holds "12", show does nothing; if the session now holds "15", the edit is rewritten and
// "15" is cached.
template <class T>
TfrmLancamentos::FormField TfrmLancamentos::formField(std::function<std::optional<T>()> read,
                                                      std::function<T()> value,
                                                      std::function<void(const T&)> show)
{
    // Shared so that both lambdas, and every copy of the FormField, see the same cache.
    auto seen = std::make_shared<std::optional<T>>();
    return {[read, seen] { *seen = read(); },
            [value, show, seen](bool everything) {
                T now = value();
                // An unreadable reading leaves the cache empty, and an empty cache never matches,
                // so the next show puts the session's value over the text the cashier left.
                if (!everything && seen->has_value() && **seen == now)
                    return;
                show(now);
                *seen = std::move(now);
            }};
}

// Adapts a pointer to an EntryForm member to the slot-based overload below.
TfrmLancamentos::FormField TfrmLancamentos::amountField(std::optional<Money> EntryForm::*field,
                                                        CurrencyEdit* edit)
{
    return amountField(edit, [field](EntryForm& form) -> std::optional<Money>& { return form.*field; });
}

TfrmLancamentos::FormField
TfrmLancamentos::amountField(CurrencyEdit* edit, const std::function<std::optional<Money>&(EntryForm&)>& slot)
{
    // The session is captured by reference, so these fields are valid only while this same session
    // object lives.
    EntrySession& entry = *m_entry;
    // One reader per edit, kept across reads and shared by every copy of the read lambda.
    auto reader = std::make_shared<AmountReader>();
    return formField<std::optional<Money>>(
        [&entry, slot, edit, reader]() -> std::optional<std::optional<Money>> {
            const AmountReader::Reading& reading = reader->read(edit);
            // The session always gets the amount read, even from unreadable text; only the cache
            // is left empty then, so the next show rewrites the edit.
            slot(entry.form()) = reading.amount;
            if (!reading.readable)
                return std::nullopt;
            return reading.amount;
        },
        [&entry, slot] { return slot(entry.form()); },
        [edit](const std::optional<Money>& amount) { setAmount(edit, amount); });
}

// The batch panel's fields and the entry form's, each with the control that holds it, in one list.
void TfrmLancamentos::createFormFields()
{
    // Every read lambda writes the control's content into the session's batch fields or entry
    // form, and every show lambda puts the session's value back through the cache of formField.
    EntrySession& entry = *m_entry;
    EntryForm* form = &entry.form();
    BatchFields* batch = &entry.batchFields();
    // A text field copies the edit's text into its member and always counts as readable.
    auto text = []<class Fields>(Fields* fields, QString Fields::*field, QLineEdit* edit) {
        return formField<QString>(
            [fields, field, edit] {
                fields->*field = edit->text();
                return std::optional<QString>(fields->*field);
            },
            [fields, field] { return fields->*field; },
            [edit](const QString& value) { setText(edit, value); });
    };
    // A combo's index becomes the enum member. With no item chosen (index -1), the member takes
    // value 0 but the reading is nullopt, so the next show puts the session's choice back.
    auto choice = [&entry]<class Choice>(Choice EntryForm::*field, QComboBox* combo) {
        return formField<int>(
            [&entry, field, combo]() -> std::optional<int> {
                const int index = combo->currentIndex();
                entry.form().*field = Choice(std::max(0, index));
                return index >= 0 ? std::optional<int>(index) : std::nullopt;
            },
            [&entry, field] { return int(entry.form().*field); },
            [combo](const int& index) { setIndex(combo, index); });
    };
    // A date reads as itself when it is one or the field is blank; other text is not what showing puts.
    auto dateShown = [](const DateEdit* edit, const QDate& date) -> std::optional<QDate> {
        // Text that is neither blank nor a valid date reads as nullopt, so the next show rewrites
        // the edit.
        return date.isValid() || edit->isBlank() ? std::optional<QDate>(date) : std::nullopt;
    };
    using BatchDate = std::tuple<QDate, bool, bool>; // the date, blank, not a date
    m_formFields = {
        text(batch, &BatchFields::desk, CbEdtCaixa),
        text(batch, &BatchFields::operatorCode, CbEdtOperador),
        formField<BatchDate>(
            [&entry, this] {
                BatchFields& batch = entry.batchFields();
                batch.date = DateEdtDataLote->date();
                batch.dateBlank = DateEdtDataLote->isBlank();
                // "Not a date" means the edit holds text that is neither blank nor a valid date.
                batch.dateInvalid = !batch.dateBlank && !batch.date.isValid();
                return std::optional<BatchDate>({batch.date, batch.dateBlank, batch.dateInvalid});
            },
            [&entry] {
                const BatchFields& batch = entry.batchFields();
                return BatchDate{batch.date, batch.dateBlank, batch.dateInvalid};
            },
            [this](const BatchDate& date) {
                // When the batch date isn't a date, show leaves the edit alone. setDate would
                // otherwise clear the cashier's text.
                if (!std::get<2>(date))
                    setDate(DateEdtDataLote, std::get<0>(date));
            }),
        choice(&EntryForm::movement, CbboxMovimento),
        text(form, &EntryForm::reversalSequence, EdtSeqEstorno),
        choice(&EntryForm::operation, CbBoxOperacao),
        text(form, &EntryForm::barcode, EdtCodigoBarras),
        choice(&EntryForm::currency, CbboxMoeda),
        formField<QDate>(
            [&entry, dateShown, this] {
                // The due date has no flag of its own: an invalid date simply stands for blank in
                // the form.
                entry.form().dueDate = DateEdtVencimento->date();
                return dateShown(DateEdtVencimento, entry.form().dueDate);
            },
            [&entry] { return entry.form().dueDate; },
            [this](const QDate& date) { setDate(DateEdtVencimento, date); }),
        text(form, &EntryForm::revenue, CbEdtReceita),
        amountField(&EntryForm::value, CurrencyEdtValor),
        text(form, &EntryForm::identification, EdtIdentTributo),
        text(form, &EntryForm::unit, EdtUnidTributo),
        text(form, &EntryForm::tax, EdtTributo),
        text(form, &EntryForm::subTax, EdtSubTributo),
        text(form, &EntryForm::instalment, EdtParcelaTributo),
        text(form, &EntryForm::year, EdtAnoTributo),
        text(form, &EntryForm::guideNumber, EdtNumeroGuia),
        text(form, &EntryForm::guideYear, EdtAnoGuia),
        text(form, &EntryForm::systemCode, EdtCodigoSistema),
        text(form, &EntryForm::appropriation, CbEdtDotacao),
        text(form, &EntryForm::commitment, EdtNumeroDotacao),
        text(form, &EntryForm::item, EdtItemDotacao),
        text(form, &EntryForm::bank, ComboEdtBanco),
        text(form, &EntryForm::cashArticle, EdtArtigoCaixa),
    };
    // The extra amount edits map by position onto the form's amounts: edit i reads and shows
    // amounts[i].
    for (int i = 0; i < int(m_amountEdits.size()); ++i)
        m_formFields << amountField(
            m_amountEdits[i], [i](EntryForm& form) -> std::optional<Money>& { return form.amounts[i]; });
    // The paid amount and the payment kind are kept in their own list, so readPayment and
    // showPayment can handle them apart from the rest of the form.
    m_paymentFields = {amountField(&EntryForm::paid, CurrencyEdtValorPago)};
    // "PIX" is only shown: the kind chosen stays what it was.
    if (CbBoxPagto)
        m_paymentFields << formField<int>(
            [&entry, this]() -> std::optional<int> {
                const int item = CbBoxPagto->currentIndex();
                // An item at or past pixPaymentItem still reads as readable. The cache then holds
                // that item, and the stored kind keeps its earlier value.
                if (item < pixPaymentItem)
                    entry.form().payment = PaymentKind(std::max(0, item));
                return item >= 0 ? std::optional<int>(item) : std::nullopt;
            },
            [&entry] { return entry.form().paidByPix ? pixPaymentItem : int(entry.form().payment); },
            [this](const int& item) { setIndex(CbBoxPagto, item); });
}

// Reads every control into the session, with the payment fields last.
void TfrmLancamentos::readForm()
{
    for (const FormField& field : m_formFields)
        field.read();
    readPayment();
}

// Reads only the paid amount and, when the combo exists, the payment kind.
void TfrmLancamentos::readPayment()
{
    for (const FormField& field : m_paymentFields)
        field.read();
}

// Puts the session's state on the form: the names, the sequence, the barcode limits, the value's
// format, each field, the labels and then the payment. While showingEverything() holds, each field
// is shown even where its cache matches.
void TfrmLancamentos::showForm()
{
    const bool everything = showingEverything();
    const BatchFields& batch = m_entry->batchFields();
    setText(LblNomeCaixa, batch.deskName);
    setText(LblNomeOperador, batch.operatorName);

    const EntryForm& f = m_entry->form();
    const EntryScreenState& screen = m_shown;
    // A sequence of zero or less shows as empty; any other sequence is padded by atLeastDigits to
    // five digits.
    if (changed(&EntryScreenState::sequence))
        setText(LblCodSequencia, screen.sequence > 0 ? atLeastDigits(screen.sequence, 5) : QString());
    // What the fields may hold first: a code or an amount is never cut or shown in the old format.
    if (EdtCodigoBarras->maxLength() != screen.layout.barcodeLength)
        EdtCodigoBarras->setMaxLength(screen.layout.barcodeLength);
    // The two ways of typing a code keep a validator each: a regular expression is compiled at its first
    // match.
    if (changed(&EntryScreenState::layout)) {
        // The typed-line validator is created once, the first time a layout accepts a typed line.
        // It is parented to the barcode edit, so Qt deletes it with the edit. Later layouts switch
        // between it and m_digitsValidator.
        if (screen.layout.acceptsTypedLine && !m_typedLineValidator)
            m_typedLineValidator =
                new QRegularExpressionValidator(QRegularExpression(collectionFieldPattern), EdtCodigoBarras);
        const QValidator* validator =
            screen.layout.acceptsTypedLine ? m_typedLineValidator : m_digitsValidator;
        if (EdtCodigoBarras->validator() != validator)
            EdtCodigoBarras->setValidator(validator);
    }
    // Fiscal units show four decimals and reais two. The edit's format is set only when it differs
    // from the format recorded in m_valueShownAs.
    const bool units = screen.valueFormat == Currency::FiscalUnit;
    const MoneyFormat valueFormat = units ? MoneyFormat::FiscalUnits : valueInReais();
    if (m_valueShownAs != valueFormat) {
        CurrencyEdtValor->setDisplayFormat(units ? 4 : 2, valueFormat);
        m_valueShownAs = valueFormat;
    }
    // The fields are shown after the length, validator and format above are set, so each value
    // lands in the current format.
    for (const FormField& field : m_formFields)
        field.show(everything);
    setText(LblReceita, f.revenueName);
    setText(LblNomeDotacao, f.appropriationName);
    showPayment();
    if (changed(&EntryScreenState::authText))
        setText(LblValAutenticado, screen.authText);
    if (changed(&EntryScreenState::reversalMark)) {
        // With no mark only the text is cleared; the label's colour stays as it was until a mark
        // sets it again.
        switch (screen.reversalMark) {
        case ReversalMark::None:
            setText(LblEstorno, QString());
            break;
        case ReversalMark::Reversal:
            setText(LblEstorno, QStringLiteral("[ ESTORNO ]"));
            setTextColour(LblEstorno, Qt::red);
            break;
        case ReversalMark::Reversed:
            setText(LblEstorno, QStringLiteral("[ ESTORNADO ]"));
            setTextColour(LblEstorno, Qt::blue);
            break;
        }
    }
}

// The format for a value in reais: the plain currency format.
MoneyFormat TfrmLancamentos::valueInReais() const
{
    return MoneyFormat::Currency;
}

// Shows the payment fields, then the total in currency format, then the change, which is empty
// when there is none.
void TfrmLancamentos::showPayment()
{
    const bool everything = showingEverything();
    for (const FormField& field : m_paymentFields)
        field.show(everything);
    showTotal(MoneyFormat::Currency);
    if (changed(&EntryScreenState::change))
        setText(LblValorTroco, moneyText(m_shown.change));
}

// The caption reads "Total do Bloco:" while a block total is shown; otherwise it reads "Total:".
void TfrmLancamentos::showTotal(MoneyFormat format)
{
    if (changed(&EntryScreenState::blockTotalShown))
        setText(LblTotalCaption,
                m_shown.blockTotalShown ? QStringLiteral("Total do Bloco:") : QStringLiteral("Total:"));
    if (!changed(&EntryScreenState::total))
        return;
    const std::optional<Money>& total = m_shown.total;
    setText(LblValorTotal, total ? formatMoney(*total, format) : QString());
    // A negative total is red and a zero or positive one is blue. An absent total empties the
    // label and leaves its colour as it was.
    if (total)
        setTextColour(LblValorTotal, *total < Money() ? QColor(Qt::red) : QColor(Qt::blue));
}

// Takes the session's screen into m_shown and draws it. It then sets each control's enabled state,
// enabling first, then placing the focus, then disabling. Last it records the drawn screen in
// m_applied. The drawing happens under m_updating, so focus moves and combo or grid signals raised
// by it are not taken as the cashier's acts.
void TfrmLancamentos::updateControls()
{
    m_shown = m_entry->screen();
    {
        // QScopedValueRollback restores m_updating's earlier value at the end of the block.
        // Meanwhile the currency combo and grid handlers, which check m_updating, do not start
        // steps.
        QScopedValueRollback updating(m_updating, true);
        showForm();
        if (changed(&EntryScreenState::batchPanel) || changed(&EntryScreenState::totals) ||
            changed(&EntryScreenState::situationShown))
            showBatchPanel();
        if (changed(&EntryScreenState::accumulation))
            showAccumulation();
        // The PIX key label is visible while PIX is offered, and enabled only while the PayByPix
        // action is allowed.
        if (changed(&EntryScreenState::pixOffered) || changed(&EntryScreenState::actions)) {
            LblTeclaPix->setVisible(m_shown.pixOffered);
            LblTeclaPix->setEnabled(m_shown.actions.testFlag(EntryAction::PayByPix));
        }
        if (changed(&EntryScreenState::layout))
            showLayout();
        if (changed(&EntryScreenState::reversalFieldOn))
            colourEdit(EdtSeqEstorno, m_shown.reversalFieldOn ? QColor(Qt::white) : silver);
        // An edit's colour shows the focus it has, and the focus leaving an edit paints it white whatever its
        // panel says: the edits it left and reached since take their own colours again.
        QWidget* focus = focusWidget();
        // Only the edit that had the focus at the last repaint and the one that has it now are
        // repainted. They take the colours stored by colourEdit; an edit with no stored colour is
        // skipped.
        if (focus != m_focusWhenColoured)
            for (QWidget* edit : {static_cast<QWidget*>(m_focusWhenColoured), focus})
                if (const auto colour = m_editColours.constFind(edit); edit && colour != m_editColours.cend())
                    setEditColour(edit, *colour);
        m_focusWhenColoured = focus;
        // Only an entry page request changes the tab; otherwise the cashier's tab stays.
        if (m_shown.entryPage)
            PageControl->setCurrentIndex(0);
        // Run inside the block, so the grid's currentRowChanged handler does not pass this row
        // back to the session.
        syncGridCursor();
    }
    // What becomes usable first, then the focus, then what goes off: a field is never disabled under the
    // cashier's cursor before the focus has moved on. Moving the focus leaves a field as the cashier would.
    QList<std::pair<QWidget*, bool>> states;
    showEntryPanels(states);
    auto apply = [this, &states](bool enabling) {
        QScopedValueRollback updating(m_updating, true);
        // A widget is changed only when its own explicit state differs. WA_ForceDisabled is set on
        // a widget that was disabled directly, so a control that is off only through its parent is
        // not enabled by name, and one already off is not disabled again.
        for (const auto& [widget, enabled] : states)
            if (enabled == enabling && widget->testAttribute(Qt::WA_ForceDisabled) == enabled)
                widget->setEnabled(enabled);
    };
    apply(true);
    // placeFocus receives the states, so it never chooses a control that the second pass is about
    // to disable.
    placeFocus(states);
    apply(false);
    // Disabling a control moves the focus on by Qt's own rule: never left there.
    if (!canHoldFocus(focusWidget(), {}))
        moveFocus(fieldFor(m_shown.home));
    // The screen just drawn becomes the applied one, and the next update is compared against it.
    m_applied = m_shown;
}

// The colour is also stored, so updateControls can repaint the edit after the focus has painted it
// white.
void TfrmLancamentos::colourEdit(QWidget* edit, const QColor& colour)
{
    m_editColours[edit] = colour;
    setEditColour(edit, colour);
}

// The slip's detail page the operation shows, the page that can be typed in, and the guide page's labels.
void TfrmLancamentos::showLayout()
{
    // layout.page indexes the three pages in this order: tax, guide, appropriation.
    const OperationLayout& layout = m_shown.layout;
    QFrame* pages[] = {PanelTributo, PanelGuia, PanelDotacao};
    Notebook1->setCurrentWidget(pages[int(layout.page)]);
    for (int page = 0; page < 3; ++page) {
        // With no enabled page, all three pages are greyed and their edits turn silver.
        const bool on = layout.enabledPage && int(*layout.enabledPage) == page;
        setBackground(pages[page], QPalette::Window, on ? buttonFace() : buttonShadow());
        // Goes through colourEdit, so a focus change later restores each detail edit's colour.
        for (QLineEdit* edit : pages[page]->findChildren<QLineEdit*>())
            colourEdit(edit, on ? QColor(Qt::white) : silver);
    }
    setText(LblNumeroGuia, layout.bankSlipLabels ? QStringLiteral("Nosso nº:") : QStringLiteral("Nº Guia:"));
    setText(LblCodigoSistema,
            layout.bankSlipLabels ? QStringLiteral("Cód. Cedente:") : QStringLiteral("Cód. Sistema:"));
}

// True when the step named a field that can take the focus as the controls stand now. The states
// list is empty, so only current enablement and visibility count.
bool TfrmLancamentos::stepSentCursor() const
{
    const QWidget* target = fieldFor(m_shown.focus);
    return target && canHoldFocus(target, {});
}

// The target is chosen in this order: the field the step named, if it can hold the focus once the
// states apply; else the current focus, if that still can; else the phase's home field.
void TfrmLancamentos::placeFocus(const QList<std::pair<QWidget*, bool>>& states)
{
    // The window's own focus: a box or a helper window may still be active over it.
    QWidget* target = fieldFor(m_shown.focus);
    if (target && !canHoldFocus(target, states))
        target = nullptr;
    if (!target && !canHoldFocus(focusWidget(), states))
        target = fieldFor(m_shown.home);
    if (!target)
        return;
    if (target != focusWidget())
        moveFocus(target);
    else
        m_enteredField = target; // the step keeps the cashier here: leaving it runs its step again
}

// The step has decided where the cashier goes: the field passed over is not left (its step does not run
// again), and the field reached counts as entered.
void TfrmLancamentos::moveFocus(QWidget* target)
{
    if (!target)
        return;
    // The target is revealed before it is focused.
    reveal(target);
    {
        // With m_updating set, focusMoved runs neither the left field's exit nor the reached
        // field's entry for this move.
        QScopedValueRollback updating(m_updating, true);
        target->setFocus(Qt::OtherFocusReason);
    }
    // Set directly rather than left to focusMoved, so the field counts as entered even when no
    // focus change is reported for this move.
    m_enteredField = target;
}

// Controls a cashier types into (or, for a receipt shown read-only, its authentication line), usable once
// the states are applied.
bool TfrmLancamentos::canHoldFocus(const QWidget* widget,
                                   const QList<std::pair<QWidget*, bool>>& states) const
{
    // Controls of another window, and a null widget, never qualify.
    if (!widget || widget->window() != this)
        return false;
    const bool typedInto = qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
                           qobject_cast<const QCheckBox*>(widget) ||
                           qobject_cast<const QAbstractItemView*>(widget);
    // The authentication label qualifies only while the receipt-shown field is home. In that case
    // fieldFor may return this label.
    const bool receiptShown =
        m_shown.home == EntryField::ReceiptShown && widget == fieldFor(EntryField::ReceiptShown);
    if (!typedInto && !receiptShown)
        return false;
    // A control marked off in the states, or one inside such a panel, is refused even though it is
    // still enabled now.
    for (const auto& [control, enabled] : states)
        if (!enabled && (control == widget || control->isAncestorOf(widget)))
            return false;
    return reachable(widget);
}

bool TfrmLancamentos::reachable(const QWidget* control) const
{
    // Both Qt checks include the ancestors: a control inside a disabled or hidden panel is
    // unreachable.
    return control->isEnabled() && control->isVisible();
}

// Which controls the session's state lets the cashier use.
void TfrmLancamentos::showEntryPanels(QList<std::pair<QWidget*, bool>>& states)
{
    // Appends a (widget, enabled) pair for each control the session governs. updateControls
    // applies the pairs in two passes.
    const EntryScreenState& screen = m_shown;
    states.append({PanelLote, screen.batchPanel == BatchPanel::Choose});
    states.append({BtnCxAnterior, screen.previousBatchEnabled});
    states.append({BtnCxProximo, screen.nextBatchEnabled});
    // The outer entry panel is off only while viewing; the panels inside it are not listed in that
    // mode.
    states.append({PanelLancamentos1, screen.mode != EntryMode::Viewing});
    const QList<QWidget*> reversalOff{PanelOperacao,    PnlCodBarras, PanelCodBarras, PanelReceita,
                                      PnlValorOriginal, PanelValores, PanelValorPago};
    const QList<QWidget*> panels{PanelSequencia, PanelMovimento, PanelOperacao,    PnlCodBarras,
                                 PanelCodBarras, PanelReceita,   PnlValorOriginal, Notebook1,
                                 PanelValores,   PanelValorPago, PanelValorTotal,  GroupBoxAcumulado};
    switch (screen.mode) {
    case EntryMode::Viewing: // the whole form is off; its panels keep their state
        break;
    case EntryMode::Typing:
        // While a reversal is typed, only the panels outside reversalOff stay on: sequence,
        // movement, the detail notebook, the total and the accumulation box.
        for (QWidget* panel : panels)
            states.append({panel, !(screen.reversalTyping && reversalOff.contains(panel))});
        break;
    case EntryMode::Recorded:
        // Once a receipt is recorded, only the paid value panel stays usable.
        for (QWidget* panel : panels)
            states.append({panel, panel == PanelValorPago});
        break;
    case EntryMode::Correcting:
        // Correcting turns off the movement panel and the reversalOff panels, except PnlCodBarras,
        // which stays on. For example, PanelReceita is off, PnlCodBarras is on, and PanelSequencia
        // is on.
        for (QWidget* panel : panels)
            states.append(
                {panel, !(panel == PanelMovimento || reversalOff.contains(panel)) || panel == PnlCodBarras});
        break;
    }
    const OperationLayout& layout = screen.layout;
    // An empty enabledPage equals none of the three pages, so all three are off.
    states.append({PanelTributo, layout.enabledPage == DetailPage::Tax});
    states.append({PanelGuia, layout.enabledPage == DetailPage::Guide});
    states.append({PanelDotacao, layout.enabledPage == DetailPage::Appropriation});
    states.append({EdtSeqEstorno, screen.reversalFieldOn});
    states.append({CurrencyEdtValorPago, screen.paidEnabled});
    if (CbBoxPagto)
        states.append({CbBoxPagto, screen.paymentKindEnabled});
    states.append({BtnEditar, screen.editEnabled});
    states.append({BtnSalvar, screen.saveEnabled});
    states.append({BtnLancAnterior, screen.previousReceiptEnabled});
    states.append({BtnLancProximo, screen.nextReceiptEnabled});
}

// While the batch can be chosen, the panel and its edits look editable. Otherwise they are greyed,
// and the name and total labels get silver backgrounds.
void TfrmLancamentos::showBatchPanel()
{
    const EntryScreenState& screen = m_shown;
    const QList<QLineEdit*> fields{CbEdtCaixa, CbEdtOperador, DateEdtDataLote};
    if (screen.batchPanel == BatchPanel::Choose) {
        setBackground(PanelLote, QPalette::Window, buttonFace());
        for (QLineEdit* edit : fields)
            colourEdit(edit, Qt::white);
        for (QLabel* name : {LblNomeCaixa, LblNomeOperador})
            setBackground(name, QPalette::Window, buttonFace());
        for (QLabel* figure : {LblValorQtdLancada, LblValorLancado}) {
            setTextColour(figure, teal);
            figure->setAutoFillBackground(false);
        }
        setBackground(PanelValorMostra, QPalette::Window, buttonFace());
        if (PanelValorMostra->frameStyle() != QFrame::NoFrame)
            PanelValorMostra->setFrameStyle(QFrame::NoFrame);
    } else {
        setBackground(PanelLote, QPalette::Window, buttonShadow());
        for (QLineEdit* edit : fields)
            colourEdit(edit, silver);
        // The running totals are read all day: silver behind them, as behind the names, not silver text.
        for (QLabel* label : {LblNomeCaixa, LblNomeOperador, LblValorQtdLancada, LblValorLancado}) {
            label->setAutoFillBackground(true);
            setBackground(label, QPalette::Window, silver);
            keepReadableWhenDisabled(label);
        }
        setBackground(PanelValorMostra, QPalette::Window, buttonShadow());
        if (PanelValorMostra->frameStyle() != (QFrame::Panel | QFrame::Raised))
            PanelValorMostra->setFrameStyle(QFrame::Panel | QFrame::Raised);
    }
    // With no totals, the count and value labels are emptied.
    const std::optional<BatchFigures>& totals = screen.totals;
    setText(LblValorQtdLancada, totals ? QString::number(totals->count) : QString());
    // The panel value carries the currency symbol only when the session's rules ask for it;
    // otherwise it uses the grouped format.
    setText(LblValorLancado,
            totals ? formatMoney(totals->value, m_entry->rules().panelValueWithSymbol ? MoneyFormat::Currency
                                                                                      : MoneyFormat::Grouped)
                   : QString());
    switch (screen.situationShown) {
    case BatchSituation::None:
        setText(LblSituacao, QString());
        break;
    case BatchSituation::Open:
        setText(LblSituacao, QStringLiteral("Aberto"));
        setTextColour(LblSituacao, green);
        break;
    case BatchSituation::Closed:
        setText(LblSituacao, QStringLiteral("Fechado"));
        setTextColour(LblSituacao, Qt::red);
        break;
    }
}

void TfrmLancamentos::showAccumulation()
{
    // The title is set only when it changes. An absent count or value shows as empty.
    const AccumulationShown& shown = m_shown.accumulation;
    const QString title =
        shown.on ? QStringLiteral("Acúmulo - Ativado") : QStringLiteral("Acúmulo - Desativado");
    if (GroupBoxAcumulado->title() != title)
        GroupBoxAcumulado->setTitle(title);
    setText(LblQtdAcumulado, shown.count ? QString::number(*shown.count) : QString());
    setText(LblValorAcumulado, moneyText(shown.value));
}

void TfrmLancamentos::syncGridCursor()
{
    // A negative row clears the grid's current index.
    const int row = m_entry->currentRow();
    if (DBGrid1->currentIndex().row() == row)
        return;
    if (row < 0) {
        DBGrid1->setCurrentIndex({});
        return;
    }
    // The current column is kept. With no current index the column is -1, so std::max sends it to
    // column 0.
    DBGrid1->setCurrentIndex(m_gridModel->index(row, std::max(0, DBGrid1->currentIndex().column())));
    // Scrolling lays out the whole grid at once; a grid behind the entry page scrolls to its current row
    // when it is shown.
    if (DBGrid1->isVisible())
        DBGrid1->scrollTo(DBGrid1->currentIndex());
}

// None and Cash map to no control. PaymentKind yields CbBoxPagto, which is null on a form without
// that combo.
QWidget* TfrmLancamentos::fieldFor(EntryField field) const
{
    switch (field) {
    case EntryField::None:
        return nullptr;
    case EntryField::Desk:
        return CbEdtCaixa;
    case EntryField::Operator:
        return CbEdtOperador;
    case EntryField::BatchDate:
        return DateEdtDataLote;
    case EntryField::Movement:
        return CbboxMovimento;
    case EntryField::ReversalSequence:
        return EdtSeqEstorno;
    case EntryField::Barcode:
        return EdtCodigoBarras;
    case EntryField::DueDate:
        return DateEdtVencimento;
    case EntryField::Value:
        return CurrencyEdtValor;
    case EntryField::Revenue:
        return CbEdtReceita;
    case EntryField::Charged:
        return amountEdit(Amount::Launched);
    case EntryField::Paid:
        return CurrencyEdtValorPago;
    case EntryField::PaymentKind:
        return CbBoxPagto;
    case EntryField::Cash:
        return nullptr;
    case EntryField::ReceiptShown:
        // Nothing on the form can be typed: the grid, or the receipt's authentication line, holds the focus
        // where the cashier sees it and Enter does nothing.
        return PageControl->currentIndex() == 1 ? static_cast<QWidget*>(DBGrid1) : LblValAutenticado;
    }
    return nullptr;
}

// The detail fields in Enter order: the tax page's, then the guide page's, then the appropriation
// page's, then the bank and the cash article.
QList<QWidget*> TfrmLancamentos::detailChain() const
{
    return {EdtIdentTributo,  EdtUnidTributo, EdtTributo,    EdtSubTributo,    EdtParcelaTributo,
            EdtAnoTributo,    EdtNumeroGuia,  EdtAnoGuia,    EdtCodigoSistema, CbEdtDotacao,
            EdtNumeroDotacao, EdtItemDotacao, ComboEdtBanco, EdtArtigoCaixa};
}

// Enter moves from the focused control to the next reachable control after it in this list. A
// control that isn't in the list, as in every viewing case, sends the focus to the home field.
QList<QWidget*> TfrmLancamentos::enterChain(EntryPhase phase) const
{
    switch (phase) {
    case EntryPhase::BatchPanel:
        return {CbEdtCaixa, CbEdtOperador, DateEdtDataLote};
    case EntryPhase::Viewing:
        return {};
    case EntryPhase::Typing: {
        // While typing, the chain runs through the header fields, then the details, then each
        // extra amount edit in the order of m_amountEdits.
        QList<QWidget*> chain{CbboxMovimento, EdtSeqEstorno,     CbBoxOperacao, EdtCodigoBarras,
                              CbboxMoeda,     DateEdtVencimento, CbEdtReceita,  CurrencyEdtValor};
        chain << detailChain();
        for (CurrencyEdit* amount : m_amountEdits)
            chain << amount;
        return chain;
    }
    case EntryPhase::Reversing:
        return {CbboxMovimento, EdtSeqEstorno};
    case EntryPhase::Paying:
    case EntryPhase::PayingBlock:
        return {CurrencyEdtValorPago, CbBoxPagto};
    case EntryPhase::PayingKind:
        return {CbBoxPagto};
    case EntryPhase::Correcting:
        // A correction walks the barcode and then the detail fields only.
        return QList<QWidget*>{EdtCodigoBarras} << detailChain();
    }
    return {};
}

} // namespace orv::cashier
