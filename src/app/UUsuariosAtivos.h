#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace orv {

class Database;
class RowsTableModel;
struct SessionSettings;

// Users logged in on other workstations (ATIVOS), listed afresh whenever the window becomes active; a row
// left behind by a workstation that stopped can be removed.
class TfrmUsuariosAtivos : public QDialog
{
    Q_OBJECT

public:
    TfrmUsuariosAtivos(Database& db, const SessionSettings& session, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void createLayout();
    void listUsers();
    void updateButtons();
    void BtnDesconectarClick();

    Database& m_db;
    const SessionSettings& m_session;
    RowsTableModel* m_model = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* BtnDesconectar = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv
