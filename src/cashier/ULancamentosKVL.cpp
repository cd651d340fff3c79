/*
 * Builds one variant of the standard entry screen: two tabs of amounts, a payment panel where cash
 * and cheque are typed and the change is shown, an automatic-accumulation checkbox, and the
 * appropriation page reused as a commitment page. The constructor gives the base a factory that
 * makes a KvlEntrySession, and kvl() relies on that when it casts the shared entry session. The
 * base screen calls the overridden view and navigation hooks, and each one adds this variant's
 * differences to what the base does. An application-wide focus connection paints the tab sheet or
 * payment panel that holds focus yellow.
 */
#include "cashier/ULancamentosKVL.h"

#include "cashier/EntryFormFields.h"
#include "cashier/EntryScreenLook.h"
#include "cashier/entry/KvlEntrySession.h"
#include "closing/UResumoCaixa.h"
#include "closing/UResumoCaixaKVL.h"
#include "common/Format.h"
#include "data/Organization.h"
#include "data/SessionSettings.h"
#include "ui/Edits.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orv::cashier {

using namespace formFields;

namespace {

// A field being typed in shows it on its tab and on the payment panel.
const QColor focusYellow(255, 255, 128);

// Auto-fill is needed so that the Window colour set later by markFocusedArea is actually painted
// behind the panel.
QFrame* framedPanel(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setAutoFillBackground(true);
    return frame;
}

// A null widget or area gives false, and a widget counts as inside itself.
bool isInside(const QWidget* widget, const QWidget* area)
{
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

} // namespace

TfrmLancamentosKVL::TfrmLancamentosKVL(Database& db, SessionSettings& session, PrinterPortMap ports,
                                       EntryScreenOpeners openers, const QString& programFolder,
                                       QWidget* parent)
    : TfrmLancamentos(
          db, session, std::move(ports), std::move(openers),
          [programFolder](Database& d, SessionSettings& s, PrinterPortMap p, Prompter& prompter) {
              // programFolder is captured by value, so the factory stays valid after the
              // constructor returns. The desk memory file is looked up in that folder.
              return std::make_unique<KvlEntrySession>(d, s, std::move(p), prompter,
                                                       DeskMemory::fileIn(programFolder));
          },
          parent)
{
    setObjectName(QStringLiteral("frmLancamentosKVL"));
    // build() runs in this class's constructor body, so the virtual create calls it makes reach
    // the overrides below.
    build();
    extendKeysAndFields();
    // With this as the context object, the connection to the application-wide focus signal ends
    // when the screen is destroyed.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { markFocusedArea(now); });
}

KvlEntrySession& TfrmLancamentosKVL::kvl() const
{
    // The cast is unchecked. It holds only because the factory in the constructor builds a
    // KvlEntrySession.
    return static_cast<KvlEntrySession&>(*m_entry);
}

// ---------------------------------------------------------------------------------------------------------
// Layout: the standard screen's panels built this screen's way

// The eight amounts on two tabs: what the slip gives, then what the cashier may add.
QWidget* TfrmLancamentosKVL::createValuesPanel(QWidget* form)
{
    QFrame* values = framedPanel(form, "PnlValores");
    auto* layout = new QVBoxLayout(values);
    layout->setContentsMargins(4, 4, 4, 4);
    cxPageControl1 = new QTabWidget(values);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    layout->addWidget(cxPageControl1);
    // Each tab holds four amount edits with consecutive Amount values, starting at first. Column
    // stretch keeps them to the left and row stretch keeps them at the top.
    auto page = [this](const char* name, const QString& title, Amount first) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        sheet->setAutoFillBackground(true);
        cxPageControl1->addTab(sheet, title);
        auto* grid = new QGridLayout(sheet);
        grid->setContentsMargins(8, 6, 8, 6);
        for (int line = 0; line < 4; ++line)
            createAmountEdit(Amount(int(first) + line), sheet, grid, line);
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(4, 1);
        return sheet;
    };
    cxTabSheetLanc = page("cxTabSheetLanc", QStringLiteral("Lanç."), Amount::Launched);
    cxTabSheetExtras = page("cxTabSheetExtras", QStringLiteral("Extras"), Amount::Discount);
    // The four extras use the signed, grouped display format.
    for (Amount extra : {Amount::Discount, Amount::Extra1, Amount::Extra2, Amount::Extra3})
        amountEdit(extra)->setDisplayFormat(2, MoneyFormat::GroupedSpacedSign);
    return values;
}

