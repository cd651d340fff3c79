/*
 * Builds the dialog that collects the parameters of a payments batch file, looks up desk and
 * operator codes as the user leaves their fields, and hands a BatchFileRequest to
 * GeradorLoteFebraban. The boolean given to BatchFileWindow picks between two layouts. Without it
 * the registrations check box appears; with it a content choice appears and the file-kind buttons
 * move to the end of the tab order. An application-wide event filter tracks which field the focus
 * entered, starts a code lookup when the user leaves that field and fills the output path on
 * entering it. m_generating suspends both while a file is being written.
 */
#include "febraban/UGeraLotesFebraban.h"

#include "common/Clock.h"
#include "data/Database.h"
#include "data/Organization.h"
#include "data/SessionSettings.h"
#include "registers/RegisterWindows.h"
#include "registers/UBuscaCaixa.h"
#include "registers/UBuscaOperador.h"
#include "registers/USelecionaDiretorio.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

using namespace orv::febraban;

namespace {

// The user moved on; a message box or a menu taking the focus for a moment is not leaving the field.
bool leftByUser(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // ActiveWindowFocusReason covers another window, such as a message box, becoming active, and
    // PopupFocusReason a menu opening. Every other reason, such as Tab, a click or a shortcut,
    // counts as leaving.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

QLabel* nameLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(260);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAutoFillBackground(true);
    QPalette grey = label->palette();
    // The grey panel background makes the label read as a display beside the code, not as a field
    // to type in.
    grey.setColor(QPalette::Window, QColor(212, 208, 200));
    label->setPalette(grey);
    makeBold(label);
    return label;
}

SearchEdit* codeEdit(QWidget* parent, const char* name, const QString& hint)
{
    auto* edit = new SearchEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(hint);
    edit->setMaxLength(9); // an integer code
    edit->setFixedWidth(90);
    // Digits only, nine at most, so the value always fits in an int and a qint64 when converted
    // later.
    acceptDigitsOnly(edit);
    return edit;
}

QString dayMonthYear(QDate date)
{
    // The pattern gives a two-digit day, a two-digit month and a four-digit year with no
    // separators. This is the stem of every default file name.
    return date.toString(QStringLiteral("ddMMyyyy"));
}

} // namespace

