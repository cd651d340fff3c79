/*
 * A pick-list dialog over one query described by SearchDialogKind. The grid's model is filled from
 * the kind's select plus an ORDER BY each time the dialog is shown, after Cadastrar, and after a
 * title click changes the order. Ok, Enter or a double-click pass the first two columns of the
 * current row to the destination, or to the entry screen when none is set, and then close the
 * dialog as accepted. Cadastrar opens the kind's register and lists the rows again, so a record
 * added there can be picked at once.
 */
#include "registers/SearchDialog.h"

#include "data/Database.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace orv {

SearchDialog::SearchDialog(Database& db, SearchDialogKind kind, const SearchDestination& entryScreen,
                           QWidget* parent)
    : QDialog(parent), m_db(db), m_kind(std::move(kind)), m_entryScreen(entryScreen),
      m_orderBy(m_kind.orderBy)
{
    setObjectName(m_kind.objectName);
    setWindowTitle(m_kind.caption);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Binds this dialog's database into the kind's opener, so btnCadastrarClick only has to supply
    // the parent window.
    m_openRegister = [this](QWidget* parentWindow) { m_kind.openRegister(m_db, parentWindow); };
    createLayout();
}

RowsTableModel* SearchDialog::model() const
{
    return m_model;
}

void SearchDialog::createLayout()
{
    m_model = new RowsTableModel(m_kind.columns, this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSelectionBehavior(m_kind.selection);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->setWordWrap(false);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setSectionsClickable(m_kind.titleClickOrders);
    // The filter lets eventFilter take Enter before the view or the dialog's default button can
    // act on it.
    DBGrid1->installEventFilter(this);
    // The registers keep their texts in upper case: a column fits its width in capitals.
    const int capital = DBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('X'));
    int width = 0;
    for (int c = 0; c < m_kind.columns.size(); ++c) {
        // The width is the column's character count times the width of an 'X', plus 12 pixels:
        // with a 7-pixel X, a width of 10 gives 82 pixels.
        const int columnWidth = capital * m_kind.columns[c].width + 12;
        DBGrid1->setColumnWidth(c, columnWidth);
        width += columnWidth;
    }
    // The minimum size fits all columns, the scroll bar and both frame edges, and 12 rows of
    // height. The fixed-size layout makes this the dialog's size.
    DBGrid1->setMinimumSize(width + DBGrid1->verticalScrollBar()->sizeHint().width() +
                                2 * DBGrid1->frameWidth(),
                            12 * DBGrid1->verticalHeader()->defaultSectionSize());
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, guarded(this, &SearchDialog::choose));
    if (m_kind.titleClickOrders)
        connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                guarded(this, &SearchDialog::gridTitleClick));

    BtnVoltar = createButton(this, QStringLiteral("BtnVoltar"), QStringLiteral("&Ok"),
                             QStringLiteral("Retornar à Tela de Lançamentos"));
    BtnCadastrar = createButton(this, QStringLiteral("BtnCadastrar"), QStringLiteral("&Cadastrar"),
                                m_kind.cadastrarHint);
    BtnFechar = createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("&Fechar"),
                             QStringLiteral("Fechar Janela"));
    connect(BtnVoltar, &QPushButton::clicked, this, guarded(this, &SearchDialog::choose));
    connect(BtnCadastrar, &QPushButton::clicked, this, guarded(this, &SearchDialog::btnCadastrarClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnVoltar);
    buttons->addWidget(BtnCadastrar);
    buttons->addWidget(BtnFechar);

    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(DBGrid1);
    m_layout->addLayout(buttons);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* SearchDialog::firstControl() const
{
    return DBGrid1;
}

void SearchDialog::showEvent(QShowEvent* event)
{
    // The rows are queried again on every show, so a dialog opened again lists rows added since;
    // the first row becomes current.
    listRows();
    centerOnScreen(this);
    QDialog::showEvent(event);
    // Focus goes to the grid so the arrow keys and Enter act on the list at once.
    firstControl()->setFocus();
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && isEnterPress(event)) {
        choose();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SearchDialog::listRows()
{
    // The order is the listing's own or a field of the grid's column list, never typed text.
    m_model->setRows(m_db.query(m_kind.select + QStringLiteral(" ORDER BY ") + m_orderBy));
    // An empty result leaves no current cell, and choose then passes an empty code and name.
    if (m_model->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_model->index(0, 0));
}

void SearchDialog::choose()
{
    QString code;
    QString name;
    if (m_model->rowCount() > 0) {
        // With no current cell row() is -1, so the first row is taken.
        const int row = std::max(DBGrid1->currentIndex().row(), 0);
        code = m_model->index(row, 0).data().toString();
        name = m_model->index(row, 1).data().toString();
    }
    // A destination set on this dialog comes before the entry screen's. When neither is set, the
    // dialog just closes as accepted.
    const SearchDestination& destination = m_destination ? m_destination : m_entryScreen;
    if (destination)
        destination(code, name);
    accept();
}

void SearchDialog::btnCadastrarClick()
{
    m_openRegister(this);
    // The rows are listed again in the current order, and the first row becomes current again.
    listRows();
    firstControl()->setFocus();
}

void SearchDialog::gridTitleClick(int column)
{
    const std::optional<QString> field = m_model->orderByField(column);
    // A column with no order field is ignored, and the order and highlighted title stay as they
    // were.
    if (!field)
        return;
    m_orderBy = *field;
    listRows();
    // The title is highlighted only after the rows were listed in its order.
    m_model->setHighlightedTitle(column);
}

} // namespace orv
