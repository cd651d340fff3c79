#pragma once

#include "data/Database.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace orv {

class BandedGrid;
class CurrencyEdit;
class DateEdit;
class RowsTableModel;

// The amnesty programmes (ANISTIA_CONTROLE). The rows of the last search, or of the whole table once Novo
// opens it, are kept in memory with a current row that the data page shows; every insert, update and
// delete is committed at once with a retaining commit. The rights text grants insert, edit and delete by
// position ("S" allows).
class TfrmControleAnistias : public QDialog
{
    Q_OBJECT

public:
    enum class State
    {
        Inactive,
        Browsing,
        Inserting,
        Editing
    };

    TfrmControleAnistias(Database& db, const QString& rights = QStringLiteral("SSS"),
                         QWidget* parent = nullptr);

    State state() const { return m_state; }

public slots:
    // Closing while a row is being inserted or edited asks to save instead, and stays open.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createToolBar();
    QWidget* createDataPage();
    QWidget* createSearchPage();
    void createStatusBar();
    void createShortcuts();

    void btnNovoClick();
    void btnEditarClick();
    void btnExcluirClick();
    void btnGravarClick();
    void btnCancelarClick();
    void btnPesquisarClick();
    void moveTo(int row);

    bool searchPeriodIsValid();
    bool recordIsValid();
    bool percentageIsValid(CurrencyEdit* edit, const QString& blankMessage, const QString& aboveMessage);
    void refuse(QWidget* field, const QString& message);
    void saveRow();
    void startEditing(State state);
    void finishEditing();

    void showRows();
    void gridRowChanged(int row);
    void showCurrentRow();
    Row rowFromControls() const;
    void updateButtons();
    void updateStatus();
    bool isEditing() const { return m_state == State::Inserting || m_state == State::Editing; }

    Database& m_db;
    bool m_canInsert = false;
    bool m_canEdit = false;
    bool m_canDelete = false;
    State m_state = State::Inactive;
    Rows m_rows;
    int m_current = -1;
    bool m_syncingGrid = false;

    QToolButton* BtnNovo = nullptr;
    QToolButton* BtnEditar = nullptr;
    QToolButton* BtnExcluir = nullptr;
    QToolButton* BtnGravar = nullptr;
    QToolButton* BtnCancelar = nullptr;
    QToolButton* BtnPrimeiro = nullptr;
    QToolButton* BtnAnterior = nullptr;
    QToolButton* BtnProximo = nullptr;
    QToolButton* BtnUltimo = nullptr;
    QToolButton* BtnFechar = nullptr;

    QTabWidget* m_pages = nullptr;
    QWidget* PnlDados = nullptr;
    QWidget* PnlPesquisa = nullptr;
    QLineEdit* DBEdtCodigo = nullptr;
    QLineEdit* DBEdtLei = nullptr;
    QLineEdit* DBEdtObs = nullptr;
    DateEdit* JvDBDateEdtIni = nullptr;
    DateEdit* JvDBDateEdtFim = nullptr;
    QCheckBox* DBChkBxIncExer = nullptr;
    QCheckBox* DBChkBxIncDA = nullptr;
    QCheckBox* DBChkBxIncRepar = nullptr;
    CurrencyEdit* DBEdtMulta = nullptr;
    CurrencyEdit* DBEdtJuros = nullptr;
    CurrencyEdit* DBEdtCorrecao = nullptr;
    QList<QWidget*> m_dataControls;

    DateEdit* JvDateEdtIniPesq = nullptr;
    DateEdit* JvDateEdtFinalPesq = nullptr;
    QPushButton* btnPesquisar = nullptr;
    BandedGrid* cxGridAnistia = nullptr;
    RowsTableModel* m_model = nullptr;

    QLabel* m_paneCount = nullptr;
    QLabel* m_paneCode = nullptr;
    QLabel* m_paneStart = nullptr;
    QLabel* m_paneEnd = nullptr;
    QLabel* m_paneState = nullptr;
};

} // namespace orv
