#pragma once

#include "closing/panel/PanelFeed.h"
#include "closing/panel/PanelReport.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace orv {
class DateEdit;
}

namespace orv::closing {

// The panel's rows and its totals row for the grid; it only shows what the feed read.
class PanelTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(const QList<panel::DeskRow>& rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<QStringList> m_cells;
    bool m_withTotals = false;
};

// The chart of receipts per hour, painted on the screen by the same strokes the report prints.
class PanelChartView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setChart(const panel::HourlyChart& chart);
    const panel::HourlyChart& chart() const { return m_chart; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    panel::HourlyChart m_chart;
};

// Movimento > Painel da Tesouraria: every desk's batch of the chosen date (today by default) and those
// still open, followed live, with the receipts per hour below; Imprimir and PDF through the report preview.
class TfrmPainelTesouraria : public QDialog
{
    Q_OBJECT
public:
    // `settings`: the program's connection; the panel reads on an attachment of its own, read-only.
    explicit TfrmPainelTesouraria(const ConnectionSettings& settings, QWidget* parent = nullptr);
    ~TfrmPainelTesouraria() override;

    panel::PanelFeed& feed() { return m_feed; }

private:
    void createLayout();
    void connectActions();
    void updateControls();
    void EdtDataChosen();
    // The printed panel in the report preview, which prints it or exports it.
    void preview(bool exportPdf);

    panel::PanelFeed m_feed;
    DateEdit* EdtData = nullptr;
    QLabel* LblAtualizado = nullptr;
    QLabel* LblAviso = nullptr;
    QTableView* GrdCaixas = nullptr;
    PanelTableModel* m_model = nullptr;
    PanelChartView* PnlGrafico = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnPdf = nullptr;
    QPushButton* BtnFechar = nullptr;
    QString m_problem;
};

} // namespace orv::closing
