#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace orv::mail {

// A sending that failed; the text says why, in the words the cashier is shown.
class MailError : public std::runtime_error
{
public:
    explicit MailError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

struct Mailbox
{
    QString name; // display name, may be empty
    QString address;
    bool operator==(const Mailbox&) const = default;
};

// An address field as people type it: entries separated by commas (or semicolons), each "address" or
// "Name <address>", a quoted name may hold commas. Empty entries are skipped. Throws MailError for an
// entry that cannot be one address: a control character (a line break would end the SMTP command), an
// angle bracket left open, a blank or bracket inside the address, or an address the account window's
// check refuses (no domain, "contabilidade").
QList<Mailbox> parseAddressList(const QString& text);

struct OutgoingMail
{
    Mailbox from;
    QList<Mailbox> to;
    QList<Mailbox> cc;
    QString subject;
    QString body;
    QStringList attachments; // full paths
    bool readReceipt = false; // asks for a read receipt to the sender's address
};

// The message as it travels: RFC 5322 headers (names and subject as RFC 2047 words when they leave
// ASCII), the text as text/plain in ISO-8859-1 (a character that code page lacks becomes "?"), quoted-
// printable, and with attachments a multipart/mixed message whose files are base64. Reads every
// attachment; throws MailError naming a file that cannot be read.
QByteArray composeMessage(const OutgoingMail& mail, const QDateTime& date);

// Pieces of the message, apart for their tests.
QByteArray quotedPrintable(const QByteArray& latin1Text); // CRLF line ends kept as hard breaks
QByteArray headerText(const QString& text);               // ASCII as it is, otherwise RFC 2047 words
QByteArray formatMailbox(const Mailbox& mailbox);
QByteArray rfc5322Date(const QDateTime& date);

} // namespace orv::mail
