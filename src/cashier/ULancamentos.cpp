/*
 * Builds the cashier's entry screen. The top is a batch panel with cash desk, operator, date,
 * totals and status. The middle is a side-tabbed area holding the entry form and a query grid of
 * recorded receipts. The bottom has record navigation, the authentication line and Fechar.
 * Construction has two steps. The factory constructor creates the EntrySession, which all later
 * behaviour goes through, and sets the base font. build() then creates the widgets and wires the
 * session's callbacks to this window. Some builders size one widget from another that was built
 * earlier, so the order of the layout calls matters. Widgets created here are stored in members
 * that the other methods of this class work on.
 */
#include "cashier/ULancamentos.h"

#include "cashier/EntryScreenLook.h"
#include "cashier/entry/EntryTexts.h"
#include "cashier/receipt/DigitPadding.h"
#include "closing/UConferenciaCaixa.h"
#include "common/Clock.h"
#include "common/Format.h"
#include "data/Database.h"
#include "data/SessionSettings.h"
#include "registers/UListaLancamentosReceita.h"
#include "ui/Edits.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace orv::cashier {

namespace {

// A name beside its code field: a sunken panel.
QLabel* namePanel(QWidget* parent, const char* name, int characters)
{
    // The label is filled with its own background, so a background colour set in its palette is
    // painted. It is as wide as `characters` letters M, so 22 gives 22 times the width of M.
    QLabel* label = createLabel(parent, QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAutoFillBackground(true);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(u'M') * characters);
    return label;
}

// A raised panel that paints its palette background, so colouring a whole panel colours its area
// and not just its children.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setAutoFillBackground(true);
    return frame;
}

// Codes read digit by digit line up in a fixed-pitch font.
void monospace(QWidget* widget)
{
    // The style hint lets font matching fall back to some fixed-pitch font when no family named
    // Monospace is installed.
    QFont font = widget->font();
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("Monospace"));
    widget->setFont(font);
}

// The greyed reminder of a key beside what it does.
QLabel* keyHint(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // A disabled label draws in the palette's disabled text colour, which greys the reminder
    // without extra styling.
    label->setEnabled(false);
    return label;
}

// The strip across the top of an area, spaced capitals.
QLabel* titleStrip(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    // A navy strip with white bold text. Because autoFillBackground is set, the Window colour is
    // actually painted.
    palette.setColor(QPalette::Window, QColor(0, 0, 128));
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    makeBold(label);
    label->setContentsMargins(4, 3, 4, 3);
    return label;
}

QList<GridColumn> receiptGridColumns()
{
    using namespace grid;
    // Shorthand builders: field names are plain Latin-1, while titles are read as UTF-8 because
    // they carry accents. A width of 0 means the column asks for no width of its own, and
    // createGridPage then sizes it from its title.
    auto t = [](const char* field, const char* title, int width = 0) {
        return text(QString::fromLatin1(field), QString::fromUtf8(title), width);
    };
    auto i = [](const char* field, const char* title) {
        return integer(QString::fromLatin1(field), QString::fromUtf8(title));
    };
    auto m = [](const char* field, const char* title) {
        return money(QString::fromLatin1(field), QString::fromUtf8(title));
    };
    auto d = [](const char* field, const char* title) {
        return date(QString::fromLatin1(field), QString::fromUtf8(title));
    };
    QList<GridColumn> columns{
        i("CLA_SEQUENCIA", "Seq."),
        i("CLA_RECEITA", "Cód. Rec."),
        t("CR_NOME", "Receita", 28),
        t("CR_TIPO", "Tipo"),
        t("CLA_OPERACAO", "Operação"),
        t("CLA_MOVIMENTO", "Movto"),
        i("CLA_ESTORNO", "Seq. Estorno"),
        t("CLA_BARRA", "Código de Barras", 46),
        t("CLA_MOEDA", "Moeda"),
        d("CLA_DATA_VENCTO", "Vencimento"),
        m("CLA_VR_BARRA", "Valor Código Barra"),
        m("CLA_VALOR", "Valor Lançado"),
        m("CLA_VR_CORR", "Correção Monetária"),
        m("CLA_VR_MULTA", "Multa"),
        m("CLA_VR_JUROS", "Juros"),
        m("CLA_VR_DESC", "Desconto"),
        m("CLA_VR_EXTRA1", "Extra1"),
        m("CLA_VR_EXTRA2", "Extra2"),
        m("CLA_VR_EXTRA3", "Extra3"),
        m("CLA_VR_TOTAL", "Valor Total"),
        m("CLA_VR_CHEQUE", "Valor Pago"),
        m("CLA_VR_TROCO", "Troco"),
        t("CLA_PAGTO", "Pagto"),
        i("CLA_NRO_CHEQUE", "Nº Cheque"),
        i("CLA_QTD_ACM", "Qtd. Acum."),
        m("CLA_VR_ACM", "Valor Acum."),
        t("CLA_ACUMULO", "Status Acum."),
        t("CLA_AUTENTICACAO", "Autenticação", 50),
        d("CLA_DATA_AUT", "Data Autent."),
        t("CLA_HORA_AUT", "Hora Autent."),
    };
    // Adds the six code/value pairs of the further revenues. The field name is unpadded while the
    // title is padded to two digits, so n = 3 gives CLA_COD3 titled "Código 03" and CLA_VAL3
    // titled "Valor 03".
    for (int n = 1; n <= 6; ++n) {
        const QString two = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        columns << integer(QStringLiteral("CLA_COD%1").arg(n), QStringLiteral("Código ") + two)
                << money(QStringLiteral("CLA_VAL%1").arg(n), QStringLiteral("Valor ") + two);
    }
    // The guide, appropriation and tax identification columns come last, after the twelve revenue
    // pair columns.
    columns << i("CLA_NRO_GUIA", "Nº Guia") << i("CLA_ANO_GUIA", "Exerc. Guia")
            << i("CLA_SIS_GUIA", "Sist. Guia") << i("CLA_FICHA", "Cód. Dotação")
            << i("CLA_EMPENHO", "Nº Empenho") << i("CLA_SUBEMP", "Item") << i("CLA_BANCO_PGTO", "Banco Pgto")
            << i("CLA_ARTCX", "Art. Caixa") << i("CLA_TIPO_LANC", "Tipo Lançto")
            << i("CLA_CODIGO", "Identificação") << i("CLA_UNIDADE", "Unidade") << i("CLA_TRIBUTO", "Tributo")
            << i("CLA_SUB_TRIB", "Sub-Trib.") << i("CLA_PARCELA", "Parcela") << i("CLA_ANO", "Ano");
    return columns;
}

} // namespace

