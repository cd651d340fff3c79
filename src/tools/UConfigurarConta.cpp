/*
 * Edits the mail account kept in a MailSettingsFile. The constructor loads the stored account into
 * the fields, and Ok checks the reply address, copies every field into a MailAccount, saves it and
 * accepts. The user, password and clear-login controls are enabled only while the authentication
 * box is checked; they are kept in step both when loading and on each click. The dialog holds the
 * settings file by reference, so it must not outlive it.
 */
#include "tools/UConfigurarConta.h"

#include "common/U_Funcoes.h"
#include "tools/MailWindowLook.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

TfrmConfigurarConta::TfrmConfigurarConta(mail::MailSettingsFile& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("frmConfigurarConta"));
    setWindowTitle(QStringLiteral("ORV - Configurar conta"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    // Enter moves on to the next field and the focused edit is painted; paintFocusedBoxes gives
    // the check boxes the same look.
    installKeyRules(this, {.enterMovesFocus = true, .paintFocusedEdit = true});
    paintFocusedBoxes(this);
    // showAccount needs the widgets from createLayout, and it also sets which login fields are
    // enabled.
    showAccount(m_settings.openAccount());
}

void TfrmConfigurarConta::createLayout()
{
    // Each edit is parented to the dialog, which owns and deletes it.
    const auto edit = [this](const char* name, const QString& hint) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(hint);
        return e;
    };
    EdtNomeConta = edit("EdtNomeConta", QStringLiteral("Nome da conta de e-mail"));
    EdtContaEmail = edit("EdtContaEmail", QStringLiteral("Endereço de e-mail  para resposta"));
    EdtEmailSaida = edit("EdtEmailSaida", QStringLiteral("Servidor de mensagens de saída"));
    EdtPorta = edit("EdtPorta", QStringLiteral("Porta para envio das mensagens"));
    // showAccount, called from the constructor, replaces this text with the stored port.
    EdtPorta->setText(QStringLiteral("25"));
    EdtPorta->setMaximumWidth(80);
    ChkBxAutenticao = new QCheckBox(QStringLiteral("Meu servidor requer autenticação"), this);
    ChkBxAutenticao->setObjectName(QStringLiteral("ChkBxAutenticao"));
    EdtUsuario = edit("EdtUsuario", QStringLiteral("Nome de usuário"));
    EdtSenha = edit("EdtSenha", QStringLiteral("Senha da conta de e-mail"));
    EdtSenha->setEchoMode(QLineEdit::Password);
    ChkBxLoginSemTLS = new QCheckBox(QStringLiteral("Permitir login sem conexão segura (TLS)"), this);
    ChkBxLoginSemTLS->setObjectName(QStringLiteral("ChkBxLoginSemTLS"));
    ChkBxLoginSemTLS->setToolTip(QStringLiteral("Envia usuário e senha mesmo quando o servidor não oferece "
                                                "conexão segura"));
    BtnOk = createButton(this, QStringLiteral("BtnOk"), QStringLiteral("Ok"), QStringLiteral("Gravar"));
    BtnCancelar = createButton(this, QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"),
                               QStringLiteral("Fechar janela"));

    auto* account = new QFormLayout;
    account->addRow(QStringLiteral("Nome da conta:"), EdtNomeConta);
    account->addRow(QStringLiteral("Endereço de e-mail:"), EdtContaEmail);

    auto* server = new QGroupBox(QStringLiteral("Informações sobre servidor"), this);
    server->setObjectName(QStringLiteral("GroupBox1"));
    auto* serverLayout = new QFormLayout(server);
    auto* smtpLabel =
        new QLabel(QStringLiteral("E-mails de saída SMTP (ex.: smtp.provedor.com.br):"), server);
    smtpLabel->setBuddy(EdtEmailSaida);
    serverLayout->addRow(smtpLabel);
    serverLayout->addRow(EdtEmailSaida);
    serverLayout->addRow(QStringLiteral("Porta"), EdtPorta);
    serverLayout->addRow(ChkBxAutenticao);
    // The labels are kept as members so that updateLoginFields can grey them out together with
    // their edits.
    m_lblUsuario = new QLabel(QStringLiteral("Usuário:"), server);
    m_lblUsuario->setBuddy(EdtUsuario);
    m_lblSenha = new QLabel(QStringLiteral("Senha:"), server);
    m_lblSenha->setBuddy(EdtSenha);
    serverLayout->addRow(m_lblUsuario, EdtUsuario);
    serverLayout->addRow(m_lblSenha, EdtSenha);
    serverLayout->addRow(ChkBxLoginSemTLS);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(account);
    layout->addWidget(server);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    setTabOrder(EdtNomeConta, EdtContaEmail);
    setTabOrder(EdtContaEmail, EdtEmailSaida);
    setTabOrder(EdtEmailSaida, EdtPorta);
    setTabOrder(EdtPorta, ChkBxAutenticao);
    setTabOrder(ChkBxAutenticao, EdtUsuario);
    setTabOrder(EdtUsuario, EdtSenha);
    setTabOrder(EdtSenha, ChkBxLoginSemTLS);
    setTabOrder(ChkBxLoginSemTLS, BtnOk);
    setTabOrder(BtnOk, BtnCancelar);

    // The handler is on clicked, not toggled, so only a user click moves the focus. setChecked in
    // showAccount emits no clicked, which is why showAccount calls updateLoginFields itself.
    connect(ChkBxAutenticao, &QCheckBox::clicked, this,
            guarded(this, &TfrmConfigurarConta::ChkBxAutenticaoClick));
    connect(BtnOk, &QPushButton::clicked, this, guarded(this, &TfrmConfigurarConta::BtnOkClick));
    connect(BtnCancelar, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
}

void TfrmConfigurarConta::showAccount(const mail::MailAccount& account)
{
    EdtNomeConta->setText(account.name);
    EdtContaEmail->setText(account.address);
    EdtEmailSaida->setText(account.server);
    EdtPorta->setText(account.port);
    ChkBxAutenticao->setChecked(account.authentication);
    EdtUsuario->setText(account.user);
    EdtSenha->setText(account.password);
    ChkBxLoginSemTLS->setChecked(account.allowClearLogin);
    updateLoginFields();
}

void TfrmConfigurarConta::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Deferred to the next pass of the event loop, so the focus is set after the show has finished
    // and has given out its default focus.
    QTimer::singleShot(0, EdtNomeConta, [this] { EdtNomeConta->setFocus(); });
}

