/*
 * Draws a table header of two rows, a delegate that shows check states as a centred read-only box,
 * and a table view that installs the header. The header paints one section at a time. For a
 * section inside a band wider than one column, it draws the band's whole extent but clips it to
 * this section's slice of the upper row, so neighbouring sections join into one heading. The grid
 * is read-only with single-row selection. It writes its empty text over an empty viewport and
 * turns Enter or a double-click into rowChosen.
 */
#include "registers/BandedGrid.h"

#include "ui/Edits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace orv {

BandedHeaderView::BandedHeaderView(QList<Band> bands, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_bands(std::move(bands))
{
    // Bands are ranges of logical columns painted from the sections' viewport positions, so
    // sections are kept in place and inert.
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionsMovable(false);
}

int BandedHeaderView::rowHeight() const
{
    // Calls the base sizeHint explicitly, not the override, so there is no recursion. The base
    // header's height counts as one row, and sizeHint doubles it.
    return QHeaderView::sizeHint().height();
}

QSize BandedHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(2 * rowHeight());
    return size;
}

// Linear search over the bands; with overlapping bands the first listed wins. For example, a band
// with firstColumn 2 and columnCount 3 covers columns 2, 3 and 4. Null means the column is under
// no band.
const Band* BandedHeaderView::bandOf(int column) const
{
    for (const Band& band : m_bands) {
        if (column >= band.firstColumn && column < band.firstColumn + band.columnCount)
            return &band;
    }
    return nullptr;
}

QRect BandedHeaderView::bandRect(const Band& band, const QRect& sectionRect) const
{
    // With firstColumn 2 and columnCount 3, last is 4 and the rect runs from column 2's left edge
    // to column 4's right edge. It can reach far outside the section being painted; paintCell's
    // clip keeps the drawing inside it.
    const int last = band.firstColumn + band.columnCount - 1;
    const int left = sectionViewportPosition(band.firstColumn);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    return QRect(left, sectionRect.top(), right - left, sectionRect.height());
}

void BandedHeaderView::paintCell(QPainter* painter, const QRect& cell, const QRect& clip,
                                 const QString& text) const
{
    // Every section paints its own slice of a band drawn whole, so the slices join seamlessly.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = cell;
    option.text = text;
    option.textAlignment = Qt::AlignCenter;
    // Position and state are fixed rather than taken from the section, so every slice of one band
    // is drawn with the same look.
    option.position = QStyleOptionHeader::Middle;
    option.state |= QStyle::State_Raised;
    // The intersect clip is undone by restore, so it never narrows what later sections paint with
    // the same painter.
    painter->save();
    painter->setClipRect(clip, Qt::IntersectClip);
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

void BandedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const Band* band = bandOf(logicalIndex);
    // The column's own title, from the model's header data; it is empty while there is no model.
    const QString title = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    if (!band) {
        paintCell(painter, rect, rect, title);
        return;
    }
    // A one-column band's title replaces the column title and fills both rows.
    if (band->columnCount == 1) {
        paintCell(painter, rect, rect, band->title);
        return;
    }
    // For a 40-pixel section, upper is 20. The band cell is the band's full width and 20 pixels
    // high. The clip is this section's rect cut to its top 20 pixels.
    const int upper = rect.height() / 2;
    QRect bandCell = bandRect(*band, rect);
    bandCell.setHeight(upper);
    paintCell(painter, bandCell, rect.adjusted(0, 0, 0, upper - rect.height()), band->title);
    const QRect columnCell = rect.adjusted(0, upper, 0, 0);
    paintCell(painter, columnCell, columnCell, title);
}

// ---------------------------------------------------------------------------------------------------------

void CenteredCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    // Cells with no check-state data paint as usual, text included.
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The background (row stripe, selection) as any cell, then the indicator alone in the middle.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // With the indicator feature and the text removed, the style draws only the cell's background
    // and selection, not its own indicator at the usual place.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionButton box;
    // The empty button option only serves to get the indicator's size from the style; the rect is
    // then recentred on the cell.
    box.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    box.rect.moveCenter(option.rect.center());
    // Only Checked shows as on; unchecked and partially checked both show off.
    box.state = QStyle::State_Enabled | QStyle::State_ReadOnly |
                (state.value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

// ---------------------------------------------------------------------------------------------------------

BandedGrid::BandedGrid(QList<Band> bands, const QString& emptyText, QWidget* parent)
    : QTableView(parent), m_emptyText(emptyText)
{
    // The header is parented to the grid, which owns it.
    setHorizontalHeader(new BandedHeaderView(std::move(bands), this));
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next widget instead of moving between cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    connect(this, &QTableView::doubleClicked, this, &BandedGrid::rowChosen);
}

void BandedGrid::paintEvent(QPaintEvent* event)
{
    // The base paints first, so the text lands over the empty viewport. A missing model counts as
    // empty.
    QTableView::paintEvent(event);
    if (model() && model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect(), Qt::AlignCenter, m_emptyText);
}

void BandedGrid::keyPressEvent(QKeyEvent* event)
{
    if (isEnterPress(event)) {
        emit rowChosen();
        // Accepting the key event stops Enter from propagating to the parent widget after
        // rowChosen.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace orv