// The public constructor supplies a factory that builds an EntrySession with the rules for the
// session's orgCode. It calls build() only after the delegated constructor has finished, whereas
// the constructor that takes a factory does not call build() itself.
TfrmLancamentos::TfrmLancamentos(Database& db, SessionSettings& session, PrinterPortMap ports,
                                 EntryScreenOpeners openers, QWidget* parent)
    : TfrmLancamentos(
          db, session, std::move(ports), std::move(openers),
          [](Database& d, SessionSettings& s, PrinterPortMap p, Prompter& prompter) {
              // The ports arrive by value in the lambda and are moved on into the session.
              return std::make_unique<EntrySession>(d, s, std::move(p), prompter,
                                                    EntryRules::forOrganization(s.orgCode));
          },
          parent)
{
    build();
}

// The session factory receives m_ports rather than the ports parameter, because the parameter has
// already been moved into the member. It also receives the window's own prompter, so the session's
// questions appear as message boxes.
TfrmLancamentos::TfrmLancamentos(Database& db, SessionSettings& session, PrinterPortMap ports,
                                 EntryScreenOpeners openers, const SessionFactory& createSession,
                                 QWidget* parent)
    : QDialog(parent), m_db(db), m_session(session), m_ports(std::move(ports)), m_openers(std::move(openers)),
      m_entry(createSession(db, session, m_ports, m_prompter))
{
    setObjectName(QStringLiteral("frmLancamentos"));
    setWindowTitle(QStringLiteral("ORV - Movimento [Lançamentos]"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // The station's base font, before any control measures its text with it.
    if (m_session.fontSize > 0) {
        // The font is set on the dialog, so every child created afterwards inherits the station's
        // point size. A fontSize of zero or less keeps the default font.
        QFont base = font();
        base.setPointSize(m_session.fontSize);
        setFont(base);
    }
}

// Built once the screen's own class is complete: its panel builders are virtual.
void TfrmLancamentos::build()
{
    // createLayout assigns the widget members, and the remaining steps run after it. fitToScreen
    // comes after all widgets exist, so it works with the finished layout.
    createLayout();
    createFormFields();
    connectHandlers();
    createKeyTable();
    createFieldExits();
    fitToScreen(this);
    // The window sees every key before its controls.
    installKeyRules(
        this, {.enterMovesFocus = true,
               .paintFocusedEdit = true,
               .keyPreview = [this](QWidget* watched, QKeyEvent* key) { return previewKey(watched, key); }});
    // The connection has this window as context, so Qt drops it when the window is destroyed, even
    // though the sender is the application.
    connect(qApp, &QApplication::focusChanged, this, &TfrmLancamentos::focusMoved);
    // Paired with the call in the destructor: the entry-screen destinations are switched on while
    // this window exists and off when it goes.
    setEntryScreenDestinations(true);
    // The session hands over the expected drawer count and gets back whatever the conference
    // dialog, parented to this window, returns.
    m_entry->setDrawerCountAsker([this](const closing::DrawerCount& expected) {
        return closing::TfrmConferenciaCaixa::ask(expected, this);
    });
    // One callback shows a PIX charge and the other hides it; the session decides when each one
    // runs.
    m_entry->setPixDisplay({[this](const pix::PixCharge& charge) { showPixCharge(charge); },
                            [this] { hidePixCharge(); }});
    // The checkpoint keeper comes from the openers passed in, not from this window.
    m_entry->setCheckpointKeeper(m_openers.checkpoints);
}

TfrmLancamentos::~TfrmLancamentos()
{
    // Runs before Qt deletes the child widgets, so the destinations are withdrawn while this
    // window is still whole.
    setEntryScreenDestinations(false);
}

// ---------------------------------------------------------------------------------------------------------
// Layout

void TfrmLancamentos::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(createBatchPanel());
    // Stretch factor 1 gives all extra height to the entry area; the batch panel and the button
    // bar keep their natural height.
    layout->addWidget(createEntryArea(), 1);
    layout->addWidget(createBottomPanel());
    // The correction buttons follow the payment.
    setTabOrder(CbBoxPagto ? static_cast<QWidget*>(CbBoxPagto) : CurrencyEdtValorPago, BtnEditar);
    setTabOrder(BtnEditar, BtnSalvar);
}

QWidget* TfrmLancamentos::createBatchPanel()
{
    // Built first so that later builders can copy widths from its fixed-width edits.
    PanelLote = panel(this, "PanelLote");
    auto* grid = new QGridLayout(PanelLote);
    grid->setContentsMargins(6, 0, 6, 6);
    // The title spans all nine grid columns of the panel.
    grid->addWidget(titleStrip(PanelLote, QStringLiteral("C A I X A   D E   A R R E C A D A Ç Ã O")), 0, 0, 1,
                    9);

    CbEdtCaixa = createSearchEdit(PanelLote, QStringLiteral("CbEdtCaixa"), QStringLiteral("Código do Caixa"));
    CbEdtOperador =
        createSearchEdit(PanelLote, QStringLiteral("CbEdtOperador"), QStringLiteral("Código do Operador"));
    for (SearchEdit* edit : {CbEdtCaixa, CbEdtOperador}) {
        // Nine digits at most, all digits only; the fixed width fits six zeros plus 36 pixels.
        edit->setMaxLength(9);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 36);
        acceptDigitsOnly(edit);
    }
    LblNomeCaixa = namePanel(PanelLote, "LblNomeCaixa", 22);
    LblNomeOperador = namePanel(PanelLote, "LblNomeOperador", 22);
    DateEdtDataLote =
        createDateEdit(PanelLote, QStringLiteral("DateEdtDataLote"), QStringLiteral("Data do Lote"));
    DateEdtDataLote->setFixedWidth(
        DateEdtDataLote->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 36);
    BtnCxAnterior = createButton(PanelLote, QStringLiteral("BtnCxAnterior"), QStringLiteral("<"),
                                 QStringLiteral("Lote anterior"), ButtonEnter::Never);
    BtnCxProximo = createButton(PanelLote, QStringLiteral("BtnCxProximo"), QStringLiteral(">"),
                                QStringLiteral("Próximo lote"), ButtonEnter::Never);
    for (QPushButton* button : {BtnCxAnterior, BtnCxProximo}) {
        button->setFixedWidth(26);
        // Both batch navigation buttons start disabled.
        button->setEnabled(false);
    }

    grid->addWidget(createCaption(PanelLote, QStringLiteral("Caixa:"), CbEdtCaixa), 1, 0);
    grid->addWidget(CbEdtCaixa, 1, 1);
    grid->addWidget(LblNomeCaixa, 1, 2);
    grid->addWidget(createCaption(PanelLote, QStringLiteral("Operador:"), CbEdtOperador), 2, 0);
    grid->addWidget(CbEdtOperador, 2, 1);
    grid->addWidget(LblNomeOperador, 2, 2);
    grid->addWidget(createCaption(PanelLote, QStringLiteral("Data:"), DateEdtDataLote), 3, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(DateEdtDataLote);
    dateRow->addWidget(BtnCxAnterior);
    dateRow->addWidget(BtnCxProximo);
    dateRow->addStretch();
    // The date and its two arrows share one row spanning the code and name columns.
    grid->addLayout(dateRow, 3, 1, 1, 2);

    PanelValorMostra = panel(PanelLote, "PanelValorMostra");
    auto* totals = new QGridLayout(PanelValorMostra);
    LblValorQtdLancada = createLabel(PanelValorMostra, QStringLiteral("LblValorQtdLancada"));
    LblValorLancado = createLabel(PanelValorMostra, QStringLiteral("LblValorLancado"));
    for (QLabel* figure : {LblValorQtdLancada, LblValorLancado}) {
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        makeBold(figure, 1.25);
        // Each figure is wide enough for the largest amount text shown, "R$ 000.000.000,00", in
        // its enlarged bold font.
        figure->setMinimumWidth(figure->fontMetrics().horizontalAdvance(QStringLiteral("R$ 000.000.000,00")));
    }
    totals->addWidget(new QLabel(QStringLiteral("Quant. Lançada:"), PanelValorMostra), 0, 0);
    totals->addWidget(LblValorQtdLancada, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("Valor Lançado:"), PanelValorMostra), 1, 0);
    totals->addWidget(LblValorLancado, 1, 1);
    // The totals panel spans rows 1 to 3 in column 4, beside the three batch fields.
    grid->addWidget(PanelValorMostra, 1, 4, 3, 1);

    LblSituacao = createLabel(PanelLote, QStringLiteral("LblSituacao"));
    makeBold(LblSituacao);
    // Room for "Fechado" plus two spaces, measured with the bold font set just above.
    LblSituacao->setMinimumWidth(LblSituacao->fontMetrics().horizontalAdvance(QStringLiteral("Fechado  ")));
    grid->addWidget(createCaption(PanelLote, QStringLiteral("Situação:"), nullptr), 1, 6);
    grid->addWidget(LblSituacao, 1, 7);
    grid->addWidget(keyHint(PanelLote, QStringLiteral("F1 - Teclas de Atalho")), 3, 6, 1, 2);
    // Only columns 3, 5 and 8 stretch, so extra width goes to the gaps; the fields, totals and
    // status keep their natural widths.
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    grid->setColumnStretch(8, 2);
    return PanelLote;
}

