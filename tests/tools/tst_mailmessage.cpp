/*
 * Checks the mail helpers as pure functions, with nothing connected to: typed address lists split
 * into name and address pairs, or refused when an entry could carry a second SMTP command or is no
 * address at all; quoted-printable bodies with their 76-character lines; header text encoded as
 * words; the SMTP URL and TLS demand drawn from port and login; server names and ports refused
 * before use; an unreadable attachment named in the error; and the message date format. Most
 * checks are QTest data tables, and failures are expected as MailError whose text is compared.
 */
#include "tools/mail/MailMessage.h"
#include "tools/mail/MailSettings.h"
#include "tools/mail/SmtpSender.h"

#include <QTest>
#include <QTimeZone>

using namespace orv;
using namespace orv::mail;

// Lets QList<Mailbox> be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(QList<orv::mail::Mailbox>)

class TestMailMessage : public QObject
{
    Q_OBJECT

private slots:
    void addressLists_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<Mailbox>>("expected");
        using L = QList<Mailbox>;
        // A Mailbox braces as {name, address}; {} leaves the name empty when only the address is
        // typed.
        QTest::newRow("one address") << "a@x.com.br" << L{{{}, "a@x.com.br"}};
        QTest::newRow("commas, blanks and an empty entry")
            << " a@x.com , ,b@y.com," << L{{{}, "a@x.com"}, {{}, "b@y.com"}};
        // A semicolon separates entries just as a comma does.
        QTest::newRow("semicolons as typed elsewhere") << "a@x.com; b@y.com" << L{{{}, "a@x.com"}, {{}, "b@y.com"}};
        QTest::newRow("name and address") << "Fulano de Tal <f@x.com>" << L{{"Fulano de Tal", "f@x.com"}};
        // A comma inside the quoted name belongs to the name and does not split the list; the
        // quotes are not kept.
        QTest::newRow("quoted name holding a comma")
            << "\"Silva, João\" <js@x.com>, c@y.com" << L{{"Silva, João", "js@x.com"}, {{}, "c@y.com"}};
        // Blank input gives an empty list, not an error.
        QTest::newRow("nothing") << "  " << L{};
    }

    void addressLists()
    {
        QFETCH(QString, typed);
        QFETCH(QList<Mailbox>, expected);
        QCOMPARE(parseAddressList(typed), expected);
    }

    // A line break would end the SMTP command and start one of the sender's choosing.
    void addressListsRefuseWhatCannotBeOneAddress_data()
    {
        QTest::addColumn<QString>("typed");
        // A CR LF followed by a second command inside one entry must be refused, not split into
        // two addresses.
        QTest::newRow("line break") << "a@x.com\r\nRCPT TO:<b@y.com>";
        QTest::newRow("angle left open") << "Fulano <f@x.com";
        QTest::newRow("blank inside the address") << "a b@x.com";
        QTest::newRow("quote left open") << "\"Silva <s@x.com>";
        // The account window's check, for every address of "Para:" and "Cc:" alike.
        QTest::newRow("no domain") << "contabilidade";
        QTest::newRow("no domain among good ones") << "a@x.com, contabilidade, c@y.com";
        QTest::newRow("domain without a dot") << "Fulano <f@intranet>";
        // Two dots in a row in the local part make the entry refused.
        QTest::newRow("two dots in a row") << "a..b@x.com";
    }

    void addressListsRefuseWhatCannotBeOneAddress()
    {
        QFETCH(QString, typed);
        // Passes only when a MailError is thrown; no exception, or one of another type, fails the
        // row.
        QVERIFY_THROWS_EXCEPTION(MailError, parseAddressList(typed));
    }

    void quotedPrintableLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QByteArray("Segue o arquivo.") << QByteArray("Segue o arquivo.");
        // Non-ASCII bytes become "=" and their two hex digits, and "=" itself becomes "=3D"
        // because it starts every escape.
        QTest::newRow("latin-1 and the equals sign") << QByteArray("a\xe7\xe3o = 1") << QByteArray("a=E7=E3o =3D 1");
        QTest::newRow("blank before a line end")
            << QByteArray("fim \r\nnova\t") << QByteArray("fim=20\r\nnova=09");
        QTest::newRow("76 characters fit one line") << QByteArray(76, 'x') << QByteArray(76, 'x');
        // 77 characters: 75 plus the "=" of the soft break fill the 76 allowed, leaving 2 for the
        // next line.
        QTest::newRow("77 break softly")
            << QByteArray(77, 'x') << QByteArray(75, 'x') + "=\r\n" + QByteArray(2, 'x');
        QTest::newRow("an escape is never split")
            << QByteArray(74, 'x') + "\xe9" + "y" << QByteArray(74, 'x') + "=\r\n=E9y";
    }

    void quotedPrintableLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const QByteArray encoded = quotedPrintable(text);
        QCOMPARE(encoded, expected);
        // Splitting on LF leaves each line's CR at its end, hence 77 rather than 76.
        for (const QByteArray& line : encoded.split('\n'))
            QVERIFY2(line.size() <= 77, line.constData()); // 76 plus the CR
    }

    void headersLeaveAsciiOnlyAsWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << "Remessa 12" << QByteArray("Remessa 12");
        // Non-ASCII text is sent whole as one base64 encoded word in ISO-8859-1.
        QTest::newRow("latin-1") << "Remessa de março" << QByteArray("=?ISO-8859-1?B?UmVtZXNzYSBkZSBtYXLnbw==?=");
        // CR and LF each become a blank, so the text cannot start a new header line; hence two
        // blanks before "Bcc".
        QTest::newRow("a line break becomes a blank") << "a\r\nBcc: x@y.com" << QByteArray("a  Bcc: x@y.com");
    }

    void headersLeaveAsciiOnlyAsWords()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(headerText(text), expected);
    }

    void connectionFollowsPortAndLogin_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("login");
        QTest::addColumn<bool>("allowClearLogin");
        QTest::addColumn<QByteArray>("scheme");
        QTest::addColumn<bool>("requireTls");
        // Port 25 without login asks for TLS only when the server offers it; 587 with login
        // demands TLS unless clear login is allowed; 465 uses smtps, TLS from the first byte.
        QTest::newRow("25, no login: TLS when offered") << "25" << false << false << QByteArray("smtp://") << false;
        QTest::newRow("587 with login: TLS or nothing") << "587" << true << false << QByteArray("smtp://") << true;
        QTest::newRow("login allowed in the clear") << "587" << true << true << QByteArray("smtp://") << false;
        QTest::newRow("465: TLS from the first byte") << "465" << false << false << QByteArray("smtps://") << true;
    }

    void connectionFollowsPortAndLogin()
    {
        QFETCH(QString, port);
        QFETCH(bool, login);
        QFETCH(bool, allowClearLogin);
        QFETCH(QByteArray, scheme);
        QFETCH(bool, requireTls);
        MailAccount account;
        account.server = QStringLiteral("smtp.prefeitura.gov.br");
        account.port = port;
        account.authentication = login;
        account.allowClearLogin = allowClearLogin;
        const SmtpConnection connection = smtpConnection(account);
        // The URL must begin with scheme, server, ":", the port as typed and "/".
        QVERIFY(connection.url.startsWith(scheme + "smtp.prefeitura.gov.br:" + port.toLatin1() + '/'));
        QCOMPARE(connection.requireTls, requireTls);
    }

    void connectionRefusesBadPortOrServer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("port not a number") << "smtp.x.com" << "abc" << "'abc' não é um número de porta válido.";
        // Ports 0 and 65536 fall outside 1 to 65535 and are refused with the typed text quoted.
        QTest::newRow("port 0") << "smtp.x.com" << "0" << "'0' não é um número de porta válido.";
        QTest::newRow("port too high") << "smtp.x.com" << "65536" << "'65536' não é um número de porta válido.";
        QTest::newRow("no server") << "" << "25" << "O servidor de e-mails de saída SMTP não foi configurado.";
        // A login part or a path after the host is refused: the field must hold a host alone.
        QTest::newRow("more than a host") << "user@smtp.x.com/x" << "25"
                                          << "'user@smtp.x.com/x' não é um nome de servidor válido.";
        // A resolver reads a bare number, or an address of fewer parts, as some address of its own.
        QTest::newRow("a number") << "2526"
                                  << "25"
                                  << "'2526' não é um nome de servidor válido.";
        QTest::newRow("two parts of an address") << "127.1"
                                                 << "25"
                                                 << "'127.1' não é um nome de servidor válido.";
        QTest::newRow("octal part") << "010.0.0.1"
                                    << "25"
                                    << "'010.0.0.1' não é um nome de servidor válido.";
        QTest::newRow("hexadecimal part") << "0x7f.1"
                                          << "25"
                                          << "'0x7f.1' não é um nome de servidor válido.";
        QTest::newRow("part over 255") << "127.0.0.256"
                                       << "25"
                                       << "'127.0.0.256' não é um nome de servidor válido.";
        // A label may not end in a hyphen.
        QTest::newRow("label ending in a hyphen") << "smtp-.x.com"
                                                  << "25"
                                                  << "'smtp-.x.com' não é um nome de servidor válido.";
        // Brackets must hold a valid IPv6 address.
        QTest::newRow("not an IPv6 address") << "[::g]"
                                             << "25"
                                             << "'[::g]' não é um nome de servidor válido.";
    }

    // Names and addresses as the URL carries them; nothing is connected to.
    void connectionTakesHostNamesAndAddresses_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("host name") << "smtp.prefeitura.gov.br" << QByteArray("smtp.prefeitura.gov.br");
        QTest::newRow("one label") << "correio" << QByteArray("correio");
        // Labels may start with or hold digits.
        QTest::newRow("digits in the labels") << "mx2.1und1.de" << QByteArray("mx2.1und1.de");
        // A trailing dot is kept as typed.
        QTest::newRow("fully qualified") << "smtp.x.com." << QByteArray("smtp.x.com.");
        // Blanks around the server are trimmed before the URL is built.
        QTest::newRow("IPv4") << " 127.0.0.1 " << QByteArray("127.0.0.1");
        QTest::newRow("IPv6 in brackets") << "[::1]" << QByteArray("[::1]");
        // A bare IPv6 address is put in brackets, so its colons cannot be read as the port
        // separator.
        QTest::newRow("IPv6 as typed") << "::1" << QByteArray("[::1]");
    }

    void connectionTakesHostNamesAndAddresses()
    {
        QFETCH(QString, server);
        QFETCH(QByteArray, host);
        MailAccount account;
        account.server = server;
        // No port is set here, and the URL expects ":25", so an account's default port gives 25.
        QVERIFY(smtpConnection(account).url.startsWith("smtp://" + host + ":25/"));
    }

    void connectionRefusesBadPortOrServer()
    {
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, message);
        MailAccount account;
        account.server = server;
        account.port = port;
        try {
            smtpConnection(account);
            // Reached only if no exception was thrown; a MailError's text must match exactly.
            QFAIL("accepted");
        } catch (const MailError& e) {
            QCOMPARE(e.text(), message);
        }
    }

    void unreadableAttachmentIsNamed()
    {
        OutgoingMail mail;
        mail.to = {{{}, QStringLiteral("a@x.com")}};
        // A path that cannot exist; the error must quote it so the user sees which file failed.
        mail.attachments = {QStringLiteral("/nao/existe/REM0312.txt")};
        try {
            // The attachment is only read while composing, so the failure shows up here as a
            // MailError.
            composeMessage(mail, QDateTime::currentDateTime());
            QFAIL("composed");
        } catch (const MailError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("'/nao/existe/REM0312.txt'")), qPrintable(e.text()));
        }
    }

    void dateInTheMessageFormat()
    {
        // An offset of -3 * 3600 seconds prints as "-0300"; 5 March 2026 is a Thursday, and day,
        // hour, minute and second are all zero-padded.
        const QDateTime moment(QDate(2026, 3, 5), QTime(9, 7, 3), QTimeZone(-3 * 3600));
        QCOMPARE(rfc5322Date(moment), QByteArray("Thu, 05 Mar 2026 09:07:03 -0300"));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMailMessage)
#include "tst_mailmessage.moc"
