/*
 * The dialog lists every TRIBUTOS_RECEITA row in a grid whose delegate offers the revenues read
 * from CAIXA_RECEITAS, and lets one row at a time be edited, saved, cancelled or deleted. Opening
 * a cell editor or pressing BtnEditar puts the model's row in edit mode, and the model's
 * editingChanged signal keeps the navigator buttons in step. Save and delete find the row by its
 * key as it was read, and each save, delete and cancel rereads both tables through openDataSets,
 * which keeps the grid on the same row. A cell editor still open is committed or dropped by
 * finishCellEdit before the model's edit state is read.
 */
#include "registers/UAlterarVinculacao.h"

#include "data/Database.h"
#include "registers/GridSize.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orv {

namespace {

// Both the DELETE and the UPDATE end with this condition, so the row is always found by the three
// key columns as they were read, under the p_old_ names that keyParams supplies.
const QString keyCondition = QStringLiteral("WHERE tr_cod_febraban = :p_old_cod_febraban "
                                            "AND tr_tributo = :p_old_tributo AND tr_tipo = :p_old_tipo");

// Only the old key values; the UPDATE adds the new ones under other names, so a row's key columns
// can themselves be changed.
Params keyParams(const RevenueLink& before)
{
    return {{"p_old_cod_febraban", before.organ}, {"p_old_tributo", before.tax}, {"p_old_tipo", before.kind}};
}

} // namespace

// createLayout runs first because openDataSets reads the grid and the model it builds; the window
// is centred only once its layout has fixed its size.
TfrmAlterarVinculacao::TfrmAlterarVinculacao(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmAlterarVinculacao"));
    setWindowTitle(QStringLiteral("ORV - Alterar vinculação das receitas"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    openDataSets();
    centerOnScreen(this);
}

void TfrmAlterarVinculacao::createLayout()
{
    m_model = new RevenueLinkModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    // The delegate is built over m_revenues, the list openDataSets fills from CAIXA_RECEITAS.
    auto* delegate = new RevenueLinkDelegate(m_revenues, DBGrid1);
    DBGrid1->setItemDelegate(delegate);
    // Opening an editor in a cell starts a row edit in the model, so typing straight into the grid
    // enters edit mode just as BtnEditar does.
    connect(delegate, &RevenueLinkDelegate::editStarted, m_model,
            guarded(this, [this](const QModelIndex& cell) { m_model->beginEdit(cell.row()); }));
    // AnyKeyPressed lets any key typed on a cell open its editor.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    sizeGrid(DBGrid1, {5, 13, 14, 6}, 15);
    // Each change of edit mode re-runs updateButtons, so Salvar and Cancelar are usable only
    // during an edit.
    connect(m_model, &RevenueLinkModel::editingChanged, this,
            guarded(this, &TfrmAlterarVinculacao::updateButtons));

    // The navigator's glyph buttons.
    BtnExcluir = createButton(this, QStringLiteral("BtnExcluir"), QStringLiteral("\u2212"),
                              QStringLiteral("Excluir registro"), ButtonEnter::Never);
    BtnEditar = createButton(this, QStringLiteral("BtnEditar"), QStringLiteral("\u25B2"),
                             QStringLiteral("Editar registro"), ButtonEnter::Never);
    BtnSalvar = createButton(this, QStringLiteral("BtnSalvar"), QStringLiteral("\u2714"),
                             QStringLiteral("Salvar alterações"), ButtonEnter::Never);
    BtnCancelar = createButton(this, QStringLiteral("BtnCancelar"), QStringLiteral("\u2716"),
                               QStringLiteral("Cancelar alterações"), ButtonEnter::Never);
    for (QPushButton* button : {BtnExcluir, BtnEditar, BtnSalvar, BtnCancelar})
        button->setFixedSize(32, 26);
    connect(BtnExcluir, &QPushButton::clicked, this, guarded(this, &TfrmAlterarVinculacao::BtnExcluirClick));
    connect(BtnEditar, &QPushButton::clicked, this, guarded(this, &TfrmAlterarVinculacao::BtnEditarClick));
    connect(BtnSalvar, &QPushButton::clicked, this, guarded(this, &TfrmAlterarVinculacao::BtnSalvarClick));
    connect(BtnCancelar, &QPushButton::clicked, this,
            guarded(this, &TfrmAlterarVinculacao::BtnCancelarClick));

    BtnFechar = createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("&Fechar"),
                             QStringLiteral("Fechar janela"), ButtonEnter::Never);
    // Fechar goes through reject, as Esc and the title bar's close button do, so the refusal to
    // close during an edit applies to all of them.
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &TfrmAlterarVinculacao::reject));

    auto* bottom = new QHBoxLayout;
    // No spacing, so the four glyph buttons sit together as one navigator bar.
    bottom->setSpacing(0);
    for (QPushButton* button : {BtnExcluir, BtnEditar, BtnSalvar, BtnCancelar})
        bottom->addWidget(button);
    bottom->addStretch();
    bottom->addWidget(BtnFechar);

    auto* layout = new QVBoxLayout(this);
    // With SetFixedSize the window takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(DBGrid1);
    layout->addLayout(bottom);
}

