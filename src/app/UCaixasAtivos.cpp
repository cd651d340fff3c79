/*
 * Lists every CAIXA_ABERTO marker joined to its operator's name and lets the user delete one. The
 * list is reloaded on every show and after each deletion, and the buttons follow the row count.
 * Before deleting, the chosen row's desk, operator and date are compared with the batch this
 * workstation has open, and a match is refused.
 */
#include "app/UCaixasAtivos.h"

#include "app/PresenceGrid.h"
#include "data/Database.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orv {

TfrmCaixasAtivos::TfrmCaixasAtivos(Database& db, std::optional<BatchKey> batchInUse, QWidget* parent)
    : QDialog(parent), m_db(db), m_batchInUse(std::move(batchInUse))
{
    setObjectName(QStringLiteral("frmCaixasAtivos"));
    setWindowTitle(QStringLiteral("ORV - Caixas Ativos"));
    // A tool window with a title and a close button only, with no minimize or maximize.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    // The grid's key handler gets a callback that clicks btnDesconectar, so that path goes through
    // the same confirmation and check as the button.
    new PresenceKeys(this, DBGrid1, [this] { btnDesconectar->click(); });
    updateButtons();
    resize(sizeHint());
}

void TfrmCaixasAtivos::createLayout()
{
    m_model = new RowsTableModel({grid::integer(QStringLiteral("cab_caixa"), QStringLiteral("Caixa")),
                                  grid::integer(QStringLiteral("cab_operador"), QStringLiteral("Cód. Op.")),
                                  grid::text(QStringLiteral("ope_nome"), QStringLiteral("Operador")),
                                  grid::date(QStringLiteral("cab_data"), QStringLiteral("Data"))},
                                 this);
    DBGrid1 = createPresenceGrid(this, m_model, {47, 0, 108, 80}, QAbstractItemView::SelectRows);

    btnDesconectar = createButton(this, QStringLiteral("btnDesconectar"), QStringLiteral("&Desconectar"),
                                  QStringLiteral("Desconectar caixa"), ButtonEnter::Never);
    btnTodos = createButton(this, QStringLiteral("btnTodos"), QStringLiteral("&Todos"),
                            QStringLiteral("Visualizar todos os caixas ativos"), ButtonEnter::Never);
    btnFechar = createButton(this, QStringLiteral("btnFechar"), QStringLiteral("&Fechar"),
                             QStringLiteral("Fechar janela"), ButtonEnter::Never);
    connect(btnDesconectar, &QPushButton::clicked, this,
            guarded(this, &TfrmCaixasAtivos::btnDesconectarClick));
    connect(btnTodos, &QPushButton::clicked, this, guarded(this, &TfrmCaixasAtivos::listBatches));
    connect(btnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDesconectar);
    buttons->addWidget(btnTodos);
    buttons->addStretch();
    buttons->addWidget(btnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
}

void TfrmCaixasAtivos::showEvent(QShowEvent* event)
{
    // Reloads before the window appears, so each showing reflects the markers as they are now.
    listBatches();
    QDialog::showEvent(event);
}

void TfrmCaixasAtivos::listBatches()
{
    // An inner join: a marker whose operator has no OPERADORES row is not listed.
    showPresenceRows(
        DBGrid1, m_model,
        m_db.query(QStringLiteral(
            "SELECT caixa_aberto.*, operadores.ope_codigo, operadores.ope_nome "
            "FROM caixa_aberto, operadores "
            "WHERE caixa_aberto.cab_operador = operadores.ope_codigo "
            "ORDER BY caixa_aberto.cab_caixa, caixa_aberto.cab_operador, caixa_aberto.cab_data")));
    updateButtons();
}

void TfrmCaixasAtivos::updateButtons()
{
    // Both buttons need at least one row, so with an empty list neither one can be used.
    const bool any = m_model->rowCount() > 0;
    btnDesconectar->setEnabled(any);
    btnTodos->setEnabled(any);
}

BatchKey TfrmCaixasAtivos::currentBatch() const
{
    // With no current index (row -1) the first row is used. The caller checks rowCount first, so
    // row 0 exists.
    const Row& row = m_model->row(std::max(DBGrid1->currentIndex().row(), 0));
    return {int(row.toInt(u"cab_caixa")), int(row.toInt(u"cab_operador")), row.toDate(u"cab_data")};
}

void TfrmCaixasAtivos::btnDesconectarClick()
{
    if (m_model->rowCount() == 0 || !ask(this, QStringLiteral("Deseja realmente DESCONECTAR este lote?")))
        return;
    const BatchKey batch = currentBatch();
    // When no batch is open here, m_batchInUse is empty and never equals a key, so any marker can
    // be deleted.
    if (batch == m_batchInUse) {
        showMessage(
            this,
            QStringLiteral("O lote especificado está ATIVO neste computador. Não é possível desconectar."),
            MsgIcon::Error);
        return;
    }
    // Deletes by the full key of desk, operator and date, so only that one marker goes.
    m_db.exec(QStringLiteral("DELETE FROM caixa_aberto WHERE cab_caixa = :p_caixa "
                             "AND cab_operador = :p_operador AND cab_data = :p_data"),
              {{"p_caixa", batch.desk}, {"p_operador", batch.operatorCode}, {"p_data", batch.date}});
    // Reloading shows the result and resets the buttons.
    listBatches();
}

} // namespace orv
