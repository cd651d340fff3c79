#pragma once

#include <QString>

namespace orv::mail {

// The mail account of this machine's user, as the account window edits it.
struct MailAccount
{
    QString name;    // the sender's display name
    QString address; // the sender's address; replies and read receipts go there
    QString server;  // SMTP host
    QString port = QStringLiteral("25"); // as typed: a port that is not a number fails at sending
    bool authentication = false;
    QString user;     // only with authentication
    QString password; // only with authentication; never shown or logged
    // Only with authentication: send the login even when the server refuses TLS.
    bool allowClearLogin = false;
};

// "caixa_email.ini", section "Email", in the user's configuration folder. User name and password are stored
// scrambled; the file is private to the user (mode 0600) and every write replaces it whole.
class MailSettingsFile
{
public:
    explicit MailSettingsFile(const QString& folder);

    const QString& path() const { return m_path; }

    // The account as the account window opens it: a missing "Porta" is written as "25" first.
    MailAccount openAccount();
    // The account as a sending reads it, writing nothing.
    MailAccount account() const;
    void saveAccount(const MailAccount& account);

    // The last "Para:" and "Cc:" texts, remembered after every sending attempt.
    QString lastTo() const;
    QString lastCc() const;
    void saveLastRecipients(const QString& to, const QString& cc);

private:
    void makePrivate();
    QString m_folder;
    QString m_path;
};

inline const QString mailSettingsFileName = QStringLiteral("caixa_email.ini");

// The folder of the mail settings: ORV_CAIXA_MAIL_DIR when set (the demo, tests), otherwise the program's
// folder in the user's configuration folder ($XDG_CONFIG_HOME or ~/.config).
QString defaultMailSettingsFolder();

} // namespace orv::mail
