#include "cashier/ULancamentosKVL.h"

#include "cashier/EntryFormFields.h"
#include "cashier/EntryScreenLook.h"
#include "cashier/entry/KvlEntrySession.h"
#include "closing/UResumoCaixa.h"
#include "closing/UResumoCaixaKVL.h"
#include "common/Format.h"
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

QFrame* framedPanel(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setAutoFillBackground(true);
    return frame;
}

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
              return std::make_unique<KvlEntrySession>(d, s, std::move(p), prompter,
                                                       DeskMemory::fileIn(programFolder));
          },
          parent)
{
    setObjectName(QStringLiteral("frmLancamentosKVL"));
    createValuesTabs();
    createSplitPaymentPanel();
    hideSlipDetail();
    createCommitmentPage();
    extendKeysAndFields();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { markFocusedArea(now); });
    // Fitted again: the variant's panels changed what the controls need.
    fitToScreen(this);
}

KvlEntrySession& TfrmLancamentosKVL::kvl() const
{
    return static_cast<KvlEntrySession&>(*m_entry);
}

// ---------------------------------------------------------------------------------------------------------
// Layout: the standard screen's parts rearranged

// The eight amounts on two tabs: what the slip gives, then what the cashier may add.
QWidget* TfrmLancamentosKVL::createValuesTabs()
{
    PnlValores = framedPanel(PanelLancamentos1, "PnlValores");
    auto* layout = new QVBoxLayout(PnlValores);
    layout->setContentsMargins(4, 4, 4, 4);
    cxPageControl1 = new QTabWidget(PnlValores);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    layout->addWidget(cxPageControl1);
    auto page = [this](const char* name, const QString& title, std::initializer_list<CurrencyEdit*> edits,
                       std::initializer_list<const char*> captions) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        sheet->setAutoFillBackground(true);
        auto* grid = new QGridLayout(sheet);
        grid->setContentsMargins(8, 6, 8, 6);
        auto caption = captions.begin();
        int line = 0;
        for (CurrencyEdit* edit : edits) {
            edit->setParent(sheet);
            grid->addWidget(createCaption(sheet, QString::fromUtf8(*caption++), edit), line, 0, Qt::AlignRight);
            grid->addWidget(edit, line++, 1);
        }
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(line, 1);
        cxPageControl1->addTab(sheet, title);
        return sheet;
    };
    for (CurrencyEdit* edit : {CurrencyEdtDesconto, CurrencyEdtExtra1, CurrencyEdtExtra2, CurrencyEdtExtra3})
        edit->setDisplayFormat(2, MoneyFormat::GroupedSpacedSign);
    cxTabSheetLanc = page("cxTabSheetLanc", QStringLiteral("Lanç."),
                          {CurrencyEdtValorLancado, CurrencyEdtCorrecao, CurrencyEdtMulta, CurrencyEdtJuros},
                          {"Lançado:", "Correção:", "Multa:", "Juros:"});
    cxTabSheetExtras = page("cxTabSheetExtras", QStringLiteral("Extras"),
                            {CurrencyEdtDesconto, CurrencyEdtExtra1, CurrencyEdtExtra2, CurrencyEdtExtra3},
                            {"Desconto:", "Extra1:", "Extra2:", "Extra3:"});
    PanelLancamentos1->layout()->replaceWidget(PanelValores, PnlValores, Qt::FindChildrenRecursively);
    delete PanelValores;
    PanelValores = PnlValores;
    return PnlValores;
}

// Cash and cheque typed, their sum paid, the change worked out: there is no payment-kind list.
QWidget* TfrmLancamentosKVL::createSplitPaymentPanel()
{
    QWidget* box = PanelValorPago->parentWidget();
    auto* panel = framedPanel(box, "PanelValorPago");
    auto* grid = new QGridLayout(panel);
    CurrencyEdtValorDinheiro = createCurrencyEdit(panel, QStringLiteral("CurrencyEdtValorDinheiro"),
                                                  QStringLiteral("Valor em dinheiro"));
    CurrencyEdtValorCheque = createCurrencyEdit(panel, QStringLiteral("CurrencyEdtValorCheque"),
                                                QStringLiteral("Valor em cheque"));
    CurrEdtVrPago = createCurrencyEdit(panel, QStringLiteral("CurrEdtVrPago"), QStringLiteral("Valor Pago"));
    for (CurrencyEdit* edit : {CurrencyEdtValorDinheiro, CurrencyEdtValorCheque, CurrEdtVrPago})
        edit->setFixedWidth(CurrencyEdtValorLancado->width());
    JvLblVrTroco = createLabel(panel, QStringLiteral("JvLblVrTroco"));
    JvLblVrTroco->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeBold(JvLblVrTroco, 1.4);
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

    box->layout()->replaceWidget(PanelValorPago, panel);
    fieldExits().remove(CurrencyEdtValorPago);
    fieldExits().remove(CbBoxPagto);
    delete PanelValorPago;
    PanelValorPago = panel;
    CurrencyEdtValorPago = CurrEdtVrPago;
    CbBoxPagto = nullptr;
    LblValorTroco = JvLblVrTroco;
    setTabOrder(CurrencyEdtValorDinheiro, CurrencyEdtValorCheque);
    setTabOrder(CurrencyEdtValorCheque, CurrEdtVrPago);
    setTabOrder(CurrEdtVrPago, BtnEditar);

    ChkBxAcumuloAutomatico = new QCheckBox(QStringLiteral("Acúmulo automático"), GroupBoxAcumulado);
    ChkBxAcumuloAutomatico->setObjectName(QStringLiteral("ChkBxAcumuloAutomatico"));
    ChkBxAcumuloAutomatico->setStyleSheet(
        QStringLiteral("QCheckBox:focus { background-color: rgb(255, 255, 128); }"));
    auto* accumulation = static_cast<QGridLayout*>(GroupBoxAcumulado->layout());
    accumulation->addWidget(ChkBxAcumuloAutomatico, accumulation->rowCount(), 0, 1, 2);
    return panel;
}

// The slip's detail is filled by the reading and stored with the receipt; the cashier never types it.
void TfrmLancamentosKVL::hideSlipDetail()
{
    PnlEmpenho = new QFrame(PanelLancamentos1);
    PnlEmpenho->setObjectName(QStringLiteral("PnlEmpenho"));
    PanelLancamentos1->layout()->replaceWidget(Notebook1, PnlEmpenho, Qt::FindChildrenRecursively);
    auto* layout = new QVBoxLayout(PnlEmpenho);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Notebook1);
    PnlEmpenho->hide();
}

// The third page holds a payment's commitment instead of an appropriation: no bank, no name.
void TfrmLancamentosKVL::createCommitmentPage()
{
    EdtNroEmpenho = EdtNumeroDotacao;
    EdtArtCaixaEmpenho = EdtArtigoCaixa;
    EdtFichaEmpenho = CbEdtDotacao;
    EdtSubEmpenho = EdtItemDotacao;
    EdtAnoEmpenho = createDigitsEdit(PanelDotacao, QStringLiteral("EdtAnoEmpenho"), QStringLiteral("Ano"), 9);
    const std::initializer_list<std::tuple<QLineEdit*, const char*, const char*>> fields{
        {EdtNroEmpenho, "EdtNroEmpenho", "Nro. Empenho:"},
        {EdtArtCaixaEmpenho, "EdtArtCaixaEmpenho", "Art. Cx.:"},
        {EdtFichaEmpenho, "EdtFichaEmpenho", "Ficha:"},
        {EdtSubEmpenho, "EdtSubEmpenho", "Sub:"},
        {EdtAnoEmpenho, "EdtAnoEmpenho", "Ano:"}};
    auto* grid = static_cast<QGridLayout*>(PanelDotacao->layout());
    const int line = grid->rowCount();
    for (QLabel* caption : PanelDotacao->findChildren<QLabel*>()) {
        if (caption->buddy() == ComboEdtBanco || caption == LblNomeDotacao || caption->buddy() == LblNomeDotacao)
            caption->hide();
    }
    ComboEdtBanco->hide();
    LblNomeDotacao->hide();
    QWidget* previous = nullptr;
    for (const auto& [edit, name, text] : fields) {
        edit->setObjectName(QString::fromLatin1(name));
        bool captioned = false;
        for (QLabel* caption : PanelDotacao->findChildren<QLabel*>())
            if (caption->buddy() == edit) {
                caption->setText(QString::fromUtf8(text));
                captioned = true;
            }
        if (!captioned) {
            grid->addWidget(createCaption(PanelDotacao, QString::fromUtf8(text), edit), line, 0);
            grid->addWidget(edit, line, 1);
        }
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
    }
    PanelDotacao->setObjectName(QStringLiteral("PanelEmpenho"));
}

void TfrmLancamentosKVL::extendKeysAndFields()
{
    fieldExits().insert(CurrEdtVrPago, step(&EntrySession::paidLeft));
    fieldEntries().insert(CurrEdtVrPago, step(&EntrySession::paidEntered));
    // F7, as the shortcut list of organization 3248 tells: the automatic blocks on or off.
    keyBindings().prepend({Qt::Key_F7, Qt::NoModifier, true,
                           [this] { return ChkBxAcumuloAutomatico->isEnabled(); },
                           [this] { ChkBxAcumuloAutomatico->toggle(); }});
}

// ---------------------------------------------------------------------------------------------------------
// The view

