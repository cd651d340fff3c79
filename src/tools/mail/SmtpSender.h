#pragma once

#include "tools/mail/MailMessage.h"
#include "tools/mail/MailSettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace orv::mail {

// How the transfer reaches the server.
struct SmtpOptions
{
    QString caFile; // certificates to trust besides the system's (tests: their own server's)
    long connectTimeoutSeconds = 30;
    long responseTimeoutSeconds = 60;
};

// The connection an account gets: port 465 speaks TLS from the first byte; any other port asks for
// STARTTLS when the server offers it, and insists on it when a login would otherwise travel in the clear
// (unless the account allows that).
struct SmtpConnection
{
    QByteArray url;
    bool implicitTls = false;
    bool requireTls = false;
};
// Throws MailError for a port that is not a number from 1 to 65535 or a server that is not a host name.
SmtpConnection smtpConnection(const MailAccount& account);

// Sends one message through the account's server and waits for the server's answer. Throws MailError with
// the reason (unreachable, login refused, recipient rejected, attachment unreadable, ...). Safe to call
// from a worker thread.
void sendMail(const MailAccount& account, const OutgoingMail& mail, const SmtpOptions& options = {});

// Runs the work on a thread of its own while the calling thread keeps handling its events (the window
// repaints, its timers fire); returns when the work is done, and rethrows what the work threw.
void runKeepingEventsRunning(const std::function<void()>& work);

} // namespace orv::mail
