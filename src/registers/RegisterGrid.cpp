#include "registers/RegisterGrid.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>

namespace orv {

void RegisterGridModel::setHighlightedTitle(int column)
{
    m_highlighted = column;
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

QVariant RegisterGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || m_highlighted < 0)
        return RowsTableModel::headerData(section, orientation, role);
    const bool highlighted = section == m_highlighted;
    const QPalette palette = QApplication::palette();
    switch (role) {
    case Qt::BackgroundRole:
        return QBrush(palette.color(highlighted ? QPalette::Dark : QPalette::Button));
    case Qt::ForegroundRole:
        return QBrush(highlighted ? QColor(Qt::white) : QColor(Qt::black));
    case Qt::FontRole: {
        QFont font = QApplication::font();
        font.setBold(false);
        font.setItalic(false);
        return font;
    }
    default:
        return RowsTableModel::headerData(section, orientation, role);
    }
}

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
    emit keyHandled(event->key(), true);
}

void RegisterGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableView::keyReleaseEvent(event);
    emit keyHandled(event->key(), false);
}

} // namespace orv
