/*
 * Shows one batch's partial cash summary in a modal dialog and prints it on request. The
 * constructor builds a read-only fixed-pitch text box, a panel of caption/quantity/value labels
 * laid out from the design, and the Imprimir and Fechar buttons. Every figure label is registered
 * by name in m_figureLabels. The first show reads the summary once, writes its lines into the text
 * box, fills the labels through that name map and, when the batch has PIX figures, appends a PIX
 * row. Printing stays disabled until that read, so it uses the summary on screen.
 */
#include "closing/SummaryWindow.h"

#include "closing/summary/SummaryReader.h"
#include "common/Format.h"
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

#include <stdexcept>

namespace orv::closing {

namespace {

// Room for the widest line, the 61-character column header.
constexpr int boxColumns = 64;
constexpr int boxLines = 20;

// Each side of the panel is caption, quantity, value; a stretching gap keeps the sides apart.
constexpr int rightColumn = 4;
// The left side uses grid columns 0 to 2 and the right side 4 to 6, so column 3 is the gap between
// them.
constexpr int gapColumn = 3;

// The columns line up only in a fixed-pitch font: the hint picks one where Courier New is not installed.
QFont summaryFont()
{
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    return font;
}

// The minimum width is that of a sample such as 000.000.000,00, so a figure written in later fits
// without resizing the fixed-size window.
QLabel* createFigureLabel(QWidget* parent, const QString& name, const QString& widest)
{
    QLabel* label = createLabel(parent, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest));
    return label;
}

} // namespace

SummaryWindow::SummaryWindow(Database& db, const SessionSettings& session, PrinterPortMap ports,
                             BatchKey batch, QString operatorName, const SummaryWindowDesign& design,
                             QWidget* parent)
    : QDialog(parent), m_db(db), m_session(session), m_ports(std::move(ports)), m_batch(batch),
      m_operatorName(std::move(operatorName)), m_procedure(design.procedure)
{
    setObjectName(design.objectName);
    setWindowTitle(QStringLiteral("ORV - Resumo parcial do caixa"));
    setWindowFlags((design.toolWindow ? Qt::Tool : Qt::Dialog) | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    createLayout(design);
    // Every figure of the procedure has its place, or the window would write into a label it lacks.
    for (const PanelFigure& figure : panelFigures(BatchTotals{m_procedure, {}})) {
        // panelFigures is given empty totals only to list this procedure's label names. A missing
        // name throws here, at construction, instead of leaving showSummary with no label to write
        // into.
        if (!m_figureLabels.contains(figure.quantityLabel) || !m_figureLabels.contains(figure.valueLabel))
            throw std::logic_error("summary window " + design.objectName.toStdString() + " has no label " +
                                   figure.quantityLabel.toStdString() + " for " +
                                   procedureName(m_procedure).toStdString());
    }
    centerOnScreen(this);
}

void SummaryWindow::createLayout(const SummaryWindowDesign& design)
{
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setFont(summaryFont());
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QFontMetrics metrics(RichEdit1->font());
    // The width is 66 (boxColumns + 2) letters M plus the scroll bar and both frame edges. The
    // height is 20 line spacings plus both edges, e.g. 20 × 14 px + 2 × 1 px = 282 px.
    RichEdit1->setMinimumSize(metrics.horizontalAdvance(QString(boxColumns + 2, u'M')) +
                                  RichEdit1->verticalScrollBar()->sizeHint().width() +
                                  2 * RichEdit1->frameWidth(),
                              metrics.lineSpacing() * boxLines + 2 * RichEdit1->frameWidth());

    BtnImprimir = createButton(this, QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"),
                               QStringLiteral("Imprimir Resumo"));
    // Only showSummary enables this, once a summary has been read, so printing never sends an
    // unread m_summary.
    BtnImprimir->setEnabled(false);
    connect(BtnImprimir, &QPushButton::clicked, this, guarded(this, &SummaryWindow::BtnImprimirClick));
    BtnFechar = createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("Fechar"),
                             QStringLiteral("Fechar Janela"));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnImprimir);
    buttons->addWidget(BtnFechar);

    auto* layout = new QVBoxLayout(this);
    // With SetFixedSize the dialog takes the layout's size and grows by itself when the PIX row is
    // added later.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(RichEdit1);
    layout->addWidget(createValuesPanel(design));
    layout->addLayout(buttons);
}

