#pragma once

#include "data/BatchKey.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace orv {

class Database;
class Row;
class RowsTableModel;
class SearchEdit;

// The batch the entry screen has open: none while no batch is chosen there.
using OpenBatchSource = std::function<std::optional<BatchKey>()>;

// What the revenue search dialog hands back when a revenue is chosen in it.
struct ChosenRevenue
{
    QString code;
    QString name;
};
// Opens the revenue search dialog over `parent`; nothing when it was closed without choosing.
using RevenueSearch = std::function<std::optional<ChosenRevenue>(QWidget* parent)>;
// The revenue search dialog writing into the list (its destination 1).
RevenueSearch chooseRevenue(Database& db);

// A reversed receipt reads blue, the reversal that undid it red; other rows keep the default colour.
QColor receiptColour(const Row& row);

// The receipts of one revenue in the entry screen's open batch, with the count and sum of the reversals and
// of the receipts still standing. Reads only.
class TfrmListaLancamentosReceita : public QDialog
{
    Q_OBJECT

public:
    TfrmListaLancamentosReceita(Database& db, OpenBatchSource openBatch, QWidget* parent = nullptr);

    // The search button and F2 of the code field (the revenue search dialog unless replaced).
    void setRevenueSearch(RevenueSearch search) { m_revenueSearch = std::move(search); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    QLayout* createCodeBar();
    QLayout* createTotalsBar();
    QLabel* createTotalLabel(const QString& name, const QString& widest);
    void clearListing();

    void CbEdtCodigoButtonClick();
    void CbEdtCodigoExit();
    void BtnOkClick();
    bool listReceipts(const BatchKey& batch, int revenue);

    Database& m_db;
    OpenBatchSource m_openBatch;
    RevenueSearch m_revenueSearch;
    RowsTableModel* m_model = nullptr;
    SearchEdit* CbEdtCodigo = nullptr;
    QLabel* LblNomeReceita = nullptr;
    QPushButton* BtnOk = nullptr;
    QTableView* DBGrid1 = nullptr;
    QLabel* LblQtdEstorno = nullptr;
    QLabel* LblVrEstorno = nullptr;
    QLabel* LblQtdTotal = nullptr;
    QLabel* LblVrTotal = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv
