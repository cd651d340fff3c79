#pragma once

#include "febraban/generator/GeradorLoteFebraban.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orv {

class Database;
class DateEdit;
class SearchEdit;
struct SessionSettings;

// The window in which a day's payment batch file is asked for: kind of file, batch, date and path; "&Gerar
// arquivo" checks the request and hands it to the generator. The standard window and the client variant
// ("3248") differ in a few controls and rules; both are this class.
class BatchFileWindow : public QDialog
{
    Q_OBJECT

public:
    // The file name proposed on entering an empty path, "" when there is none to propose.
    QString defaultPath() const;
    bool isVariant() const { return m_variant; }

protected:
    // `programFolder` stands in for the FEBRABAN folder when none is configured.
    BatchFileWindow(bool variant, Database& db, const SessionSettings& session, const QString& programFolder,
                    QWidget* parent);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    void setTabOrderOfControls();
    void connectHandlers();
    void setIndividual(bool individual);
    void openSearch(SearchEdit* field);
    void fieldLeft(QObject* field);
    void lookUpCode(SearchEdit* field, QLabel* name, bool desk);
    void EdtPathEnter();
    void SPBtnSelecionaDirClick();
    void BtnGerarClick();
    bool validate();
    febraban::BatchFileRequest request() const;
    void showOutcome(const febraban::BatchFileResult& result);
    void focusFirstParameter();
    QString defaultFolder() const;

    QGroupBox* GrpBxTipoArquivo = nullptr;
    QRadioButton* RBIndividual = nullptr;
    QRadioButton* RBUnificado = nullptr;
    QGroupBox* GroupBoxParametros = nullptr;
    SearchEdit* CbEdtCaixa = nullptr;
    SearchEdit* CbEdtOperador = nullptr;
    DateEdit* DateEdtData = nullptr;
    QLabel* LblNomeCaixa = nullptr;
    QLabel* LblNomeOperador = nullptr;
    QCheckBox* ChkBxMvtoTipoR = nullptr; // standard window only
    QGroupBox* GrpBxConteudo = nullptr;  // variant only, with the two below
    QRadioButton* RBCompleto = nullptr;
    QRadioButton* RBSomenteEmpresa = nullptr;
    QLabel* LblProtocolo = nullptr;
    QGroupBox* GroupBoxPath = nullptr;
    QLineEdit* EdtPath = nullptr;
    QToolButton* SPBtnSelecionaDir = nullptr;
    QPushButton* BtnGerar = nullptr;
    QPushButton* BtnFechar = nullptr;
    QProgressBar* PrgBarGeracao = nullptr;

    const bool m_variant;
    Database& m_db;
    const SessionSettings& m_session;
    const QString m_programFolder;
    QObject* m_enteredField = nullptr;
    bool m_generating = false;
};

// "ORV - Lotes de Pagamentos": the standard writer.
class TfrmGeraLotesFebraban : public BatchFileWindow
{
    Q_OBJECT

public:
    TfrmGeraLotesFebraban(Database& db, const SessionSettings& session, const QString& programFolder,
                          QWidget* parent = nullptr);
};

} // namespace orv
