/*
 * Builds the outgoing mail as raw bytes. parseAddressList turns typed "Para:" and "Cc:" text into
 * Mailbox values. composeMessage assembles the headers, a quoted-printable ISO-8859-1 text part
 * and, when files are attached, base64 parts under a random multipart boundary. Header text stays
 * ASCII when it can and otherwise becomes RFC 2047 words, and every line ends in CRLF. Attachments
 * are read before any header is built, so an unreadable file throws MailError and no partial
 * message is returned.
 */
#include "tools/mail/MailMessage.h"

#include "common/U_Funcoes.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>

namespace orv::mail {

namespace {

// Every header and body line ends in CRLF; crlf followed by a space is the fold used between
// continuation lines of one header.
const QByteArray crlf = QByteArrayLiteral("\r\n");

QString invalidAddress(const QString& entry)
{
    return QStringLiteral("Endereço de e-mail inválido: '%1'").arg(entry);
}

// C0 controls and DEL. parseEntry refuses them in an address entry, and headerText turns them into
// blanks.
bool isControl(QChar c)
{
    return c.unicode() < 32 || c.unicode() == 127;
}

// "\"Silva, J.\"" -> "Silva, J.": the quotes go and backslash escapes are undone.
QString unquoted(QString name)
{
    name = name.trimmed();
    if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
        return name;
    QString plain;
    // The loop stops one short of the closing quote. A backslash skips to the character it
    // escapes, unless that character is the closing quote itself, so "\"a\\\"b\"" gives a"b.
    for (qsizetype i = 1; i + 1 < name.size(); ++i) {
        if (name[i] == u'\\' && i + 2 < name.size())
            ++i;
        plain += name[i];
    }
    return plain;
}

Mailbox parseEntry(const QString& entry)
{
    // The whole entry is checked before splitting, so a line break anywhere is refused, even
    // inside the display name.
    for (const QChar c : entry)
        if (isControl(c))
            throw MailError(invalidAddress(entry.simplified()));
    Mailbox box;
    // "Name <a@b>" splits into the name "Name" and the address "a@b". Anything but blanks after
    // '>' is refused, and without any '<' the whole entry is the address.
    const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
    if (open >= 0) {
        const qsizetype close = entry.indexOf(QLatin1Char('>'), open);
        if (close < 0 || !entry.mid(close + 1).trimmed().isEmpty())
            throw MailError(invalidAddress(entry));
        box.name = unquoted(entry.left(open));
        box.address = entry.mid(open + 1, close - open - 1).trimmed();
    } else {
        box.address = entry;
    }
    // formatMailbox and the SMTP envelope put the address between angle brackets as it stands, so
    // it may hold no blank, tab or angle bracket.
    static const QString forbidden = QStringLiteral(" \t<>");
    const bool bad =
        box.address.isEmpty() ||
        std::any_of(box.address.begin(), box.address.end(), [](QChar c) { return forbidden.contains(c); }) ||
        !validateEmail(box.address);
    if (bad)
        throw MailError(invalidAddress(entry));
    return box;
}

// A literal "=?" would look like the start of an encoded word, so such text also takes the encoded
// path. Control characters fail the range test and take the encoded path too.
bool isPlainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return !text.contains(QLatin1String("=?"));
}

// RFC 2047 "B" words of at most 75 characters, folded onto continuation lines.
QByteArray encodedWords(const QString& text)
{
    // The words declare ISO-8859-1, so the bytes are the Latin-1 form. 100 bytes give three words,
    // over 42, 42 and 16 bytes, joined by CRLF and a space so that each word sits on its own
    // folded line.
    const QByteArray bytes = text.toLatin1();
    QList<QByteArray> words;
    constexpr int chunk = 42; // 56 base64 characters plus the 17 of the frame
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        words << QByteArrayLiteral("=?ISO-8859-1?B?") + bytes.mid(at, chunk).toBase64() +
                     QByteArrayLiteral("?=");
    return words.join(crlf + ' ');
}

QByteArray addressHeader(const QList<Mailbox>& boxes)
{
    QList<QByteArray> parts;
    for (const Mailbox& box : boxes)
        parts << formatMailbox(box);
    // The mailboxes are separated by a comma and folded one per continuation line, so a long To or
    // Cc header never becomes one long line.
    return parts.join(QByteArrayLiteral(",") + crlf + ' ');
}

QByteArray quotedParameter(const QString& value)
{
    QByteArray quoted = value.toLatin1();
    // A backslash and a double quote are each escaped with a backslash, so a"b becomes "a\"b".
    quoted.replace('\\', QByteArrayLiteral("\\\\")).replace('"', QByteArrayLiteral("\\\""));
    return '"' + quoted + '"';
}

// An attachment's name: plain ASCII as it is; otherwise an RFC 2047 word for the content type's "name"
// (what older readers look at) and RFC 2231 for the disposition's "filename*".
QByteArray attachmentHeaders(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
    QByteArray headers = "Content-Type: " + type + "; name=";
    if (isPlainAscii(name)) {
        headers += quotedParameter(name) + crlf;
        headers += "Content-Transfer-Encoding: base64" + crlf;
        headers += "Content-Disposition: attachment; filename=" + quotedParameter(name) + crlf;
    } else {
        // The words are joined without folding so that the name stays one quoted value on the
        // Content-Type line. The RFC 2231 value percent-encodes the Latin-1 bytes, so "ç" becomes
        // %E7.
        headers += '"' + encodedWords(name).replace(crlf + ' ', QByteArray()) + '"' + crlf;
        headers += "Content-Transfer-Encoding: base64" + crlf;
        headers += "Content-Disposition: attachment; filename*=ISO-8859-1''" +
                   name.toLatin1().toPercentEncoding() + crlf;
    }
    return headers;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    // The reservation adds two CRLF bytes for each full 76-character line, plus one pair for the
    // last line. A 5000-byte file gives 6668 characters: 87 full lines and one of 56, so 176 bytes
    // of line ends.
    lines.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + crlf;
    return lines;
}

QByteArray readAttachment(const QString& path)
{
    QFile file(path);
    // Checking isFile first gives "the file does not exist" for a missing path or a folder,
    // instead of the open's own error text.
    if (!QFileInfo(path).isFile())
        throw MailError(
            QStringLiteral("Não foi possível ler o arquivo anexo '%1': o arquivo não existe.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw MailError(
            QStringLiteral("Não foi possível ler o arquivo anexo '%1': %2").arg(path, file.errorString()));
    QByteArray data = file.readAll();
    // A short or empty result does not show whether reading failed, so the device's error state is
    // checked after readAll.
    if (file.error() != QFileDevice::NoError)
        throw MailError(
            QStringLiteral("Não foi possível ler o arquivo anexo '%1': %2").arg(path, file.errorString()));
    return data;
}

QByteArray messageId(const Mailbox& from)
{
    // section(…, 1) takes everything after the first '@'. A missing or unusable domain falls back
    // to a reserved ".invalid" name, so the id keeps the form <unique@domain>, with 32 hex digits
    // from Id128.
    QString domain = from.address.section(QLatin1Char('@'), 1);
    if (domain.isEmpty() || !isPlainAscii(domain) || domain.contains(QLatin1Char('>')))
        domain = QStringLiteral("orv-caixa.invalid");
    return '<' + QUuid::createUuid().toByteArray(QUuid::Id128) + '@' + domain.toLatin1() + '>';
}

QByteArray textBody(const QString& body)
{
    QString text = body;
    // CRLF, a lone CR and LF all become LF first, and then each LF becomes CRLF. So "a\rb\r\nc"
    // gives the lines "a", "b" and "c", each break written as CRLF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return quotedPrintable(text.toLatin1());
}

} // namespace

QList<Mailbox> parseAddressList(const QString& text)
{
    QList<Mailbox> boxes;
    QString entry;
    bool quoted = false;
    bool escaped = false;
    bool angle = false;
    // The entry is trimmed and blank entries are skipped, so "a@b,,c@d" or a trailing ";" adds no
    // empty mailbox.
    const auto flush = [&] {
        if (!entry.trimmed().isEmpty())
            boxes << parseEntry(entry.trimmed());
        entry.clear();
    };
    for (const QChar c : text) {
        // A backslash inside quotes makes the next character plain, so an escaped quote does not
        // end the quoted name.
        if (escaped) {
            escaped = false;
        } else if (quoted && c == u'\\') {
            escaped = true;
        } else if (c == u'"' && !angle) {
            quoted = !quoted;
        } else if (!quoted && c == u'<') {
            angle = true;
        } else if (!quoted && c == u'>') {
            angle = false;
        } else if (!quoted && !angle && (c == u',' || c == u';')) {
            flush();
            continue;
        }
        entry += c;
    }
    // A quote left open means the rest of the text was read as one name, so the entry is refused
    // and not guessed at.
    if (quoted)
        throw MailError(invalidAddress(entry.trimmed()));
    flush();
    return boxes;
}

QByteArray quotedPrintable(const QByteArray& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 11 / 10 + 8);
    // The text is split on LF and a CR before each LF is dropped, so LF and CRLF both become hard
    // breaks written as CRLF.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);
        int width = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            const bool lastOfLine = i + 1 == line.size();
            // A trailing blank or tab on a line is escaped, a space as "=20", because trailing
            // whitespace can be stripped in transit.
            const bool literal = (byte >= 33 && byte <= 126 && byte != '=') ||
                                 ((byte == ' ' || byte == '\t') && !lastOfLine);
            // Byte 0xE9 gives "=E9", the hex digits in upper case.
            const char escape[] = {'=', hex[byte >> 4], hex[byte & 15]};
            const QByteArray token = literal ? QByteArray(1, char(byte)) : QByteArray(escape, 3);
            // At most 76 characters a line, the soft break's "=" included.
            if (width + token.size() > (lastOfLine ? 76 : 75)) {
                // At width 74, a following "=E9" makes 77 > 75, so "=" and CRLF come first. The
                // last byte of a line may reach column 76 because no soft-break "=" follows it.
                out += '=' + crlf;
                width = 0;
            }
            out += token;
            width += int(token.size());
        }
        // CRLF goes only between pieces, so "a\r\n" splits into "a" and "" and comes back as
        // "a\r\n", and text without a final break ends without one.
        if (n + 1 < lines.size())
            out += crlf;
    }
    return out;
}

