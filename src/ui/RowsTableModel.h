#pragma once

#include "data/Database.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <optional>

namespace orv {

// One column of a grid: the result field it shows, its title, and how its values read.
struct GridColumn
{
    QString field;
    QString title;
    std::function<QString(const SqlValue&)> format; // empty: the value's plain text
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int width = 0; // in characters; 0 leaves it to the view
    // What the cell says when it depends on more of the row than its field; empty: `format` of the field.
    std::function<QString(const Row&)> rowText = {};
};

// Ready-made column kinds.
namespace grid {
GridColumn text(const QString& field, const QString& title, int width = 0);
GridColumn integer(const QString& field, const QString& title, int width = 0);
GridColumn money(const QString& field, const QString& title, int width = 0); // ",#0.00", right-aligned
GridColumn date(const QString& field, const QString& title, int width = 0);  // "dd/mm/yyyy"
} // namespace grid

// The grids' background for rows with an even record number counting from 1 (colour 16773087).
inline const QColor evenRowColour(223, 239, 255);

// A read-only grid over rows fetched by the data layer: what the query returned, formatted per column,
// with the light-blue striping of every grid. No query runs behind the caller's back.
class RowsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RowsTableModel(QList<GridColumn> columns, QObject* parent = nullptr);

    void setRows(Rows rows);
    // Puts one row fetched again (with the same columns as the rest) in place of the row with the same
    // value of `keyField`, or appends it; returns its index. Keeps a long grid current without fetching
    // every row again.
    int putRow(const Row& row, QStringView keyField);
    // The same where the caller knows the row's place (its rows mirror another list): in place of the row
    // at `index`, or appended when `index` is the row count. No search, however long the grid.
    int putRowAt(int index, const Row& row);
    // The index of the row whose `keyField` holds `key`, or -1.
    int findRow(QStringView keyField, const SqlValue& key) const;
    const Rows& rows() const { return m_rows; }
    const Row& row(int index) const { return m_rows[index]; }
    const QList<GridColumn>& columns() const { return m_columns; }

    // The result field a title click may order by: taken from this grid's own column list, so nothing
    // typed or clicked ever reaches ORDER BY as text of its own.
    std::optional<QString> orderByField(int column) const;

    // The title the rows were last ordered by: button-shadow colour with white text, every other title
    // button-face with black text, all in normal style. Until one is set the titles keep the view's look.
    void setHighlightedTitle(int column);
    int highlightedTitle() const { return m_highlighted; }

    // Text colour of a whole row (the entry screen's reversed receipts), or an invalid colour for the
    // default.
    void setRowForeground(std::function<QColor(const Row&)> colour);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndex; // result column of each grid column, -1 when the result lacks it
    Rows m_rows;
    std::function<QColor(const Row&)> m_foreground;
    int m_highlighted = -1;
};

} // namespace orv