// createLayout has to run before setTabOrderOfControls and connectHandlers, because both use the
// widgets it creates.
BatchFileWindow::BatchFileWindow(bool variant, Database& db, const SessionSettings& session,
                                 const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_variant(variant), m_db(db), m_session(session), m_programFolder(programFolder)
{
    setWindowTitle(QStringLiteral("ORV - Lotes de Pagamentos"));
    // Only a title bar, system menu and close button: no minimize or maximize hints are given.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    setTabOrderOfControls();
    connectHandlers();
    installKeyRules(this);
    // After the key rules, so that this window sees its keys and focus changes first.
    qApp->installEventFilter(this);
    // The check box exists only without the variant, so only then does it get the organization's
    // default, once createLayout has made it.
    if (ChkBxMvtoTipoR)
        ChkBxMvtoTipoR->setChecked(Organization(session.orgCode).includesRegistrationsByDefault());
}

void BatchFileWindow::createLayout()
{
    GrpBxTipoArquivo = new QGroupBox(QStringLiteral("Tipo de arquivo"), this);
    GrpBxTipoArquivo->setObjectName(QStringLiteral("GrpBxTipoArquivo"));
    RBIndividual = new QRadioButton(QStringLiteral("Individual"), GrpBxTipoArquivo);
    RBIndividual->setObjectName(QStringLiteral("RBIndividual"));
    // Individual is the starting kind, which matches the code fields starting enabled.
    RBIndividual->setChecked(true);
    RBUnificado = new QRadioButton(QStringLiteral("Unificado"), GrpBxTipoArquivo);
    RBUnificado->setObjectName(QStringLiteral("RBUnificado"));
    auto* kindLayout = new QHBoxLayout(GrpBxTipoArquivo);
    kindLayout->addWidget(RBIndividual);
    kindLayout->addWidget(RBUnificado);
    kindLayout->addStretch();

    GroupBoxParametros = new QGroupBox(QStringLiteral("Parâmetros"), this);
    GroupBoxParametros->setObjectName(QStringLiteral("GroupBoxParametros"));
    CbEdtCaixa = codeEdit(GroupBoxParametros, "CbEdtCaixa", QStringLiteral("Código do Caixa"));
    CbEdtOperador = codeEdit(GroupBoxParametros, "CbEdtOperador", QStringLiteral("Código do Operador"));
    LblNomeCaixa = nameLabel(GroupBoxParametros, "LblNomeCaixa");
    LblNomeOperador = nameLabel(GroupBoxParametros, "LblNomeOperador");
    DateEdtData = new DateEdit(GroupBoxParametros);
    DateEdtData->setObjectName(QStringLiteral("DateEdtData"));
    DateEdtData->setToolTip(QStringLiteral("Data"));
    DateEdtData->setFixedWidth(110);
    auto* parameters = new QGridLayout(GroupBoxParametros);
    const auto addRow = [&](int row, const QString& caption, QWidget* field, QWidget* name) {
        auto* label = new QLabel(caption, GroupBoxParametros);
        label->setBuddy(field);
        parameters->addWidget(label, row, 0);
        parameters->addWidget(field, row, 1);
        // The date row is the only row that passes no name label.
        if (name)
            parameters->addWidget(name, row, 2);
    };
    addRow(0, QStringLiteral("Caixa:"), CbEdtCaixa, LblNomeCaixa);
    addRow(1, QStringLiteral("Operador:"), CbEdtOperador, LblNomeOperador);
    addRow(2, QStringLiteral("Data:"), DateEdtData, nullptr);
    parameters->setColumnStretch(2, 1);
    // The registrations check box belongs to the form without the variant only.
    if (!m_variant) {
        ChkBxMvtoTipoR =
            new QCheckBox(QStringLiteral("Incluir movto tipo 'R - Registro (Entrada)'"), GroupBoxParametros);
        ChkBxMvtoTipoR->setObjectName(QStringLiteral("ChkBxMvtoTipoR"));
        parameters->addWidget(ChkBxMvtoTipoR, 3, 0, 1, 3);
    }

    // Only the variant offers the choice of file content.
    if (m_variant) {
        GrpBxConteudo = new QGroupBox(QStringLiteral("Conteúdo do arquivo a ser gerado"), this);
        GrpBxConteudo->setObjectName(QStringLiteral("GrpBxConteudo"));
        RBCompleto = new QRadioButton(QStringLiteral("Completo"), GrpBxConteudo);
        RBCompleto->setObjectName(QStringLiteral("RBCompleto"));
        RBCompleto->setChecked(true);
        RBSomenteEmpresa = new QRadioButton(QStringLiteral("Somente lançamentos da empresa"), GrpBxConteudo);
        RBSomenteEmpresa->setObjectName(QStringLiteral("RBSomenteEmpresa"));
        LblProtocolo =
            new QLabel(QStringLiteral("( Não incluído lançamentos do HULB\n  e Protocolo )"), GrpBxConteudo);
        LblProtocolo->setObjectName(QStringLiteral("LblProtocolo"));
        QPalette red = LblProtocolo->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        LblProtocolo->setPalette(red);
        QFont small = LblProtocolo->font();
        // The red note is drawn at 0.85 of the label's normal point size.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        LblProtocolo->setFont(small);
        auto* content = new QGridLayout(GrpBxConteudo);
        content->addWidget(RBCompleto, 0, 0);
        content->addWidget(RBSomenteEmpresa, 1, 0);
        content->addWidget(LblProtocolo, 1, 1);
        content->setColumnStretch(2, 1);
    }

    GroupBoxPath = new QGroupBox(QStringLiteral("Caminho/Nome do arquivo de saída"), this);
    GroupBoxPath->setObjectName(QStringLiteral("GroupBoxPath"));
    EdtPath = new QLineEdit(GroupBoxPath);
    EdtPath->setObjectName(QStringLiteral("EdtPath"));
    EdtPath->setToolTip(QStringLiteral("Caminho/Nome do arquivo a ser gerado"));
    EdtPath->setMinimumWidth(420);
    SPBtnSelecionaDir = new QToolButton(GroupBoxPath);
    SPBtnSelecionaDir->setObjectName(QStringLiteral("SPBtnSelecionaDir"));
    SPBtnSelecionaDir->setText(QStringLiteral("..."));
    auto* path = new QHBoxLayout(GroupBoxPath);
    path->addWidget(EdtPath, 1);
    path->addWidget(SPBtnSelecionaDir);

    PrgBarGeracao = new QProgressBar(this);
    PrgBarGeracao->setObjectName(QStringLiteral("PrgBarGeracao"));
    PrgBarGeracao->setRange(0, 0); // the size of a day is known only once it is read
    PrgBarGeracao->setTextVisible(false);
    // The progress bar is shown only while BtnGerarClick is generating.
    PrgBarGeracao->setVisible(false);

    BtnGerar = createButton(this, QStringLiteral("BtnGerar"), QStringLiteral("&Gerar arquivo"),
                            QStringLiteral("Gerar Arquivo de Pagamentos"));
    BtnFechar = createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("&Fechar"),
                             QStringLiteral("Fechar Janela"));
    // Without auto-default, Enter in a field does not fire Generate or Close through the dialog's
    // default button.
    for (QPushButton* button : {BtnGerar, BtnFechar})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrgBarGeracao, 1);
    buttons->addStretch();
    buttons->addWidget(BtnGerar);
    buttons->addWidget(BtnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GrpBxTipoArquivo);
    layout->addWidget(GroupBoxParametros);
    // The content group is added only when the variant created it.
    if (GrpBxConteudo)
        layout->addWidget(GrpBxConteudo);
    layout->addWidget(GroupBoxPath);
    layout->addLayout(buttons);
}