QByteArray headerText(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean)
        if (isControl(c))
            c = u' '; // a line break in a header would start a header of the sender's choosing
    return isPlainAscii(clean) ? clean.toLatin1() : encodedWords(clean);
}

QByteArray formatMailbox(const Mailbox& box)
{
    // The address goes out in UTF-8 as typed; only the display name is ever encoded.
    const QByteArray address = box.address.toUtf8();
    if (box.name.isEmpty())
        return address;
    // An ASCII name is always quoted, so a comma in it cannot split the header. Any other name,
    // including one with control characters, becomes unquoted encoded words through headerText.
    const QByteArray name = isPlainAscii(box.name) ? quotedParameter(box.name) : headerText(box.name);
    return name + " <" + address + '>';
}

QByteArray rfc5322Date(const QDateTime& date)
{
    // UTC−3 gives −180 minutes, absolute 180, and 180/60*100 + 0 = 300. That is padded to "0300"
    // and written "-0300". The C locale keeps the day and month names in English.
    const int offsetMinutes = date.offsetFromUtc() / 60;
    const int absolute = qAbs(offsetMinutes);
    return QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
           (offsetMinutes < 0 ? '-' : '+') +
           QByteArray::number(absolute / 60 * 100 + absolute % 60).rightJustified(4, '0');
}