void TfrmAlterarVinculacao::openDataSets()
{
    // The current row's link is kept before the reload so the grid can find the same record again
    // even if its position moved.
    const QModelIndex current = DBGrid1->currentIndex();
    const std::optional<RevenueLink> currentLink =
        current.isValid() ? std::optional(m_model->links()[current.row()]) : std::nullopt;

    // The revenue choices are rebuilt on each reload, ordered by name.
    m_revenues.clear();
    for (const Row& row : m_db.query(QStringLiteral("select cr_cod, cr_nome, cr_tipo\n"
                                                    "from CAIXA_RECEITAS\n"
                                                    "order by cr_nome")))
        m_revenues.append({int(row.toInt(u"cr_cod")), row.toString(u"cr_nome")});
    QList<RevenueLink> links;
    // The links come back ordered by tr_tributo.
    for (const Row& row : m_db.query(QStringLiteral("select * from TRIBUTOS_RECEITA\norder by tr_tributo")))
        links.append(RevenueLink::fromRow(row));
    m_model->setLinks(std::move(links));

    // The grid stays on the row it was on (or where a deleted row was), not back at the top.
    int row = currentLink ? m_model->rowOf(*currentLink) : 0;
    // When the remembered link is gone (deleted or re-keyed), the grid keeps the same row
    // position, clamped to the last row: deleting row 7 of 8 leaves 7 rows, so min(7, 6) puts it
    // on row 6. An empty table gives -1 and no current cell is set. With no current cell before
    // the reload, row 0 is chosen.
    if (row < 0)
        row = std::min(current.row(), m_model->rowCount() - 1);
    if (row >= 0)
        DBGrid1->setCurrentIndex(m_model->index(row, current.isValid() ? current.column() : 0));
    // The row count may have changed, which decides whether Excluir and Editar can be used.
    updateButtons();
}

void TfrmAlterarVinculacao::updateButtons()
{
    const bool editing = m_model->isEditing();
    const bool any = m_model->rowCount() > 0;
    // Excluir and Editar need a row and no edit in progress; Salvar and Cancelar need an edit.
    BtnExcluir->setEnabled(any && !editing);
    BtnEditar->setEnabled(any && !editing);
    BtnSalvar->setEnabled(editing);
    BtnCancelar->setEnabled(editing);
}

// A cell still being typed in belongs to the row's edit: save and close take it in, cancel drops it.
void TfrmAlterarVinculacao::finishCellEdit(bool keepTyping)
{
    // Only an editor open on the current cell is found; with none there is nothing to take in or
    // drop.
    QWidget* editor = DBGrid1->indexWidget(DBGrid1->currentIndex());
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = DBGrid1->itemDelegate();
    // commitData must come before closeEditor: it makes the view write the editor's text into the
    // model, and closing first would lose what was typed.
    if (keepTyping)
        emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TfrmAlterarVinculacao::BtnExcluirClick()
{
    const QModelIndex current = DBGrid1->currentIndex();
    // The same rule the button state keeps: nothing is deleted during an edit or without a current
    // row.
    if (m_model->isEditing() || !current.isValid())
        return;
    m_db.exec(QStringLiteral("DELETE FROM tributos_receita ") + keyCondition,
              keyParams(m_model->links()[current.row()]));
    openDataSets();
}

void TfrmAlterarVinculacao::BtnEditarClick()
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid())
        return;
    // The row the cursor is on enters edit mode, and focus returns to the grid so the next key
    // goes into a cell.
    m_model->beginEdit(current.row());
    DBGrid1->setFocus();
}

void TfrmAlterarVinculacao::BtnSalvarClick()
{
    // The open cell is taken in first, so the value being typed is part of what is saved.
    finishCellEdit(true);
    if (!m_model->isEditing())
        return;
    // On a failed save the row stays in edit mode and focus goes back to the grid, so the user can
    // correct it or cancel; only a save that happened rereads the tables.
    if (!storeEditedRow()) {
        showMessage(this,
                    QStringLiteral("Não é possível salvar as alterações.\rVerifique a existência de outro "
                                   "registro com os mesmos dados."),
                    MsgIcon::Error);
        DBGrid1->setFocus();
        return;
    }
    openDataSets();
}

// The row is found by its key as it was read. A refusal of the database, or a row that another
// workstation has removed or re-keyed meanwhile (nothing updated), is a save that did not happen.
bool TfrmAlterarVinculacao::storeEditedRow()
{
    const RevenueLink& after = m_model->edited();
    // The key as read locates the row, and the edited values, key columns included, are written in
    // its place.
    Params params = keyParams(m_model->original());
    params << Param("p_cod_febraban", after.organ) << Param("p_tributo", after.tax)
           << Param("p_tipo", after.kind) << Param("p_cod_receita", after.revenue)
           << Param("p_guia", after.guide);
    try {
        // Any row count above zero counts as saved.
        return m_db.exec(QStringLiteral("UPDATE tributos_receita SET tr_cod_febraban = :p_cod_febraban, "
                                        "tr_tributo = :p_tributo, tr_tipo = :p_tipo, "
                                        "tr_cod_receita = :p_cod_receita, tr_guia = :p_guia ") +
                             keyCondition,
                         params) > 0;
    } catch (const DatabaseError&) {
        // Only a DatabaseError becomes a refused save; any other exception goes on to the caller.
        return false;
    }
}

void TfrmAlterarVinculacao::BtnCancelarClick()
{
    // The typed cell is dropped, the model leaves edit mode, the shared transaction is rolled back
    // and both tables are reread, so the grid shows what is stored.
    finishCellEdit(false);
    m_model->cancelEdit();
    m_db.rollback();
    openDataSets();
}

void TfrmAlterarVinculacao::reject()
{
    // A cell still open is taken in first; since opening a cell starts a row edit, an open cell
    // alone is enough to keep the window open.
    finishCellEdit(true);
    if (m_model->isEditing()) {
        showMessage(
            this,
            QStringLiteral("O registro está em modo de edição. Salve ou cancele antes de fechar a janela."),
            MsgIcon::Error);
        return;
    }
    QDialog::reject();
}

} // namespace orv
