/*
 * Holds the links between bar-code taxes and revenues for a grid and lets one row at a time be
 * edited. RevenueLink::fromRow reads one database row, and setLinks replaces the whole list. The
 * delegate builds the editors, reports the first change through editStarted, and hands the chosen
 * value to setData. setData checks the value and, when it really changes the row, calls beginEdit
 * to keep a copy of the row as read. endEdit keeps the new values, cancelEdit puts the copy back,
 * and flags locks the other rows while one row is being edited.
 */
#include "registers/RevenueLinkModel.h"

#include "common/U_Funcoes.h"
#include "ui/Edits.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace orv {

RevenueLink RevenueLink::fromRow(const Row& row)
{
    RevenueLink link;
    link.organ = row.toString(u"tr_cod_febraban");
    link.tax = int(row.toInt(u"tr_tributo"));
    link.kind = int(row.toInt(u"tr_tipo"));
    // A null tr_cod_receita leaves revenue unset, and the Receita column then shows a blank cell.
    if (const auto revenue = row.optInt(u"tr_cod_receita"))
        link.revenue = int(*revenue);
    link.guide = row.toString(u"tr_guia");
    return link;
}

QString debtKindLabel(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("1-Exercício");
    case 2:
        return QStringLiteral("2-Dívida Ativa");
    case 3:
        return QStringLiteral("3-Parcelamento");
    case 4:
        return QStringLiteral("4-Protocolo");
    case 5:
        return QStringLiteral("5-DAM");
    default:
        return {};
    }
}

void RevenueLinkModel::setLinks(QList<RevenueLink> links)
{
    // Any row in edit mode is dropped along with the old list, and editingChanged(false) is
    // emitted even when no row was being edited.
    beginResetModel();
    m_links = std::move(links);
    m_editingRow = -1;
    endResetModel();
    emit editingChanged(false);
}

int RevenueLinkModel::rowOf(const RevenueLink& key) const
{
    // A linear search that compares only organ, tax and kind, so a row whose revenue or guide was
    // edited still matches the key it was read with.
    for (int row = 0; row < m_links.size(); ++row) {
        if (m_links[row].sameKey(key))
            return row;
    }
    return -1;
}

void RevenueLinkModel::beginEdit(int row)
{
    // Ignored while any row, even this one, is in edit mode, so later changes never overwrite the
    // copy taken at the first change. Rows out of range are ignored too.
    if (isEditing() || row < 0 || row >= m_links.size())
        return;
    m_original = m_links[row];
    setEditingRow(row);
}

void RevenueLinkModel::endEdit()
{
    // m_links is left as it is: the row keeps its edited values, so no dataChanged is needed.
    setEditingRow(-1);
}

void RevenueLinkModel::cancelEdit()
{
    if (!isEditing())
        return;
    // The copy is written back, then every column of the row is repainted, because either editable
    // column may have changed.
    const int row = m_editingRow;
    m_links[row] = m_original;
    setEditingRow(-1);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void RevenueLinkModel::setEditingRow(int row)
{
    // editingChanged fires only when edit mode switches on or off, not when the row number alone
    // changes.
    const bool changed = (row >= 0) != isEditing();
    m_editingRow = row;
    if (changed)
        emit editingChanged(isEditing());
}

int RevenueLinkModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_links.size());
}

int RevenueLinkModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RevenueLinkModel::data(const QModelIndex& index, int role) const
{
    // A row past the end of the list gives an empty value instead of reading past the list.
    if (!index.isValid() || index.row() >= m_links.size())
        return {};
    const RevenueLink& link = m_links[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case TributoColumn:
            return link.tax;
        case TipoColumn:
            return debtKindLabel(link.kind);
        case ReceitaColumn:
            // An unset revenue gives a null QVariant, and setEditorData reads that as no choice.
            return link.revenue ? QVariant(*link.revenue) : QVariant();
        case GuiaColumn:
            return link.guide;
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        if (index.column() == TributoColumn || index.column() == ReceitaColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Odd rows (the second, fourth, and so on) get the stripe; even rows keep the view's own
        // background.
        return index.row() % 2 == 1 ? QVariant(linkStripeColour) : QVariant();
    default:
        return {};
    }
}

QVariant RevenueLinkModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal display titles are this model's own; other roles and orientations go to
    // the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TributoColumn:
        return QStringLiteral("Tributo");
    case TipoColumn:
        return QStringLiteral("Tipo");
    case ReceitaColumn:
        return QStringLiteral("Receita");
    case GuiaColumn:
        return QStringLiteral("Guia (Pos 37,6)");
    default:
        return {};
    }
}

