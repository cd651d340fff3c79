#pragma once

#include "ui/RowsTableModel.h"

#include <QAbstractItemView>
#include <QDialog>

#include <functional>

class QPushButton;
class QTableView;
class QVBoxLayout;

namespace orv {

class Database;

// Where a search dialog writes the chosen row: the text of the grid's first column (the code) and of its
// second (the name).
using SearchDestination = std::function<void(const QString& code, const QString& name)>;
// Opens a register window modally over `parent` and returns when it closes.
using RegisterOpener = std::function<void(QWidget* parent)>;

// What tells one search dialog from another.
struct SearchDialogKind
{
    QString objectName;
    QString caption;
    QString select;  // the listing without its ORDER BY
    QString orderBy; // the listing's own order
    QList<GridColumn> columns;
    QString cadastrarHint;
    void (*openRegister)(Database&, QWidget*) = nullptr;
    QAbstractItemView::SelectionBehavior selection = QAbstractItemView::SelectItems;
    bool titleClickOrders = false; // a click on a column title lists the rows again in that column's order
};

// A modal tool window listing a register's rows; "&Ok", Enter or a double-click in the grid hands the
// current row to the destination and closes, "&Fechar" and Esc close without writing, "&Cadastrar" opens
// the register and lists the rows again.
class SearchDialog : public QDialog
{
    Q_OBJECT

public:
    // Set by the caller before showing. Left unset, the choice goes to the entry screen's destination of
    // this kind of dialog, or nowhere when no entry screen has registered one.
    void setDestination(SearchDestination destination) { m_destination = std::move(destination); }
    // Replaces the register "&Cadastrar" opens.
    void setRegisterOpener(RegisterOpener opener) { m_openRegister = std::move(opener); }

protected:
    SearchDialog(Database& db, SearchDialogKind kind, const SearchDestination& entryScreen, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Where the focus goes after "&Cadastrar" (and when the dialog opens): the first control.
    virtual QWidget* firstControl() const;
    QVBoxLayout* mainLayout() const { return m_layout; }
    QTableView* grid() const { return DBGrid1; }
    RowsTableModel* model() const;

private:
    void createLayout();
    void listRows();
    void choose();
    void btnCadastrarClick();
    void gridTitleClick(int column);

    Database& m_db;
    SearchDialogKind m_kind;
    const SearchDestination& m_entryScreen;
    SearchDestination m_destination;
    RegisterOpener m_openRegister;
    QString m_orderBy;
    RowsTableModel* m_model = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* BtnVoltar = nullptr;
    QPushButton* BtnCadastrar = nullptr;
    QPushButton* BtnFechar = nullptr;
};

// A kind of search dialog with the entry screen's destination of its own: the entry screen sets it when it
// opens and sets an empty one when it closes.
template <typename Dialog> class SearchDialogOf : public SearchDialog
{
public:
    static void setEntryScreenDestination(SearchDestination destination)
    {
        entryScreen() = std::move(destination);
    }

protected:
    SearchDialogOf(Database& db, SearchDialogKind kind, QWidget* parent)
        : SearchDialog(db, std::move(kind), entryScreen(), parent)
    {
    }

private:
    static SearchDestination& entryScreen()
    {
        static SearchDestination destination;
        return destination;
    }
};

} // namespace orv
