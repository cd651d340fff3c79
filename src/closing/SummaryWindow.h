#pragma once

#include "closing/summary/CashSummary.h"
#include "common/PrinterPort.h"
#include "data/BatchKey.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QTextEdit;

namespace orv {
class Database;
struct SessionSettings;
} // namespace orv

namespace orv::closing {

// One figure of a summary's totals panel: its caption and the labels of its quantity and value, on a line of
// the left or the right column.
struct SummaryPanelFigure
{
    enum class Side
    {
        Left,
        Right
    };
    Side side = Side::Right;
    int line = 0;
    QString caption;
    QString quantityLabel;
    QString valueLabel;
    bool bold = false;
};

// What tells one summary window from another: its name, its frame, where its totals come from and the panel
// that shows them.
struct SummaryWindowDesign
{
    QString objectName;
    bool toolWindow = false;
    TotalsProcedure procedure = TotalsProcedure::CaixaResumo;
    QList<SummaryPanelFigure> figures;
    int ruleLine = 0; // the line of the right column under which the totals stand
};

// What the summary windows share: the revenue lines, the totals panel, Imprimir and Fechar. What the batch
// has taken so far, revenue by revenue, with the batch totals, and the same summary printed on the receipt
// printer. Reads only; filled once, when shown.
class SummaryWindow : public QDialog
{
    Q_OBJECT
protected:
    // `batch` is the entry screen's batch in use (incomplete: an empty window); `operatorName` as the entry
    // screen shows it. The printer is the session's port in `ports`. Throws std::logic_error when the panel
    // has no label for one of the procedure's figures.
    SummaryWindow(Database& db, const SessionSettings& session, PrinterPortMap ports, BatchKey batch,
                  QString operatorName, const SummaryWindowDesign& design, QWidget* parent);

    void showEvent(QShowEvent* event) override;

private:
    void createLayout(const SummaryWindowDesign& design);
    QWidget* createValuesPanel(const SummaryWindowDesign& design);
    void addFigure(QGridLayout* grid, const SummaryPanelFigure& figure);
    // The PIX the batch took, on a line of its own under the totals, added only when it took any.
    void addPixFigure(QGridLayout* grid);
    void showSummary();
    void BtnImprimirClick();
    void printPartialSummary();

    Database& m_db;
    const SessionSettings& m_session;
    PrinterPortMap m_ports;
    BatchKey m_batch;
    QString m_operatorName;
    TotalsProcedure m_procedure;
    CashSummary m_summary; // as read when shown: printing uses the same figures
    bool m_shown = false;

    QTextEdit* RichEdit1 = nullptr;
    QWidget* PnlValores = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnFechar = nullptr;
    QHash<QString, QLabel*> m_figureLabels; // by objectName
};

} // namespace orv::closing