QWidget* TfrmLancamentos::createEntryArea()
{
    auto* area = panel(this, "PanelLancamentos");
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->addWidget(titleStrip(area, QStringLiteral("L A N Ç A M E N T O S   D E   P A G A M E N T O S")));
    PageControl = new QTabWidget(area);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Tabs on the left edge, leaving the full height for the form. Index 0 is the form and index 1
    // is the grid.
    PageControl->setTabPosition(QTabWidget::West);
    PageControl->addTab(createEntryForm(), QStringLiteral("Lançamentos"));
    PageControl->addTab(createGridPage(), QStringLiteral("Consulta"));
    layout->addWidget(PageControl, 1);
    return area;
}

QWidget* TfrmLancamentos::createEntryForm()
{
    // The correction buttons sit beside the form, not on it: a receipt shown for viewing has the form
    // disabled and must still offer "Editar registro".
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabLancamentos"));
    PanelLancamentos1 = new QFrame(page);
    PanelLancamentos1->setObjectName(QStringLiteral("PanelLancamentos1"));
    auto* form = new QGridLayout(PanelLancamentos1);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(4);

    // Builds one line of caption/field pairs in a frame. An empty caption text adds the field
    // alone, as with LblReceita beside its code.
    auto row = [](QFrame* frame, std::initializer_list<std::pair<QString, QWidget*>> fields) {
        auto* line = new QHBoxLayout(frame);
        line->setContentsMargins(6, 3, 6, 3);
        for (const auto& [text, field] : fields) {
            if (!text.isEmpty())
                line->addWidget(createCaption(frame, text, field));
            line->addWidget(field);
        }
        line->addStretch();
    };

    PanelSequencia = panel(PanelLancamentos1, "PanelSequencia");
    LblCodSequencia = createLabel(PanelSequencia, QStringLiteral("LblCodSequencia"));
    makeBold(LblCodSequencia, 1.2);
    LblCodSequencia->setMinimumWidth(
        LblCodSequencia->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    row(PanelSequencia, {{QStringLiteral("Sequência:"), LblCodSequencia}});

    PanelMovimento = panel(PanelLancamentos1, "PanelMovimento");
    CbboxMovimento =
        createComboBox(PanelMovimento, QStringLiteral("CbboxMovimento"), QStringLiteral("Tipo de Movimento"));
    // The item order gives the index of each movement type: N, E, R, S.
    CbboxMovimento->addItems({QStringLiteral("N - Normal (Entrada)"), QStringLiteral("E - Estorno (Saída)"),
                              QStringLiteral("R - Registro (Entrada)"),
                              QStringLiteral("S - Estorno de Registro (Saída)")});
    EdtSeqEstorno = createDigitsEdit(PanelMovimento, QStringLiteral("EdtSeqEstorno"),
                                     QStringLiteral("Código a ser estornado"), 9);
    // Up to nine digits, in a field wide enough for seven zeros plus 10 pixels.
    EdtSeqEstorno->setFixedWidth(EdtSeqEstorno->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) +
                                 10);
    row(PanelMovimento,
        {{QStringLiteral("Mov.:"), CbboxMovimento}, {QStringLiteral("Seq.:"), EdtSeqEstorno}});

    PanelOperacao = panel(PanelLancamentos1, "PanelOperacao");
    CbBoxOperacao =
        createComboBox(PanelOperacao, QStringLiteral("CbBoxOperacao"), QStringLiteral("Tipo de Operação"));
    CbBoxOperacao->addItems({QStringLiteral("Código de Barras - Febraban"), QStringLiteral("Guias Numeradas"),
                             QStringLiteral("Pagamento"), QStringLiteral("Recebimento Geral"),
                             QStringLiteral("Recebimento Identificado"), QStringLiteral("Retirada Geral"),
                             QStringLiteral("Boleto Bancário - Banespa")});
    row(PanelOperacao, {{QStringLiteral("Operação:"), CbBoxOperacao}});

    PnlCodBarras = panel(PanelLancamentos1, "PnlCodBarras");
    EdtCodigoBarras = createDigitsEdit(PnlCodBarras, QStringLiteral("EdtCodigoBarras"),
                                       QStringLiteral("Código de Barras"), 44);
    // The validator that createDigitsEdit installed on the barcode edit is kept in a member for
    // later use.
    m_digitsValidator = EdtCodigoBarras->validator();
    // Wide enough for 48 zeros, which gives the 44-digit barcode some margin.
    EdtCodigoBarras->setMinimumWidth(EdtCodigoBarras->fontMetrics().horizontalAdvance(QString(48, u'0')));
    monospace(EdtCodigoBarras);
    row(PnlCodBarras, {{QStringLiteral("Cód. Barras:"), EdtCodigoBarras}});

    PanelCodBarras = panel(PanelLancamentos1, "PanelCodBarras");
    CbboxMoeda =
        createComboBox(PanelCodBarras, QStringLiteral("CbboxMoeda"), QStringLiteral("Tipo de Moeda"));
    CbboxMoeda->addItems({QStringLiteral("R$"), QStringLiteral("UF")});
    DateEdtVencimento = createDateEdit(PanelCodBarras, QStringLiteral("DateEdtVencimento"),
                                       QStringLiteral("Data do Vencimento"));
    // Copies the batch date's fixed width. This works only because createBatchPanel has already
    // run in createLayout.
    DateEdtVencimento->setFixedWidth(DateEdtDataLote->width());
    row(PanelCodBarras,
        {{QStringLiteral("Moeda:"), CbboxMoeda}, {QStringLiteral("Vencimento:"), DateEdtVencimento}});

    PanelReceita = panel(PanelLancamentos1, "PanelReceita");
    CbEdtReceita =
        createSearchEdit(PanelReceita, QStringLiteral("CbEdtReceita"), QStringLiteral("Código da Receita"));
    CbEdtReceita->setMaxLength(9);
    // Copies CbEdtCaixa's fixed width, which relies on the same build order as the due date.
    CbEdtReceita->setFixedWidth(CbEdtCaixa->width());
    acceptDigitsOnly(CbEdtReceita);
    LblReceita = namePanel(PanelReceita, "LblReceita", 24);
    row(PanelReceita, {{QStringLiteral("Receita:"), CbEdtReceita}, {QString(), LblReceita}});

    PnlValorOriginal = panel(PanelLancamentos1, "PnlValorOriginal");
    CurrencyEdtValor =
        createCurrencyEdit(PnlValorOriginal, QStringLiteral("CurrencyEdtValor"), QStringLiteral("Valor"), 4);
    CurrencyEdtValor->setFixedWidth(
        CurrencyEdtValor->fontMetrics().horizontalAdvance(QStringLiteral("R$ 000.000.000,00")));
    row(PnlValorOriginal, {{QStringLiteral("Valor:"), CurrencyEdtValor}});

    LblEstorno = createLabel(PanelLancamentos1, QStringLiteral("LblEstorno"));
    makeBold(LblEstorno, 1.2);
    // Room for the wider mark from the start: a reversal shown never pushes the form aside or widens the
    // window.
    LblEstorno->setFixedWidth(LblEstorno->fontMetrics().horizontalAdvance(QStringLiteral("[ ESTORNADO ]")) +
                              2 * LblEstorno->margin() + 4);
    // The edit and save buttons start disabled and are stacked in a column to the left of the
    // form.
    BtnEditar = createButton(page, QStringLiteral("BtnEditar"), QStringLiteral("✎"),
                             QStringLiteral("Editar registro"), ButtonEnter::Never);
    BtnSalvar = createButton(page, QStringLiteral("BtnSalvar"), QStringLiteral("✔"),
                             QStringLiteral("Salvar alterações"), ButtonEnter::Never);
    for (QPushButton* button : {BtnEditar, BtnSalvar}) {
        button->setFixedWidth(28);
        button->setEnabled(false);
    }
    auto* edits = new QVBoxLayout;
    edits->addWidget(BtnEditar);
    edits->addWidget(BtnSalvar);
    edits->addStretch();

    auto* left = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(PanelSequencia);
    top->addWidget(PanelMovimento, 1);
    top->addWidget(LblEstorno);
    left->addLayout(top);
    left->addWidget(PanelOperacao);
    left->addWidget(PnlCodBarras);
    left->addWidget(PanelCodBarras);
    left->addWidget(PanelReceita);
    left->addWidget(PnlValorOriginal);
    // The notebook's pages sit in a QStackedWidget, so only one page is visible at a time, below
    // the value line.
    left->addWidget(createNotebook(PanelLancamentos1));
    left->addStretch();

    auto* right = new QVBoxLayout;
    // The values panel is created before the payment panel because createPaidPanel copies the
    // width of the Lançado edit.
    PanelValores = createValuesPanel(PanelLancamentos1);
    right->addWidget(PanelValores);
    right->addWidget(createPaymentPanel());
    right->addStretch();

    form->addLayout(left, 0, 0);
    form->addLayout(right, 0, 1);
    // The left column gets three parts of the extra width and the right column two.
    form->setColumnStretch(0, 3);
    form->setColumnStretch(1, 2);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addLayout(edits);
    pageLayout->addWidget(PanelLancamentos1, 1);
    return page;
}