QWidget* SummaryWindow::createValuesPanel(const SummaryWindowDesign& design)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PnlValores"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PnlValores = panel;

    auto* grid = new QGridLayout(panel);
    grid->setColumnMinimumWidth(gapColumn, 24);
    grid->setColumnStretch(gapColumn, 1);
    for (const SummaryPanelFigure& figure : design.figures)
        addFigure(grid, figure);
    auto* line = new QFrame(panel);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // The rule spans the right side's three columns on the row the design chooses.
    grid->addWidget(line, design.ruleLine, rightColumn, 1, 3);
    return panel;
}

void SummaryWindow::addPixFigure(QGridLayout* grid)
{
    const int line = grid->rowCount();
    addFigure(grid, {SummaryPanelFigure::Side::Right, line, QStringLiteral("PIX (em conta):"),
                     QStringLiteral("LblQtdPix"), QStringLiteral("LblVrPix"), false});
    // Added to a panel already on the screen.
    for (int column = rightColumn; column < rightColumn + 3; ++column)
        grid->itemAtPosition(line, column)->widget()->show();
}

void SummaryWindow::addFigure(QGridLayout* grid, const SummaryPanelFigure& figure)
{
    QWidget* panel = grid->parentWidget();
    auto* caption = new QLabel(figure.caption, panel);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* quantity = createFigureLabel(panel, figure.quantityLabel, QStringLiteral("00000"));
    QLabel* value = createFigureLabel(panel, figure.valueLabel, QStringLiteral("000.000.000,00"));
    if (figure.bold) {
        for (QLabel* each : {caption, quantity, value})
            makeBold(each);
    }
    const int column = figure.side == SummaryPanelFigure::Side::Left ? 0 : rightColumn;
    grid->addWidget(caption, figure.line, column);
    grid->addWidget(quantity, figure.line, column + 1);
    grid->addWidget(value, figure.line, column + 2);
    // These names key the lookups of the constructor's check and of showSummary. A repeated name
    // replaces the earlier label.
    m_figureLabels.insert(figure.quantityLabel, quantity);
    m_figureLabels.insert(figure.valueLabel, value);
}

void SummaryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show. Reading only the first time keeps the PIX row from being added
    // twice.
    if (m_shown)
        return;
    m_shown = true;
    showSummary();
}

void SummaryWindow::showSummary()
{
    // With an incomplete batch key nothing is read and Imprimir stays disabled.
    if (!m_batch.isComplete())
        return;
    // The summary is kept in m_summary so that printing uses exactly what was shown.
    m_summary = SummaryReader(m_db).summary(m_batch, m_procedure);
    const QStringList lines = summaryScreenLines(m_summary.rows);
    RichEdit1->setPlainText(lines.join(u'\n'));
    if (!lines.isEmpty())
        RichEdit1->setFocus();
    for (const PanelFigure& figure : panelFigures(m_summary.totals)) {
        m_figureLabels.value(figure.quantityLabel)->setText(figure.quantityText);
        m_figureLabels.value(figure.valueLabel)->setText(figure.valueText);
    }
    if (m_summary.pix) {
        addPixFigure(static_cast<QGridLayout*>(PnlValores->layout()));
        m_figureLabels.value(QStringLiteral("LblQtdPix"))->setText(QString::number(m_summary.pix->quantity));
        m_figureLabels.value(QStringLiteral("LblVrPix"))->setText(formatGrouped(m_summary.pix->value));
    }
    BtnImprimir->setEnabled(true);
    BtnImprimir->setFocus();
}

void SummaryWindow::BtnImprimirClick()
{
    // Whether or not the cashier confirms, focus then moves to Fechar.
    if (ask(this, QStringLiteral("Imprimir o resumo parcial?")))
        printPartialSummary();
    BtnFechar->setFocus();
}

void SummaryWindow::printPartialSummary()
{
    // The database is asked whether the batch is closed at print time; this is not taken from the
    // summary already read.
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