void BatchFileWindow::setTabOrderOfControls()
{
    QList<QWidget*> order;
    // Without the variant, the file kind leads the tab order.
    if (!m_variant)
        order << RBIndividual << RBUnificado;
    order << CbEdtCaixa << CbEdtOperador << DateEdtData;
    if (ChkBxMvtoTipoR)
        order << ChkBxMvtoTipoR;
    if (m_variant)
        order << RBCompleto << RBSomenteEmpresa;
    order << EdtPath << SPBtnSelecionaDir << BtnGerar << BtnFechar;
    // The variant's kind of file comes last.
    if (m_variant)
        order << RBIndividual << RBUnificado;
    // Each pair links one widget to the next, so the list is the whole tab chain. Optional widgets
    // are added only when they exist.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void BatchFileWindow::connectHandlers()
{
    // clicked fires only on user action, so setIndividual runs when the user picks a kind and not
    // on a programmatic setChecked.
    connect(RBIndividual, &QRadioButton::clicked, this, guarded(this, [this] { setIndividual(true); }));
    connect(RBUnificado, &QRadioButton::clicked, this, guarded(this, [this] { setIndividual(false); }));
    connect(CbEdtCaixa, &SearchEdit::buttonClicked, this, guarded(this, [this] { openSearch(CbEdtCaixa); }));
    connect(CbEdtOperador, &SearchEdit::buttonClicked, this,
            guarded(this, [this] { openSearch(CbEdtOperador); }));
    connect(SPBtnSelecionaDir, &QToolButton::clicked, this,
            guarded(this, &BatchFileWindow::SPBtnSelecionaDirClick));
    connect(BtnGerar, &QPushButton::clicked, this, guarded(this, &BatchFileWindow::BtnGerarClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &QWidget::close));
}

void BatchFileWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. Only the program's own show resets the date to today and focuses the desk code.
    if (event->spontaneous())
        return;
    DateEdtData->setDate(Clock::today());
    CbEdtCaixa->setFocus();
}

