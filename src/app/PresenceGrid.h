#pragma once

#include "ui/RowsTableModel.h"

#include <QObject>

#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QDialog;
class QTableView;

namespace orv {

// The read-only grid of a presence window over `model`, columns at the given widths in pixels (0 hides the
// column), wide enough to show them all.
QTableView* createPresenceGrid(QWidget* parent, RowsTableModel* model, std::initializer_list<int> widths,
                               QAbstractItemView::SelectionBehavior selection);

// Puts a new listing in the grid with the first row current, as a reopened query stands on its first record.
void showPresenceRows(QTableView* grid, RowsTableModel* model, Rows rows);

// The windows see keys before their controls: Enter moves the focus to the next control and is swallowed,
// Esc closes the window, Delete in the grid runs onDelete. Install after the controls exist.
class PresenceKeys : public QObject
{
    Q_OBJECT

public:
    PresenceKeys(QDialog* dialog, QAbstractItemView* grid, std::function<void()> onDelete);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* m_dialog;
    QAbstractItemView* m_grid;
    std::function<void()> m_onDelete;
};

} // namespace orv