// Cash and cheque typed, their sum paid, the change worked out: there is no payment-kind list.
TfrmLancamentos::PaidPanel TfrmLancamentosKVL::createPaidPanel(QWidget* box)
{
    auto* panel = framedPanel(box, "PanelValorPago");
    // The panel is kept so that markFocusedArea can colour it.
    m_paidPanel = panel;
    auto* grid = new QGridLayout(panel);
    CurrencyEdtValorDinheiro = createCurrencyEdit(panel, QStringLiteral("CurrencyEdtValorDinheiro"),
                                                  QStringLiteral("Valor em dinheiro"));
    CurrencyEdtValorCheque = createCurrencyEdit(panel, QStringLiteral("CurrencyEdtValorCheque"),
                                                QStringLiteral("Valor em cheque"));
    CurrEdtVrPago = createCurrencyEdit(panel, QStringLiteral("CurrEdtVrPago"), QStringLiteral("Valor Pago"));
    for (CurrencyEdit* edit : {CurrencyEdtValorDinheiro, CurrencyEdtValorCheque, CurrEdtVrPago})
        edit->setFixedWidth(amountEdit(Amount::Launched)->width());
    JvLblVrTroco = createLabel(panel, QStringLiteral("JvLblVrTroco"));
    JvLblVrTroco->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeBold(JvLblVrTroco, 1.4);
    // The minimum width fits a negative change of six digits, so the label does not resize as the
    // value grows.
    JvLblVrTroco->setMinimumWidth(JvLblVrTroco->fontMetrics().horizontalAdvance(QStringLiteral("-000.000,00")));
    grid->addWidget(createCaption(panel, QStringLiteral("Dinheiro:"), CurrencyEdtValorDinheiro), 0, 0,
                    Qt::AlignRight);
    grid->addWidget(CurrencyEdtValorDinheiro, 0, 1);
    grid->addWidget(createCaption(panel, QStringLiteral("Cheque (F12):"), CurrencyEdtValorCheque), 1, 0,
                    Qt::AlignRight);
    grid->addWidget(CurrencyEdtValorCheque, 1, 1);
    grid->addWidget(createCaption(panel, QStringLiteral("Valor Pago:"), CurrEdtVrPago), 2, 0, Qt::AlignRight);
    grid->addWidget(CurrEdtVrPago, 2, 1);
    auto* changeCaption = createCaption(panel, QStringLiteral("TROCO:"), nullptr);
    makeBold(changeCaption, 1.4);
    grid->addWidget(changeCaption, 3, 0, Qt::AlignRight);
    grid->addWidget(JvLblVrTroco, 3, 1);
    grid->setColumnStretch(2, 1);
    // The null entry means this panel has no payment-kind list.
    return {panel, CurrEdtVrPago, nullptr, JvLblVrTroco};
}

QGroupBox* TfrmLancamentosKVL::createAccumulationBox(QWidget* box)
{
    m_blockBox = TfrmLancamentos::createAccumulationBox(box);
    ChkBxAcumuloAutomatico = new QCheckBox(QStringLiteral("Acúmulo automático"), m_blockBox);
    ChkBxAcumuloAutomatico->setObjectName(QStringLiteral("ChkBxAcumuloAutomatico"));
    ChkBxAcumuloAutomatico->setStyleSheet(
        QStringLiteral("QCheckBox:focus { background-color: rgb(255, 255, 128); }"));
    // The base box's layout is taken to be a QGridLayout. The checkbox goes on a new last row
    // spanning two columns.
    auto* accumulation = static_cast<QGridLayout*>(m_blockBox->layout());
    accumulation->addWidget(ChkBxAcumuloAutomatico, accumulation->rowCount(), 0, 1, 2);
    return m_blockBox;
}

// The slip's detail is filled by the reading and stored with the receipt; the cashier never types it.
QWidget* TfrmLancamentosKVL::createNotebook(QWidget* form)
{
    // The base notebook is wrapped in PnlEmpenho, which starts hidden.
    PnlEmpenho = new QFrame(form);
    PnlEmpenho->setObjectName(QStringLiteral("PnlEmpenho"));
    auto* layout = new QVBoxLayout(PnlEmpenho);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TfrmLancamentos::createNotebook(form));
    createCommitmentPage();
    PnlEmpenho->hide();
    return PnlEmpenho;
}