bool BatchFileWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees events for the whole application, so events for widgets of other windows
    // pass straight on.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        // Enter does nothing on the variant's kind of file.
        if (m_variant && (watched == RBIndividual || watched == RBUnificado) && isEnterPress(event))
            return true;
        break;
    case QEvent::FocusIn:
        // Recording the field on FocusIn means a FocusOut counts only once the focus has really
        // arrived there.
        m_enteredField = watched;
        // Entering the path field fills in the default path when the field is empty.
        if (watched == EdtPath && !m_generating)
            EdtPathEnter();
        break;
    case QEvent::FocusOut:
        // Only a field the focus really reached is left.
        if (watched == m_enteredField && leftByUser(event) && !m_generating) {
            // Cleared before the lookup runs, so a focus change caused by the lookup itself does
            // not repeat it for the same field.
            m_enteredField = nullptr;
            fieldLeft(watched);
        }
        break;
    default:
        break;
    }
    // Every event goes on to its widget; only the Enter press above is swallowed.
    return QDialog::eventFilter(watched, event);
}

void BatchFileWindow::setIndividual(bool individual)
{
    // Unificado disables and empties both codes and their names. Individual only enables them
    // again.
    for (SearchEdit* code : {CbEdtCaixa, CbEdtOperador}) {
        code->setEnabled(individual);
        if (!individual)
            code->clear();
    }
    if (!individual) {
        LblNomeCaixa->clear();
        LblNomeOperador->clear();
    }
}

void BatchFileWindow::openSearch(SearchEdit* field)
{
    const bool desk = field == CbEdtCaixa;
    QLabel* name = desk ? LblNomeCaixa : LblNomeOperador;
    // The search dialog calls this with the chosen code and name, filling both without another
    // query.
    const SearchDestination into = [field, name](const QString& code, const QString& chosenName) {
        field->setText(code);
        name->setText(chosenName);
    };
    if (desk) {
        TfrmBuscaCaixa dialog(m_db, this);
        dialog.setDestination(into);
        dialog.exec();
    } else {
        TfrmBuscaOperador dialog(m_db, this);
        dialog.setDestination(into);
        dialog.exec();
    }
    // Set again so that leaving the field after a search still runs the lookup on the chosen code.
    m_enteredField = field; // the field is still the one being typed in
    field->setFocus();
}

void BatchFileWindow::fieldLeft(QObject* field)
{
    if (field == CbEdtCaixa)
        lookUpCode(CbEdtCaixa, LblNomeCaixa, true);
    else if (field == CbEdtOperador)
        lookUpCode(CbEdtOperador, LblNomeOperador, false);
}

// The desk or the operator: its name beside the code, or the offer to register it.
void BatchFileWindow::lookUpCode(SearchEdit* field, QLabel* name, bool desk)
{
    // An empty code is left alone here; validate() refuses it when a file is generated.
    if (field->text().isEmpty())
        return;
    // "0" and "000" both give 0. With nine digits at most, the value cannot overflow.
    const qint64 code = field->text().toLongLong();
    // Code 0 is refused without querying the database.
    if (code == 0) {
        showMessage(this,
                    desk ? QStringLiteral("Não há caixa cadastrado com o código \"0\".")
                         : QStringLiteral("Não há operador cadastrado com o código \"0\"."),
                    MsgIcon::Error);
        field->setFocus();
        return;
    }
    // A desk is a row of bancos with bco_tipo 'P', and an operator is a row of operadores. Both
    // queries bind the code to :p_codigo.
    const std::optional<Row> row =
        desk ? m_db.queryOne(
                   QStringLiteral("SELECT * FROM bancos WHERE bco_codigo = :p_codigo AND bco_tipo = 'P'"),
                   {{"p_codigo", code}})
             : m_db.queryOne(QStringLiteral("SELECT * FROM operadores WHERE ope_codigo = :p_codigo"),
                             {{"p_codigo", code}});
    if (row) {
        name->setText(row->toString(desk ? u"bco_nome" : u"ope_nome"));
        return;
    }
    const bool create =
        showBox(this,
                desk ? QStringLiteral("O caixa informado não está cadastrado. Deseja cadastrá-lo?")
                     : QStringLiteral("O operador informado não está cadastrado. Deseja cadastrá-lo?"),
                MsgIcon::Error, MsgButton::Yes | MsgButton::No, MsgButton::Yes) == MsgButton::Yes;
    // The name is cleared whatever the answer, so no name stays beside an unknown code.
    name->clear();
    if (create) {
        if (desk)
            openCadCaixas(m_db, this);
        else
            openCadOperadores(m_db, this);
    } else {
        field->setFocus();
    }
}