void TfrmConfigurarConta::updateLoginFields()
{
    const bool on = ChkBxAutenticao->isChecked();
    // Disabled fields keep their text, and BtnOkClick saves the user and password even while
    // authentication is off.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_lblUsuario, m_lblSenha, EdtUsuario, EdtSenha, ChkBxLoginSemTLS})
        w->setEnabled(on);
}

void TfrmConfigurarConta::ChkBxAutenticaoClick()
{
    updateLoginFields();
    if (ChkBxAutenticao->isChecked())
        EdtUsuario->setFocus();
}

void TfrmConfigurarConta::BtnOkClick()
{
    // Only the reply address is validated; the name, server and port are saved exactly as typed,
    // so an empty or non-numeric port is stored as it stands.
    if (!validateEmail(EdtContaEmail->text())) {
        showMessage(this, QStringLiteral("Endereço de e-mail inválido."), MsgIcon::Error,
                    QStringLiteral("Atenção"));
        EdtContaEmail->setFocus();
        return;
    }
    mail::MailAccount account;
    account.name = EdtNomeConta->text();
    account.address = EdtContaEmail->text();
    account.server = EdtEmailSaida->text();
    account.port = EdtPorta->text();
    account.authentication = ChkBxAutenticao->isChecked();
    account.user = EdtUsuario->text();
    account.password = EdtSenha->text();
    account.allowClearLogin = ChkBxLoginSemTLS->isChecked();
    // accept() comes only after saveAccount has returned, so the window closes only once the
    // account has been written.
    m_settings.saveAccount(account);
    accept();
}

} // namespace orv
