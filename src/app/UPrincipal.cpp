/*
 * Builds the main window of the cash program and drives its start and end. The menu is built from
 * a static table of MenuEntry values. Each item's objectName is the key into m_openers, so
 * triggering an item runs whatever opener was registered under that name, and the toolbar buttons
 * are bound to those same actions. initialise() must run before login(): it fills the session from
 * the station file, attaches the database into m_db and reads the organization code that login(),
 * the menu rules and the LDAM check depend on. Leaving goes through closeEvent and leaveSystem,
 * which records the exit and releases m_db; endOnSignal reaches the same path after closing any
 * modal windows.
 */
#include "app/UPrincipal.h"

#include "access/SessionRecords.h"
#include "access/UserStore.h"
#include "app/MakerInfo.h"
#include "app/SchemaStart.h"
#include "app/UAcessoUsuarios.h"
#include "app/ULogin.h"
#include "app/USobre.h"
#include "app/UUsuariosAtivos.h"
#include "common/Clock.h"
#include "common/Format.h"
#include "data/Database.h"
#include "data/DatabaseAccount.h"
#include "data/Organization.h"
#include "data/SessionSettings.h"
#include "data/StationConfig.h"
#include "ui/ConnectingWait.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace orv {

namespace {

// One line of the main menu: an item, a separator (caption empty), or a submenu (children).
struct MenuEntry
{
    // Object name given to the created action, submenu or separator; open() and action() look
    // items up by it, so renaming one here detaches its opener and any rule that finds it by name.
    QString name;
    QString caption;
    QString hint;
    QKeySequence shortcut;
    // Non-empty makes the entry a submenu whatever its caption, because buildMenu checks children
    // before it checks for an empty caption.
    std::vector<MenuEntry> children;
};

// A plain item with no children; the empty hint default later makes the tooltip fall back to the
// caption.
MenuEntry item(const char16_t* name, const char16_t* caption, const char16_t* hint = u"",
               QKeySequence keys = {})
{
    return {QString::fromUtf16(name), QString::fromUtf16(caption), QString::fromUtf16(hint), keys, {}};
}

// A separator is an entry with an empty caption and no children; a name is given only where a rule
// must find it later, as N8 and N6 in the report menu, and the rest share the empty name.
MenuEntry separator(const char16_t* name = u"")
{
    return {QString::fromUtf16(name), {}, {}, {}, {}};
}

// Hint and shortcut stay empty because buildMenu uses them only on plain items.
MenuEntry menu(const char16_t* name, const char16_t* caption, std::vector<MenuEntry> children)
{
    return {QString::fromUtf16(name), QString::fromUtf16(caption), {}, {}, std::move(children)};
}

// Built on the first call and kept for the program's life, so the reference returned stays valid.
const std::vector<MenuEntry>& mainMenu()
{
    static const std::vector<MenuEntry> entries{
        menu(u"Cadastro1", u"&Cadastro",
             {item(u"Caixas", u"&Caixas", u"Cadastro de Caixas"),
              item(u"Operadores", u"&Operadores", u"Cadastro de Operadores do Caixa"), separator(),
              item(u"IndicadoresEconomicos", u"&Indicadores Econômicos"), item(u"Receitas", u"&Receitas"),
              separator(), item(u"Feriados", u"&Feriados"),
              item(u"ControledeAnistias1", u"Controle de Anistias"), separator(),
              item(u"Sair", u"&Sair", u"", QKeySequence(Qt::CTRL | Qt::Key_S))}),
        menu(u"Movimento1", u"&Movimento",
             {item(u"Lancamentos", u"&Lançamentos", u"", QKeySequence(Qt::CTRL | Qt::Key_L)),
              item(u"PainelTesouraria", u"&Painel da Tesouraria", u"Os lotes de todos os caixas, atualizados ao vivo")}),
        menu(u"Relatorio1", u"&Relatório",
             {item(u"RelatLancamentosCaixa", u"&Lançamentos do Caixa"),
              item(u"RelatLancamentosCodBarras", u"Lançamentos de &Código de Barras"),
              item(u"LanamentosdoHULB1", u"Lançamentos do HULB"), separator(u"N8"),
              item(u"LanamentosdoCaixaporValor1", u"Lançamentos do Caixa por Valor"),
              item(u"LanamentosdoCaixaporContribuinte1", u"Lançamentos do Caixa por Contribuinte"),
              separator(u"N6"), item(u"RelatResumoCaixa", u"&Resumo do Caixa"),
              item(u"RelatDiferencasCaixa", u"&Diferenças de Caixa"),
              item(u"RelatRecebimentosPix", u"Recebimentos por &PIX")}),
        menu(u"Ferramentas1", u"&Ferramentas",
             {item(u"GeraLotePagamentos", u"&Gerar Lote de Pagamentos FEBRABAN"),
              item(u"BaixarLanctosProtocolo", u"Baixar Lançamentos do Protocolo"),
              item(u"EnviarEmail1", u"&Enviar E-mail"), separator(),
              item(u"UsuariosAtivos", u"&Usuários Ativos", u"Mostra Usuários Ativos no Sistema"), separator(),
              item(u"VerificarIntegridade", u"&Verificar Integridade",
                   u"Confere o diário de eventos com os lançamentos, pagamentos e fechamentos"),
              item(u"ExportarAuditoria", u"E&xportar para Auditoria",
                   u"Grava os registros de um período num pacote que o auditor confere sem o programa"),
              menu(u"CopiadeSeguranca1", u"&Cópia de Segurança",
                   {item(u"EfetuaCopiaSeguranca", u"&Efetuar Cópia de Segurança"),
                    item(u"RestauraCopiaSeguranca", u"&Restaurar Cópia de Segurança")})}),
        menu(u"Configuracoes1", u"C&onfigurações",
             {item(u"Parametros", u"&Parâmetros do Sistema"),
              item(u"Alterarvinculaodereceitascomcdigodebarras1",
                   u"&Alterar vinculação de receitas com código de barras"),
              separator(), item(u"Usuarios", u"&Usuários")}),
        menu(u"Ajuda1", u"&Ajuda", {item(u"Sobre", u"&Sobre o Sistema")}),
    };
    return entries;
}

// Prefix of the last status panel, which login() fills with this followed by the database path.
const QString statusDatabasePrefix = QStringLiteral("BD: ");

} // namespace

