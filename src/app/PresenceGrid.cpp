/*
 * Builds the read-only, single-selection grids of the presence windows, fills them, and filters
 * their keys. createPresenceGrid sizes the columns and the grid's minimum width. showPresenceRows
 * swaps in a new listing and puts the cursor on its first row. PresenceKeys watches the dialog and
 * every child that exists when it is built, and handles Enter, Esc and Delete before the controls
 * see them. Delete is passed to the caller's callback only when the grid has the key.
 */
#include "app/PresenceGrid.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

namespace orv {

QTableView* createPresenceGrid(QWidget* parent, RowsTableModel* model, std::initializer_list<int> widths,
                               QAbstractItemView::SelectionBehavior selection)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(selection);
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Each row is one font line plus 6 pixels tall.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);

    int total = 0;
    int column = 0;
    for (int width : widths) {
        if (width == 0)
            grid->hideColumn(column);
        else
            grid->setColumnWidth(column, width);
        // A hidden column adds its zero to the total. For example, widths {80, 0, 120} hide column
        // 1 and total 200, so the minimum width is 200 plus the scroll bar's width plus two frame
        // widths.
        total += width;
        ++column;
    }
    grid->setMinimumWidth(total + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth());
    return grid;
}

void showPresenceRows(QTableView* grid, RowsTableModel* model, Rows rows)
{
    model->setRows(std::move(rows));
    // An empty listing sets no current index, so the grid has no current row.
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(0, 0));
}

PresenceKeys::PresenceKeys(QDialog* dialog, QAbstractItemView* grid, std::function<void()> onDelete)
    : QObject(dialog), m_dialog(dialog), m_grid(grid), m_onDelete(std::move(onDelete))
{
    // Children are collected only here, so a control added later gets no filter. The dialog is
    // watched as well, so keys that reach it directly are caught.
    dialog->installEventFilter(this);
    for (QWidget* child : dialog->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool PresenceKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter becomes a Tab sent to the dialog, which moves the focus on. Returning true keeps
        // Enter from both the control and the dialog.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(m_dialog, &tab);
        return true;
    }
    case Qt::Key_Escape:
        m_dialog->reject();
        return true;
    case Qt::Key_Delete:
        // Delete in any other control, such as a text field, is left to that control.
        if (watched != m_grid)
            return false;
        m_onDelete();
        return true;
    default:
        return false;
    }
}

} // namespace orv
