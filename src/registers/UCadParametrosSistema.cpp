/*
 * The system-parameters register: a TfrmCadPadrao with no search page, no browsing and no
 * Cancelar, whose record page and three added pages edit one ParametrosSistema value. activate
 * loads the row of the session's organization, uses that organization's code to choose which
 * groups show, and fills every field through showParametros. typedParametros reads the fields
 * back. Gravar and Alterar validate that value and then write the row, the count, checkpoint and
 * PIX settings in one WriteScope before they write the station's settings. Currency fields
 * remember the amount they were given, so an untouched field returns it unrounded, and a
 * validation failure is turned into a field and its page by fieldOf and focusOnItsPage. The file
 * and folder choosers and the program's ending are function members that the constructor sets, and
 * done() calls m_endProgram when no organization row is left.
 */
#include "registers/UCadParametrosSistema.h"

#include "common/U_Funcoes.h"
#include "common/Win1252.h"
#include "data/Database.h"
#include "data/Organization.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "pix/BrCode.h"
#include "registers/USelecionaDiretorio.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// Parallel to interestLetters: the combo shows the period, and the letter at the same index is
// what is stored; for example "Diário" at index 1 is stored as "D".
const QStringList interestPeriods = {u"Anual"_s, u"Diário"_s, u"Mensal"_s};
const QStringList interestLetters = {u"A"_s, u"D"_s, u"M"_s};
// The blank first item is what a stored empty UF selects (index 0). A UF not in the list gives
// index -1, which shows no item, and currentText() then reads back empty.
const QStringList states = {u""_s,   u"AC"_s, u"AL"_s, u"AM"_s, u"AP"_s, u"BA"_s, u"CE"_s,
                            u"DF"_s, u"ES"_s, u"GO"_s, u"MA"_s, u"MG"_s, u"MS"_s, u"MT"_s,
                            u"PA"_s, u"PB"_s, u"PE"_s, u"PI"_s, u"PR"_s, u"RJ"_s, u"RN"_s,
                            u"RO"_s, u"RR"_s, u"RS"_s, u"SC"_s, u"SE"_s, u"SP"_s, u"TO"_s};
// Stored as the item's own text (currentText), and shown again by looking that text up.
const QStringList logPatterns = {u"AAMMDDCX"_s, u"DDMMAACX"_s, u"CXAAMMDD"_s, u"CXDDMMAA"_s};
// Stored as the item's index (modeloImpressora), so the order of this list is the stored value. A
// stored index at or past the end shows no model.
const QStringList printerModels = {u"MP 20 CI"_s,   u"MP 20 MI"_s,   u"MP 20 TH"_s,
                                   u"MP 2000 CI"_s, u"MP 2000 TH"_s, u"MP 2100 TH"_s,
                                   u"MP 4000 TH"_s, u"MP 4200 TH"_s, u"MP 2500 TH"_s};

// The scrambled password is two hexadecimal digits per character plus two, in a column of 100.
constexpr int passwordLength = 49;
// One height for every page, the tallest one's: switching pages neither resizes nor moves the window.
constexpr int pageHeight = 584;
// Codes kept in INTEGER columns.
constexpr int integerDigits = 9;

// Average character width times the characters, plus a fifth, plus 12 pixels for the frame, in
// integer arithmetic. For example, an average width of 7 and 5 characters give 7*5*6/5 + 12 = 54.
int textWidth(const QWidget* widget, int characters)
{
    return widget->fontMetrics().averageCharWidth() * characters * 6 / 5 + 12;
}

// The form sizes each field by the characters it shows.
template <typename Edit> Edit* fitted(Edit* edit, int characters)
{
    // Returns the edit so that creation, sizing and assignment fit in one expression.
    edit->setFixedWidth(textWidth(edit, characters));
    return edit;
}

QLineEdit* masked(QLineEdit* edit, const QString& mask)
{
    edit->setInputMask(mask);
    // The width is the mask's length up to its ';' blank-character part. For example,
    // "99.999-999;_" gives indexOf = 10, the ten characters the field shows. Every mask passed
    // here has a ';'.
    return fitted(edit, int(mask.indexOf(u';')));
}

// The width in characters shared by every currency field of the form.
constexpr int amountCharacters = 12;

QComboBox* pickList(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    // Starts with no item chosen, so a field shows blank until showParametros selects the stored
    // value.
    combo->setCurrentIndex(-1);
    return combo;
}

// A folder or file name, with its button that opens the chooser.
SearchEdit* asPath(SearchEdit* edit, int width)
{
    // Path fields take at most 255 characters, and their width is fixed by the caller.
    edit->setMaxLength(255);
    edit->setFixedWidth(width);
    return edit;
}

QGroupBox* group(QWidget* parent, const QString& name, const QString& title)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

// A caption above its field, as the forms lay them out.
void place(QGridLayout* grid, int row, int column, const QString& label, QWidget* field, int span = 1)
{
    // Each logical row takes two grid rows, the caption above its field. For example, row 2 uses
    // grid rows 4 and 5, and a span widens both alike.
    grid->addWidget(createCaption(field->parentWidget(), label, field), 2 * row, column, 1, span);
    grid->addWidget(field, 2 * row + 1, column, 1, span, Qt::AlignLeft);
}

// Keeps only the digits, dropping the mask's punctuation. For example, "12.345-678" becomes
// "12345678", and a field holding only separators gives an empty text.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

// toLongLong fails on an empty text and on values past the qint64 range, and both give nullopt.
// For example, "" gives nullopt and "0042" gives 42.
std::optional<qint64> numberOf(const QString& digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString textOf(std::optional<qint64> number)
{
    // An unset number shows as an empty field, not as 0.
    return number ? QString::number(*number) : QString();
}

// Characters the scrambler keeps: those of Windows-1252, as every station reads the column.
class Win1252Validator : public QValidator
{
public:
    using QValidator::QValidator;
    // Any character that win1252Code rejects, or U+0000, makes the whole input Invalid, so typing
    // or pasting it is refused outright; there is no Intermediate state.
    State validate(QString& input, int&) const override
    {
        for (const QChar c : std::as_const(input)) {
            if (c.unicode() == 0 || win1252Code(c) < 0)
                return Invalid;
        }
        return Acceptable;
    }
};

std::optional<QString> chosenPath(const QString& path)
{
    // A cancelled file dialog returns an empty path; nullopt then tells the caller to leave its
    // field as it was.
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

std::optional<QString> folderDialog(QWidget* parent)
{
    return chosenPath(QFileDialog::getExistingDirectory(parent, u"Selecione a pasta:"_s));
}

} // namespace

// The chooser and ending members default to the real dialogs and to leaving the event loop with
// code 0. ImgLogotipoClick, the folder buttons, the database file button and done() call through
// these members.
TfrmCadParametrosSistema::TfrmCadParametrosSistema(Database& db, StationConfig& station,
                                                   SessionSettings& session, QWidget* parent)
    : TfrmCadPadrao(db, parent), m_station(station), m_session(session),
      m_endProgram([] { QCoreApplication::exit(0); }), m_chooseLogo([](QWidget* parent) {
          return chosenPath(QFileDialog::getOpenFileName(
              parent, u"Logotipo"_s, {}, u"Imagens (*.bmp *.jpg *.jpeg *.png *.gif *.ico);;Todos (*)"_s));
      }),
      m_chooseLogFolder(&TfrmSelecionaDiretorio::choose), m_chooseFolder(folderDialog),
      m_chooseDatabaseFile([](QWidget* parent) {
          return chosenPath(QFileDialog::getOpenFileName(parent, u"Banco de Dados"_s));
      })
{
    setObjectName(u"frmCadParametrosSistema"_s);
    setWindowTitle(u"ORV - Cadastro [Parâmetros do Sistema]"_s);
    setWindowWidth(660);
    // One record per organization: no search page, no browsing and no Cancelar. Separador1 is the
    // separator that follows Cancelar.
    setSearchPageVisible(false);
    setBrowsingVisible(false);
    BtnCancelar->hide();
    Separador1->hide();

    // The whole Cadastro content is one widget spanning every column of the base's record layout.
    recordLayout()->addWidget(createCadastroPage(), 0, 0, 1, -1);
    // The search page is hidden, so its height is given as 0. Every shown page uses the same
    // pageHeight.
    setPageHeights(pageHeight, 0);
    // These pages follow the search page, in this order, as tabs of PageControl.
    addPage(createAdicionaisPage(), u"Configurações Adicionais"_s, pageHeight);
    addPage(createProtocoloPage(), u"Banco de Dados - Protocolo"_s, pageHeight);
    addPage(createPixPage(), u"PIX"_s, pageHeight);
    // Runs only once all pages exist, since it touches their widgets. The empty code gives the
    // layout for no organization until activate loads one.
    applyOrganizationLayout({});
    // Runs only after every field has been created, so the clearing steps find all of them.
    clearAll();
}

// ---- Building ------------------------------------------------------------------------------------------

QWidget* TfrmCadParametrosSistema::createCadastroPage()
{
    auto* page = new QWidget(PnlCadastro);
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createDadosEmpresa(), 0, 0);
    layout->addWidget(createLogotipo(), 0, 1);
    // Only the data column stretches, so the logo box keeps its fixed width at the right.
    layout->setColumnStretch(0, 1);
    layout->addWidget(createContato(), 1, 0, 1, 2);
    layout->addWidget(createParametrosCalculo(), 2, 0, 1, 2);
    return page;
}

QWidget* TfrmCadParametrosSistema::createDadosEmpresa()
{
    QGroupBox* box = group(PnlCadastro, u"GrpBxDadosEmpresa"_s, u"Dados da Empresa"_s);
    // Assigned here, not through addCodeEdit, so it is bound to no column or parameter. It is
    // read-only and unfocusable because showCode alone fills it.
    EdtCodigo = fitted(createEdit(box, u"EdtCodigo"_s, {}, 3), 5);
    EdtCodigo->setReadOnly(true);
    EdtCodigo->setFocusPolicy(Qt::NoFocus);
    EdtExercicio = fitted(createDigitsEdit(box, u"EdtExercicio"_s, {}, 4), 5);
    EdtRazaoSocial = fitted(createEdit(box, u"EdtRazaoSocial"_s, {}, 50), 42);
    EdtSigla = fitted(createEdit(box, u"EdtSigla"_s, {}, 4), 5);
    MaskEdtCNPJ = masked(createEdit(box, u"MaskEdtCNPJ"_s), u"99.999.999/9999-99;_"_s);
    // The filter runs MaskEdtCNPJExit when the CNPJ field loses focus.
    MaskEdtCNPJ->installEventFilter(this);
    // Up to nine digits, so the codes fit the INTEGER columns.
    EdtCodAtividade = fitted(createDigitsEdit(box, u"EdtCodAtividade"_s, {}, integerDigits), integerDigits);
    EdtCodEmpresa = fitted(createDigitsEdit(box, u"EdtCodEmpresa"_s, {}, integerDigits), integerDigits);
    EdtCodFebraban = fitted(createDigitsEdit(box, u"EdtCodFebraban"_s, {}, 4), 5);
    // For the base, the key field is the year, not the code.
    setKeyField(EdtExercicio);

    auto* grid = new QGridLayout(box);
    place(grid, 0, 0, u"Código"_s, EdtCodigo);
    place(grid, 0, 1, u"Exercício"_s, EdtExercicio);
    place(grid, 1, 0, u"Razão Social"_s, EdtRazaoSocial, 3);
    place(grid, 1, 3, u"Sigla"_s, EdtSigla);
    place(grid, 2, 0, u"CNPJ"_s, MaskEdtCNPJ);
    place(grid, 2, 1, u"Cód. Atividade"_s, EdtCodAtividade);
    place(grid, 2, 2, u"Cód. Empresa"_s, EdtCodEmpresa);
    place(grid, 2, 3, u"Cód. Febraban"_s, EdtCodFebraban);
    // The empty column 4 takes the spare width, so the fields stay packed to the left.
    grid->setColumnStretch(4, 1);
    return box;
}

QWidget* TfrmCadParametrosSistema::createLogotipo()
{
    QGroupBox* box = group(PnlCadastro, u"PnlLogotipo"_s, u"Logotipo"_s);
    ImgLogotipo = createLabel(box, u"ImgLogotipo"_s);
    ImgLogotipo->setToolTip(u"Logotipo da Empresa"_s);
    ImgLogotipo->setFixedSize(130, 110);
    ImgLogotipo->setAlignment(Qt::AlignCenter);
    ImgLogotipo->setFrameShape(QFrame::StyledPanel);
    ImgLogotipo->setCursor(Qt::PointingHandCursor);
    // The filter turns a left click on the picture into the logo chooser.
    ImgLogotipo->installEventFilter(this);
    LimparLogotipo = new QAction(u"Limpar Logotipo"_s, ImgLogotipo);
    LimparLogotipo->setObjectName(u"LimparLogotipo"_s);
    ImgLogotipo->addAction(LimparLogotipo);
    // A right click shows the LimparLogotipo action as the picture's menu.
    ImgLogotipo->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(LimparLogotipo, &QAction::triggered, this, guarded(this, &TfrmCadParametrosSistema::clearLogo));

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(ImgLogotipo, 0, Qt::AlignCenter);
    // The box is the picture's width plus 24 pixels for its margins and frame.
    box->setFixedWidth(ImgLogotipo->width() + 24);
    return box;
}