TfrmPrincipal::TfrmPrincipal(StationConfig& station, SessionSettings& session, access::UserStore& users,
                             QWidget* parent)
    : QMainWindow(parent), m_station(station), m_session(session), m_users(users)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("ORV - Sistema de Orvalis - CAIXA"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette grey = client->palette();
    grey.setColor(QPalette::Window, QColor(137, 137, 137));
    client->setPalette(grey);
    setCentralWidget(client);

    // Menu before toolbar: the toolbar binds each button to an action it finds by name in the menu
    // bar, so those actions must already exist.
    buildMenu();
    buildToolBar();
    buildLogo();
    buildStatusBar();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, guarded(this, &TfrmPrincipal::Timer1Timer));
    Timer1->start();
    // Called at once so the date and time panels are filled before the first one-second tick; it
    // writes to the panels that buildStatusBar created above.
    Timer1Timer();

    // Openers are keyed by the menu item's objectName; an item with no opener registered here or
    // by a later setWindowOpener does nothing when triggered.
    setWindowOpener(QStringLiteral("Sair"), [this] { close(); });
    setWindowOpener(QStringLiteral("UsuariosAtivos"), [this] {
        // Uses m_db, so this works only after initialise() has attached the database.
        TfrmUsuariosAtivos window(*m_db, m_session, this);
        window.exec();
    });
    setWindowOpener(QStringLiteral("Usuarios"), [this] {
        openUserManager(this, m_users, menuBar(), m_administrator);
        // The user manager may change the group's rights, so the rights are applied again, and the
        // organization rules after them so that their hiding is applied last.
        applyMenuRights(menuBar(), m_users, m_group);
        applyOrganizationRules();
    });
    setWindowOpener(QStringLiteral("Sobre"), [this] {
        TfrmSobre window(this);
        window.exec();
    });
}

