/*
 * Three report dialogs: cash desk entries by a range of values, entries by taxpayer, and the HULB
 * entries by payment dates. They share builders for the fixed-size dialog setup, date and
 * whole-number fields, the payment period group, the bar-code note, the button row and
 * produceAndShow. On Emitir, each window reads its fields into a filter or a pair of dates and
 * runs its catalog query with the current time. The value and taxpayer windows move focus to
 * Fechar once a report is prepared. The HULB window checks its dates first and moves focus back to
 * the first date when nothing matched.
 */
#include "reports/PeriodReportWindows.h"

#include "common/Clock.h"
#include "reports/ReportPreview.h"
#include "reports/catalog/PeriodReports.h"
#include "ui/DialogButtons.h"
#include "ui/Edits.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::reports {

namespace {

// The title for the messages these windows show.
const QString atencao = QStringLiteral("Atenção");

void setUpDialog(QDialog* dialog, const QString& name, const QString& caption)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(caption);
    // Besides the title bar and close button, the fixed-size hint asks Windows for a dialog that
    // cannot be resized.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

DateEdit* dateEdit(QWidget* parent, const QString& name, const QString& hint)
{
    auto* edit = new DateEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    // Wide enough for "00/00/00000" plus 40 pixels.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 40);
    return edit;
}

QLineEdit* wholeNumberEdit(QWidget* parent, const QString& name, const QString& hint, int digits)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    edit->setMaxLength(digits);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    acceptDigitsOnly(edit);
    // The width never fits fewer than three digits. With 2 digits it fits "000", with 9 it fits
    // nine zeros, plus 16 pixels each time.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(std::max(digits, 3), u'0')) + 16);
    return edit;
}

// The two date fields are handed back through the references, so the caller's pointers are set
// before it sets the tab order or reads the dates.
QGroupBox* periodGroup(QWidget* parent, DateEdit*& from, DateEdit*& to)
{
    from = dateEdit(parent, QStringLiteral("DateEdtDataIni"), QStringLiteral("Data de pesquisa inicial"));
    to = dateEdit(parent, QStringLiteral("DateEdtDataFim"), QStringLiteral("Data de pesquisa final"));
    auto* group = new QGroupBox(QStringLiteral("Período de Pagamento"), parent);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Inicial:"), group));
    row->addWidget(from);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Final:"), group));
    row->addWidget(to);
    row->addStretch();
    return group;
}

QLabel* barcodeNote(QWidget* parent)
{
    return new QLabel(QStringLiteral("* Os códigos de contribuintes são listados somente nos lançamentos que\n"
                                     "  possuem CÓDIGO DE BARRAS."),
                      parent);
}

