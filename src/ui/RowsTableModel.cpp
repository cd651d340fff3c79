/*
 * Holds a grid's column list and the rows the data layer fetched, and serves them to Qt views as a
 * flat table. setRows replaces everything and maps each grid column to its result field once.
 * putRow and putRowAt then replace or append single rows, emitting the matching change signals.
 * data formats each cell through the column's rowText, its format or plain text, and adds the
 * alternate-row background and an optional per-row text colour. headerData adds the
 * highlighted-title look.
 */
#include "ui/RowsTableModel.h"

#include <QPalette>

#include <QFont>

#include <QBrush>

#include <QApplication>

#include "common/Format.h"

namespace orv {

namespace grid {

GridColumn text(const QString& field, const QString& title, int width)
{
    return {field, title, {}, Qt::AlignLeft | Qt::AlignVCenter, width};
}

GridColumn integer(const QString& field, const QString& title, int width)
{
    return {field, title, {}, Qt::AlignRight | Qt::AlignVCenter, width};
}

GridColumn money(const QString& field, const QString& title, int width)
{
    // A Money value is formatted as it is; any other non-null value is read as a whole number of
    // reais.
    auto format = [](const SqlValue& v) -> QString {
        if (v.isNull())
            return {};
        if (v.metaType() == QMetaType::fromType<Money>())
            return formatMoney(v.value<Money>(), MoneyFormat::Grouped);
        return formatMoney(Money::fromReais(v.toLongLong()), MoneyFormat::Grouped);
    };
    return {field, title, format, Qt::AlignRight | Qt::AlignVCenter, width};
}

GridColumn date(const QString& field, const QString& title, int width)
{
    auto format = [](const SqlValue& v) { return v.isNull() ? QString() : formatDate(v.toDate()); };
    return {field, title, format, Qt::AlignLeft | Qt::AlignVCenter, width};
}

} // namespace grid

RowsTableModel::RowsTableModel(QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RowsTableModel::setRows(Rows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Rebuilt on every reset: each grid column looks up its field in the new result once. Example:
    // columns codigo and nome over a result of nome, codigo, total give 1 and 0; a field the
    // result lacks gives -1 and an empty cell.
    m_fieldIndex.clear();
    for (const GridColumn& c : m_columns)
        m_fieldIndex.append(m_rows.columns ? m_rows.columns->indexOf(c.field) : -1);
    endResetModel();
}

int RowsTableModel::putRow(const Row& row, QStringView keyField)
{
    // A key that is not found gives -1, which becomes the row count and so an append.
    const int index = findRow(keyField, row.value(keyField));
    return putRowAt(index >= 0 ? index : int(m_rows.size()), row);
}

int RowsTableModel::putRowAt(int index, const Row& row)
{
    // Before any rows were set there are no columns: the row's own column names become the grid's,
    // with this row as its only one, through a full reset.
    if (!m_rows.columns) {
        setRows(Rows{QSharedPointer<const Columns>::create(row.columns().names()), {row}});
        return 0;
    }
    // An index inside the grid replaces that row and repaints all its cells; any other index,
    // negative ones included, appends at the end.
    if (index >= 0 && index < m_rows.size()) {
        m_rows.rows[index] = row;
        emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
        return index;
    }
    const int appended = int(m_rows.size());
    beginInsertRows({}, appended, appended);
    m_rows.rows.append(row);
    endInsertRows();
    return appended;
}

int RowsTableModel::findRow(QStringView keyField, const SqlValue& key) const
{
    if (!m_rows.columns)
        return -1;
    const int field = m_rows.columns->indexOf(keyField);
    if (field < 0)
        return -1;
    // Searched from the last row back, so with a repeated key the latest row is found.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        if (m_rows.rows[i].value(field) == key)
            return i;
    return -1;
}

std::optional<QString> RowsTableModel::orderByField(int column) const
{
    // A column with no field, such as one drawn only by rowText, gives nothing to order by.
    if (column < 0 || column >= m_columns.size() || m_columns[column].field.isEmpty())
        return std::nullopt;
    return m_columns[column].field;
}

void RowsTableModel::setRowForeground(std::function<QColor(const Row&)> colour)
{
    beginResetModel();
    m_foreground = std::move(colour);
    endResetModel();
}

int RowsTableModel::rowCount(const QModelIndex& parent) const
{
    // Flat table: no item has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const GridColumn& column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        // rowText takes precedence over the field and its format.
        if (column.rowText)
            return column.rowText(m_rows[index.row()]);
        // value with -1 covers a cell requested before setRows built the index.
        const int field = m_fieldIndex.value(index.column(), -1);
        if (field < 0)
            return {};
        const SqlValue& value = m_rows[index.row()].value(field);
        if (column.format)
            return column.format(value);
        return value.isNull() ? QString() : value.toString();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    case Qt::BackgroundRole:
        // Record numbers count from 1: the second, fourth... rows.
        return index.row() % 2 == 1 ? QVariant(evenRowColour) : QVariant();
    case Qt::ForegroundRole:
        if (m_foreground) {
            // An invalid colour from the callback leaves the view's default.
            const QColor colour = m_foreground(m_rows[index.row()]);
            if (colour.isValid())
                return colour;
        }
        return {};
    default:
        return {};
    }
}

QVariant RowsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the column list keep the base class's answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    // Until a title is highlighted, only the text is supplied and the view styles the titles
    // itself.
    if (m_highlighted >= 0) {
        const bool highlighted = section == m_highlighted;
        switch (role) {
        case Qt::BackgroundRole:
            return QBrush(QApplication::palette().color(highlighted ? QPalette::Dark : QPalette::Button));
        case Qt::ForegroundRole:
            return QBrush(highlighted ? QColor(Qt::white) : QColor(Qt::black));
        case Qt::FontRole: {
            // The application font with bold and italic cleared, so every title reads in normal
            // style.
            QFont font = QApplication::font();
            font.setBold(false);
            font.setItalic(false);
            return font;
        }
        default:
            break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void RowsTableModel::setHighlightedTitle(int column)
{
    m_highlighted = column;
    // Highlighting one title changes the look of all of them, so every section is signalled; max
    // keeps the range valid when there are no columns.
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

} // namespace orv