QString BatchFileWindow::defaultFolder() const
{
    // The station's febraban folder wins over the program folder. Example: an empty febrabanFolder
    // and program folder "/opt/orv" give "/opt/orv/", and a folder already ending in either slash
    // is kept as it is.
    QString folder = m_session.febrabanFolder.isEmpty() ? m_programFolder : m_session.febrabanFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder;
}

QString BatchFileWindow::defaultPath() const
{
    const QDate date = DateEdtData->date();
    if (!date.isValid())
        return {};
    // codes means both are filled and noCodes means both are empty. Only one filled is neither.
    const bool codes = !CbEdtCaixa->text().isEmpty() && !CbEdtOperador->text().isEmpty();
    const bool noCodes = CbEdtCaixa->text().isEmpty() && CbEdtOperador->text().isEmpty();
    const QString day = defaultFolder() + dayMonthYear(date);
    // With the variant, both codes give DDMMYYYY_desk.txt, for example ending "_12.txt" for desk
    // 12. No codes give DDMMYYYY.txt, and one code alone gives no default.
    if (m_variant) {
        if (codes)
            return day + u'_' + CbEdtCaixa->text() + QStringLiteral(".txt");
        return noCodes ? day + QStringLiteral(".txt") : QString();
    }
    // Without the variant, Unificado or both codes give DDMMYYYY.txt. Individual with a code
    // missing gives empty and leaves the field to the user.
    if (RBUnificado->isChecked() || codes)
        return day + QStringLiteral(".txt");
    return {};
}

void BatchFileWindow::EdtPathEnter()
{
    // Only an empty field is filled, so a path typed earlier survives entering the field again.
    if (EdtPath->text().isEmpty())
        EdtPath->setText(defaultPath());
}

void BatchFileWindow::SPBtnSelecionaDirClick()
{
    // An empty result means the choice was cancelled and the path is left as it was.
    const std::optional<QString> chosen = TfrmSelecionaDiretorio::choose(this);
    if (!chosen)
        return;
    // The chosen folder keeps the file name already there, or takes the day's name.
    const QString folder = QDir::cleanPath(*chosen);
    const QString current = EdtPath->text();
    QString name;
    if (!current.isEmpty())
        name = QFileInfo(QDir::fromNativeSeparators(current)).fileName();
    else if (DateEdtData->date().isValid())
        name = dayMonthYear(DateEdtData->date()) + QStringLiteral(".TXT");
    // cleanPath removes a trailing slash except on the root, so the check matters mainly for "/".
    EdtPath->setText(folder.endsWith(u'/') ? folder + name : folder + u'/' + name);
    EdtPath->setFocus();
}

bool BatchFileWindow::validate()
{
    const auto refuse = [this](const QString& text, QWidget* field) {
        showMessage(this, text, MsgIcon::Error);
        field->setFocus();
        return false;
    };
    // Disabled codes (Unificado) are not required.
    if (CbEdtCaixa->isEnabled() && CbEdtCaixa->text().isEmpty())
        return refuse(QStringLiteral("É necessário informar o caixa."), CbEdtCaixa);
    if (CbEdtOperador->isEnabled() && CbEdtOperador->text().isEmpty())
        return refuse(QStringLiteral("É necessário informar o operador do caixa."), CbEdtOperador);
    // A date that cannot be one (31/02) is no more a date than an empty field.
    if (!DateEdtData->date().isValid())
        return refuse(QStringLiteral("É necessário informar a data."), DateEdtData);
    // A path of spaces alone counts as empty, and request() trims the path the same way.
    if (EdtPath->text().trimmed().isEmpty())
        return refuse(QStringLiteral("É necessário informar o caminho e o nome do arquivo a ser gerado."),
                      EdtPath);
    return true;
}

