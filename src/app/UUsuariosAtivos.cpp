/*
 * A dialog that lists the rows of the ativos table for every user except the one logged in, and
 * lets the operator delete a user's rows. The constructor builds the grid and buttons but lists
 * nothing. Listing happens in listUsers, which runs on every show and every window activation. It
 * queries the table, hands the rows to the presence grid and then re-enables Desconectar only when
 * rows exist. BtnDesconectarClick asks for confirmation, deletes by user name and lists again, so
 * the grid and the button always follow the table.
 */
#include "app/UUsuariosAtivos.h"

#include "app/PresenceGrid.h"
#include "common/Format.h"
#include "data/Database.h"
#include "data/SessionSettings.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/RowsTableModel.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orv {

namespace {

// A text column whose cells show only the formatted time of the value; everything else about the
// column comes from grid::text.
GridColumn timeColumn(const QString& field, const QString& title)
{
    GridColumn column = grid::text(field, title);
    // A NULL ati_hora shows as an empty cell instead of being passed to formatTime.
    column.format = [](const SqlValue& v) { return v.isNull() ? QString() : formatTime(v.toTime()); };
    return column;
}

} // namespace

TfrmUsuariosAtivos::TfrmUsuariosAtivos(Database& db, const SessionSettings& session, QWidget* parent)
    : QDialog(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("frmUsuariosAtivos"));
    setWindowTitle(QStringLiteral("ORV - Usuários Ativos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    // The grid's key handling gets the same disconnect handler as the button, so both paths go
    // through the confirmation and the delete.
    new PresenceKeys(this, DBGrid1, [this] { BtnDesconectarClick(); });
    // The model is still empty here, so Desconectar starts disabled until the first listing finds
    // rows.
    updateButtons();
    // Taken after createLayout, so the size fits the grid and the button row; the dialog cannot be
    // resized afterwards.
    setFixedSize(sizeHint());
}

void TfrmUsuariosAtivos::createLayout()
{
    m_model = new RowsTableModel({grid::text(QStringLiteral("ati_usuario"), QStringLiteral("Usuário")),
                                  timeColumn(QStringLiteral("ati_hora"), QStringLiteral("Hora"))},
                                 this);
    DBGrid1 = createPresenceGrid(this, m_model, {121, 117}, QAbstractItemView::SelectRows);

    BtnDesconectar = createButton(this, QStringLiteral("BtnDesconectar"), QStringLiteral("Desconectar"),
                                  QStringLiteral("Desconectar usuário"), ButtonEnter::Never);
    BtnFechar = createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("Fechar"),
                             QStringLiteral("Fechar Janela"), ButtonEnter::Never);
    connect(BtnDesconectar, &QPushButton::clicked, this,
            guarded(this, &TfrmUsuariosAtivos::BtnDesconectarClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnDesconectar);
    buttons->addWidget(BtnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
}

void TfrmUsuariosAtivos::showEvent(QShowEvent* event)
{
    // Also listed here: a window manager may show the window without activating it.
    listUsers();
    QDialog::showEvent(event);
}

bool TfrmUsuariosAtivos::event(QEvent* event)
{
    // Returning to this window from another one re-queries the table, so rows removed or added
    // meanwhile show up.
    if (event->type() == QEvent::WindowActivate)
        listUsers();
    return QDialog::event(event);
}

void TfrmUsuariosAtivos::listUsers()
{
    // The logged-in user is left out, so no one can disconnect themselves here. Rows are sorted by
    // user and then by time, and a user with several rows appears once per row.
    showPresenceRows(DBGrid1, m_model,
                     m_db.query(QStringLiteral("SELECT * FROM ativos WHERE ati_usuario <> :p_usuario "
                                               "ORDER BY ati_usuario, ati_hora"),
                                {{"p_usuario", m_session.loggedUser}}));
    updateButtons();
}

void TfrmUsuariosAtivos::updateButtons()
{
    // Runs after every listing, so the button tracks the current row count.
    BtnDesconectar->setEnabled(m_model->rowCount() > 0);
}

void TfrmUsuariosAtivos::BtnDesconectarClick()
{
    // Also guards the path from the grid's keys, which does not check whether the button is
    // enabled.
    if (m_model->rowCount() == 0)
        return;
    if (!ask(this, QStringLiteral("Deseja realmente DESCONECTAR este usuário?")))
        return;
    // With no current index row() is -1, and max turns it into 0, so the first row is used. For
    // example, rows present but none selected gives current = 0.
    const int current = std::max(DBGrid1->currentIndex().row(), 0);
    const QString user = m_model->row(current).toString(u"ati_usuario");
    // Removes every ativos row with that user name, not just the selected row.
    m_db.exec(QStringLiteral("DELETE FROM ativos WHERE ati_usuario = :p_usuario"), {{"p_usuario", user}});
    // Re-lists so that the deleted user disappears and the button is disabled if no rows remain.
    listUsers();
}

} // namespace orv
