#pragma once

#include "data/BatchKey.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QTableView;

namespace orv {

class Database;
class RowsTableModel;

// The batches marked in use (CAIXA_ABERTO) on any workstation. A marker left behind by a workstation that
// stopped can be removed; the batch this workstation's entry screen is working in (batchInUse, none when no
// batch is open there) is refused.
class TfrmCaixasAtivos : public QDialog
{
    Q_OBJECT

public:
    TfrmCaixasAtivos(Database& db, std::optional<BatchKey> batchInUse, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createLayout();
    void listBatches();
    void updateButtons();
    void btnDesconectarClick();
    BatchKey currentBatch() const;

    Database& m_db;
    std::optional<BatchKey> m_batchInUse;
    RowsTableModel* m_model = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* btnDesconectar = nullptr;
    QPushButton* btnTodos = nullptr;
    QPushButton* btnFechar = nullptr;
};

} // namespace orv