QWidget* TfrmLancamentos::createNotebook(QWidget* form)
{
    Notebook1 = new QStackedWidget(form);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Lays out label/field pairs three per row: column goes 0, 2, 4 and wraps at 6. For example,
    // the six tax pairs fill two rows, while the guide's three pairs fill one. Pages are added in
    // order, so Tributo is 0, Guia is 1 and Dotação is 2.
    auto page = [this](QFrame* frame, std::initializer_list<std::pair<QLabel*, QWidget*>> fields) {
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(6, 4, 6, 4);
        int column = 0;
        int line = 0;
        for (const auto& [label, field] : fields) {
            // The buddy ties each label to its field, so the label is associated with the field it
            // names.
            label->setBuddy(field);
            grid->addWidget(label, line, column);
            grid->addWidget(field, line, column + 1);
            column += 2;
            if (column == 6) {
                column = 0;
                ++line;
            }
        }
        // Column 6 takes the extra width, which keeps the pairs packed to the left.
        grid->setColumnStretch(6, 1);
        Notebook1->addWidget(frame);
    };
    auto label = [](QWidget* parent, const QString& text) { return new QLabel(text, parent); };

    PanelTributo = panel(Notebook1, "PanelTributo");
    EdtIdentTributo = createDigitsEdit(PanelTributo, QStringLiteral("EdtIdentTributo"),
                                       QStringLiteral("Identificação do Tributo"), 9);
    EdtUnidTributo =
        createDigitsEdit(PanelTributo, QStringLiteral("EdtUnidTributo"), QStringLiteral("Unidade"), 9);
    EdtTributo =
        createDigitsEdit(PanelTributo, QStringLiteral("EdtTributo"), QStringLiteral("Código do Tributo"), 9);
    EdtSubTributo = createDigitsEdit(PanelTributo, QStringLiteral("EdtSubTributo"),
                                     QStringLiteral("Código do Sub-Tributo"), 9);
    EdtParcelaTributo =
        createDigitsEdit(PanelTributo, QStringLiteral("EdtParcelaTributo"), QStringLiteral("Parcela/Mês"), 9);
    EdtAnoTributo =
        createDigitsEdit(PanelTributo, QStringLiteral("EdtAnoTributo"), QStringLiteral("Exercício"), 9);
    page(PanelTributo, {{label(PanelTributo, QStringLiteral("Identif.:")), EdtIdentTributo},
                        {label(PanelTributo, QStringLiteral("Unid.:")), EdtUnidTributo},
                        {label(PanelTributo, QStringLiteral("Trib.:")), EdtTributo},
                        {label(PanelTributo, QStringLiteral("Sub-Trib:")), EdtSubTributo},
                        {label(PanelTributo, QStringLiteral("Parc./Mês:")), EdtParcelaTributo},
                        {label(PanelTributo, QStringLiteral("Ano:")), EdtAnoTributo}});

    PanelGuia = panel(Notebook1, "PanelGuia");
    EdtNumeroGuia =
        createDigitsEdit(PanelGuia, QStringLiteral("EdtNumeroGuia"), QStringLiteral("Número da Guia"), 20);
    EdtAnoGuia = createDigitsEdit(PanelGuia, QStringLiteral("EdtAnoGuia"), QStringLiteral("Ano da Guia"), 9);
    EdtCodigoSistema = createDigitsEdit(PanelGuia, QStringLiteral("EdtCodigoSistema"),
                                        QStringLiteral("Código do Sistema"), 20);
    LblNumeroGuia = label(PanelGuia, QStringLiteral("Nº Guia:"));
    LblNumeroGuia->setObjectName(QStringLiteral("LblNumeroGuia"));
    LblCodigoSistema = label(PanelGuia, QStringLiteral("Cód. Sistema:"));
    LblCodigoSistema->setObjectName(QStringLiteral("LblCodigoSistema"));
    page(PanelGuia, {{LblNumeroGuia, EdtNumeroGuia},
                     {label(PanelGuia, QStringLiteral("Ano:")), EdtAnoGuia},
                     {LblCodigoSistema, EdtCodigoSistema}});

    PanelDotacao = panel(Notebook1, "PanelDotacao");
    CbEdtDotacao =
        createSearchEdit(PanelDotacao, QStringLiteral("CbEdtDotacao"), QStringLiteral("Código da Dotação"));
    CbEdtDotacao->setMaxLength(9);
    acceptDigitsOnly(CbEdtDotacao);
    LblNomeDotacao = namePanel(PanelDotacao, "LblNomeDotacao", 10);
    EdtNumeroDotacao =
        createDigitsEdit(PanelDotacao, QStringLiteral("EdtNumeroDotacao"), QStringLiteral("Número"), 9);
    EdtItemDotacao =
        createDigitsEdit(PanelDotacao, QStringLiteral("EdtItemDotacao"), QStringLiteral("Código do Item"), 9);
    ComboEdtBanco =
        createDigitsEdit(PanelDotacao, QStringLiteral("ComboEdtBanco"), QStringLiteral("Código do Banco"), 9);
    EdtArtigoCaixa = createDigitsEdit(PanelDotacao, QStringLiteral("EdtArtigoCaixa"),
                                      QStringLiteral("Código do Artigo de Caixa"), 9);
    // The empty label keeps the name panel in a label/field slot, so the three-per-row pattern
    // holds.
    page(PanelDotacao, {{label(PanelDotacao, QStringLiteral("Dotação:")), CbEdtDotacao},
                        {label(PanelDotacao, QString()), LblNomeDotacao},
                        {label(PanelDotacao, QStringLiteral("Nº:")), EdtNumeroDotacao},
                        {label(PanelDotacao, QStringLiteral("Item:")), EdtItemDotacao},
                        {label(PanelDotacao, QStringLiteral("Banco:")), ComboEdtBanco},
                        {label(PanelDotacao, QStringLiteral("Art. Cx.:")), EdtArtigoCaixa}});
    return Notebook1;
}