void TfrmLancamentosKVL::readForm()
{
    TfrmLancamentos::readForm();
    EntryForm& f = m_entry->form();
    f.bank.clear();
    if (!f.appropriation.isEmpty() || !f.commitment.isEmpty())
        f.year = EdtAnoEmpenho->text();
    kvl().setAutomaticBlocks(ChkBxAcumuloAutomatico->isChecked());
}

void TfrmLancamentosKVL::readPayment()
{
    EntryForm& f = m_entry->form();
    f.cash = amountOf(CurrencyEdtValorDinheiro);
    f.cheque = amountOf(CurrencyEdtValorCheque);
    f.paid = amountOf(CurrEdtVrPago);
}

void TfrmLancamentosKVL::showForm()
{
    TfrmLancamentos::showForm();
    const EntryForm& f = m_entry->form();
    // A payment's commitment keeps its year on its own page.
    const bool commitment = !f.appropriation.isEmpty() || !f.commitment.isEmpty();
    setText(EdtAnoEmpenho, commitment ? f.year : QString());
    if (commitment)
        setText(EdtAnoTributo, QString());
    // Reais without the symbol; fiscal units as on the standard screen.
    const bool units = m_entry->screen().valueFormat == Currency::FiscalUnit;
    if (units) {
        m_valueWithoutSymbol = false;
    } else if (!m_valueWithoutSymbol || CurrencyEdtValor->decimals() != 2) {
        CurrencyEdtValor->setDisplayFormat(2, MoneyFormat::GroupedSpacedSign);
        m_valueWithoutSymbol = true;
    }
}

void TfrmLancamentosKVL::showPayment()
{
    const EntryForm& f = m_entry->form();
    setAmount(CurrencyEdtValorDinheiro, f.cash);
    setAmount(CurrencyEdtValorCheque, f.cheque);
    setAmount(CurrEdtVrPago, f.paid);
    setText(LblValorTotal, f.total ? formatMoney(*f.total, MoneyFormat::Grouped) : QString());
    if (f.total)
        setTextColour(LblValorTotal, *f.total < Money() ? QColor(Qt::red) : QColor(Qt::blue));
    setText(JvLblVrTroco, f.change ? formatMoney(*f.change, MoneyFormat::Grouped) : QString());
    if (f.change)
        setTextColour(JvLblVrTroco, *f.change < Money() ? QColor(Qt::red) : green);
}

void TfrmLancamentosKVL::updateControls()
{
    // A field about to take the focus is on the tab shown.
    const EntryField target = m_entry->focusRequest();
    if (target == EntryField::Charged || target == EntryField::Value)
        cxPageControl1->setCurrentWidget(cxTabSheetLanc);
    TfrmLancamentos::updateControls();
    const bool open = m_entry->screen().accumulation.on;
    const QString captionStyle = open ? QString() : QStringLiteral("QGroupBox::title { color: red; }");
    if (GroupBoxAcumulado->styleSheet() != captionStyle)
        GroupBoxAcumulado->setStyleSheet(captionStyle);
    markFocusedArea(QApplication::focusWidget());
    // What is typed over the sum replaces it.
    if (QApplication::focusWidget() == CurrEdtVrPago)
        CurrEdtVrPago->selectAll();
}

void TfrmLancamentosKVL::showEntryPanels(QList<std::pair<QWidget*, bool>>& states)
{
    TfrmLancamentos::showEntryPanels(states);
    const bool paying = m_entry->screen().paidEnabled;
    states.append({CurrencyEdtValorDinheiro, paying});
    states.append({CurrencyEdtValorCheque, paying});
}

QWidget* TfrmLancamentosKVL::fieldFor(EntryField field) const
{
    if (field == EntryField::Cash)
        return CurrencyEdtValorDinheiro;
    return TfrmLancamentos::fieldFor(field);
}

void TfrmLancamentosKVL::markFocusedArea(QWidget* now)
{
    for (QWidget* sheet : {cxTabSheetLanc, cxTabSheetExtras})
        setBackground(sheet, QPalette::Window, isInside(now, sheet) ? focusYellow : buttonFace());
    setBackground(PanelValorPago, QPalette::Window, isInside(now, PanelValorPago) ? focusYellow : buttonFace());
}

// Organization 3248 has a summary of its own (RESUMO_KVL); 0392 and 0777 the standard one.
void TfrmLancamentosKVL::openCashSummary()
{
    if (m_session.orgCode == u"3248") {
        closing::TfrmResumoCaixaKVL(m_db, m_session, m_ports, m_entry->batchKey(),
                                    m_entry->batchFields().operatorName, this)
            .exec();
        return;
    }
    TfrmLancamentos::openCashSummary();
}

} // namespace orv::cashier
