#pragma once

#include "tools/mail/MailSettings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

// The mail account of this machine's user: sender, SMTP server, port and the optional login. Reads the
// settings file when it opens and writes it on "Ok".
class TfrmConfigurarConta : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConfigurarConta(mail::MailSettingsFile& settings, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createLayout();
    void showAccount(const mail::MailAccount& account);
    void updateLoginFields();
    void ChkBxAutenticaoClick();
    void BtnOkClick();

    QLineEdit* EdtNomeConta = nullptr;
    QLineEdit* EdtContaEmail = nullptr;
    QLineEdit* EdtEmailSaida = nullptr;
    QLineEdit* EdtPorta = nullptr;
    QCheckBox* ChkBxAutenticao = nullptr;
    QLineEdit* EdtUsuario = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QCheckBox* ChkBxLoginSemTLS = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancelar = nullptr;

    mail::MailSettingsFile& m_settings;
    QLabel* m_lblUsuario = nullptr;
    QLabel* m_lblSenha = nullptr;
};

} // namespace orv
