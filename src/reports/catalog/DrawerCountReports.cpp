/*
 * Builds the drawer-count block shown on a batch summary and the period report of drawer
 * differences. drawerCountBand lists only the notes and coins that have a quantity, two to a row,
 * then cheques, the counted, expected and difference figures, the reason and who checked it.
 * diferencasCaixa reads the stored counts of the period and flattens them with linesOf into
 * cashier headings, count lines and running totals. Each line is then painted by its kind, and a
 * count line's height comes from its wrapped reason. The title band and the page header both use
 * addCaptions and the shared column table, so their captions line up with the data.
 */
#include "reports/catalog/DrawerCountReports.h"

#include "closing/summary/DrawerCountStore.h"
#include "common/Format.h"
#include "reports/engine/ReportFormats.h"

#include <array>

using namespace Qt::StringLiterals;

namespace orv::reports {

namespace {

constexpr double width = 190;
const TextStyle right = plain(8).withAlign(Qt::AlignRight | Qt::AlignVCenter);
const TextStyle bold = plain(8).withBold();
const QColor differenceRed(Qt::red);

TextStyle differenceStyle(const TextStyle& style, Money difference)
{
    // A zero difference keeps the given style; any other difference, positive or negative, is
    // painted red.
    return difference.isZero() ? style : style.withColour(differenceRed);
}

QString whoAndWhen(const closing::StoredCount& stored)
{
    // An empty user prints "-". The date is formatted, and the time is appended exactly as stored.
    return u"Conferido por: "_s + (stored.user.isEmpty() ? u"-"_s : stored.user) + u" em "_s +
           formatDate(stored.date) + u' ' + stored.time;
}

// ---- the period report ----------------------------------------------------------------------------------

// Data, Caixa, Esperado, Contado, Diferença, Motivo
const std::array<ListColumn, 6> columns{{{0, 20, Qt::AlignLeft | Qt::AlignVCenter},
                                         {20, 14, Qt::AlignCenter},
                                         {34, 28, Qt::AlignRight | Qt::AlignVCenter},
                                         {62, 28, Qt::AlignRight | Qt::AlignVCenter},
                                         {90, 28, Qt::AlignRight | Qt::AlignVCenter},
                                         {121, 69, Qt::AlignLeft | Qt::AlignVCenter}}};

// Returns the height that addColumnCaptions reports, which callers add to their running y.
double addCaptions(Band& band, double y)
{
    const std::array<QString, 6> captions{u"Data"_s,    u"Caixa"_s,     u"Esperado"_s,
                                          u"Contado"_s, u"Diferença"_s, u"Motivo"_s};
    return addColumnCaptions(band, y, columns, captions, bold, width);
}

// What one line of the list shows: a cashier's name, a batch's count, or a cashier's or the period's totals.
struct Line
{
    // The kind decides how the data band paints the line and whether its height comes from the
    // wrapped reason or is a fixed 4.5 mm.
    enum class Kind
    {
        Cashier,
        Count,
        CashierTotal,
        PeriodTotal
    } kind;
    QString text{};
    // A total past Money::limit() reads "acima do limite".
    MoneyTotal expected{};
    MoneyTotal counted{};
    MoneyTotal difference{};
    // Copied from the count, so a line never points into the list it was made from.
    QDate date{};
    int desk = 0;
    QString reason{};
};

// A new Cashier heading starts whenever operatorCode differs from the previous count's, so the
// counts must arrive grouped by operator. Example: operators 5, 5, 7 give Cashier 5, Count, Count,
// CashierTotal, Cashier 7, Count, CashierTotal, PeriodTotal, which is eight lines.
QList<Line> linesOf(const QList<closing::StoredCount>& counts)
{
    QList<Line> lines;
    Line cashier{.kind = Line::Kind::CashierTotal};
    Line period{.kind = Line::Kind::PeriodTotal, .text = u"TOTAL DO PERÍODO:"_s};
    // -1 means no cashier has been seen yet, so the first count does not flush an empty cashier
    // total. This relies on operator codes being zero or more.
    int current = -1;
    for (const closing::StoredCount& c : counts) {
        if (c.batch.operatorCode != current) {
            if (current >= 0)
                lines << cashier;
            current = c.batch.operatorCode;
            const QString name = threeDigits(current) + u" - "_s + c.operatorName;
            lines << Line{.kind = Line::Kind::Cashier, .text = u"Operador: "_s + name};
            // The accumulator restarts for the new operator after the previous operator's total
            // was appended above.
            cashier = Line{.kind = Line::Kind::CashierTotal, .text = u"Total do operador:"_s};
        }
        // Each figure is wrapped in a fresh MoneyTotal so count lines and total lines share one
        // type and one painter.
        lines << Line{.kind = Line::Kind::Count,
                      .expected = MoneyTotal() += c.count.expected,
                      .counted = MoneyTotal() += c.counted,
                      .difference = MoneyTotal() += c.difference,
                      .date = c.batch.date,
                      .desk = c.batch.desk,
                      .reason = c.count.reason};
        // Every count adds to the current cashier's total and to the period total at once.
        for (Line* total : {&cashier, &period}) {
            total->expected += c.count.expected;
            total->counted += c.counted;
            total->difference += c.difference;
        }
    }
    // With no counts, neither total is emitted and the list stays empty; otherwise the last
    // cashier's total comes before the period total.
    if (current >= 0)
        lines << cashier << period;
    return lines;
}

void paintFigures(Canvas& c, const Line& line, const TextStyle& style)
{
    paintCell(c, columns[2], formatN(line.expected.value()), style);
    paintCell(c, columns[3], formatN(line.counted.value()), style);
    paintCell(c, columns[4], formatN(line.difference.value()),
              line.difference.value() == Money() ? style : style.withColour(differenceRed));
}

} // namespace

// Only denominations with a nonzero quantity are kept, and they keep the count's order.
Band drawerCountBand(const closing::StoredCount& stored)
{
    const closing::DrawerCount& count = stored.count;
    QList<int> counted; // the notes and coins with a quantity, in the count's order
    for (int i = 0; i < closing::denominationCount; ++i) {
        if (count.quantities[size_t(i)] != 0)
            counted << i;
    }
    // The notes and coins in two columns, then the figures.
    const double itemsHeight = 4.5 * double((counted.size() + 1) / 2);
    // The fixed height adds up the pieces laid out below: the top gap, the caption, the rule gap,
    // the item rows, cheques, three figures, the reason, who and when, and a bottom gap.
    Band band(2 + 5.5 + 1 + itemsHeight + 4.5 + 1 + 3 * 4.5 + 4.5 + 4.5 + 2);
    band.text(QRectF(0, 2, 80, 5), u"CONFERÊNCIA DO CAIXA:"_s, bold);
    band.rule(QLineF(0, 7.5, width, 7.5));
    double y = 8.5;
    for (qsizetype k = 0; k < counted.size(); ++k) {
        const int i = counted[k];
        // An even k goes in the left column at x 0 and an odd k in the right column at x 100; k/2
        // gives the row.
        const double x = double(k % 2) * 100;
        const double line = y + 4.5 * double(k / 2);
        band.text(QRectF(x, line, 30, 4.5), closing::denominations()[size_t(i)].label + u':', plain(8));
        band.text(QRectF(x + 30, line, 15, 4.5), QString::number(count.quantities[size_t(i)]), right);
        band.text(QRectF(x + 46, line, 35, 4.5), formatN(count.amountOf(i)), right);
    }
    y += itemsHeight;
    band.text(QRectF(0, y, 30, 4.5), u"Cheques:"_s, plain(8));
    band.text(QRectF(46, y, 35, 4.5), formatN(count.cheques), right);
    y += 4.5 + 1;
    band.rule(QLineF(0, y - 0.5, width, y - 0.5));
    // Paints a caption and a right-aligned value on row y, then moves y down one line, so the
    // calls below stack in call order.
    const auto figure = [&](const QString& caption, Money value, const TextStyle& style) {
        band.text(QRectF(0, y, 45, 4.5), caption, style);
        band.text(QRectF(46, y, 35, 4.5), formatN(value), style.withAlign(right.align));
        y += 4.5;
    };
    figure(u"Total contado:"_s, stored.counted, plain(8));
    figure(u"Esperado:"_s, count.expected, plain(8));
    figure(u"Diferença:"_s, stored.difference, differenceStyle(bold, stored.difference));
    // wrappedText returns the height it used, so a long reason pushes the who-and-when line
    // further down.
    y += band.wrappedText(QRectF(0, y, width, 4.5),
                          u"Motivo: "_s + (count.reason.isEmpty() ? u"-"_s : count.reason), plain(8));
    band.text(QRectF(0, y, width, 4.5), whoAndWhen(stored), plain(8));
    return band;
}

ReportResult diferencasCaixa(Database& db, const QDate& from, const QDate& to, const QDateTime& now)
{
    const QList<closing::StoredCount> counts = closing::DrawerCountStore(db).period(from, to);
    ReportResult result;
    result.title = u"RELATÓRIO DE DIFERENÇAS DE CAIXA"_s;
    // With nothing counted, the result carries only its title and NoRows; no report is prepared.
    if (counts.isEmpty()) {
        result.outcome = Outcome::NoRows;
        return result;
    }
    const CompanyHeading company = readCompanyHeading(db, false);
    const QList<Line> lines = linesOf(counts);

    ReportDefinition report;
    report.title = result.title;
    Band& head = report.reportTitle;
    double y = addPeriodTitle(head, company, result.title, from, to, width);
    head.rule(QLineF(0, y, width, y), RuleStyle::Solid, 0.3);
    y += 1;
    y += addCaptions(head, y);
    head.setHeight(y + 0.5);

    Band& header = report.pageHeader;
    header.text(QRectF(0, 0, 130, 5.5), u"Relatório de Diferenças de Caixa"_s,
                plain(10).withBold().withItalic());
    header.rule(QLineF(0, 6, width, 6));
    header.setHeight(7 + addCaptions(header, 7) + 0.5);

    // The lambda captures lines by value, so the painter holds its own copy of the data whenever
    // it is called.
    report.data = {4.5, lines.size(), [lines](qsizetype i, int, Canvas& c) {
                       const Line& line = lines[i];
                       switch (line.kind) {
                       case Line::Kind::Cashier:
                           c.text(QRectF(0, 0, width, 4.5), line.text, bold);
                           break;
                       case Line::Kind::Count:
                           paintCell(c, columns[0], formatDate(line.date), plain(8));
                           paintCell(c, columns[1], threeDigits(line.desk), plain(8));
                           paintFigures(c, line, plain(8));
                           paintWrappedCell(c, columns[5], line.reason, plain(8));
                           break;
                       case Line::Kind::CashierTotal:
                       case Line::Kind::PeriodTotal:
                           // Total lines get a thin rule spanning the expected, counted and
                           // difference columns, from the left edge of column 2 to the right edge
                           // of column 4.
                           c.rule(QLineF(columns[2].x, 0.2, columns[4].x + columns[4].w, 0.2));
                           c.text(QRectF(0, 0, 34, 4.5), line.text, bold);
                           paintFigures(c, line, bold);
                           break;
                       }
                   }};
    // A long reason takes the lines it needs in its column.
    report.data.heightOf = [lines](qsizetype i) {
        const Line& line = lines[i];
        // Only count lines wrap, because of their reason; headings and totals keep one 4.5 mm row.
        return line.kind == Line::Kind::Count ? wrappedCellHeight(columns[5], line.reason, plain(8)) : 4.5;
    };
    report.pageFooter = pageFooter(width, pageOfPages);
    result.prepared = prepare(report, now);
    return result;
}

} // namespace orv::reports