QWidget* TfrmLancamentos::createValuesPanel(QWidget* form)
{
    QFrame* values = panel(form, "PanelValores");
    auto* grid = new QGridLayout(values);
    grid->setContentsMargins(8, 6, 8, 6);
    // One line for each slot of m_amountEdits. Line n becomes Amount(n), so the enum's values run
    // from 0 in the same order as the table in createAmountEdit.
    for (int line = 0; line < int(m_amountEdits.size()); ++line)
        createAmountEdit(Amount(line), values, grid, line);
    grid->setColumnStretch(2, 1);
    return values;
}

CurrencyEdit* TfrmLancamentos::createAmountEdit(Amount which, QWidget* parent, QGridLayout* grid, int line)
{
    // Indexed by the Amount value: entry 0 is Lançado and entry 7 is Extra3. Each entry gives the
    // object name, the caption and the hint text.
    static const std::array<std::tuple<const char*, const char*, const char*>, 8> fields{
        {{"CurrencyEdtValorLancado", "Lançado:", "Valor Lançado"},
         {"CurrencyEdtCorrecao", "Correção:", "Correção Monetária"},
         {"CurrencyEdtMulta", "Multa:", "Multa"},
         {"CurrencyEdtJuros", "Juros:", "Juros"},
         {"CurrencyEdtDesconto", "Desconto:", "Desconto"},
         {"CurrencyEdtExtra1", "Extra1:", "Valor Extra1"},
         {"CurrencyEdtExtra2", "Extra2:", "Valor Extra2"},
         {"CurrencyEdtExtra3", "Extra3:", "Valor Extra3"}}};
    const auto& [name, text, hint] = fields[size_t(which)];
    CurrencyEdit* edit = createCurrencyEdit(parent, QString::fromLatin1(name), QString::fromUtf8(hint));
    // Fits "000.000.000,00" plus 12 pixels; the value-paid edit copies this width.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000,00")) + 12);
    grid->addWidget(createCaption(parent, QString::fromUtf8(text), edit), line, 0, Qt::AlignRight);
    grid->addWidget(edit, line, 1);
    // The edit is recorded in its slot so that amountEdit can return it by Amount.
    m_amountEdits[size_t(which)] = edit;
    return edit;
}