QHBoxLayout* buttonRow(QWidget* parent, QPushButton*& emitButton, QPushButton*& closeButton,
                       const QString& emitName, const QString& closeName)
{
    // The caller's button pointers are set through the references before the row is returned, so
    // they can be connected right after.
    emitButton = createDialogButton(parent, emitName, QStringLiteral("&Emitir Relatório"),
                                    QStringLiteral("Gerar Relatório"));
    closeButton = createDialogButton(parent, closeName, QStringLiteral("&Fechar"), QStringLiteral("Fechar Janela"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(emitButton);
    row->addWidget(closeButton);
    return row;
}

qint64 wholeNumber(const QLineEdit* edit)
{
    // QString::toLongLong returns 0 when the text is not a number, so an empty field reaches the
    // filter as 0.
    return edit->text().toLongLong();
}

// Runs the report with the hourglass and shows it; "Nenhum registro encontrado." when nothing matched.
// Returns the outcome for the caller's focus.
Outcome produceAndShow(QWidget* window, const std::function<ReportResult()>& produce)
{
    // The inner block keeps the busy cursor only around the query, so it is gone before any
    // message or preview.
    ReportResult result;
    {
        BusyCursor busy;
        result = produce();
    }
    // No rows gives the message under the "Atenção" title, and a prepared report opens the preview
    // with a PDF export. Any other outcome shows nothing here.
    if (result.outcome == Outcome::NoRows)
        showMessage(window, msgNenhumRegistro, MsgIcon::Error, atencao);
    else if (result.outcome == Outcome::Prepared)
        showPreview(window, result, PreviewFiles::ExportPdf);
    // Callers decide focus from this value: the value and taxpayer windows look for Prepared, the
    // HULB window for NoRows.
    return result.outcome;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

TfrmRelatLanctosCaixaValor::TfrmRelatLanctosCaixaValor(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setUpDialog(this, QStringLiteral("frmRelatLanctosCaixaValor"),
                QStringLiteral("Relatório de Lançamentos do Caixa por Valor"));
    CurrencyEdtVrIni = new CurrencyEdit(2, this);
    CurrencyEdtVrIni->setObjectName(QStringLiteral("CurrencyEdtVrIni"));
    CurrencyEdtVrIni->setToolTip(QStringLiteral("Valor de pesquisa inicial"));
    CurrencyEdtVrFinal = new CurrencyEdit(2, this);
    CurrencyEdtVrFinal->setObjectName(QStringLiteral("CurrencyEdtVrFinal"));
    CurrencyEdtVrFinal->setToolTip(QStringLiteral("Valor de pesquisa final"));
    auto* values = new QGroupBox(QStringLiteral("Faixa de Valores Lançados"), this);
    auto* valuesRow = new QHBoxLayout(values);
    valuesRow->addWidget(new QLabel(QStringLiteral("Inicial:"), values));
    valuesRow->addWidget(CurrencyEdtVrIni);
    valuesRow->addSpacing(12);
    valuesRow->addWidget(new QLabel(QStringLiteral("Final:"), values));
    valuesRow->addWidget(CurrencyEdtVrFinal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(values);
    layout->addWidget(periodGroup(this, DateEdtDataIni, DateEdtDataFim));
    layout->addWidget(barcodeNote(this));
    layout->addLayout(buttonRow(this, BtnEmitir, BtnFechar, QStringLiteral("BtnEmitir"), QStringLiteral("BtnFechar")));
    connect(BtnEmitir, &QPushButton::clicked, this, &TfrmRelatLanctosCaixaValor::BtnEmitirClick);
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // The tab order runs through both values, then the dates, then Emitir and Fechar.
    setTabOrder(CurrencyEdtVrIni, CurrencyEdtVrFinal);
    setTabOrder(CurrencyEdtVrFinal, DateEdtDataIni);
    setTabOrder(DateEdtDataIni, DateEdtDataFim);
    setTabOrder(DateEdtDataFim, BtnEmitir);
    setTabOrder(BtnEmitir, BtnFechar);
    installKeyRules(this);
    centerOnScreen(this);
}

void TfrmRelatLanctosCaixaValor::BtnEmitirClick()
{
    // The values and dates go into the filter as they stand.
    const ValueFilter filter{CurrencyEdtVrIni->value(), CurrencyEdtVrFinal->value(), DateEdtDataIni->date(),
                             DateEdtDataFim->date()};
    // Only a prepared report moves focus to Fechar. Otherwise focus stays where it was.
    if (produceAndShow(this, [&] { return lancamentosPorValor(m_db, filter, Clock::now()); }) == Outcome::Prepared)
        BtnFechar->setFocus();
}

// ---------------------------------------------------------------------------------------------------------

TfrmRelatLanctosCaixaContribuinte::TfrmRelatLanctosCaixaContribuinte(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setUpDialog(this, QStringLiteral("frmRelatLanctosCaixaContribuinte"),
                QStringLiteral("Relatório de Lançamentos do Caixa por Contribuinte"));
    // With 2 digits the field is still as wide as three digits, because wholeNumberEdit uses a
    // minimum of three.
    CurrencyEdTTributo = wholeNumberEdit(this, QStringLiteral("CurrencyEdTTributo"), QStringLiteral("Tributo"), 2);
    CurrencyEdtAno = wholeNumberEdit(this, QStringLiteral("CurrencyEdtAno"), QStringLiteral("Tributo"), 4);
    // The 9-digit code fits a qint64 with ample room; the largest value is 999,999,999.
    CurrencyEdtCodContribuinte = wholeNumberEdit(this, QStringLiteral("CurrencyEdtCodContribuinte"),
                                                 QStringLiteral("Valor de pesquisa final"), 9);
    auto* filters = new QGroupBox(QStringLiteral("Filtro da Pesquisa"), this);
    auto* grid = new QGridLayout(filters);
    grid->addWidget(new QLabel(QStringLiteral("Tributo/Ano:"), filters), 0, 0);
    auto* taxYear = new QHBoxLayout;
    taxYear->addWidget(CurrencyEdTTributo);
    taxYear->addWidget(new QLabel(QStringLiteral("/"), filters));
    taxYear->addWidget(CurrencyEdtAno);
    taxYear->addStretch();
    grid->addLayout(taxYear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cód. Contribuinte:"), filters), 1, 0);
    grid->addWidget(CurrencyEdtCodContribuinte, 1, 1, Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(periodGroup(this, DateEdtDataIni, DateEdtDataFim));
    layout->addWidget(barcodeNote(this));
    layout->addLayout(buttonRow(this, BtnEmitir, BtnFechar, QStringLiteral("BtnEmitir"), QStringLiteral("BtnFechar")));
    connect(BtnEmitir, &QPushButton::clicked, this, &TfrmRelatLanctosCaixaContribuinte::BtnEmitirClick);
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(CurrencyEdTTributo, CurrencyEdtAno);
    setTabOrder(CurrencyEdtAno, CurrencyEdtCodContribuinte);
    setTabOrder(CurrencyEdtCodContribuinte, DateEdtDataIni);
    setTabOrder(DateEdtDataIni, DateEdtDataFim);
    setTabOrder(DateEdtDataFim, BtnEmitir);
    setTabOrder(BtnEmitir, BtnFechar);
    installKeyRules(this);
    centerOnScreen(this);
}

void TfrmRelatLanctosCaixaContribuinte::BtnEmitirClick()
{
    // Each empty field becomes 0 in the filter through wholeNumber.
    const TaxpayerFilter filter{wholeNumber(CurrencyEdTTributo), wholeNumber(CurrencyEdtAno),
                                wholeNumber(CurrencyEdtCodContribuinte), DateEdtDataIni->date(),
                                DateEdtDataFim->date()};
    if (produceAndShow(this, [&] { return lancamentosPorContribuinte(m_db, filter, Clock::now()); }) ==
        Outcome::Prepared)
        BtnFechar->setFocus();
}

// ---------------------------------------------------------------------------------------------------------

TfrmRelatLanctosHULB::TfrmRelatLanctosHULB(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setUpDialog(this, QStringLiteral("frmRelatLanctosHULB"), QStringLiteral("Relatório de Lançtos do HULB"));
    JvDateEdtInicial = dateEdit(this, QStringLiteral("JvDateEdtInicial"), QString());
    JvDateEdtFinal = dateEdit(this, QStringLiteral("JvDateEdtFinal"), QString());
    auto* period = new QGroupBox(QStringLiteral("Período de Pagamento"), this);
    auto* row = new QHBoxLayout(period);
    row->addWidget(new QLabel(QStringLiteral("Inicial"), period));
    row->addWidget(JvDateEdtInicial);
    row->addWidget(new QLabel(QStringLiteral("à"), period));
    row->addWidget(new QLabel(QStringLiteral("Final"), period));
    row->addWidget(JvDateEdtFinal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(period);
    layout->addLayout(buttonRow(this, BitBtnEmitirRelatorio, BitBtnFechar, QStringLiteral("BitBtnEmitirRelatorio"),
                                QStringLiteral("BitBtnFechar")));
    connect(BitBtnEmitirRelatorio, &QPushButton::clicked, this, &TfrmRelatLanctosHULB::BitBtnEmitirRelatorioClick);
    connect(BitBtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(JvDateEdtInicial, JvDateEdtFinal);
    setTabOrder(JvDateEdtFinal, BitBtnEmitirRelatorio);
    setTabOrder(BitBtnEmitirRelatorio, BitBtnFechar);
    installKeyRules(this);
    centerOnScreen(this);
}

// Unlike the other two windows, this one checks both dates before running the query.
void TfrmRelatLanctosHULB::BitBtnEmitirRelatorioClick()
{
    // A date typed that is no date counts as none: the procedure needs two dates.
    if (!JvDateEdtInicial->date().isValid()) {
        // The first missing date stops the click and takes the focus.
        showMessage(this, QStringLiteral("Informe a data inicial."), MsgIcon::Error, atencao);
        JvDateEdtInicial->setFocus();
        return;
    }
    if (!JvDateEdtFinal->date().isValid()) {
        showMessage(this, QStringLiteral("Informe a data final."), MsgIcon::Error, atencao);
        JvDateEdtFinal->setFocus();
        return;
    }
    const QDate from = JvDateEdtInicial->date();
    const QDate to = JvDateEdtFinal->date();
    // When nothing matched, focus goes back to the first date. A prepared report leaves focus
    // where it was.
    if (produceAndShow(this, [&] { return lancamentosHulb(m_db, from, to, Clock::now()); }) == Outcome::NoRows)
        JvDateEdtInicial->setFocus();
}

} // namespace orv::reports
