/*
 * Shows the treasury panel: a grid of the desks' batches with a bold totals row, a chart of
 * receipts per hour under it, and print or PDF output through the report preview. PanelFeed reads
 * the data; its updated and failed signals both lead to updateControls, which refills the model
 * and the chart from the feed's panel and shows the time of the last read and any problem.
 * PanelTableModel turns rows into text cells. PanelChartView paints the chart through
 * WidgetCanvas, the report engine's Canvas drawn on a QPainter, so the screen uses the same
 * paintChart call as the report.
 */
#include "closing/UPainelTesouraria.h"

#include "common/Clock.h"
#include "reports/ReportPreview.h"
#include "reports/catalog/ReportParts.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv::closing {

namespace {

// The engine's canvas on a widget: millimetres scaled to the widget's width.
class WidgetCanvas final : public reports::Canvas
{
public:
    // Every millimetre coordinate the engine passes is multiplied by pixelsPerMm.
    WidgetCanvas(QPainter& painter, double pixelsPerMm) : m_painter(painter), m_scale(pixelsPerMm) {}
    void text(const QRectF& mm, const QString& text, const reports::TextStyle& style) override
    {
        QFont font = m_painter.font();
        // The style's point size is turned into a pixel size through the scale, never below 8
        // pixels, so text stays legible on a small widget.
        font.setPixelSize(std::max(8, int(style.pointSize * 0.3528 * m_scale)));
        font.setBold(style.bold);
        m_painter.setFont(font);
        m_painter.setPen(style.colour);
        // The style's alignment is passed to drawText as its int flags.
        m_painter.drawText(scaled(mm), int(style.align), text);
    }
    // The rule's style and width are not used here: every rule is a black line one pixel wide.
    void rule(const QLineF& mm, reports::RuleStyle, double) override
    {
        m_painter.setPen(QPen(Qt::black, 1));
        m_painter.drawLine(QLineF(mm.p1() * m_scale, mm.p2() * m_scale));
    }
    void fill(const QRectF& mm, const QColor& colour) override { m_painter.fillRect(scaled(mm), colour); }
    void picture(const QRectF& mm, const QImage& image) override { m_painter.drawImage(scaled(mm), image); }

private:
    QRectF scaled(const QRectF& mm) const
    {
        return {mm.x() * m_scale, mm.y() * m_scale, mm.width() * m_scale, mm.height() * m_scale};
    }
    QPainter& m_painter;
    double m_scale;
};

// The chart's drawing area in millimetres; paintEvent fits it into the widget.
constexpr double chartWidthMm = 270;
constexpr double chartHeightMm = 80;

} // namespace

void PanelTableModel::setRows(const QList<panel::DeskRow>& rows)
{
    // A full model reset, because every call replaces the whole list of rows.
    beginResetModel();
    m_cells.clear();
    for (const panel::DeskRow& row : rows)
        m_cells << panel::cellsOf(row);
    // A totals row is appended only when there are rows, so an empty panel shows an empty grid
    // rather than a line of zero totals.
    m_withTotals = !rows.isEmpty();
    if (m_withTotals)
        m_cells << panel::cellsOf(panel::totalsOf(rows), true);
    endResetModel();
}

int PanelTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_cells.size());
}

int PanelTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(panel::columnTitles().size());
}

