#pragma once

#include "registers/RevenueLinkModel.h"

#include <QDialog>

class QPushButton;
class QTableView;

namespace orv {

class Database;

// Which revenue each tax code read from a bar code is booked to (TRIBUTOS_RECEITA): the revenue and the
// guide of a row are edited in the grid and saved or cancelled with the navigator. Every save or delete is
// committed at once; a cancel rolls the shared transaction back. The window will not close while a row is
// in edit mode.
class TfrmAlterarVinculacao : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAlterarVinculacao(Database& db, QWidget* parent = nullptr);

    void reject() override;

private:
    void createLayout();
    void openDataSets();
    void updateButtons();
    void finishCellEdit(bool keepTyping);

    void BtnExcluirClick();
    void BtnEditarClick();
    void BtnSalvarClick();
    void BtnCancelarClick();
    bool storeEditedRow();

    Database& m_db;
    QList<RevenueChoice> m_revenues;
    RevenueLinkModel* m_model = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* BtnExcluir = nullptr;
    QPushButton* BtnEditar = nullptr;
    QPushButton* BtnSalvar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv
