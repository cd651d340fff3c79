/*
 * Fixes a grid's column widths in character units and derives its minimum size from them, hiding
 * the row header on the way.
 */
#include "registers/GridSize.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace orv {

void sizeGrid(QTableView* grid, const QList<int>& characters, int visibleRows)
{
    QHeaderView* header = grid->horizontalHeader();
    QHeaderView* rowHeader = grid->verticalHeader();
    rowHeader->hide();
    // Rows are the font's height plus 8 pixels; this is the row height the minimum height counts.
    rowHeader->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    // With 10 rows of 24 pixels, a 30-pixel header and a 1-pixel frame: 10·24 + 30 + 2 = 272.
    grid->setMinimumHeight(visibleRows * rowHeader->defaultSectionSize() + header->sizeHint().height() +
                           2 * grid->frameWidth());
    const int digit = grid->fontMetrics().horizontalAdvance(u'0');
    const int padding = 2 * grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 6;
    for (int column = 0; column < characters.size(); ++column) {
        if (characters[column] > 0)
            grid->setColumnWidth(
                column, std::max(characters[column] * digit + padding, header->sectionSizeHint(column)));
    }
    // Every column counts toward the total, including those left at 0. Room for the vertical
    // scroll bar is added so that it appearing hides no column.
    int total = 0;
    for (int column = 0; column < header->count(); ++column)
        total += grid->columnWidth(column);
    grid->setMinimumWidth(total + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth());
}

} // namespace orv
