#pragma once

#include "data/Database.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>

#include <optional>

class QComboBox;

namespace orv {

// One TRIBUTOS_RECEITA row: the slip's organ, tax and debt kind identify it; the revenue and guide are
// what the operator may change.
struct RevenueLink
{
    QString organ;              // tr_cod_febraban
    int tax = 0;                // tr_tributo
    int kind = 0;               // tr_tipo
    std::optional<int> revenue; // tr_cod_receita
    QString guide;              // tr_guia

    static RevenueLink fromRow(const Row& row);
    bool operator==(const RevenueLink&) const = default;
    bool sameKey(const RevenueLink& other) const
    {
        return organ == other.organ && tax == other.tax && kind == other.kind;
    }
};

// The label the grid shows for a debt kind; other kinds read empty.
QString debtKindLabel(int kind);

// A revenue the "Receita" column offers.
struct RevenueChoice
{
    int code = 0;
    QString name;
};

// The background of every other row of the linkage grid.
inline const QColor linkStripeColour(240, 251, 255);

// The linkage grid's rows with one row at a time in edit mode: the first change to an editable cell (or
// beginEdit) puts its row in edit mode and keeps the row as it was read, so a save can find it by its key
// and a cancel can put it back. While a row is in edit mode the other rows are read-only.
class RevenueLinkModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        TributoColumn,
        TipoColumn,
        ReceitaColumn,
        GuiaColumn,
        ColumnCount
    };
    static constexpr int guideLength = 6;

    using QAbstractTableModel::QAbstractTableModel;

    void setLinks(QList<RevenueLink> links);
    const QList<RevenueLink>& links() const { return m_links; }
    // The row holding that key, or -1.
    int rowOf(const RevenueLink& key) const;

    bool isEditing() const { return m_editingRow >= 0; }
    int editingRow() const { return m_editingRow; }
    // The row in edit mode as it was read, and as it is now.
    const RevenueLink& original() const { return m_original; }
    const RevenueLink& edited() const { return m_links[m_editingRow]; }
    void beginEdit(int row);
    // The edit was stored: the row keeps its values and leaves edit mode.
    void endEdit();
    // The row gets its values back and leaves edit mode.
    void cancelEdit();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void editingChanged(bool editing);

private:
    void setEditingRow(int row);
    QList<RevenueLink> m_links;
    RevenueLink m_original;
    int m_editingRow = -1;
};

// The editors of the two editable columns: a drop-down of the revenues (code and description, 15 rows,
// 300 pixels wide) that stores the chosen code, and the six digits of the guide. The first change in an
// editor is told at once (the row goes into edit mode then); the value reaches the model when the editor
// closes, Esc included.
class RevenueLinkDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    RevenueLinkDelegate(const QList<RevenueChoice>& revenues, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void editStarted(const QModelIndex& index);

private:
    QComboBox* createRevenueList(QWidget* parent) const;
    const QList<RevenueChoice>& m_revenues;
};

} // namespace orv