QWidget* TfrmCadParametrosSistema::createContato()
{
    QGroupBox* box = group(PnlCadastro, u"GrpBxContato"_s, u"Contato"_s);
    EdtEndereco = fitted(createEdit(box, u"EdtEndereco"_s, {}, 40), 40);
    EdtComplemento = fitted(createEdit(box, u"EdtComplemento"_s, {}, 30), 28);
    EdtCidade = fitted(createEdit(box, u"EdtCidade"_s, {}, 25), 25);
    CbboxEstado = pickList(box, u"CbboxEstado"_s, states);
    MaskEdtCEP = masked(createEdit(box, u"MaskEdtCEP"_s), u"99.999-999;_"_s);
    MaskEdtFone = masked(createEdit(box, u"MaskEdtFone"_s), u"(99) 9999-9999;_"_s);
    EdtEmail = fitted(createEdit(box, u"EdtEmail"_s, {}, 60), 34);
    EdtHomePage = fitted(createEdit(box, u"EdtHomePage"_s, {}, 60), 34);

    auto* grid = new QGridLayout(box);
    place(grid, 0, 0, u"Endereço"_s, EdtEndereco, 2);
    place(grid, 0, 2, u"Complemento"_s, EdtComplemento, 2);
    place(grid, 1, 0, u"Cidade"_s, EdtCidade);
    place(grid, 1, 1, u"Estado"_s, CbboxEstado);
    place(grid, 1, 2, u"CEP"_s, MaskEdtCEP);
    place(grid, 1, 3, u"Fone"_s, MaskEdtFone);
    place(grid, 2, 0, u"E-mail"_s, EdtEmail, 2);
    place(grid, 2, 2, u"Home Page"_s, EdtHomePage, 2);
    return box;
}

QWidget* TfrmCadParametrosSistema::createParametrosCalculo()
{
    QGroupBox* box = group(PnlCadastro, u"GrpBxParametrosCalculo"_s, u"Parâmetros de cálculo"_s);
    CurrencyEdtPercJuros =
        fitted(createCurrencyEdit(box, u"CurrencyEdtPercJuros"_s, {}, 2), amountCharacters);
    CbboxTipoJuros = pickList(box, u"CbboxTipoJuros"_s, interestPeriods);
    CurrencyEdtPercMulta =
        fitted(createCurrencyEdit(box, u"CurrencyEdtPercMulta"_s, {}, 2), amountCharacters);
    CurrencyEdtUFAtual = fitted(createCurrencyEdit(box, u"CurrencyEdtUFAtual"_s, {}, 4), amountCharacters);
    CurrencyEdtUFAtualAgua =
        fitted(createCurrencyEdit(box, u"CurrencyEdtUFAtualAgua"_s, {}, 4), amountCharacters);

    // The group of the two radio buttons: only their checked state is read (RBMultaJurosSim), with
    // no value stored in the widgets.
    QGroupBox* fineOnInterest = group(box, u"GrpBxMultaJuros"_s, u"Multa incide sobre juros"_s);
    RBMultaJurosSim = new QRadioButton(u"Sim"_s, fineOnInterest);
    RBMultaJurosSim->setObjectName(u"RBMultaJurosSim"_s);
    RBMultaJurosNao = new QRadioButton(u"Não"_s, fineOnInterest);
    RBMultaJurosNao->setObjectName(u"RBMultaJurosNao"_s);
    // The group's minimum width is its title's width plus 24 pixels, so the title is not cut off.
    fineOnInterest->setMinimumWidth(fineOnInterest->fontMetrics().horizontalAdvance(fineOnInterest->title()) +
                                    24);
    auto* choice = new QHBoxLayout(fineOnInterest);
    choice->addWidget(RBMultaJurosSim);
    choice->addWidget(RBMultaJurosNao);

    auto* grid = new QGridLayout(box);
    place(grid, 0, 0, u"% Juros"_s, CurrencyEdtPercJuros);
    place(grid, 0, 1, u"Tipo Juros"_s, CbboxTipoJuros);
    place(grid, 0, 2, u"% Multa"_s, CurrencyEdtPercMulta);
    place(grid, 1, 0, u"U.F. Atual"_s, CurrencyEdtUFAtual);
    place(grid, 1, 1, u"UF Atual (Água)"_s, CurrencyEdtUFAtualAgua);
    // It spans grid rows 0 to 3, which are the two logical rows that place() laid out, at column
    // 3.
    grid->addWidget(fineOnInterest, 0, 3, 4, 1, Qt::AlignTop);
    grid->setColumnStretch(4, 1);
    return box;
}

