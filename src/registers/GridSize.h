#pragma once

#include <QList>

class QTableView;

namespace orv {

// A data grid of the forms: no row numbers, each column as wide as that many characters ('0' of the grid's
// font, as the forms measure them) and never narrower than its title (0 leaves a column as the view sizes
// it), the whole grid wide enough to show every column and tall enough for `visibleRows` rows.
void sizeGrid(QTableView* grid, const QList<int>& characters, int visibleRows);

} // namespace orv