QVariant PanelTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_cells[index.row()].value(index.column());
    if (role == Qt::TextAlignmentRole)
        return int((panel::rightAligned(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // Only the last row is bold, and only when it is the totals row.
    if (role == Qt::FontRole && m_withTotals && index.row() == m_cells.size() - 1) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant PanelTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return panel::columnTitles().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PanelChartView::setChart(const panel::HourlyChart& chart)
{
    m_chart = chart;
    update();
}

void PanelChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The smaller of the two fits keeps the chart's proportions; for example, a 1080×160 widget
    // gives min(1080/270, 160/80) = min(4, 2) = 2, which leaves room on the right.
    const double scale = std::min(width() / chartWidthMm, height() / chartHeightMm);
    WidgetCanvas canvas(painter, scale);
    // The chart is drawn with a 2 mm margin on every side.
    panel::paintChart(canvas, QRectF(2, 2, chartWidthMm - 4, chartHeightMm - 4), m_chart);
}

TfrmPainelTesouraria::TfrmPainelTesouraria(const ConnectionSettings& settings, QWidget* parent)
    : QDialog(parent), m_feed(settings)
{
    setObjectName(u"frmPainelTesouraria"_s);
    setWindowTitle(u"ORV - Painel da Tesouraria"_s);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    createLayout();
    connectActions();
    EdtData->setDate(Clock::today());
    // A failed first start does not close the window: the server's text becomes the problem that
    // updateControls shows.
    try {
        m_feed.start(Clock::today());
    } catch (const DatabaseError& e) {
        m_problem = e.serverText();
    }
    updateControls();
}

TfrmPainelTesouraria::~TfrmPainelTesouraria() = default;

void TfrmPainelTesouraria::createLayout()
{
    EdtData = createDateEdit(this, u"EdtData"_s, u"Data dos lotes"_s);
    LblAtualizado = createLabel(this, u"LblAtualizado"_s);
    LblAviso = createLabel(this, u"LblAviso"_s);
    LblAviso->setStyleSheet(u"color: #b00000"_s);
    m_model = new PanelTableModel(this);
    GrdCaixas = new QTableView(this);
    GrdCaixas->setObjectName(u"GrdCaixas"_s);
    GrdCaixas->setModel(m_model);
    GrdCaixas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdCaixas->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdCaixas->verticalHeader()->hide();
    PnlGrafico = new PanelChartView(this);
    PnlGrafico->setObjectName(u"PnlGrafico"_s);
    PnlGrafico->setMinimumSize(540, 160);
    BtnImprimir = createButton(this, u"BtnImprimir"_s, u"&Imprimir"_s, u"Imprimir o painel"_s);
    BtnPdf = createButton(this, u"BtnPdf"_s, u"&PDF"_s, u"Exportar o painel em PDF"_s);
    BtnFechar = createButton(this, u"BtnFechar"_s, u"&Fechar"_s, u"Fechar Janela"_s);

    auto* top = new QHBoxLayout;
    top->addWidget(createCaption(this, u"&Data:"_s, EdtData));
    top->addWidget(EdtData);
    top->addStretch();
    top->addWidget(LblAviso);
    top->addWidget(LblAtualizado);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnImprimir);
    buttons->addWidget(BtnPdf);
    buttons->addWidget(BtnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GrdCaixas, 3);
    layout->addWidget(PnlGrafico, 2);
    layout->addLayout(buttons);
    resize(1100, 640);
}

void TfrmPainelTesouraria::connectActions()
{
    connect(&m_feed, &panel::PanelFeed::updated, this, guarded(this, [this] {
                m_problem.clear();
                updateControls();
            }));
    connect(&m_feed, &panel::PanelFeed::failed, this, guarded(this, [this](const QString& reason) {
                m_problem = reason;
                updateControls();
            }));
    connect(EdtData, &DateEdit::dateChosen, this, guarded(this, &TfrmPainelTesouraria::EdtDataChosen));
    connect(BtnImprimir, &QPushButton::clicked, this, guarded(this, [this] { preview(false); }));
    connect(BtnPdf, &QPushButton::clicked, this, guarded(this, [this] { preview(true); }));
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPainelTesouraria::updateControls()
{
    // Until the feed has read once (updatedAt invalid), the grid and chart stay empty.
    const QList<panel::DeskRow> rows = m_feed.updatedAt().isValid() ? m_feed.panel().rows() : QList<panel::DeskRow>{};
    m_model->setRows(rows);
    GrdCaixas->resizeColumnsToContents();
    PnlGrafico->setChart(panel::hourlyChart(rows));
    LblAtualizado->setText(m_feed.updatedAt().isValid()
                               ? u"Atualizado às %1"_s.arg(m_feed.updatedAt().time().toString(u"HH:mm:ss"_s))
                               : QString());
    // A short warning is shown, with the full reason in its tooltip; a later successful update
    // clears both.
    LblAviso->setText(m_problem.isEmpty() ? QString() : u"Não foi possível atualizar o painel."_s);
    LblAviso->setToolTip(m_problem);
    // Printing and PDF are offered only after a successful read.
    const bool shown = m_feed.updatedAt().isValid();
    BtnImprimir->setEnabled(shown);
    BtnPdf->setEnabled(shown);
}

void TfrmPainelTesouraria::EdtDataChosen()
{
    // An invalid date is ignored and the feed keeps its date.
    if (EdtData->date().isValid())
        m_feed.setDate(EdtData->date());
}

void TfrmPainelTesouraria::preview(bool exportPdf)
{
    reports::ReportResult result;
    result.title = u"Painel da Tesouraria"_s;
    // The report is built from the feed's current rows, its date and the time of its last read,
    // and prepared at the current time.
    result.prepared = reports::prepare(
        panel::panelReport(m_feed.panel().rows(), m_feed.panel().date(), m_feed.updatedAt()), Clock::now());
    // The same preview serves both buttons; only the file action it offers changes.
    reports::showPreview(this, result,
                         exportPdf ? reports::PreviewFiles::ExportPdf : reports::PreviewFiles::SaveAndLoad);
}

} // namespace orv::closing