BatchFileRequest BatchFileWindow::request() const
{
    BatchFileRequest r;
    // Codes are sent only for Individual; for Unificado the request keeps its defaults.
    r.kind = RBUnificado->isChecked() ? FileKind::Unificado : FileKind::Individual;
    if (r.kind == FileKind::Individual) {
        r.desk = CbEdtCaixa->text().toInt();
        r.operatorCode = CbEdtOperador->text().toInt();
    }
    r.date = DateEdtData->date();
    // Each optional widget is null-checked. Without the variant this gives Completo, and with it
    // includeRegistrations is false.
    r.includeRegistrations = ChkBxMvtoTipoR && ChkBxMvtoTipoR->isChecked();
    r.content =
        RBSomenteEmpresa && RBSomenteEmpresa->isChecked() ? Content::SomenteEmpresa : Content::Completo;
    r.path = QDir::fromNativeSeparators(EdtPath->text().trimmed());
    // today comes from Clock and is kept apart from the chosen date.
    r.today = Clock::today();
    r.orgCode = m_session.orgCode;
    r.orgAcronym = m_session.orgAcronym;
    return r;
}

void BatchFileWindow::BtnGerarClick()
{
    // m_generating blocks a second run while generate is still working and calling processEvents.
    if (m_generating || !validate())
        return;
    MessageBoxPrompter prompter(this);
    GeradorLoteFebraban generator(m_db, prompter);
    // A large day takes seconds: the window keeps painting and shows that it works; what is typed meanwhile
    // waits until the file is done.
    generator.setProgress(
        [](qint64) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    BatchFileResult result;
    m_generating = true;
    PrgBarGeracao->setVisible(true);
    {
        // The block closes before showOutcome, so the busy cursor ends before any message appears.
        BusyCursor busy;
        try {
            result = generator.generate(request());
        } catch (...) {
            m_generating = false;
            PrgBarGeracao->setVisible(false);
            throw;
        }
    }
    m_generating = false;
    PrgBarGeracao->setVisible(false);
    showOutcome(result);
}

void BatchFileWindow::showOutcome(const BatchFileResult& result)
{
    // An empty message shows nothing, and any icon other than Information is shown as an error.
    if (!result.message.isEmpty())
        showMessage(this, result.message,
                    result.icon == febraban::MessageIcon::Information ? MsgIcon::Information
                                                                      : MsgIcon::Error);
    switch (result.outcome) {
    case Outcome::Generated:
        BtnFechar->setFocus();
        return;
    case Outcome::NothingSelected:
        // When nothing was selected, codes, path and names are cleared so that the user starts
        // over.
        CbEdtCaixa->clear();
        CbEdtOperador->clear();
        EdtPath->clear();
        LblNomeCaixa->clear();
        LblNomeOperador->clear();
        break;
    case Outcome::Declined:
    case Outcome::Failed:
        break;
    }
    // Every outcome except Generated ends with the focus on the first parameter.
    focusFirstParameter();
}

// The cash-desk code, or the date when the codes are switched off (Unificado).
void BatchFileWindow::focusFirstParameter()
{
    // The desk code is disabled only in Unificado.
    QWidget* target = CbEdtCaixa->isEnabled() ? static_cast<QWidget*>(CbEdtCaixa) : DateEdtData;
    m_enteredField = nullptr; // coming back from a message, not from the user's typing
    target->setFocus();
}

TfrmGeraLotesFebraban::TfrmGeraLotesFebraban(Database& db, const SessionSettings& session,
                                             const QString& programFolder, QWidget* parent)
    : BatchFileWindow(false, db, session, programFolder, parent)
{
    setObjectName(QStringLiteral("frmGeraLotesFebraban"));
}

} // namespace orv