TfrmPrincipal::~TfrmPrincipal()
{
    // Replaces the reconnect action set in initialise, whose lambda captures this, with an empty
    // one before the window goes away.
    setReconnectAction({});
}

void TfrmPrincipal::buildMenu()
{
    // A std::function rather than a plain lambda so it can call itself for nested submenus, such
    // as Cópia de Segurança inside Ferramentas; it captures itself by reference.
    const std::function<void(QMenu*, const std::vector<MenuEntry>&)> fill =
        [&](QMenu* menu, const std::vector<MenuEntry>& entries) {
            for (const MenuEntry& entry : entries) {
                // Children are checked first: an entry with children is a submenu even if its
                // caption is empty.
                if (!entry.children.empty()) {
                    QMenu* sub = menu->addMenu(entry.caption);
                    sub->menuAction()->setObjectName(entry.name);
                    fill(sub, entry.children);
                } else if (entry.caption.isEmpty()) {
                    menu->addSeparator()->setObjectName(entry.name);
                } else {
                    QAction* action = menu->addAction(entry.caption);
                    action->setObjectName(entry.name);
                    action->setShortcut(entry.shortcut);
                    action->setStatusTip(entry.hint);
                    // With no hint the tooltip is the caption without the accelerator ampersand,
                    // so &Feriados shows Feriados, while &Caixas shows its hint Cadastro de
                    // Caixas.
                    action->setToolTip(entry.hint.isEmpty() ? QString(entry.caption).remove(QLatin1Char('&'))
                                                            : entry.hint);
                    // The name is captured by value so each action opens its own entry; the lookup
                    // happens at trigger time, so an opener registered after the menu was built
                    // still works.
                    connect(action, &QAction::triggered, this,
                            guarded(this, [this, name = entry.name] { open(name); }));
                }
            }
        };
    // Each top-level entry becomes a menu-bar menu, and its children are filled recursively.
    for (const MenuEntry& top : mainMenu()) {
        QMenu* menu = menuBar()->addMenu(top.caption);
        menu->menuAction()->setObjectName(top.name);
        fill(menu, top.children);
    }
}

void TfrmPrincipal::buildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The buttons follow the items they stand for, so a right that hides an item hides its button too.
    const auto bound = [this](const QString& name, const QString& caption, const QString& hint,
                              QStyle::StandardPixmap icon) {
        // Found by objectName among the menu bar's children, so the item must exist in mainMenu
        // for the button to have a target.
        QAction* target = action(name);
        auto* button = new QToolButton(ToolBar1);
        // Both branches give RDSpBtn followed by the item name, for example RDSpBtnLancamentos.
        button->setObjectName(QStringLiteral("RDSpBtn") + (name == u"Sair" ? QStringLiteral("Sair") : name));
        button->setText(caption);
        button->setToolTip(hint);
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setMinimumWidth(88);
        // A click triggers the menu action, so the button runs the same opener as the item.
        connect(button, &QToolButton::clicked, target, &QAction::trigger);
        // A toolbar shows again any widget hidden directly; only its slot's action hides it for good.
        QAction* slot = ToolBar1->addWidget(button);
        // Copies the action's enabled state to the button and its visibility to the toolbar slot.
        const auto follow = [button, slot, target] {
            button->setEnabled(target->isEnabled());
            slot->setVisible(target->isVisible());
        };
        connect(target, &QAction::changed, button, guarded(this, follow));
        // Run once now so the button starts in step with an action whose state was set before this
        // connection existed.
        follow();
        return button;
    };
    RDSpBtnLancamentos =
        bound(QStringLiteral("Lancamentos"), QStringLiteral("&Lançamentos"),
              QStringLiteral("Cadastrar/Consultar Lançamentos"), QStyle::SP_FileDialogDetailedView);
    RDSpBtnSair = bound(QStringLiteral("Sair"), QStringLiteral("&Sair"), QStringLiteral("Sair do Sistema"),
                        QStyle::SP_DialogCloseButton);
}