Qt::ItemFlags RevenueLinkModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only Receita and Guia can be edited, and while a row is in edit mode only that row can be:
    // with row 2 in edit mode, the Guia cell of row 3 is read-only.
    const bool editableColumn = index.column() == ReceitaColumn || index.column() == GuiaColumn;
    if (editableColumn && (!isEditing() || index.row() == m_editingRow))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RevenueLinkModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags is checked again here, so a write to a locked cell or to Tributo or Tipo is refused
    // even when it comes from outside the view.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    RevenueLink changed = m_links[index.row()];
    if (index.column() == ReceitaColumn) {
        bool ok = false;
        const int code = value.toInt(&ok);
        // A value that is not an integer is refused, and the cell keeps its old revenue.
        if (!ok)
            return false;
        changed.revenue = code;
    } else {
        // The guide is six digits of the bar code; a shorter entry is completed with zeros in front, as the
        // column's default "000000" is.
        const QString text = value.toString().trimmed();
        // Refuses more than six characters or any non-digit: "42" is accepted and stored as
        // "000042", while "1234567" and "12a" are refused.
        if (text.size() > guideLength ||
            !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return false;
        changed.guide = padZeros(text, guideLength);
    }
    if (changed == m_links[index.row()])
        return true; // leaving a cell unchanged does not start an edit
    // beginEdit must run before the write so that its copy holds the row as it was read.
    beginEdit(index.row());
    m_links[index.row()] = changed;
    emit dataChanged(index, index);
    return true;
}

// ---------------------------------------------------------------------------------------------------------

RevenueLinkDelegate::RevenueLinkDelegate(const QList<RevenueChoice>& revenues, QObject* parent)
    : QStyledItemDelegate(parent), m_revenues(revenues)
{
}

QWidget* RevenueLinkDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    // createEditor is const, but a signal can only be emitted through a non-const object.
    auto* self = const_cast<RevenueLinkDelegate*>(this);
    // The cell is captured as a persistent index, because a plain index may stop being valid while
    // the editor is still open.
    const auto started = [self, cell = QPersistentModelIndex(index)] { emit self->editStarted(cell); };
    if (index.column() == RevenueLinkModel::ReceitaColumn) {
        QComboBox* combo = createRevenueList(parent);
        // activated fires only when the user picks an item, not when setEditorData sets the
        // current index, so opening the editor does not count as a change.
        connect(combo, &QComboBox::activated, self, started);
        return combo;
    }
    if (index.column() == RevenueLinkModel::GuiaColumn) {
        QLineEdit* edit =
            createDigitsEdit(parent, QStringLiteral("EdtGuia"), {}, RevenueLinkModel::guideLength);
        // textEdited, unlike textChanged, ignores text set by setEditorData, so only typing starts
        // an edit.
        connect(edit, &QLineEdit::textEdited, self, started);
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

QComboBox* RevenueLinkDelegate::createRevenueList(QWidget* parent) const
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("CbBoxReceita"));
    // Column 0 holds the code as text and, in UserRole, as the int that setEditorData and
    // setModelData match on; column 1 holds the name.
    auto* items = new QStandardItemModel(int(m_revenues.size()), 2, combo);
    for (int row = 0; row < m_revenues.size(); ++row) {
        auto* code = new QStandardItem(QString::number(m_revenues[row].code));
        code->setData(m_revenues[row].code, Qt::UserRole);
        items->setItem(row, 0, code);
        items->setItem(row, 1, new QStandardItem(m_revenues[row].name));
    }
    // Created without a parent; the combo box takes ownership of it through setView.
    auto* list = new QTableView;
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->setShowGrid(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setWordWrap(false);
    combo->setView(list);
    combo->setModel(items);
    // The closed combo box shows only the code; the popup shows both columns.
    combo->setModelColumn(0);
    // The columns are sized only after setModel, because they do not exist until the model is set.
    list->horizontalHeader()->setStretchLastSection(true);
    list->resizeColumnToContents(0);
    list->setMinimumWidth(300);
    combo->setMaxVisibleItems(15);
    // A list popup, not a menu over the cell: only the list popup keeps to 15 rows.
    combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));

    return combo;
}

// Esc closes the cell's editor keeping what was chosen or typed: the row is in edit mode from the first
// change, and what the navigator's save stores must be what the cell shows. The row's edit is left with
// the navigator's cancel, and a second Esc meets the window's refusal to close.
bool RevenueLinkDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        // Returning true keeps Esc away from the base filter, which would close the editor without
        // storing its value.
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void RevenueLinkDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QVariant code = index.data(Qt::EditRole);
        // A null revenue clears the selection, and a code that is not in the list also gives -1
        // from findData, so the combo box opens empty.
        combo->setCurrentIndex(code.isNull() ? -1 : combo->findData(code.toInt(), Qt::UserRole));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RevenueLinkDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // With nothing chosen the model is not touched, so an empty combo box never erases a
        // stored revenue.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(Qt::UserRole));
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace orv