// The third page holds a payment's commitment instead of an appropriation: no bank, no name.
void TfrmLancamentosKVL::createCommitmentPage()
{
    // The base appropriation page's number, cash-article, appropriation and item edits are reused
    // as commitment fields, and a year edit is added.
    const AppropriationPage page = appropriationPage();
    EdtNroEmpenho = page.number;
    EdtArtCaixaEmpenho = page.cashArticle;
    EdtFichaEmpenho = page.appropriation;
    EdtSubEmpenho = page.item;
    EdtAnoEmpenho = createDigitsEdit(page.page, QStringLiteral("EdtAnoEmpenho"), QStringLiteral("Ano"), 9);
    const std::initializer_list<std::tuple<QLineEdit*, const char*, const char*>> fields{
        {EdtNroEmpenho, "EdtNroEmpenho", "Nro. Empenho:"},
        {EdtArtCaixaEmpenho, "EdtArtCaixaEmpenho", "Art. Cx.:"},
        {EdtFichaEmpenho, "EdtFichaEmpenho", "Ficha:"},
        {EdtSubEmpenho, "EdtSubEmpenho", "Sub:"},
        {EdtAnoEmpenho, "EdtAnoEmpenho", "Ano:"}};
    auto* grid = static_cast<QGridLayout*>(page.page->layout());
    const int line = grid->rowCount();
    // The bank's caption and the appropriation name, with any caption for it, are hidden together
    // with those widgets.
    for (QLabel* caption : page.page->findChildren<QLabel*>()) {
        if (caption->buddy() == page.bank || caption == page.appropriationName ||
            caption->buddy() == page.appropriationName)
            caption->hide();
    }
    page.bank->hide();
    page.appropriationName->hide();
    QWidget* previous = nullptr;
    // Each edit is renamed and an existing caption for it is relabelled. Only an edit without a
    // caption gets a new caption and grid cell. Tab order follows the list.
    for (const auto& [edit, name, text] : fields) {
        edit->setObjectName(QString::fromLatin1(name));
        bool captioned = false;
        for (QLabel* caption : page.page->findChildren<QLabel*>())
            if (caption->buddy() == edit) {
                caption->setText(QString::fromUtf8(text));
                captioned = true;
            }
        if (!captioned) {
            grid->addWidget(createCaption(page.page, QString::fromUtf8(text), edit), line, 0);
            grid->addWidget(edit, line, 1);
        }
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
    }
    page.page->setObjectName(QStringLiteral("PanelEmpenho"));
}

void TfrmLancamentosKVL::extendKeysAndFields()
{
    // The payment fields are replaced by cash, cheque and sum paid. Entering the sum paid runs the
    // session's paidEntered step.
    paymentFields() = {amountField(&EntryForm::cash, CurrencyEdtValorDinheiro),
                       amountField(&EntryForm::cheque, CurrencyEdtValorCheque),
                       amountField(&EntryForm::paid, CurrEdtVrPago)};
    fieldEntries().insert(CurrEdtVrPago, step(&EntrySession::paidEntered));
    // F7, as the shortcut list of organization 3248 tells: the automatic blocks on or off.
    keyBindings().prepend({Qt::Key_F7, Qt::NoModifier, true, acts(EntryAction::AutomaticBlocks),
                           [this] { ChkBxAcumuloAutomatico->toggle(); }});
}

// ---------------------------------------------------------------------------------------------------------
// The view

void TfrmLancamentosKVL::readForm()
{
    TfrmLancamentos::readForm();
    EntryForm& f = m_entry->form();
    // The bank is cleared each time. The year is taken from the commitment page only when an
    // appropriation or commitment is filled, and the checkbox state is passed to the session on
    // every read.
    f.bank.clear();
    if (!f.appropriation.isEmpty() || !f.commitment.isEmpty())
        f.year = EdtAnoEmpenho->text();
    kvl().setAutomaticBlocks(ChkBxAcumuloAutomatico->isChecked());
}

void TfrmLancamentosKVL::showForm()
{
    TfrmLancamentos::showForm();
    const EntryForm& f = m_entry->form();
    // A payment's commitment keeps its year on its own page.
    const bool commitment = !f.appropriation.isEmpty() || !f.commitment.isEmpty();
    // For a commitment the tax year field is blanked, so the year shows only on the commitment
    // page.
    setText(EdtAnoEmpenho, commitment ? f.year : QString());
    if (commitment)
        setText(appropriationPage().taxYear, QString());
}

// Reais without the symbol.
MoneyFormat TfrmLancamentosKVL::valueInReais() const
{
    return MoneyFormat::GroupedSpacedSign;
}