QWidget* TfrmLancamentos::createPaymentPanel()
{
    auto* box = new QWidget(PanelLancamentos1);
    m_paymentBox = box;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder returns its widgets in a struct, and they are copied into the members the rest
    // of the screen uses.
    const PaidPanel paid = createPaidPanel(box);
    PanelValorPago = paid.panel;
    CurrencyEdtValorPago = paid.paid;
    CbBoxPagto = paid.kind;
    LblValorTroco = paid.change;
    layout->addWidget(PanelValorPago);
    LblTeclaPix = createLabel(box, QStringLiteral("LblTeclaPix"), QStringLiteral("F6 - Pagamento PIX"));
    makeBold(LblTeclaPix);
    // The PIX key hint starts hidden.
    LblTeclaPix->hide();
    layout->addWidget(LblTeclaPix);
    layout->addWidget(createTotalPanel(box));
    GroupBoxAcumulado = createAccumulationBox(box);
    layout->addWidget(GroupBoxAcumulado);
    layout->addStretch();
    return box;
}

TfrmLancamentos::PaidPanel TfrmLancamentos::createPaidPanel(QWidget* box)
{
    PaidPanel paid;
    paid.panel = panel(box, "PanelValorPago");
    auto* grid = new QGridLayout(paid.panel);
    paid.paid =
        createCurrencyEdit(paid.panel, QStringLiteral("CurrencyEdtValorPago"), QStringLiteral("Valor Pago"));
    // Reads the Lançado edit's width, so createValuesPanel must already have run.
    paid.paid->setFixedWidth(amountEdit(Amount::Launched)->width());
    paid.kind =
        createComboBox(paid.panel, QStringLiteral("CbBoxPagto"), QStringLiteral("Forma de Pagamento"));
    paid.kind->addItems({QStringLiteral("Dinheiro"), QStringLiteral("Cheque"), QStringLiteral("Ambos"),
                         QStringLiteral("Outros"), QStringLiteral("PIX")});
    // Shown for a receipt paid by PIX (F6), never chosen from the list.
    if (auto* items = qobject_cast<QStandardItemModel*>(paid.kind->model()))
        items->item(pixPaymentItem)->setEnabled(false);
    paid.change = createLabel(paid.panel, QStringLiteral("LblValorTroco"));
    makeBold(paid.change);
    grid->addWidget(createCaption(paid.panel, QStringLiteral("Valor Pago:"), paid.paid), 0, 0,
                    Qt::AlignRight);
    grid->addWidget(paid.paid, 0, 1);
    grid->addWidget(createCaption(paid.panel, QStringLiteral("Pagto em:"), paid.kind), 1, 0, Qt::AlignRight);
    grid->addWidget(paid.kind, 1, 1);
    grid->addWidget(createCaption(paid.panel, QStringLiteral("Troco:"), nullptr), 2, 0, Qt::AlignRight);
    grid->addWidget(paid.change, 2, 1);
    grid->addWidget(keyHint(paid.panel, QStringLiteral("F12 - Registra Valores Pagos")), 3, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    return paid;
}

QWidget* TfrmLancamentos::createTotalPanel(QWidget* box)
{
    PanelValorTotal = panel(box, "PanelValorTotal");
    auto* total = new QHBoxLayout(PanelValorTotal);
    LblValorTotal = createLabel(PanelValorTotal, QStringLiteral("LblValorTotal"));
    makeBold(LblValorTotal, 1.6);
    LblValorTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblTotalCaption = createCaption(PanelValorTotal, QStringLiteral("Total:"), nullptr);
    // The caption takes the total's enlarged bold font, so both read at the same size.
    LblTotalCaption->setFont(LblValorTotal->font());
    total->addWidget(LblTotalCaption);
    total->addWidget(LblValorTotal, 1);
    return PanelValorTotal;
}

QGroupBox* TfrmLancamentos::createAccumulationBox(QWidget* box)
{
    // The box starts with the title for accumulation switched off.
    auto* group = new QGroupBox(QStringLiteral("Acúmulo - Desativado"), box);
    group->setObjectName(QStringLiteral("GroupBoxAcumulado"));
    auto* accum = new QGridLayout(group);
    LblQtdAcumulado = createLabel(group, QStringLiteral("LblQtdAcumulado"));
    LblValorAcumulado = createLabel(group, QStringLiteral("LblValorAcumulado"));
    accum->addWidget(createCaption(group, QStringLiteral("Qtd.:"), nullptr), 0, 0);
    accum->addWidget(LblQtdAcumulado, 0, 1);
    accum->addWidget(createCaption(group, QStringLiteral("Valor:"), nullptr), 1, 0);
    accum->addWidget(LblValorAcumulado, 1, 1);
    accum->addWidget(keyHint(group, QStringLiteral("F9 - Iniciar/Finalizar Acúmulo")), 2, 0, 1, 2);
    accum->setColumnStretch(1, 1);
    return group;
}

TfrmLancamentos::AppropriationPage TfrmLancamentos::appropriationPage() const
{
    // Bundles the Dotação page's widgets together with EdtAnoTributo, which lives on the tax page.
    return {PanelDotacao,   CbEdtDotacao,  LblNomeDotacao, EdtNumeroDotacao,
            EdtItemDotacao, ComboEdtBanco, EdtArtigoCaixa, EdtAnoTributo};
}

QWidget* TfrmLancamentos::createGridPage()
{
    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QList<GridColumn> gridColumns = receiptGridColumns();
    // Only the CLA_PAGTO column is changed. For a sequence the session reports as paid by PIX the
    // cell shows "PIX"; otherwise it shows the stored cla_pagto.
    for (GridColumn& column : gridColumns)
        if (column.field == u"CLA_PAGTO")
            column.rowText = [this](const Row& row) {
                return m_entry->paidByPix(int(row.toInt(u"cla_sequencia"))) ? QStringLiteral("PIX")
                                                                            : row.toString(u"cla_pagto");
            };
    m_gridModel = new RowsTableModel(gridColumns, this);
    // Every row's text colour comes from receiptColour.
    m_gridModel->setRowForeground(receiptColour);
    DBGrid1->setModel(m_gridModel);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each row is the font's height plus 6 pixels.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Long texts get the width their column asks for; the others fit their title.
    const int digit = DBGrid1->fontMetrics().horizontalAdvance(u'0');
    const QList<GridColumn>& columns = m_gridModel->columns();
    for (int column = 0; column < columns.size(); ++column) {
        const int width = columns[column].width > 0
                              ? columns[column].width * digit
                              : DBGrid1->fontMetrics().horizontalAdvance(columns[column].title) + 4 * digit;
        DBGrid1->setColumnWidth(column, width);
    }
    return DBGrid1;
}

QWidget* TfrmLancamentos::createBottomPanel()
{
    auto* bottom = panel(this, "PanelBotoes");
    auto* line = new QHBoxLayout(bottom);
    line->setContentsMargins(6, 4, 6, 4);
    BtnLancAnterior = createButton(bottom, QStringLiteral("BtnLancAnterior"), QStringLiteral("◀"),
                                   QStringLiteral("Lançamento anterior"), ButtonEnter::Never);
    BtnLancProximo = createButton(bottom, QStringLiteral("BtnLancProximo"), QStringLiteral("▶"),
                                  QStringLiteral("Próximo lançamento"), ButtonEnter::Never);
    BtnLancAnterior->setEnabled(false);
    BtnLancProximo->setEnabled(false);
    LblValAutenticado = createLabel(bottom, QStringLiteral("LblValAutenticado"));
    // A fixed-pitch font lines up the authentication text, and the label is wide enough for 50
    // zeros.
    monospace(LblValAutenticado);
    LblValAutenticado->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LblValAutenticado->setMinimumWidth(LblValAutenticado->fontMetrics().horizontalAdvance(QString(50, u'0')));
    // The home of a receipt shown read-only: it takes the focus (never by Tab), shows it in the colour of a
    // focused field, and a screen reader reads the authentication line.
    LblValAutenticado->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    LblValAutenticado->setFocusPolicy(Qt::ClickFocus);
    LblValAutenticado->setStyleSheet(
        QStringLiteral("QLabel#LblValAutenticado:focus { background-color: rgb(255, 255, 221); }"));
    BtnFechar = createButton(bottom, QStringLiteral("BtnFechar"), QStringLiteral("Fechar"),
                             QStringLiteral("Fechar Janela"), ButtonEnter::Never);
    line->addWidget(BtnLancAnterior);
    line->addWidget(BtnLancProximo);
    line->addSpacing(12);
    line->addWidget(createCaption(bottom, QStringLiteral("Aut.:"), LblValAutenticado));
    line->addWidget(LblValAutenticado);
    line->addStretch();
    // The stretch before Fechar pushes it to the right edge.
    line->addWidget(BtnFechar);
    return bottom;
}

} // namespace orv::cashier