void TfrmPrincipal::buildLogo()
{
    logotipo = new QFrame(centralWidget());
    logotipo->setObjectName(QStringLiteral("logotipo"));
    logotipo->setFrameShape(QFrame::StyledPanel);
    logotipo->setAutoFillBackground(true);
    QPalette light = logotipo->palette();
    light.setColor(QPalette::Window, QColor(245, 245, 245));
    logotipo->setPalette(light);
    auto* layout = new QVBoxLayout(logotipo);
    layout->setContentsMargins(28, 22, 28, 22);
    layout->setSpacing(6);
    QLabel* picture = createLabel(logotipo, QStringLiteral("Image1"));
    picture->setPixmap(maker::logo());
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    QLabel* phones = createLabel(logotipo, QStringLiteral("LblFones"), maker::phones());
    phones->setAlignment(Qt::AlignCenter);
    layout->addWidget(phones);
    QLabel* web = maker::createWebLabel(logotipo);
    web->setAlignment(Qt::AlignCenter);
    layout->addWidget(web);
    QLabel* mail = maker::createEmailLabel(logotipo);
    mail->setAlignment(Qt::AlignCenter);
    layout->addWidget(mail);
    logotipo->adjustSize();
}

void TfrmPrincipal::buildStatusBar()
{
    // Minimum widths of the date, time, user and database panels; the last one also gets stretch 1
    // below, so it takes whatever width the others leave.
    static constexpr int widths[4] = {260, 80, 160, 30};
    for (int i = 0; i < 4; ++i) {
        QLabel* panel = createLabel(statusBar(), QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        // Only the time and user panels are centred; the date and the database path read from the
        // left.
        if (i == 1 || i == 2)
            panel->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
        statusPanels[i] = panel;
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
}

void TfrmPrincipal::warnOfOwnerAccount()
{
    // An empty notice means there is nothing to warn of, and neither the label nor the box is
    // added.
    const QString notice = account::ownerAccountNotice(*m_db);
    if (notice.isEmpty())
        return;
    QLabel* label = createLabel(statusBar(), QStringLiteral("StatusContaProprietario"));
    label->setText(QStringLiteral("Conectado com a conta do proprietário do banco de dados"));
    label->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    // As a permanent widget it stays at the right of the status bar and is not covered by
    // temporary status messages.
    statusBar()->addPermanentWidget(label);
    showMessage(this, notice, MsgIcon::Warning);
}

void TfrmPrincipal::Timer1Timer()
{
    // Runs every second from Timer1 and changes only panels 0 and 1; the user and database panels
    // are set once, at login.
    const QDateTime now = Clock::now();
    statusPanels[0]->setText(longDate(now.date()));
    statusPanels[1]->setText(formatTime(now.time()));
}

QAction* TfrmPrincipal::action(const QString& name) const
{
    // Searches the menu bar's whole child tree, so items inside submenus and named separators are
    // found too; an unknown name gives null.
    return menuBar()->findChild<QAction*>(name);
}

void TfrmPrincipal::setWindowOpener(const QString& actionName, std::function<void()> open)
{
    // A second call for the same name replaces the earlier opener.
    m_openers[actionName] = std::move(open);
}

void TfrmPrincipal::open(const QString& actionName)
{
    // Unknown names are ignored, so an item without an opener stays inert.
    const auto it = m_openers.find(actionName);
    if (it != m_openers.end())
        it->second();
}

bool TfrmPrincipal::initialise()
{
    // Startup values go into the session first because the connection settings below are read with
    // m_session.databasePath.
    const StationStartup startup = m_station.readStartup();
    startup.applyTo(m_session);
    // A missing port is reported but does not stop the start.
    if (startup.stationPort.isEmpty())
        showMessage(this, QStringLiteral("Porta de comunicação não configurada."), MsgIcon::Error);

    try {
        const ConnectionSettings settings = m_station.connectionSettings(m_session.databasePath);
        // m_db is set only if attach returns; an exception leaving the wait is caught below and
        // ends the start with false.
        waitWhileConnecting(this, [&] { m_db = Database::attach(settings); });
    } catch (const std::exception& e) {
        // The connection settings themselves may be unreadable (a hand-edited "SenhaBD"): the same advice.
        showMessage(
            this,
            QStringLiteral("Não foi possível conectar ao banco de dados.\r\rVerifique as configurações do "
                           "banco de dados no arquivo 'CAIXA.INI' localizado na pasta do aplicativo.\r\r"
                           "Erro ocorrido:\r") +
                QString::fromUtf8(e.what()),
            MsgIcon::Error);
        return false;
    }

    checkSchemaOnReattach(*m_db);
    // The action checks m_db because leaveSystem moves it out; after that, a reconnect request
    // does nothing.
    setReconnectAction([this] {
        if (m_db)
            m_db->reconnect();
    });
    // Either failure ends the start, and the schema is not touched when the station key could not
    // be prepared.
    if (!prepareStationKey(this, *m_db) || !bringSchemaUpToDate(this, *m_db, m_station))
        return false;
    warnOfOwnerAccount();

    // The parameters opener must be set before this call; on nullopt the program ends, the closing
    // message having already been shown.
    const auto row = requireOrganization(
        this, *m_db, QStringLiteral("SELECT ct_cod_febraban FROM controle WHERE ct_codigo = :p_codigo"),
        m_openParameters);
    if (!row)
        return false;
    // The organization code feeds the LDAM folder lookup just below and the menu rules applied at
    // login.
    m_session.orgCode = row->toString(u"ct_cod_febraban");
    m_session.ldamFolder = m_station.readLdamFolder(m_session.orgCode);
    return true;
}

bool TfrmPrincipal::login()
{
    // Without a user file a first administrator must be created before anyone can log in; failing
    // or cancelling that ends the program.
    if (!m_users.fileExists() && !createFirstAdministrator(this, m_users))
        return false;

    TfrmLogin dialog(*m_db, m_session, m_station, m_users, this);
    dialog.setParametersWindow(m_openParameters);
    // Rejected covers both a cancel and an organization still missing after the parameters window.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const LoginOutcome& outcome = dialog.outcome();
    // From here on closeEvent asks before leaving and records the exit.
    m_loggedIn = true;
    m_group = outcome.group;
    m_administrator = outcome.administrator;
    // Shows the session's logged user, not outcome.user.
    statusPanels[2]->setText(QStringLiteral("Usuário: ") + m_session.loggedUser);
    // Title, rights and organization rules for this user; m_group must already be set, because
    // rights are applied by group.
    refreshOrganization(outcome.companyName);
    checkLdamFolder();
    statusPanels[3]->setText(statusDatabasePrefix + m_session.databasePath);
    return true;
}

void TfrmPrincipal::refreshOrganization(const QString& companyName)
{
    setWindowTitle(QStringLiteral("ORV - Sistema de Orvalis - CAIXA - ") + companyName);
    applyMenuRights(menuBar(), m_users, m_group);
    applyOrganizationRules();
}

void TfrmPrincipal::applyOrganizationRules()
{
    // These rules only take items away: an item the user's rights hide stays hidden.
    const auto hide = [this](const char16_t* name) {
        // Null-checked so a name missing from the menu is skipped.
        if (QAction* a = action(QString::fromUtf16(name)))
            a->setVisible(false);
    };
    // The rules come from the organization code read in initialise.
    const Organization org(m_session.orgCode);
    if (org.listsEntriesByValueAndTaxpayer()) {
        // N8 and N6 are the separators before and after the by-value and by-taxpayer reports; both
        // are shown again when this organization lists those reports.
        action(QStringLiteral("N8"))->setVisible(true);
        action(QStringLiteral("N6"))->setVisible(true); // hidden by an earlier organization's rules
    } else {
        // N8 is left alone in this branch, so one separator still divides the HULB item from the
        // summary reports once the two items and N6 are hidden.
        hide(u"LanamentosdoCaixaporValor1");
        hide(u"LanamentosdoCaixaporContribuinte1");
        hide(u"N6");
    }
    if (!org.collectsHulbTariffs())
        hide(u"LanamentosdoHULB1");
    if (!org.settlesProtocolEntries())
        hide(u"BaixarLanctosProtocolo");
    if (!org.controlsAmnesties())
        hide(u"ControledeAnistias1");
}

void TfrmPrincipal::checkLdamFolder()
{
    // Only organizations that use the LDAM folder are checked; both messages are informational and
    // the login goes on.
    if (!Organization(m_session.orgCode).hasLdamFolder())
        return;
    const QString advice =
        QStringLiteral("Vá em 'Configurações - Parâmetros do Sistema' e defina o caminho.");
    // An empty folder setting and a folder without LDAM.DBF get different messages with the same
    // advice; the file is looked for at the folder's path joined with LDAM.DBF.
    if (m_session.ldamFolder.isEmpty()) {
        showMessage(
            this,
            QStringLiteral("O caminho do arquivo LDAM.DBF (Lançamentos das Guias de Recolhimento - ORV) não "
                           "está configurado.\r\r") +
                advice,
            MsgIcon::Information);
    } else if (!QFileInfo::exists(QDir(m_session.ldamFolder).filePath(QStringLiteral("LDAM.DBF")))) {
        showMessage(this,
                    QStringLiteral("Não foi encontrado o arquivo 'LDAM.DBF' na pasta '") +
                        m_session.ldamFolder + QStringLiteral("'\r\r") + advice,
                    MsgIcon::Information);
    }
}

void TfrmPrincipal::showEvent(QShowEvent* event)
{
    // Base handling first; centring is posted with a zero delay so it runs after the window has
    // its final geometry.
    QMainWindow::showEvent(event);
    // Centred once when the window appears; it does not follow later resizing.
    QTimer::singleShot(0, this, [this] { centerPanel(this, logotipo); });
}

void TfrmPrincipal::closeEvent(QCloseEvent* event)
{
    // Before login there is nothing to record, and once leaveSystem has started a second close
    // must not run it again.
    if (!m_loggedIn || m_leaving) {
        event->accept();
        return;
    }
    // m_ending is set only by endOnSignal, which closes without the question.
    if (!m_ending && !ask(this, QStringLiteral("Deseja realmente sair do sistema?"))) {
        event->ignore();
        return;
    }
    try {
        // Errors are shown, but the close is accepted all the same.
        leaveSystem();
    } catch (const std::exception& e) {
        // The person asked to leave: say what could not be recorded, then leave all the same.
        showError(this, e);
    }
    event->accept();
}

void TfrmPrincipal::endOnSignal()
{
    setProgramEnding(true);
    // An attachment in progress runs on another thread: the close path waits for it.
    if (connectingNow()) {
        // Polls every 100 ms until the attachment finishes.
        QTimer::singleShot(100, this, [this] { endOnSignal(); });
        return;
    }
    // Each pass closes only the active modal window, the innermost one, and then schedules the
    // next pass.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        // A window that refuses to close (a dialog keeping its data) is ended all the same.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
        // Its exec() returns once this slot is left; the next window is closed from the loop below it.
        QTimer::singleShot(0, this, [this] { endOnSignal(); });
        return;
    }
    // Only now, with no modal window left, is the question in closeEvent skipped and the exit
    // recorded.
    m_ending = true;
    close();
    // close() has already run closeEvent and leaveSystem synchronously, so the event loop ends
    // after the exit was recorded.
    QCoreApplication::quit();
}

void TfrmPrincipal::leaveSystem()
{
    // Set first so a close arriving during or after this returns without running it again.
    m_leaving = true;
    const std::unique_ptr<Database> db = std::move(m_db); // disconnects on the way out, error or not
    // An exit that cannot be logged must not leave the user listed as active: try both, report a failure.
    std::exception_ptr failure;
    // Only DatabaseError is held back; any other exception from the access record leaves at once.
    try {
        sessionRecords::appendAccess(*db, m_session.loggedUser, QStringLiteral("SAIDA"));
    } catch (const DatabaseError&) {
        failure = std::current_exception();
    }
    // Skipped when no user name is set.
    if (!m_session.loggedUser.isEmpty())
        sessionRecords::removeActiveUser(*db, m_session.loggedUser);
    // The access-record failure is rethrown only after the removal was tried; db is still
    // destroyed as the exception leaves.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace orv