QWidget* TfrmCadParametrosSistema::createSalvarLocal()
{
    // Parented on TabAdicionais, so createAdicionaisPage must create that page before it calls
    // this.
    QGroupBox* box = group(TabAdicionais, u"GrpBxSalvarLocal"_s, u"Salvar lançamentos no computador local"_s);
    RBSim = new QRadioButton(u"Sim"_s, box);
    RBSim->setObjectName(u"RBSim"_s);
    RBNao = new QRadioButton(u"Não"_s, box);
    RBNao->setObjectName(u"RBNao"_s);
    EdtDiretorio = asPath(createSearchEdit(box, u"EdtDiretorio"_s), 380);
    CbBoxMascara = pickList(box, u"CbBoxMascara"_s, logPatterns);
    LblLegenda = createLabel(box, u"LblLegenda"_s, u"DD = Dia      MM = Mês      AA = Ano      CX = Caixa"_s);
    // toggled fires on both checking and unchecking, so choosing "Não" (which unchecks RBSim) also
    // updates the enabled state.
    connect(RBSim, &QRadioButton::toggled, this,
            guarded(this, &TfrmCadParametrosSistema::salvarLocalChanged));
    const auto chooseLogFolder = [this] {
        // m_chooseLogFolder is TfrmSelecionaDiretorio::choose by default. A cancelled choice
        // leaves the field and the focus untouched.
        if (const auto folder = m_chooseLogFolder(this)) {
            EdtDiretorio->setText(*folder);
            EdtDiretorio->setFocus();
        }
    };
    connect(EdtDiretorio, &SearchEdit::buttonClicked, this, guarded(this, chooseLogFolder));

    auto* grid = new QGridLayout(box);
    grid->addWidget(RBSim, 0, 0);
    grid->addWidget(RBNao, 1, 0);
    place(grid, 0, 1, u"Diretório:"_s, EdtDiretorio);
    place(grid, 0, 2, u"Formato:"_s, CbBoxMascara);
    grid->addWidget(LblLegenda, 2, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget* TfrmCadParametrosSistema::createAdicionaisPage()
{
    TabAdicionais = new QWidget;
    TabAdicionais->setObjectName(u"TabAdicionais"_s);
    // Must come after TabAdicionais exists, because the group is parented on it.
    QWidget* salvarLocal = createSalvarLocal();

    GrpBxLotesFebraban = group(TabAdicionais, u"GrpBxLotesFebraban"_s,
                               u"Diretório padrão para salvar os lotes de pagamentos FEBRABAN"_s);
    DirectoryEdtLotesFebraban =
        asPath(createSearchEdit(GrpBxLotesFebraban, u"DirectoryEdtLotesFebraban"_s), 424);
    (new QVBoxLayout(GrpBxLotesFebraban))->addWidget(DirectoryEdtLotesFebraban);

    GrpBxPorta = group(TabAdicionais, u"GrpBxPorta"_s, u"Porta de comunicação"_s);
    // Up to 20 characters can be typed, though the field is only 8 characters wide.
    EdtPorta = fitted(createUpperCaseEdit(GrpBxPorta, u"EdtPorta"_s, {}, 20), 8);
    (new QVBoxLayout(GrpBxPorta))->addWidget(EdtPorta);

    LblTaxaHULB = createLabel(TabAdicionais, u"LblTaxaHULB"_s, u"Tarifa cobrança HULB:"_s);
    CurrencyEdtTaxaHULB =
        fitted(createCurrencyEdit(TabAdicionais, u"CurrencyEdtTaxaHULB"_s, {}, 2), amountCharacters);
    CurrencyEdtTaxaHULB->setToolTip(u"Valor da taxa para cobranças do HULB"_s);
    LblTaxaHULB->setBuddy(CurrencyEdtTaxaHULB);

    GrpBxImpressora = group(TabAdicionais, u"GrpBxImpressora"_s, u"Impressora"_s);
    CbBxModeloImpressora = pickList(GrpBxImpressora, u"CbBxModeloImpressora"_s, printerModels);
    EdtPortaP = fitted(createUpperCaseEdit(GrpBxImpressora, u"EdtPortaP"_s, {}, 20), 8);
    auto* printer = new QHBoxLayout(GrpBxImpressora);
    printer->addWidget(new QLabel(u"Modelo:"_s, GrpBxImpressora));
    printer->addWidget(CbBxModeloImpressora);
    printer->addWidget(new QLabel(u"Porta:"_s, GrpBxImpressora));
    printer->addWidget(EdtPortaP);

    GrpBxLDAM =
        group(TabAdicionais, u"GrpBxLDAM"_s, u"Diretório onde está localizado o arquivo LDAM.DBF (ORV)"_s);
    JvDirectoryEdtLDAM = asPath(createSearchEdit(GrpBxLDAM, u"JvDirectoryEdtLDAM"_s), 424);
    JvDirectoryEdtLDAM->setToolTip(
        u"Pasta onde está o arquivo LDAM.DBF (Lançamentos da Guia de Recolhimento - ORV)"_s);
    (new QVBoxLayout(GrpBxLDAM))->addWidget(JvDirectoryEdtLDAM);

    chkBXCodBarrasPago = new QCheckBox(u"Verificar se CÓDIGO DE BARRAS consta como PAGO"_s, TabAdicionais);
    chkBXCodBarrasPago->setObjectName(u"chkBXCodBarrasPago"_s);
    chkBXConferenciaCaixa = new QCheckBox(
        u"Conferir o caixa ao FECHAR o lote (contagem de cédulas, moedas e cheques)"_s, TabAdicionais);
    chkBXConferenciaCaixa->setObjectName(u"chkBXConferenciaCaixa"_s);
    chkBXConferenciaCaixa->setToolTip(
        u"Ao fechar o lote, o operador informa o dinheiro contado e a diferença é registrada"_s);
    EdtDiferencaMaximaSupervisor =
        createEdit(TabAdicionais, u"EdtDiferencaMaximaSupervisor"_s,
                   u"Acima desta diferença entre o contado e o esperado, o fechamento pede o nome e a senha de "
                   u"um supervisor; em branco, nunca pede"_s,
                   20);
    EdtIntervaloMarcos =
        createDigitsEdit(TabAdicionais, u"EdtIntervaloMarcos"_s,
                         u"De quantos em quantos minutos, com um lote aberto, a estação grava um "
                         u"marco do diário de eventos e o envia ao controle interno"_s,
                         4);
    EdtEmailControle =
        createEdit(TabAdicionais, u"EdtEmailControle"_s,
                   u"Endereço para onde vão os marcos do diário de eventos; em branco, nenhum"_s, 200);

    // One chooser per path field. Each lambda captures its own field, so a button fills only its
    // field.
    for (SearchEdit* folder : {DirectoryEdtLotesFebraban, JvDirectoryEdtLDAM}) {
        const auto chooseFolder = [this, folder] {
            if (const auto chosen = m_chooseFolder(this))
                folder->setText(*chosen);
        };
        connect(folder, &SearchEdit::buttonClicked, this, guarded(this, chooseFolder));
    }

    // The port group and the printer group share this row. applyOrganizationLayout shows exactly
    // one of the two, by the organization.
    auto* row = new QHBoxLayout;
    row->addWidget(GrpBxPorta);
    row->addWidget(LblTaxaHULB);
    row->addWidget(CurrencyEdtTaxaHULB);
    row->addWidget(GrpBxImpressora);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(TabAdicionais);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(salvarLocal);
    layout->addWidget(GrpBxLotesFebraban, 0, Qt::AlignLeft);
    layout->addLayout(row);
    layout->addWidget(GrpBxLDAM, 0, Qt::AlignLeft);
    layout->addWidget(chkBXCodBarrasPago);
    layout->addWidget(chkBXConferenciaCaixa);
    auto* checkpoints = new QGridLayout;
    // Sets a fixed width on each field and puts its label, as buddy, in column 0.
    const auto labelled = [&](int line, const QString& text, QLineEdit* edit, int width) {
        auto* label = new QLabel(text, TabAdicionais);
        label->setBuddy(edit);
        edit->setFixedWidth(width);
        checkpoints->addWidget(label, line, 0);
        checkpoints->addWidget(edit, line, 1, Qt::AlignLeft);
    };
    labelled(0, u"Intervalo dos marcos (minutos)"_s, EdtIntervaloMarcos, 60);
    labelled(1, u"E-mail do controle interno"_s, EdtEmailControle, 320);
    labelled(2, u"Diferença máxima sem supervisor"_s, EdtDiferencaMaximaSupervisor, 100);
    checkpoints->setColumnStretch(2, 1);
    layout->addLayout(checkpoints);
    layout->addStretch();
    return TabAdicionais;
}

// The treasury's PIX receiving account: without a key the counter offers no PIX.
QWidget* TfrmCadParametrosSistema::createPixPage()
{
    TabPix = new QWidget;
    TabPix->setObjectName(u"TabPix"_s);
    QStringList kinds;
    // The combo's index is what is stored (pixTipoChave), so this order of key kinds is the stored
    // value.
    for (auto kind : {pix::KeyKind::Cpf, pix::KeyKind::Cnpj, pix::KeyKind::Phone, pix::KeyKind::Email,
                      pix::KeyKind::Random})
        kinds << pix::keyKindName(kind);
    CbBxPixTipoChave = pickList(TabPix, u"CbBxPixTipoChave"_s, kinds);
    // The typing limits are the pix module's limits for the key, the name and the city.
    EdtPixChave = fitted(createEdit(TabPix, u"EdtPixChave"_s, {}, pix::KeyLimit), 40);
    EdtPixChave->setToolTip(u"CPF, CNPJ, telefone com +55, e-mail ou chave aleatória"_s);
    EdtPixNome = fitted(createEdit(TabPix, u"EdtPixNome"_s, {}, pix::NameLimit), 25);
    EdtPixNome->setToolTip(u"Gravado em maiúsculas, sem acentos nem símbolos"_s);
    EdtPixCidade = fitted(createEdit(TabPix, u"EdtPixCidade"_s, {}, pix::CityLimit), 15);
    EdtPixCidade->setToolTip(u"Gravada em maiúsculas, sem acentos nem símbolos"_s);

    auto* grid = new QGridLayout;
    const auto row = [&](int at, const QString& text, QWidget* field) {
        grid->addWidget(createCaption(TabPix, text, field), at, 0, Qt::AlignRight);
        grid->addWidget(field, at, 1, Qt::AlignLeft);
    };
    row(0, u"Tipo da chave:"_s, CbBxPixTipoChave);
    row(1, u"Chave PIX:"_s, EdtPixChave);
    row(2, u"Nome do beneficiário:"_s, EdtPixNome);
    row(3, u"Cidade:"_s, EdtPixCidade);
    grid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(TabPix);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(u"Sem chave PIX, o caixa não oferece o pagamento por PIX."_s, TabPix));
    layout->addStretch();
    return TabPix;
}

QWidget* TfrmCadParametrosSistema::createProtocoloPage()
{
    TabProtocolo = new QWidget;
    TabProtocolo->setObjectName(u"TabProtocolo"_s);
    // Index 0 is Local and 1 is Remoto. typedParametros stores remote only for index 1, so no
    // selection counts as local.
    CbBxProtocolo = pickList(TabProtocolo, u"CbBxProtocolo"_s, {u"Local"_s, u"Remoto"_s});
    EdtIP = fitted(createEdit(TabProtocolo, u"EdtIP"_s, {}, 100), 30);
    EdtPortaProt = fitted(createDigitsEdit(TabProtocolo, u"EdtPortaProt"_s, {}, 5), 5);
    FilenameEdtBD = asPath(createSearchEdit(TabProtocolo, u"FilenameEdtBD"_s), 424);
    EdtUsuario = fitted(createEdit(TabProtocolo, u"EdtUsuario"_s, {}, 60), 30);
    EdtSenha = fitted(createEdit(TabProtocolo, u"EdtSenha"_s, {}, passwordLength), 30);
    EdtSenha->setEchoMode(QLineEdit::Password);
    EdtSenha->setStyleSheet(u"lineedit-password-character: 42"_s); // '*', not the style's dot
    // Refuses any password character outside Windows-1252.
    EdtSenha->setValidator(new Win1252Validator(EdtSenha));
    BtnTestarConexao =
        createButton(TabProtocolo, u"BtnTestarConexao"_s, u"Testar conexão"_s, {}, ButtonEnter::Never);
    connect(BtnTestarConexao, &QPushButton::clicked, this,
            guarded(this, &TfrmCadParametrosSistema::BtnTestarConexaoClick));
    // Shows or hides the server fields as the protocol changes.
    connect(CbBxProtocolo, &QComboBox::currentIndexChanged, this,
            guarded(this, &TfrmCadParametrosSistema::protocolKindChanged));
    const auto chooseDatabaseFile = [this] {
        if (const auto file = m_chooseDatabaseFile(this))
            FilenameEdtBD->setText(*file);
    };
    connect(FilenameEdtBD, &SearchEdit::buttonClicked, this, guarded(this, chooseDatabaseFile));

    auto* grid = new QGridLayout;
    const auto row = [&](int at, const QString& text, QWidget* field) {
        QLabel* label = createCaption(TabProtocolo, text, field);
        grid->addWidget(label, at, 0, Qt::AlignRight);
        grid->addWidget(field, at, 1, Qt::AlignLeft);
        return label;
    };
    row(0, u"Protocolo de Conexão:"_s, CbBxProtocolo);
    LblIP = row(1, u"IP ou Nome do Servidor:"_s, EdtIP);
    // The port field and its "Padrão: 3050" hint share one row widget. protocolKindChanged hides
    // that widget along with its parts.
    auto* portRow = new QWidget(TabProtocolo);
    LblPadrao = createLabel(portRow, u"LblPadrao"_s, u"Padrão: 3050"_s);
    EdtPortaProt->setParent(portRow);
    auto* port = new QHBoxLayout(portRow);
    port->setContentsMargins(0, 0, 0, 0);
    port->addWidget(EdtPortaProt);
    port->addWidget(LblPadrao);
    port->addStretch();
    // The labels of the server and the port are kept, so that protocolKindChanged can hide them.
    LblPortaProt = row(2, u"Porta:"_s, portRow);
    row(3, u"Banco de Dados:"_s, FilenameEdtBD);
    row(4, u"Usuário:"_s, EdtUsuario);
    row(5, u"Senha:"_s, EdtSenha);
    grid->addWidget(BtnTestarConexao, 6, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(TabProtocolo);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(grid);
    layout->addStretch();
    return TabProtocolo;
}

// Organization(orgCode) decides what the page shows: the protocol tab, the HULB tariff, the LDAM
// folder, and the printer-model group or the plain port group.
void TfrmCadParametrosSistema::applyOrganizationLayout(const QString& orgCode)
{
    const Organization org(orgCode);
    const bool printerModel = org.choosesPrinterModel();
    PageControl->setTabVisible(PageControl->indexOf(TabProtocolo), org.hasProtocolDatabase());
    LblTaxaHULB->setVisible(org.collectsHulbTariffs());
    CurrencyEdtTaxaHULB->setVisible(org.collectsHulbTariffs());
    GrpBxImpressora->setVisible(printerModel);
    GrpBxPorta->setVisible(!printerModel);
    GrpBxLDAM->setVisible(org.hasLdamFolder());
    // When the printer group shows, the FEBRABAN folder widens to 559 pixels (its box to 600);
    // otherwise it is 424 pixels (box 461).
    DirectoryEdtLotesFebraban->setFixedWidth(printerModel ? 559 : 424);
    GrpBxLotesFebraban->setFixedWidth(printerModel ? 600 : 461);
}

// ---- Fields and record -----------------------------------------------------------------------------------

void TfrmCadParametrosSistema::showCode(int codigo)
{
    // m_codigo is the row's code that Excluir deletes and typedParametros carries. A code of 0 or
    // less shows an empty field.
    m_codigo = codigo;
    EdtCodigo->setText(codigo > 0 ? padZeros(QString::number(codigo), 3) : QString());
}

void TfrmCadParametrosSistema::showParametros(const ParametrosSistema& p)
{
    // A year that is not set shows an empty field.
    EdtExercicio->setText(p.ano ? QString::number(*p.ano) : QString());
    EdtRazaoSocial->setText(p.razao);
    EdtSigla->setText(p.sigla);
    MaskEdtCNPJ->setText(p.cnpj);
    EdtCodAtividade->setText(textOf(p.atividade));
    EdtCodEmpresa->setText(textOf(p.empresa));
    EdtCodFebraban->setText(p.codFebraban);
    EdtEndereco->setText(p.endereco);
    EdtComplemento->setText(p.complemento);
    EdtCidade->setText(p.cidade);
    // A UF that is not in the list gives -1, which shows no item.
    CbboxEstado->setCurrentIndex(int(states.indexOf(p.uf)));
    MaskEdtCEP->setText(p.cep);
    MaskEdtFone->setText(p.fone);
    EdtEmail->setText(p.email);
    EdtHomePage->setText(p.homePage);
    // showAmount records each amount as shown, so amountOf can return it unrounded.
    showAmount(CurrencyEdtPercJuros, p.juros);
    // A letter that is not in the list gives -1, which shows no interest type.
    CbboxTipoJuros->setCurrentIndex(int(interestLetters.indexOf(p.tipoJuros)));
    showAmount(CurrencyEdtPercMulta, p.multa);
    showAmount(CurrencyEdtUFAtual, p.ufAtual);
    showAmount(CurrencyEdtUFAtualAgua, p.ufAgua);
    (p.multaJuros ? RBMultaJurosSim : RBMultaJurosNao)->setChecked(true);

    (p.salvarLocal ? RBSim : RBNao)->setChecked(true);
    // setChecked on a button already checked emits no toggled signal, so the enabled states are
    // set here whichever radio was checked before.
    salvarLocalChanged();
    EdtDiretorio->setText(p.dirArquivoSalvar);
    CbBoxMascara->setCurrentIndex(int(logPatterns.indexOf(p.mascaraSalvar)));
    DirectoryEdtLotesFebraban->setText(p.pathFebraban);
    (Organization(m_orgCode).choosesPrinterModel() ? EdtPortaP : EdtPorta)->setText(p.porta);
    showAmount(CurrencyEdtTaxaHULB, p.taxaHulb);
    // An index past the list shows no model.
    CbBxModeloImpressora->setCurrentIndex(p.modeloImpressora < printerModels.size() ? p.modeloImpressora
                                                                                    : -1);
    JvDirectoryEdtLDAM->setText(p.dirLdam);
    chkBXCodBarrasPago->setChecked(p.codBarrasPago);
    chkBXConferenciaCaixa->setChecked(p.conferirCaixa);
    EdtIntervaloMarcos->setText(QString::number(p.intervaloMarcos));
    EdtDiferencaMaximaSupervisor->setText(p.diferencaMaximaSupervisor);
    EdtEmailControle->setText(p.emailControle);
    CbBxPixTipoChave->setCurrentIndex(p.pixTipoChave);
    EdtPixChave->setText(p.pixChave);
    EdtPixNome->setText(p.pixNome);
    EdtPixCidade->setText(p.pixCidade);

    // setCurrentIndex emits only when the index changes, so protocolKindChanged is called directly
    // to match the server fields to the protocol.
    CbBxProtocolo->setCurrentIndex(p.isLocalProtocol() ? 0 : 1);
    protocolKindChanged();
    // A local protocol leaves the hidden server fields as a new record has them.
    EdtIP->setText(p.isLocalProtocol() ? QString() : p.protIp);
    // "3050" matches the LblPadrao hint.
    EdtPortaProt->setText(p.isLocalProtocol() ? u"3050"_s : p.protPorta);
    FilenameEdtBD->setText(p.protBd);
    EdtUsuario->setText(p.protUsuario);
    EdtSenha->setText(p.protSenha);
}

// The typed values as a ParametrosSistema, the code coming from m_codigo rather than from a field.
ParametrosSistema TfrmCadParametrosSistema::typedParametros() const
{
    ParametrosSistema p;
    p.codigo = m_codigo;
    // The year is set only when it parses; a year that is not set stays empty.
    if (const auto ano = numberOf(EdtExercicio->text()))
        p.ano = int(*ano);
    p.razao = EdtRazaoSocial->text();
    p.sigla = EdtSigla->text();
    // CNPJ and CEP are stored as digits only, with no mask punctuation.
    p.cnpj = digitsOf(MaskEdtCNPJ->text());
    p.atividade = numberOf(EdtCodAtividade->text());
    p.empresa = numberOf(EdtCodEmpresa->text());
    p.codFebraban = EdtCodFebraban->text();
    p.logotipo = m_logoPath;
    p.endereco = EdtEndereco->text();
    p.complemento = EdtComplemento->text();
    p.cidade = EdtCidade->text();
    p.uf = CbboxEstado->currentText();
    p.cep = digitsOf(MaskEdtCEP->text());
    // The phone keeps its masked text, but a phone with no digit typed is stored empty instead of
    // as the mask's punctuation.
    p.fone = digitsOf(MaskEdtFone->text()).isEmpty() ? QString() : MaskEdtFone->text();
    p.email = EdtEmail->text();
    p.homePage = EdtHomePage->text();
    p.juros = amountOf(CurrencyEdtPercJuros);
    // value(-1) returns an empty text, so an interest type that is not chosen is stored empty.
    p.tipoJuros = interestLetters.value(CbboxTipoJuros->currentIndex());
    p.multa = amountOf(CurrencyEdtPercMulta);
    p.ufAtual = amountOf(CurrencyEdtUFAtual);
    p.ufAgua = amountOf(CurrencyEdtUFAtualAgua);
    p.multaJuros = RBMultaJurosSim->isChecked();

    p.salvarLocal = RBSim->isChecked();
    p.dirArquivoSalvar = EdtDiretorio->text();
    p.mascaraSalvar = CbBoxMascara->currentText();
    p.pathFebraban = DirectoryEdtLotesFebraban->text();
    // The port comes from whichever port field applyOrganizationLayout shows for this
    // organization.
    p.porta = (Organization(m_orgCode).choosesPrinterModel() ? EdtPortaP : EdtPorta)->text();
    p.taxaHulb = amountOf(CurrencyEdtTaxaHULB);
    p.modeloImpressora = CbBxModeloImpressora->currentIndex();
    p.dirLdam = JvDirectoryEdtLDAM->text();
    p.codBarrasPago = chkBXCodBarrasPago->isChecked();
    p.conferirCaixa = chkBXConferenciaCaixa->isChecked();
    // An empty or unparsable interval is stored as 0.
    p.intervaloMarcos = int(numberOf(EdtIntervaloMarcos->text()).value_or(0));
    p.emailControle = EdtEmailControle->text();
    p.diferencaMaximaSupervisor = EdtDiferencaMaximaSupervisor->text();
    p.pixTipoChave = CbBxPixTipoChave->currentIndex();
    p.pixChave = EdtPixChave->text();
    p.pixNome = EdtPixNome->text();
    p.pixCidade = EdtPixCidade->text();

    // Index 1 alone means remote; Local and no selection both store protocolLocal.
    p.protocolo = CbBxProtocolo->currentIndex() == 1 ? protocolRemote : protocolLocal;
    p.protIp = EdtIP->text();
    p.protPorta = EdtPortaProt->text();
    p.protBd = FilenameEdtBD->text();
    p.protUsuario = EdtUsuario->text();
    p.protSenha = EdtSenha->text();
    return p;
}

void TfrmCadParametrosSistema::showAmount(CurrencyEdit* edit, Money value)
{
    edit->setValue(value);
    // The amount as stored, kept per field for amountOf to compare against.
    m_shownAmounts.insert(edit, value);
}

Money TfrmCadParametrosSistema::amountOf(CurrencyEdit* edit) const
{
    const Money typed = edit->value();
    const auto shown = m_shownAmounts.constFind(edit);
    if (shown != m_shownAmounts.cend() && shown->rounded(edit->decimals()) == typed)
        return *shown;
    return typed;
}

void TfrmCadParametrosSistema::showLogo(const QString& path)
{
    // A file that is no readable picture leaves the path and the shown picture as they were.
    const QPixmap picture(path);
    if (picture.isNull())
        return;
    m_logoPath = path;
    // Scaled into the label minus 4 pixels each way for its frame, keeping the aspect ratio.
    ImgLogotipo->setPixmap(
        picture.scaled(ImgLogotipo->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    LimparLogotipo->setEnabled(true);
}

void TfrmCadParametrosSistema::clearLogo()
{
    m_logoPath.clear();
    ImgLogotipo->clear();
    LimparLogotipo->setEnabled(false);
}

// ---- Register steps ------------------------------------------------------------------------------------

void TfrmCadParametrosSistema::activate()
{
    // The loading runs before any field is touched. With no row, m_orgCode is empty and the form
    // is laid out and filled as for no organization.
    showRecordPage();
    const auto loaded = ParametrosSistema::load(db(), m_station, m_session.orgCode);
    m_orgCode = loaded ? m_session.orgCode : QString();
    // The layout is set before the fields are filled, because clearFields and showParametros pick
    // the port field through m_orgCode.
    applyOrganizationLayout(m_orgCode);
    clearAll();
    if (loaded) {
        showCode(loaded->codigo);
        showParametros(*loaded);
        // The stored path is kept even when it shows nothing: the drive may only be missing for now, and
        // a file that is no picture is the user's to replace.
        m_logoPath = loaded->logotipo;
        // A path that exists but is no picture leaves the frame empty without a message, because
        // showLogo returns early.
        if (!loaded->logotipo.isEmpty() && QFileInfo::exists(loaded->logotipo))
            showLogo(loaded->logotipo);
        else if (!loaded->logotipo.isEmpty())
            showMessage(this, u"Não foi encontrado o logotipo em: \r"_s + loaded->logotipo, MsgIcon::Error);
    }
    // The record-loaded state when a row was found, and the new-record state when none was.
    setRecordState(loaded ? RecordState::RecordLoaded : RecordState::NewRecord);
    EdtExercicio->setFocus();
}

void TfrmCadParametrosSistema::clearFields()
{
    // Clears the amounts of the previous record before showParametros records the new ones.
    m_shownAmounts.clear();
    // Without an organization row the form still shows this station's port and folder, so that a first save
    // keeps them instead of emptying them in caixa.ini.
    showParametros(ParametrosSistema::fromStation(m_station, m_orgCode));
    clearLogo();
}

void TfrmCadParametrosSistema::clearKey()
{
    // The code goes back to 0, so m_codigo no longer names a row.
    showCode(0);
}

// Replaces the base's Gravar entirely. Validation runs before anything is written, and refuse
// shows the failure and focuses the field it names.
void TfrmCadParametrosSistema::BtnGravarClick()
{
    showRecordPage();
    const ParametrosSistema p = typedParametros();
    if (refuse(p.validate()))
        return;
    int code = 0;
    {
        // The row, the count, checkpoint and PIX settings are stored together or not at all.
        WriteScope scope(db());
        // insert returns the new row's code, which the screen shows only after the commit.
        code = p.insert(db());
        p.writeCountSetting(db());
        p.writeCheckpointSettings(db());
        p.writePixSettings(db());
        scope.commit();
    }
    showCode(code);
    setRecordState(RecordState::RecordLoaded);
    // The station's settings are written only after the database has accepted the row.
    p.writeStation(m_station, m_orgCode);
    showMessage(this, u"Registro inserido com sucesso!"_s, MsgIcon::Information);
    afterSave();
}

void TfrmCadParametrosSistema::BtnAlterarClick()
{
    showRecordPage();
    // The question comes before validation, so answering "No" checks nothing and changes nothing.
    if (!ask(this, u"Confirma a alteração do registro?"_s))
        return;
    const ParametrosSistema p = typedParametros();
    if (refuse(p.validate()))
        return;
    bool updated = false;
    {
        // The row, the count, checkpoint and PIX settings are stored together or not at all.
        WriteScope scope(db());
        // false when no row had the code any more. In that case none of the settings are written,
        // and the commit has nothing to store.
        updated = p.update(db());
        if (updated) {
            p.writeCountSetting(db());
            p.writeCheckpointSettings(db());
            p.writePixSettings(db());
        }
        scope.commit();
    }
    if (!updated) {
        // Another station removed the row while this one showed it: saying "changed" would be false.
        showMessage(this, recordGoneMessage, MsgIcon::Error);
        return;
    }
    p.writeStation(m_station, m_orgCode);
    showMessage(this, u"Registro alterado com sucesso!"_s, MsgIcon::Information);
    afterSave();
    // A successful change closes the window, which then goes through done(). Gravar, by contrast,
    // leaves the window open.
    accept();
}

void TfrmCadParametrosSistema::BtnExcluirClick()
{
    showRecordPage();
    if (!ask(this, u"Deseja realmente excluir este registro?\r\rATENÇÃO: É necessário cadastrar os dados da "
                   u"empresa\r                  para utilizar o sistema."_s))
        return;
    // Runs through db().exec rather than the base's write(), and the form is cleared whether or
    // not a row matched.
    db().exec(u"DELETE FROM controle WHERE ct_codigo = :p_codigo"_s, {{"p_codigo", m_codigo}});
    // clearAll brings back the station's defaults through clearFields, as for a new record.
    clearAll();
    setRecordState(RecordState::NewRecord);
    EdtExercicio->setFocus();
}

void TfrmCadParametrosSistema::BtnTestarConexaoClick()
{
    // Tests the typed connection values, not the stored ones.
    const ParametrosSistema p = typedParametros();
    if (refuse(p.validateProtocolTest()))
        return;
    std::optional<QString> error;
    {
        // The busy cursor lives only in this block, so it is restored before any message shows.
        const BusyCursor busy;
        error = tryProtocolConnection(p);
    }
    if (error)
        showMessage(this,
                    u"Não foi possível conectar ao banco de dados.\r\rOcorreu o seguinte erro: \r"_s + *error,
                    MsgIcon::Error);
    else
        showMessage(this, u"Conexão efetuada com sucesso!"_s, MsgIcon::Information, u"Informação"_s);
}

void TfrmCadParametrosSistema::done(int result)
{
    // Every close runs through done (accept, reject). Closing with no organization row ends the
    // program. QCoreApplication::exit only tells the event loop to stop, so the dialog still
    // closes below.
    if (!organizationRow(db())) {
        showMessage(this, u"Não há empresa cadastrada. O sistema será finalizado."_s, MsgIcon::Error);
        // The ending is skipped when m_endProgram holds no function.
        if (m_endProgram)
            m_endProgram();
    }
    TfrmCadPadrao::done(result);
}

void TfrmCadParametrosSistema::afterSave()
{
    // m_saved hears of the save only when the refresh returns a company name and a handler is set.
    const auto companyName = refreshSessionSettings(db(), m_station, m_session);
    if (companyName && m_saved)
        m_saved(*companyName);
}

// ---- Events ----------------------------------------------------------------------------------------------

bool TfrmCadParametrosSistema::eventFilter(QObject* watched, QEvent* event)
{
    // The left button is released on the picture: it opens the logo chooser.
    if (watched == ImgLogotipo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        ImgLogotipoClick();
    if (watched == MaskEdtCNPJ && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus leaving for another window or a popup is ignored. This includes the question box
        // that MaskEdtCNPJExit itself opens, so the check does not run again while it is asked.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            MaskEdtCNPJExit();
    }
    // Every event goes on to the base's filter, and the base's answer is returned, so the widgets
    // still receive the event.
    return TfrmCadPadrao::eventFilter(watched, event);
}

void TfrmCadParametrosSistema::ImgLogotipoClick()
{
    if (const auto file = m_chooseLogo(this))
        showLogo(*file);
}

void TfrmCadParametrosSistema::MaskEdtCNPJExit()
{
    const QString cnpj = digitsOf(MaskEdtCNPJ->text());
    // An empty CNPJ or a valid one passes silently. An invalid one asks, and the focus goes back
    // to the field only when the user declines to go on.
    if (cnpj.isEmpty() || validateCnpj(cnpj))
        return;
    if (!ask(this, u"O CNPJ digitado é inválido. Deseja continuar?"_s))
        MaskEdtCNPJ->setFocus();
}

void TfrmCadParametrosSistema::salvarLocalChanged()
{
    const bool on = RBSim->isChecked();
    EdtDiretorio->setEnabled(on);
    CbBoxMascara->setEnabled(on);
    LblLegenda->setEnabled(on);
    // The focus moves only while the Additional page is shown. When showParametros calls this
    // during loading on another page, the focus stays where it is.
    if (on && PageControl->currentWidget() == TabAdicionais)
        EdtDiretorio->setFocus();
}

void TfrmCadParametrosSistema::protocolKindChanged()
{
    const bool remote = CbBxProtocolo->currentIndex() == 1;
    // EdtPortaProt's parent is the port row that createProtocoloPage built, so the row, the field
    // and its hint hide together.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             LblIP, EdtIP, LblPortaProt, EdtPortaProt->parentWidget(), EdtPortaProt, LblPadrao})
        widget->setVisible(remote);
}

// true when there was a failure: its message is shown, and the focus goes to the field it names,
// on that field's page.
bool TfrmCadParametrosSistema::refuse(const std::optional<ParametroFailure>& failure)
{
    if (!failure)
        return false;
    showMessage(this, failure->message, MsgIcon::Error);
    focusOnItsPage(fieldOf(failure->field));
    return true;
}

// Maps a failure's field to its widget. Any value the switch does not list falls back to the year
// field.
QWidget* TfrmCadParametrosSistema::fieldOf(ParametroField field) const
{
    switch (field) {
    case ParametroField::Exercicio:
        return EdtExercicio;
    case ParametroField::RazaoSocial:
        return EdtRazaoSocial;
    case ParametroField::Sigla:
        return EdtSigla;
    case ParametroField::CodFebraban:
        return EdtCodFebraban;
    case ParametroField::Diretorio:
        return EdtDiretorio;
    case ParametroField::Mascara:
        return CbBoxMascara;
    case ParametroField::ProtocoloServidor:
        return EdtIP;
    case ParametroField::ProtocoloBanco:
        return FilenameEdtBD;
    case ParametroField::ProtocoloUsuario:
        return EdtUsuario;
    case ParametroField::ProtocoloSenha:
        return EdtSenha;
    case ParametroField::PixTipoChave:
        return CbBxPixTipoChave;
    case ParametroField::PixChave:
        return EdtPixChave;
    case ParametroField::PixNome:
        return EdtPixNome;
    case ParametroField::PixCidade:
        return EdtPixCidade;
    case ParametroField::IntervaloMarcos:
        return EdtIntervaloMarcos;
    case ParametroField::EmailControle:
        return EdtEmailControle;
    case ParametroField::DiferencaMaximaSupervisor:
        return EdtDiferencaMaximaSupervisor;
    }
    return EdtExercicio;
}

void TfrmCadParametrosSistema::focusOnItsPage(QWidget* field)
{
    // Selects the tab whose page contains the field, so a failure on a hidden page is brought into
    // view before the field takes the focus.
    for (int i = 0; i < PageControl->count(); ++i) {
        if (PageControl->widget(i)->isAncestorOf(field))
            PageControl->setCurrentIndex(i);
    }
    field->setFocus();
}

} // namespace orv
