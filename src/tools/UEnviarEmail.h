#pragma once

#include "tools/mail/MailSettings.h"
#include "tools/mail/SmtpSender.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace orv {

// A plain-text message with attachments, sent through the account of TfrmConfigurarConta. While the
// message travels the window keeps repainting; a failure keeps everything typed and attached.
class TfrmEnviarEmail : public QDialog
{
    Q_OBJECT

public:
    // settingsFolder holds caixa_email.ini; the attachment picker starts in febrabanFolder when it is set.
    TfrmEnviarEmail(const QString& settingsFolder, const QString& febrabanFolder, QWidget* parent = nullptr);

    // Picks a file to attach (parent, start folder); an empty text attaches nothing. A file dialog unless
    // replaced.
    using FileChooser = std::function<QString(QWidget*, const QString&)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setSmtpOptions(const mail::SmtpOptions& options) { m_smtpOptions = options; }

    QStringList attachments() const;
    bool isSending() const { return m_sending; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createLayout();
    void createMenus(QMenuBar* bar);
    void BtnEnviarClick();
    void Enviar1Click();
    void send();
    void setSending(bool sending);
    void showSendingLabel(bool shown);
    mail::OutgoingMail outgoing(const mail::MailAccount& account) const;
    void clearAfterSending();
    void attachFile();
    void removeSelectedFile();
    void openAccount();

    QLineEdit* EdtPara = nullptr;
    QLineEdit* EdtCc = nullptr;
    QLineEdit* EdtAssunto = nullptr;
    QCheckBox* ChkBxSolicitarConfirmacao = nullptr;
    QPlainTextEdit* MemoMensagem = nullptr;
    QListWidget* ListViewArquivos = nullptr;
    QToolButton* SPBtnAnexarArquivo = nullptr;
    QToolButton* SpBtnExcluirArquivo = nullptr;
    QLabel* JvBehaviorLblEnviando = nullptr;
    QPushButton* BtnEnviar = nullptr;
    QPushButton* BtnFechar = nullptr;
    QAction* Enviar1 = nullptr;
    QAction* Fechar1 = nullptr;
    QAction* Conta1 = nullptr;

    mail::MailSettingsFile m_settings;
    QString m_febrabanFolder;
    FileChooser m_chooseFile;
    mail::SmtpOptions m_smtpOptions;
    QWidget* m_form = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QTimer* m_blink = nullptr;
    bool m_sending = false;
};

} // namespace orv
