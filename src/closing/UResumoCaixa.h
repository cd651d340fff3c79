#pragma once

#include "closing/summary/CashSummary.h"
#include "common/PrinterPort.h"
#include "data/BatchKey.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QPushButton;
class QTextEdit;

namespace orv {
class Database;
struct SessionSettings;
} // namespace orv

namespace orv::closing {

// F11 on the entry screen: what the batch has taken so far, revenue by revenue, with the batch totals, and
// the same summary printed on the receipt printer ("Imprimir"). Reads only; filled once, when shown.
class TfrmResumoCaixa : public QDialog
{
    Q_OBJECT
public:
    // `batch` is the entry screen's batch in use (incomplete: an empty window); `operatorName` as the entry
    // screen shows it. The printer is the session's port in `ports`.
    TfrmResumoCaixa(Database& db, const SessionSettings& session, PrinterPortMap ports, BatchKey batch,
                    QString operatorName, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createLayout();
    QWidget* createValuesPanel();
    void addFigureRow(QGridLayout* grid, int row, int column, const QString& caption,
                      const char* quantityName, const char* valueName, bool bold = false);
    void showSummary();
    void BtnImprimirClick();
    void printPartialSummary();

    Database& m_db;
    const SessionSettings& m_session;
    PrinterPortMap m_ports;
    BatchKey m_batch;
    QString m_operatorName;
    CashSummary m_summary; // as read when shown: printing uses the same figures
    bool m_shown = false;

    QTextEdit* RichEdit1 = nullptr;
    QWidget* PnlValores = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnFechar = nullptr;
};

} // namespace orv::closing
