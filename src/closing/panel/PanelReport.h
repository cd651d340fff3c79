#pragma once

#include "closing/panel/TreasuryPanel.h"
#include "reports/engine/ReportEngine.h"

#include <QColor>
#include <QDateTime>
#include <QStringList>

namespace orv::panel {

// The panel's columns, as the window's grid and the printed report show them.
QStringList columnTitles();
// One row's cells; the totals row says "Total" where the desk goes and leaves the batch's own cells empty.
QStringList cellsOf(const DeskRow& row, bool totals = false);
// Money and counts are right-aligned.
bool rightAligned(int column);

// Receipts per hour of the day, one series per desk, over the hours that have any (at least 8 to 17).
struct HourlyChart
{
    int firstHour = 8;
    int lastHour = 17;
    qint64 top = 1; // the highest bar, at least 1
    QStringList series; // "Caixa 1"
    QList<std::array<qint64, 24>> counts;
};
HourlyChart hourlyChart(const QList<DeskRow>& rows);
QColor seriesColour(int series);

// Paints the chart in the rectangle (millimetres) with the engine's canvas: the window paints it on the
// screen, the report into its bands, with the same strokes.
void paintChart(reports::Canvas& canvas, const QRectF& mm, const HourlyChart& chart);

// The printed panel: title with the date and the time of the figures, the rows, the totals and the chart.
reports::ReportDefinition panelReport(const QList<DeskRow>& rows, const QDate& date, const QDateTime& updatedAt);

} // namespace orv::panel
