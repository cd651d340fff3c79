#include "closing/UResumoCaixa.h"

#include "closing/summary/SummaryReader.h"
#include "data/SessionSettings.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orv::closing {

namespace {

// Room for the widest line, the 61-character column header.
constexpr int boxColumns = 64;
constexpr int boxLines = 20;

// The columns line up only in a fixed-pitch font: the hint picks one where Courier New is not installed.
QFont summaryFont()
{
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    return font;
}

QLabel* createFigureLabel(QWidget* parent, const char* name, const QString& widest)
{
    QLabel* label = createLabel(parent, QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest));
    return label;
}

} // namespace

TfrmResumoCaixa::TfrmResumoCaixa(Database& db, const SessionSettings& session, PrinterPortMap ports,
                                 BatchKey batch, QString operatorName, QWidget* parent)
    : QDialog(parent), m_db(db), m_session(session), m_ports(std::move(ports)), m_batch(batch),
      m_operatorName(std::move(operatorName))
{
    setObjectName(QStringLiteral("frmResumoCaixa"));
    setWindowTitle(QStringLiteral("ORV - Resumo parcial do caixa"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    createLayout();
    centerOnScreen(this);
}

void TfrmResumoCaixa::createLayout()
{
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setFont(summaryFont());
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QFontMetrics metrics(RichEdit1->font());
    RichEdit1->setMinimumSize(metrics.horizontalAdvance(QString(boxColumns + 2, u'M')) +
                                  RichEdit1->verticalScrollBar()->sizeHint().width() +
                                  2 * RichEdit1->frameWidth(),
                              metrics.lineSpacing() * boxLines + 2 * RichEdit1->frameWidth());

    BtnImprimir = createButton(this, QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"),
                               QStringLiteral("Imprimir Resumo"));
    BtnImprimir->setEnabled(false);
    connect(BtnImprimir, &QPushButton::clicked, this, guarded(this, &TfrmResumoCaixa::BtnImprimirClick));
    BtnFechar = createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("Fechar"),
                             QStringLiteral("Fechar Janela"));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnImprimir);
    buttons->addWidget(BtnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(RichEdit1);
    layout->addWidget(createValuesPanel());
    layout->addLayout(buttons);
}

// "Estornos:" alone on the left; the other figures in a column on the right, the totals under a line.
QWidget* TfrmResumoCaixa::createValuesPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PnlValores"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PnlValores = panel;

    auto* grid = new QGridLayout(panel);
    addFigureRow(grid, 0, 0, QStringLiteral("Estornos:"), "LblQtdEstorno", "LblVrEstorno");
    grid->setColumnMinimumWidth(3, 24);
    grid->setColumnStretch(3, 1);
    addFigureRow(grid, 0, 4, QStringLiteral("Registros:"), "LblQtdRegistros", "LblVrRegistros");
    addFigureRow(grid, 1, 4, QStringLiteral("Saídas:"), "LblQtdSaidas", "LblVrSaidas");
    auto* line = new QFrame(panel);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    grid->addWidget(line, 2, 4, 1, 3);
    addFigureRow(grid, 3, 4, QStringLiteral("Total em Caixa:"), "LblQtdTotalCx", "LblVrTotalCx", true);
    addFigureRow(grid, 4, 4, QStringLiteral("Total Receitas:"), "LblQtdTotalRec", "LblVrTotalRec", true);
    return panel;
}

void TfrmResumoCaixa::addFigureRow(QGridLayout* grid, int row, int column, const QString& caption,
                                   const char* quantityName, const char* valueName, bool bold)
{
    QWidget* panel = grid->parentWidget();
    auto* label = new QLabel(caption, panel);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* quantity = createFigureLabel(panel, quantityName, QStringLiteral("00000"));
    QLabel* value = createFigureLabel(panel, valueName, QStringLiteral("000.000.000,00"));
    if (bold) {
        for (QLabel* each : {label, quantity, value})
            makeBold(each);
    }
    grid->addWidget(label, row, column);
    grid->addWidget(quantity, row, column + 1);
    grid->addWidget(value, row, column + 2);
}

void TfrmResumoCaixa::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    showSummary();
}

void TfrmResumoCaixa::showSummary()
{
    if (!m_batch.isComplete())
        return;
    m_summary = SummaryReader(m_db).summary(m_batch, partialSummaryTotals(m_session.orgCode));
    const QStringList lines = summaryScreenLines(m_summary.rows);
    RichEdit1->setPlainText(lines.join(u'\n'));
    if (!lines.isEmpty())
        RichEdit1->setFocus();
    for (const PanelFigure& figure : panelFigures(m_summary.totals)) {
        PnlValores->findChild<QLabel*>(figure.quantityLabel)->setText(figure.quantityText);
        PnlValores->findChild<QLabel*>(figure.valueLabel)->setText(figure.valueText);
    }
    BtnImprimir->setEnabled(true);
    BtnImprimir->setFocus();
}

void TfrmResumoCaixa::BtnImprimirClick()
{
    if (ask(this, QStringLiteral("Imprimir o resumo parcial?")))
        printPartialSummary();
    BtnFechar->setFocus();
}

void TfrmResumoCaixa::printPartialSummary()
{
    const PrintoutHeading heading{SummaryKind::Partial, SummaryReader(m_db).isBatchClosed(m_batch),
                                  m_session.orgAcronym, m_batch.date,
                                  m_batch.desk,         m_batch.operatorCode,
                                  m_operatorName};
    try {
        BusyCursor busy;
        printSummary(m_ports, m_session.printerPort, heading, m_summary);
    } catch (const PrinterError& error) {
        showMessage(this, printFailureText(error), MsgIcon::Error);
    }
}

} // namespace orv::closing
