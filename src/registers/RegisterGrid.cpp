/*
 * A read-only grid that selects one cell at a time and reports its keys through signals. Enter
 * never reaches the view and becomes enterPressed; other keys go through the view first and are
 * then reported through keyHandled.
 */
#include "registers/RegisterGrid.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>

namespace orv {

RegisterGrid::RegisterGrid(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(true);
}

void RegisterGrid::keyPressEvent(QKeyEvent* event)
{
    // The view would pass Enter on to the dialog, whose default button it would press.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit enterPressed();
        return;
    }
    QTableView::keyPressEvent(event);
    // Emitted for every key, including keys the view ignored.
    emit keyHandled(event->key(), true);
}

void RegisterGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    emit keyHandled(event->key(), false);
}

} // namespace orv