void TfrmLancamentosKVL::showPayment()
{
    const bool everything = showingEverything();
    for (const FormField& field : paymentFields())
        field.show(everything);
    showTotal(MoneyFormat::Grouped);
    // The change label is redrawn only when the change differs from the one shown last. It is
    // empty when there is no change, red when the change is negative and green otherwise.
    if (!changed(&EntryScreenState::change))
        return;
    const std::optional<Money>& change = m_shown.change;
    setText(JvLblVrTroco, change ? formatMoney(*change, MoneyFormat::Grouped) : QString());
    if (change)
        setTextColour(JvLblVrTroco, *change < Money() ? QColor(Qt::red) : green);
}

void TfrmLancamentosKVL::updateControls()
{
    TfrmLancamentos::updateControls();
    // The amounts the slip gives are in sight unless the cashier is on the extras.
    if (!isInside(focusWidget(), cxTabSheetExtras))
        cxPageControl1->setCurrentWidget(cxTabSheetLanc);
    const bool open = m_shown.accumulation.on;
    // The group caption turns red when accumulation is not on. The style is set only when it
    // differs, because each setStyleSheet call repolishes the box.
    const QString captionStyle = open ? QString() : QStringLiteral("QGroupBox::title { color: red; }");
    if (m_blockBox->styleSheet() != captionStyle)
        m_blockBox->setStyleSheet(captionStyle);
    markFocusedArea(QApplication::focusWidget());
    // What is typed over the sum replaces it (selected already, it is left as it is).
    const qsizetype length = CurrEdtVrPago->text().size();
    // The whole text is selected again when the selection does not start at 0, does not cover the
    // whole text, or the cursor is not at the end.
    if (QApplication::focusWidget() == CurrEdtVrPago &&
        (CurrEdtVrPago->selectionStart() != 0 || CurrEdtVrPago->selectedText().size() != length ||
         CurrEdtVrPago->cursorPosition() != length))
        CurrEdtVrPago->selectAll();
}

void TfrmLancamentosKVL::showEntryPanels(QList<std::pair<QWidget*, bool>>& states)
{
    TfrmLancamentos::showEntryPanels(states);
    const bool paying = m_shown.paidEnabled;
    // The cash and cheque edits are enabled together with the sum paid.
    states.append({CurrencyEdtValorDinheiro, paying});
    states.append({CurrencyEdtValorCheque, paying});
}

QWidget* TfrmLancamentosKVL::fieldFor(EntryField field) const
{
    if (field == EntryField::Cash)
        return CurrencyEdtValorDinheiro;
    return TfrmLancamentos::fieldFor(field);
}

// The payment is cash, cheque and the sum paid.
QList<QWidget*> TfrmLancamentosKVL::enterChain(EntryPhase phase) const
{
    if (phase == EntryPhase::Paying || phase == EntryPhase::PayingBlock)
        return {CurrencyEdtValorDinheiro, CurrencyEdtValorCheque, CurrEdtVrPago};
    return TfrmLancamentos::enterChain(phase);
}

// The slip's detail fields are out of sight: the cashier neither types nor passes them.
QList<QWidget*> TfrmLancamentosKVL::detailChain() const
{
    return {};
}

bool TfrmLancamentosKVL::reachable(const QWidget* control) const
{
    // An amount on the tab not shown is reached by showing its tab.
    if (isInside(control, cxPageControl1))
        return control->isEnabled() && cxPageControl1->isVisible();
    return TfrmLancamentos::reachable(control);
}

void TfrmLancamentosKVL::reveal(QWidget* control)
{
    // A control outside both sheets leaves the current tab as it is.
    for (QWidget* sheet : {cxTabSheetLanc, cxTabSheetExtras})
        if (isInside(control, sheet))
            cxPageControl1->setCurrentWidget(sheet);
}

void TfrmLancamentosKVL::markFocusedArea(QWidget* now)
{
    // With no focus widget, all three areas go back to the button colour.
    for (QWidget* sheet : {cxTabSheetLanc, cxTabSheetExtras})
        setBackground(sheet, QPalette::Window, isInside(now, sheet) ? focusYellow : buttonFace());
    setBackground(m_paidPanel, QPalette::Window, isInside(now, m_paidPanel) ? focusYellow : buttonFace());
}

// Organization 3248 has a summary of its own (RESUMO_KVL); 0392 and 0777 the standard one.
void TfrmLancamentosKVL::openCashSummary()
{
    // An organization with its own summary gets that modal dialog, given the batch key and
    // operator name. Any other organization gets the base summary.
    if (Organization(m_session.orgCode).hasOwnSummary()) {
        closing::TfrmResumoCaixaKVL(m_db, m_session, m_ports, m_entry->batchKey(),
                                    m_entry->batchFields().operatorName, this)
            .exec();
        return;
    }
    TfrmLancamentos::openCashSummary();
}

} // namespace orv::cashier
