/*
 * Lays out the panel's table and chart for the window and the printed report. columns() is the one
 * table of titles, widths in millimetres and alignment, in the order cellsOf fills its fifteen
 * cells; cellsInto writes one row of cells across those widths on any Canvas. paintChart also
 * draws on a Canvas, so BandCanvas forwards its strokes into a report band and the printout
 * matches the screen. panelReport assembles a 297 by 210 mm page: a title band with the column
 * titles, the titles again in the page header, one data row per desk, then the totals and the
 * chart, and a page-number footer.
 */
#include "closing/panel/PanelReport.h"

#include "common/Format.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orv::panel {

using namespace reports;

namespace {

struct Column
{
    QString title;
    double widthMm;
    bool right;
};

// The widths add up to 277 mm. A column added here needs its cell at the same position in cellsOf.
const QList<Column>& columns()
{
    static const QList<Column> list{
        {u"Caixa"_s, 12, true},       {u"Operador"_s, 29, false},  {u"Situação"_s, 18, false},
        {u"Aberto às"_s, 16, false},  {u"Recibos"_s, 14, true},    {u"Recebido"_s, 22, true},
        {u"Dinheiro"_s, 20, true},    {u"Cheque"_s, 20, true},     {u"PIX"_s, 18, true},
        {u"Outros"_s, 18, true},      {u"Estornos"_s, 12, true},   {u"Dinheiro esperado"_s, 22, true},
        {u"Contado"_s, 22, true},     {u"Diferença"_s, 20, true},  {u"Último recibo"_s, 14, false}};
    return list;
}

// An empty cell when there is no value, as for counted and difference until a closed batch has a
// stored count.
QString amount(const std::optional<Money>& value)
{
    return value ? formatGrouped(*value) : QString();
}

// A band's objects drawn through the canvas: the chart goes into the report as it goes onto the screen.
class BandCanvas final : public Canvas
{
public:
    explicit BandCanvas(Band& band) : m_band(band) {}
    void text(const QRectF& mm, const QString& text, const TextStyle& style) override { m_band.text(mm, text, style); }
    void rule(const QLineF& mm, RuleStyle style, double widthMm) override { m_band.rule(mm, style, widthMm); }
    void fill(const QRectF& mm, const QColor& colour) override { m_band.fill(mm, colour); }
    void picture(const QRectF& mm, const QImage& image) override { m_band.picture(mm, image); }

private:
    Band& m_band;
};

// Each cell keeps 0.5 mm clear on both sides of its column: the second column, 12 mm in, writes
// from 12.5 to 40.5 mm. A list shorter than the columns leaves the remaining cells empty.
void cellsInto(Canvas& canvas, const QStringList& cells, const TextStyle& style, double heightMm, double y = 0)
{
    double x = 0;
    for (int i = 0; i < columns().size(); ++i) {
        const Column& column = columns()[i];
        canvas.text(QRectF(x + 0.5, y, column.widthMm - 1, heightMm), cells.value(i),
                    style.withAlign((column.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        x += column.widthMm;
    }
}

} // namespace

QStringList columnTitles()
{
    QStringList titles;
    for (const Column& column : columns())
        titles << column.title;
    return titles;
}

bool rightAligned(int column)
{
    // A column outside the table gets a value-initialised Column, so it reads as left-aligned.
    return columns().value(column).right;
}

QStringList cellsOf(const DeskRow& row, bool totals)
{
    // The totals row keeps lastReceiptAt, which totalsOf sets to the greatest of all desks.
    return {totals ? u"Total"_s : QString::number(row.batch.desk),
            totals ? QString() : row.operatorName,
            totals ? QString() : row.situation,
            totals ? QString() : row.openedAt,
            QString::number(row.receipts),
            formatGrouped(row.received),
            formatGrouped(row.cash),
            formatGrouped(row.cheque),
            formatGrouped(row.pix),
            formatGrouped(row.other),
            QString::number(row.reversals),
            formatGrouped(row.expectedCash),
            amount(row.counted),
            amount(row.difference),
            row.lastReceiptAt};
}

// The hour range only widens from 8..17, and top starts at 1, so paintChart never divides by zero.
// A desk with receipts at 7 h and 19 h stretches the range to 7..19. counts keeps each desk's 24
// hours at the same index as its series name.
HourlyChart hourlyChart(const QList<DeskRow>& rows)
{
    HourlyChart chart;
    for (const DeskRow& row : rows) {
        chart.series << u"Caixa %1"_s.arg(row.batch.desk);
        chart.counts << row.perHour;
        for (int hour = 0; hour < 24; ++hour) {
            if (row.perHour[hour] == 0)
                continue;
            chart.firstHour = std::min(chart.firstHour, hour);
            chart.lastHour = std::max(chart.lastHour, hour);
            chart.top = std::max(chart.top, row.perHour[hour]);
        }
    }
    return chart;
}

QColor seriesColour(int series)
{
    static const QList<QColor> palette{QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),
                                       QColor(214, 39, 40),  QColor(148, 103, 189), QColor(140, 86, 75),
                                       QColor(227, 119, 194), QColor(127, 127, 127)};
    // Eight colours repeat: the ninth series, index 8, takes the first colour again.
    return palette[series % palette.size()];
}

void paintChart(Canvas& canvas, const QRectF& mm, const HourlyChart& chart)
{
    const TextStyle small = TextStyle().withSize(7);
    const double legendHeight = 6;
    const double axisLeft = mm.left() + 10;
    // From the bottom up come 6 mm of legend, 5 mm for the hour labels, and then the axis. The
    // scale's numbers sit in the 10 mm left of it.
    const double axisBottom = mm.bottom() - 5 - legendHeight;
    const double top = mm.top() + 6;
    const double plotWidth = mm.right() - axisLeft;
    canvas.text(QRectF(mm.left(), mm.top(), mm.width(), 5), u"Recibos por hora"_s, small.withBold());
    canvas.rule(QLineF(axisLeft, top, axisLeft, axisBottom));
    canvas.rule(QLineF(axisLeft, axisBottom, mm.right(), axisBottom));
    canvas.text(QRectF(mm.left(), top - 2, 9, 4), QString::number(chart.top), small.withAlign(Qt::AlignRight));
    canvas.text(QRectF(mm.left(), axisBottom - 2, 9, 4), u"0"_s, small.withAlign(Qt::AlignRight));
    const int hours = chart.lastHour - chart.firstHour + 1;
    // In the report (80 mm high, from 3 mm down), the axis runs from 9 to 72 mm, so a count of 5
    // against a top of 10 stands 31.5 mm tall. With the default 8..17, the plot width is split
    // into 10 slots.
    const double slot = plotWidth / hours;
    const int series = std::max<int>(1, int(chart.series.size()));
    // The desks share a slot less 1.5 mm, starting 0.75 mm in; no bar is thinner than 0.3 mm.
    const double bar = std::max(0.3, (slot - 1.5) / series);
    for (int h = 0; h < hours; ++h) {
        const int hour = chart.firstHour + h;
        const double x = axisLeft + h * slot;
        canvas.text(QRectF(x, axisBottom + 0.5, slot, 4), u"%1h"_s.arg(hour, 2, 10, QLatin1Char('0')),
                    small.withAlign(Qt::AlignCenter));
        for (int s = 0; s < chart.series.size(); ++s) {
            // Indexed by the hour of the day, not by the slot, since counts keeps all 24 hours.
            const qint64 count = chart.counts[s][hour];
            if (count == 0)
                continue;
            const double height = (axisBottom - top) * double(count) / double(chart.top);
            canvas.fill(QRectF(x + 0.75 + s * bar, axisBottom - height, bar, height), seriesColour(s));
        }
    }
    double x = axisLeft;
    for (int s = 0; s < chart.series.size(); ++s) {
        canvas.fill(QRectF(x, mm.bottom() - legendHeight + 1.5, 3, 3), seriesColour(s));
        canvas.text(QRectF(x + 4, mm.bottom() - legendHeight, 20, legendHeight), chart.series[s], small);
        // Legend entries stand 25 mm apart, each a 3 mm swatch and a 20 mm name.
        x += 25;
    }
}

ReportDefinition panelReport(const QList<DeskRow>& rows, const QDate& date, const QDateTime& updatedAt)
{
    ReportDefinition report;
    report.title = u"Painel da Tesouraria"_s;
    report.page.sizeMm = QSizeF(297, 210);
    const double width = report.page.printableWidth();
    const TextStyle normal = TextStyle().withSize(7);
    report.reportTitle = Band(14);
    report.reportTitle.text(QRectF(0, 0, width, 7), u"PAINEL DA TESOURARIA - %1"_s.arg(formatDate(date)),
                            normal.withSize(11).withBold().withAlign(Qt::AlignCenter));
    report.reportTitle.text(QRectF(0, 7, width, 5), u"Atualizado às %1"_s.arg(updatedAt.time().toString(u"HH:mm:ss"_s)),
                            normal.withAlign(Qt::AlignCenter));
    // The columns' titles under the title on the first page, and atop every other page.
    const auto titles = [&](Band& band, double y) {
        BandCanvas canvas(band);
        cellsInto(canvas, columnTitles(), normal.withBold(), 5, y);
        band.rule(QLineF(0, y + 5.5, width, y + 5.5));
    };
    // Grown from 14 to 20 mm, so the column titles at 13 mm and their rule at 18.5 mm fit under
    // the two title lines.
    report.reportTitle.setHeight(20);
    titles(report.reportTitle, 13);
    report.pageHeader = Band(6);
    titles(report.pageHeader, 0);
    report.data.heightMm = 5;
    report.data.count = rows.size();
    // rows is copied into the closure, so the engine can paint rows after this function has
    // returned.
    report.data.paint = [rows, normal](qsizetype index, int, Canvas& canvas) {
        cellsInto(canvas, cellsOf(rows[index]), normal, 5);
    };
    Band totals(7);
    totals.rule(QLineF(0, 0.5, width, 0.5));
    {
        BandCanvas canvas(totals);
        cellsInto(canvas, cellsOf(totalsOf(rows), true), normal.withBold(), 6);
    }
    // Printed after the last data row in this order: totals, then the chart.
    report.afterData.push_back(std::move(totals));
    Band chart(85);
    {
        BandCanvas canvas(chart);
        paintChart(canvas, QRectF(0, 3, width, 80), hourlyChart(rows));
    }
    report.afterData.push_back(std::move(chart));
    report.pageFooter = Band(5);
    // An expression rather than plain text: the bracketed page counters are left for the engine to
    // fill in.
    report.pageFooter.expression(QRectF(0, 0, width, 5), u"Página [Page#] de [TotalPages#]"_s,
                                 normal.withAlign(Qt::AlignRight));
    return report;
}

} // namespace orv::panel