QByteArray composeMessage(const OutgoingMail& mail, const QDateTime& date)
{
    // Every attachment is read first, so an unreadable one throws before any header is built.
    // files[i] belongs to mail.attachments[i].
    QList<QByteArray> files;
    for (const QString& path : mail.attachments)
        files << readAttachment(path);

    QByteArray message;
    message += "Date: " + rfc5322Date(date) + crlf;
    message += "From: " + formatMailbox(mail.from) + crlf;
    message += "To: " + addressHeader(mail.to) + crlf;
    if (!mail.cc.isEmpty())
        message += "Cc: " + addressHeader(mail.cc) + crlf;
    message += "Subject: " + headerText(mail.subject) + crlf;
    message += "Message-ID: " + messageId(mail.from) + crlf;
    // A receipt request needs an address to go to, so it is left out when the sender has none.
    if (mail.readReceipt && !mail.from.address.isEmpty())
        message += "Disposition-Notification-To: " + formatMailbox(mail.from) + crlf;
    message += "MIME-Version: 1.0" + crlf;

    const QByteArray textHeaders = "Content-Type: text/plain; charset=ISO-8859-1" + crlf +
                                   "Content-Transfer-Encoding: quoted-printable" + crlf;
    // Without attachments the message is a single text part, with no multipart wrapper.
    if (files.isEmpty())
        return message + textHeaders + crlf + textBody(mail.body) + crlf;

    // "=_" never occurs in base64 or quoted-printable text, so the boundary cannot occur in a part.
    const QByteArray boundary =
        "=_orv_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    // The boundary is "=_orv_" followed by sixteen hex digits of a 64-bit random number,
    // zero-padded on the left.
    message += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + crlf + crlf;
    message += "This is a multi-part message in MIME format." + crlf;
    message += "--" + boundary + crlf + textHeaders + crlf + textBody(mail.body) + crlf;
    for (qsizetype i = 0; i < files.size(); ++i) {
        message += "--" + boundary + crlf + attachmentHeaders(mail.attachments[i]) + crlf;
        message += base64Lines(files[i]);
    }
    // The closing delimiter adds "--" after the boundary and ends the multipart body.
    message += "--" + boundary + "--" + crlf;
    return message;
}

} // namespace orv::mail
