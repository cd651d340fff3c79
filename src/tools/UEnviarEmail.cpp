/*
 * Composes and sends an e-mail with To, Cc, a subject, a read-receipt box, the message text and a
 * list of attached files, using the account stored in the settings folder. The Enviar button and
 * the menu item each check the required fields and call send. send locks the form, runs the SMTP
 * send while events keep being processed, then saves the last recipients and reports the outcome.
 * m_sending blocks a second send and any closing while a message is on its way. Attachments are
 * picked through m_chooseFile, starting in m_febrabanFolder.
 */
#include "tools/UEnviarEmail.h"

#include "common/IniFile.h"
#include "tools/MailWindowLook.h"
#include "tools/UConfigurarConta.h"
#include "ui/Edits.h"
#include "ui/Guarded.h"
#include "ui/Messages.h"
#include "ui/UiFuncoes.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString attention = QStringLiteral("Atenção");

// Returns an empty string when the user cancels, which attachFile treats as nothing chosen.
QString chooseWithDialog(QWidget* parent, const QString& startFolder)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Anexar arquivo"), startFolder,
                                        QStringLiteral("Todos os arquivos (*)"));
}

} // namespace

TfrmEnviarEmail::TfrmEnviarEmail(const QString& settingsFolder, const QString& febrabanFolder,
                                 QWidget* parent)
    : QDialog(parent), m_settings(settingsFolder), m_febrabanFolder(febrabanFolder),
      m_chooseFile(chooseWithDialog)
{
    setObjectName(QStringLiteral("frmEnviarEmail"));
    setWindowTitle(QStringLiteral("ORV - Enviar E-mail"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createLayout();
    installKeyRules(this, {.enterMovesFocus = true, .paintFocusedEdit = true});
    paintFocusedBoxes(this);
    // The last To and Cc come back from the settings; send saves them after every attempt, whether
    // or not it succeeded.
    EdtPara->setText(m_settings.lastTo());
    EdtCc->setText(m_settings.lastCc());
}

void TfrmEnviarEmail::createLayout()
{
    m_menuBar = new QMenuBar(this);
    createMenus(m_menuBar);

    // The fields sit in m_form so that setSending can disable all of them with one call.
    m_form = new QWidget(this);
    const auto edit = [this](const char* name, const QString& hint) {
        auto* e = new QLineEdit(m_form);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(hint);
        return e;
    };
    EdtPara = edit("EdtPara", QStringLiteral("Destinatário da mensagem"));
    EdtCc = edit("EdtCc", QString());
    EdtAssunto = edit("EdtAssunto", QStringLiteral("Assunto da mensagem"));
    ChkBxSolicitarConfirmacao = new QCheckBox(QStringLiteral("Solicitar confirmação de leitura"), m_form);
    ChkBxSolicitarConfirmacao->setObjectName(QStringLiteral("ChkBxSolicitarConfirmacao"));

    auto* fields = new QGridLayout;
    const auto row = [&](int r, const QString& caption, QLineEdit* field) {
        auto* label = new QLabel(caption, m_form);
        label->setBuddy(field);
        fields->addWidget(label, r, 0);
        fields->addWidget(field, r, 1);
    };
    row(0, QStringLiteral("Para:"), EdtPara);
    row(1, QStringLiteral("Cc:"), EdtCc);
    row(2, QStringLiteral("Assunto:"), EdtAssunto);
    fields->addWidget(ChkBxSolicitarConfirmacao, 3, 1);

    auto* message = new QGroupBox(QStringLiteral(" Mensagem"), m_form);
    message->setObjectName(QStringLiteral("PnlMensagem"));
    MemoMensagem = new QPlainTextEdit(message);
    MemoMensagem->setObjectName(QStringLiteral("MemoMensagem"));
    MemoMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the message text instead of inserting a tab, so the tab order set below goes on
    // past it.
    MemoMensagem->setTabChangesFocus(true);
    (new QVBoxLayout(message))->addWidget(MemoMensagem);

    auto* files = new QGroupBox(QStringLiteral(" Anexo(s)"), m_form);
    files->setObjectName(QStringLiteral("PnlAnexos"));
    ListViewArquivos = new QListWidget(files);
    ListViewArquivos->setObjectName(QStringLiteral("ListViewArquivos"));
    ListViewArquivos->setToolTip(QStringLiteral("Arquivos anexos"));
    ListViewArquivos->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewArquivos->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewArquivos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewArquivos->setMaximumHeight(110);
    // Insert and Delete pressed on the list are handled in eventFilter.
    ListViewArquivos->installEventFilter(this);
    // The list's own two actions become its right-click menu; they call the same handlers as the
    // side buttons.
    ListViewArquivos->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* popupAttach = new QAction(QStringLiteral("Anexar"), ListViewArquivos);
    popupAttach->setObjectName(QStringLiteral("Anexar1"));
    auto* popupRemove = new QAction(QStringLiteral("Excluir"), ListViewArquivos);
    popupRemove->setObjectName(QStringLiteral("Excluir1"));
    ListViewArquivos->addActions({popupAttach, popupRemove});
    connect(popupAttach, &QAction::triggered, this, guarded(this, &TfrmEnviarEmail::attachFile));
    connect(popupRemove, &QAction::triggered, this, guarded(this, &TfrmEnviarEmail::removeSelectedFile));

    const auto flatButton = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(files);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        return b;
    };
    SPBtnAnexarArquivo =
        flatButton("SPBtnAnexarArquivo", QStringLiteral("Anexar arquivo"), QStyle::SP_FileDialogNewFolder);
    SpBtnExcluirArquivo = flatButton("SpBtnExcluirArquivo", QStringLiteral("Deletar arquivo anexo da lista"),
                                     QStyle::SP_TrashIcon);
    connect(SPBtnAnexarArquivo, &QToolButton::clicked, this, guarded(this, &TfrmEnviarEmail::attachFile));
    connect(SpBtnExcluirArquivo, &QToolButton::clicked, this,
            guarded(this, &TfrmEnviarEmail::removeSelectedFile));
    auto* fileButtons = new QVBoxLayout;
    fileButtons->addWidget(SPBtnAnexarArquivo);
    fileButtons->addWidget(SpBtnExcluirArquivo);
    fileButtons->addStretch();
    auto* filesLayout = new QHBoxLayout(files);
    filesLayout->addWidget(ListViewArquivos);
    filesLayout->addLayout(fileButtons);

    auto* formLayout = new QVBoxLayout(m_form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addLayout(fields);
    formLayout->addWidget(message, 1);
    formLayout->addWidget(files);

    JvBehaviorLblEnviando = new QLabel(QStringLiteral(" AGUARDE... ENVIANDO A MENSAGEM..."), this);
    JvBehaviorLblEnviando->setObjectName(QStringLiteral("JvBehaviorLblEnviando"));
    makeBold(JvBehaviorLblEnviando);
    JvBehaviorLblEnviando->hide();
    m_blink = new QTimer(this);
    m_blink->setInterval(400);
    // Every 400 ms the "lit" property flips and the text switches between dark red and
    // transparent, so it blinks without changing the layout.
    connect(m_blink, &QTimer::timeout, this, guarded(this, [this] {
                const bool lit = JvBehaviorLblEnviando->property("lit").toBool();
                JvBehaviorLblEnviando->setProperty("lit", !lit);
                JvBehaviorLblEnviando->setStyleSheet(lit ? QStringLiteral("color: transparent")
                                                         : QStringLiteral("color: #c00000"));
            }));

    BtnEnviar = createButton(this, QStringLiteral("BtnEnviar"), QStringLiteral("&Enviar"),
                             QStringLiteral("Enviar e-mail"));
    BtnFechar = createButton(this, QStringLiteral("BtnFechar"), QStringLiteral("&Fechar"),
                             QStringLiteral("Fechar janela"));
    // Turning off autoDefault keeps Enter in a field from pressing one of these buttons as the
    // dialog's default; Enter is meant to move the focus.
    for (QPushButton* b : {BtnEnviar, BtnFechar})
        b->setAutoDefault(false);
    connect(BtnEnviar, &QPushButton::clicked, this, guarded(this, &TfrmEnviarEmail::BtnEnviarClick));
    connect(BtnFechar, &QPushButton::clicked, this, guarded(this, &TfrmEnviarEmail::reject));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(JvBehaviorLblEnviando);
    bottom->addStretch();
    bottom->addWidget(BtnEnviar);
    bottom->addWidget(BtnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_form, 1);
    layout->addLayout(bottom);
    resize(560, 520);

    setTabOrder(EdtPara, EdtCc);
    setTabOrder(EdtCc, EdtAssunto);
    setTabOrder(EdtAssunto, ChkBxSolicitarConfirmacao);
    setTabOrder(ChkBxSolicitarConfirmacao, MemoMensagem);
    setTabOrder(MemoMensagem, ListViewArquivos);
    setTabOrder(ListViewArquivos, BtnEnviar);
    setTabOrder(BtnEnviar, BtnFechar);
}

void TfrmEnviarEmail::createMenus(QMenuBar* bar)
{
    QMenu* mail = bar->addMenu(QStringLiteral("&E-mail"));
    mail->menuAction()->setObjectName(QStringLiteral("Email1"));
    Enviar1 = mail->addAction(QStringLiteral("&Enviar"));
    Enviar1->setObjectName(QStringLiteral("Enviar1"));
    mail->addSeparator();
    Fechar1 = mail->addAction(QStringLiteral("&Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    QMenu* settings = bar->addMenu(QStringLiteral("Configurações"));
    settings->menuAction()->setObjectName(QStringLiteral("Configuracoes1"));
    Conta1 = settings->addAction(QStringLiteral("&Conta"));
    Conta1->setObjectName(QStringLiteral("Conta1"));
    connect(Enviar1, &QAction::triggered, this, guarded(this, &TfrmEnviarEmail::Enviar1Click));
    // Fechar goes through reject, so it too does nothing while a message is being sent.
    connect(Fechar1, &QAction::triggered, this, guarded(this, &TfrmEnviarEmail::reject));
    connect(Conta1, &QAction::triggered, this, guarded(this, &TfrmEnviarEmail::openAccount));
}

QStringList TfrmEnviarEmail::attachments() const
{
    QStringList paths;
    // The full path is read from the item's UserRole data, which attachFile sets.
    for (int i = 0; i < ListViewArquivos->count(); ++i)
        paths << ListViewArquivos->item(i)->data(Qt::UserRole).toString();
    return paths;
}

// Checks the fields one by one, each with its own message, and puts the focus on the first empty
// one.
void TfrmEnviarEmail::BtnEnviarClick()
{
    if (m_sending)
        return;
    if (EdtPara->text().trimmed().isEmpty()) {
        showMessage(this, QStringLiteral("Informe o destinatário do e-mail."), MsgIcon::Error, attention);
        EdtPara->setFocus();
        return;
    }
    if (EdtAssunto->text().trimmed().isEmpty()) {
        showMessage(this, QStringLiteral("Informe o assunto do e-mail."), MsgIcon::Error, attention);
        EdtAssunto->setFocus();
        return;
    }
    send();
}

void TfrmEnviarEmail::Enviar1Click()
{
    if (m_sending)
        return;
    // The menu path gives a single warning and moves no focus.
    if (EdtPara->text().trimmed().isEmpty() || EdtAssunto->text().trimmed().isEmpty()) {
        showMessage(this, QStringLiteral("Preencha todos os campos corretamente..."), MsgIcon::Warning,
                    attention);
        return;
    }
    // Showing the label here, before send's processEvents, lets it be painted before the send
    // starts; setSending shows it again.
    showSendingLabel(true);
    send();
}

mail::OutgoingMail TfrmEnviarEmail::outgoing(const mail::MailAccount& account) const
{
    mail::OutgoingMail m;
    m.from = {account.name, account.address};
    // To and Cc are both parsed with parseAddressList; Cc may be empty.
    m.to = mail::parseAddressList(EdtPara->text());
    m.cc = mail::parseAddressList(EdtCc->text());
    m.subject = EdtAssunto->text();
    m.body = MemoMensagem->toPlainText();
    m.attachments = attachments();
    m.readReceipt = ChkBxSolicitarConfirmacao->isChecked();
    return m;
}

void TfrmEnviarEmail::send()
{
    // Pending events, such as repainting the sending label, are handled before the cursor changes
    // and the form locks.
    QCoreApplication::processEvents();
    bool sent = false;
    QString failure;
    QString recipientsFailure;
    {
        BusyCursor busy;
        setSending(true);
        try {
            // The account is read on every send, so changes made in the account window apply to
            // the next message.
            const mail::MailAccount account = m_settings.account();
            const mail::OutgoingMail message = outgoing(account);
            const mail::SmtpOptions options = m_smtpOptions;
            // The send runs while the form is disabled and m_sending blocks reject, closeEvent and
            // any second send.
            mail::runKeepingEventsRunning([&] { mail::sendMail(account, message, options); });
            sent = true;
        } catch (const mail::MailError& e) {
            failure = e.text();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // The lock is lifted before the recipients are saved and before any message box appears.
        setSending(false);
        try {
            // The recipients are saved whether or not the message went out. A failure to write
            // them is reported separately, after the outcome message.
            m_settings.saveLastRecipients(EdtPara->text(), EdtCc->text());
        } catch (const IniFileError& e) {
            recipientsFailure = QString::fromUtf8(e.what());
        }
    }
    if (sent) {
        showMessage(this, QStringLiteral("E-mail enviado com sucesso!"), MsgIcon::Information,
                    QStringLiteral("Informação"));
        // The form is cleared only after a successful send; a failed one keeps everything so the
        // user can try again.
        clearAfterSending();
    } else {
        showMessage(this,
                    QStringLiteral("Não foi possível enviar o e-mail.\r\rOcorreu o seguinte erro: \r") +
                        failure,
                    MsgIcon::Error, QStringLiteral("Erro"));
        BtnEnviar->setFocus();
    }
    if (!recipientsFailure.isEmpty())
        showMessage(this, recipientsFailure, MsgIcon::Error, QStringLiteral("Erro"));
}

void TfrmEnviarEmail::setSending(bool sending)
{
    m_sending = sending;
    // Disabling m_form disables every field, the attachment list and its buttons at once.
    m_form->setEnabled(!sending);
    m_menuBar->setEnabled(!sending);
    BtnEnviar->setEnabled(!sending);
    BtnFechar->setEnabled(!sending);
    showSendingLabel(sending);
}

void TfrmEnviarEmail::showSendingLabel(bool shown)
{
    JvBehaviorLblEnviando->setVisible(shown);
    // Each call resets the label to lit dark red, so it always appears visible at first and is
    // never left transparent after the blink stops.
    JvBehaviorLblEnviando->setStyleSheet(QStringLiteral("color: #c00000"));
    JvBehaviorLblEnviando->setProperty("lit", true);
    if (shown)
        m_blink->start();
    else
        m_blink->stop();
}

void TfrmEnviarEmail::clearAfterSending()
{
    // EdtPara keeps its text for the next message.
    EdtCc->clear();
    EdtAssunto->clear();
    ChkBxSolicitarConfirmacao->setChecked(false);
    MemoMensagem->clear();
    ListViewArquivos->clear();
    EdtPara->setFocus();
}

void TfrmEnviarEmail::attachFile()
{
    const QString path = m_chooseFile(this, m_febrabanFolder);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // Nothing checks whether the path is already in the list, so a file chosen twice appears
    // twice.
    auto* item =
        new QListWidgetItem(QFileIconProvider().icon(info), info.absoluteFilePath(), ListViewArquivos);
    item->setData(Qt::UserRole, info.absoluteFilePath());
}

void TfrmEnviarEmail::removeSelectedFile()
{
    const QList<QListWidgetItem*> selected = ListViewArquivos->selectedItems();
    if (selected.isEmpty()) {
        showMessage(this, QStringLiteral("Selecione o item a ser excluído."), MsgIcon::Error, attention);
        return;
    }
    // Deleting the item removes it from the list; with single selection there is at most one
    // selected item.
    delete selected.first();
}

void TfrmEnviarEmail::openAccount()
{
    // Modal. It writes to the same m_settings, and send reads the account afresh each time.
    TfrmConfigurarConta account(m_settings, this);
    account.exec();
}

bool TfrmEnviarEmail::eventFilter(QObject* watched, QEvent* event)
{
    // Insert and Delete are consumed here; every other key and event reaches the list as usual.
    if (watched == ListViewArquivos && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            attachFile();
            return true;
        }
        if (key == Qt::Key_Delete) {
            removeSelectedFile();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEnviarEmail::reject()
{
    if (!m_sending) // the message is on its way: the window stays until the server answered
        QDialog::reject();
}

void TfrmEnviarEmail::closeEvent(QCloseEvent* event)
{
    // Refuses the title-bar close during a send, matching reject for Escape and Fechar.
    if (m_sending)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace orv
