#pragma once

#include "registers/ParametrosSistema.h"
#include "registers/UCadPadrao.h"

#include <QHash>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QRadioButton;

namespace orv {

class CurrencyEdit;
class SearchEdit;
class StationConfig;
struct SessionSettings;

// The system parameters: the organization row of CONTROLE and this station's keys of caixa.ini, on the
// record page and two pages of their own. A save refreshes the session's settings; closing the window
// while there is no organization row ends the program.
class TfrmCadParametrosSistema : public TfrmCadPadrao
{
    Q_OBJECT

public:
    TfrmCadParametrosSistema(Database& db, StationConfig& station, SessionSettings& session,
                             QWidget* parent = nullptr);

    // Picks a file or a folder; nullopt when the user gave up.
    using PathChooser = std::function<std::optional<QString>(QWidget* parent)>;

    // After a save, with the organization's name, so the main window can follow (caption and menu).
    void setSavedCallback(std::function<void(const QString& companyName)> saved)
    {
        m_saved = std::move(saved);
    }
    // What closing without an organization row does after saying so; QCoreApplication::exit by default.
    void setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }
    void setLogoChooser(PathChooser chooser) { m_chooseLogo = std::move(chooser); }
    // The "..." of the log folder (the folder dialog of the batch windows by default).
    void setLogFolderChooser(PathChooser chooser) { m_chooseLogFolder = std::move(chooser); }
    // The FEBRABAN and LDAM folders.
    void setFolderChooser(PathChooser chooser) { m_chooseFolder = std::move(chooser); }
    void setDatabaseFileChooser(PathChooser chooser) { m_chooseDatabaseFile = std::move(chooser); }

    void BtnGravarClick() override;
    void BtnAlterarClick() override;
    void BtnExcluirClick() override;
    void BtnTestarConexaoClick();

    void done(int result) override;

protected:
    void activate() override;
    void clearFields() override;
    void clearKey() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building
    QWidget* createCadastroPage();
    QWidget* createDadosEmpresa();
    QWidget* createLogotipo();
    QWidget* createContato();
    QWidget* createParametrosCalculo();
    QWidget* createAdicionaisPage();
    QWidget* createSalvarLocal();
    QWidget* createProtocoloPage();
    QWidget* createPixPage();
    void applyOrganizationLayout(const QString& orgCode);

    // Fields <-> record
    void showCode(int codigo);
    void showParametros(const ParametrosSistema& p);
    ParametrosSistema typedParametros() const;
    void showAmount(CurrencyEdit* edit, Money value);
    Money amountOf(CurrencyEdit* edit) const;
    void showLogo(const QString& path);
    void clearLogo();

    // Events
    void salvarLocalChanged();
    void protocolKindChanged();
    void ImgLogotipoClick();
    void MaskEdtCNPJExit();
    bool refuse(const std::optional<ParametroFailure>& failure);
    QWidget* fieldOf(ParametroField field) const;
    void focusOnItsPage(QWidget* field);
    void afterSave();

    StationConfig& m_station;
    SessionSettings& m_session;
    // The organization whose elements the window shows, fixed when it opens.
    QString m_orgCode;
    int m_codigo = 0;
    QString m_logoPath;
    // The stored values of the amount fields: their fields show fewer decimals, and the stored ones are
    // kept unless the user types another amount.
    QHash<const CurrencyEdit*, Money> m_shownAmounts;

    std::function<void(const QString&)> m_saved;
    std::function<void()> m_endProgram;
    PathChooser m_chooseLogo;
    PathChooser m_chooseLogFolder;
    PathChooser m_chooseFolder;
    PathChooser m_chooseDatabaseFile;

    // Page "Cadastro"
    QLineEdit* EdtExercicio = nullptr;
    QLineEdit* EdtRazaoSocial = nullptr;
    QLineEdit* EdtSigla = nullptr;
    QLineEdit* MaskEdtCNPJ = nullptr;
    QLineEdit* EdtCodAtividade = nullptr;
    QLineEdit* EdtCodEmpresa = nullptr;
    QLineEdit* EdtCodFebraban = nullptr;
    QLabel* ImgLogotipo = nullptr;
    QAction* LimparLogotipo = nullptr;
    QLineEdit* EdtEndereco = nullptr;
    QLineEdit* EdtComplemento = nullptr;
    QLineEdit* EdtCidade = nullptr;
    QComboBox* CbboxEstado = nullptr;
    QLineEdit* MaskEdtCEP = nullptr;
    QLineEdit* MaskEdtFone = nullptr;
    QLineEdit* EdtEmail = nullptr;
    QLineEdit* EdtHomePage = nullptr;
    CurrencyEdit* CurrencyEdtPercJuros = nullptr;
    QComboBox* CbboxTipoJuros = nullptr;
    CurrencyEdit* CurrencyEdtPercMulta = nullptr;
    CurrencyEdit* CurrencyEdtUFAtual = nullptr;
    CurrencyEdit* CurrencyEdtUFAtualAgua = nullptr;
    QRadioButton* RBMultaJurosSim = nullptr;
    QRadioButton* RBMultaJurosNao = nullptr;

    // Page "Configurações Adicionais"
    QWidget* TabAdicionais = nullptr;
    QRadioButton* RBSim = nullptr;
    QRadioButton* RBNao = nullptr;
    SearchEdit* EdtDiretorio = nullptr;
    QComboBox* CbBoxMascara = nullptr;
    QLabel* LblLegenda = nullptr;
    QGroupBox* GrpBxLotesFebraban = nullptr;
    SearchEdit* DirectoryEdtLotesFebraban = nullptr;
    QGroupBox* GrpBxPorta = nullptr;
    QLineEdit* EdtPorta = nullptr;
    QLabel* LblTaxaHULB = nullptr;
    CurrencyEdit* CurrencyEdtTaxaHULB = nullptr;
    QGroupBox* GrpBxImpressora = nullptr;
    QComboBox* CbBxModeloImpressora = nullptr;
    QLineEdit* EdtPortaP = nullptr;
    QGroupBox* GrpBxLDAM = nullptr;
    SearchEdit* JvDirectoryEdtLDAM = nullptr;
    QCheckBox* chkBXCodBarrasPago = nullptr;
    QCheckBox* chkBXConferenciaCaixa = nullptr;
    QLineEdit* EdtIntervaloMarcos = nullptr;
    QLineEdit* EdtDiferencaMaximaSupervisor = nullptr;
    QLineEdit* EdtEmailControle = nullptr;

    // Page "Banco de Dados - Protocolo"
    QWidget* TabProtocolo = nullptr;
    QWidget* TabPix = nullptr;
    QComboBox* CbBxPixTipoChave = nullptr;
    QLineEdit* EdtPixChave = nullptr;
    QLineEdit* EdtPixNome = nullptr;
    QLineEdit* EdtPixCidade = nullptr;
    QComboBox* CbBxProtocolo = nullptr;
    QLabel* LblIP = nullptr;
    QLineEdit* EdtIP = nullptr;
    QLabel* LblPortaProt = nullptr;
    QLineEdit* EdtPortaProt = nullptr;
    QLabel* LblPadrao = nullptr;
    SearchEdit* FilenameEdtBD = nullptr;
    QLineEdit* EdtUsuario = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QPushButton* BtnTestarConexao = nullptr;
};

} // namespace orv
