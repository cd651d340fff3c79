/*
 * Tests the e-mail composer window, the account-settings dialog and the mail-sending function
 * against a local SMTP test server that records what it receives. Each test builds a MailFixture,
 * whose temporary folder holds the settings file and the files to attach, and points its account
 * at the server's port. It then opens the composer through Composer, which feeds the file picker
 * from a queue of paths, clicks send, and compares the server's record and the message boxes
 * collected by ScriptedMessages. Failure tests check that the error text starts with a shared
 * prefix followed by a Portuguese reason, and that nothing typed is lost. Account tests read the
 * INI file back to check what is stored and its file mode.
 */
#include "Controls.h"
#include "SmtpTestServer.h"
#include "registers/ShownWindow.h"

#include "common/IniFile.h"
#include "tools/UConfigurarConta.h"
#include "tools/UEnviarEmail.h"
#include "tools/mail/MailSettings.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

using namespace orv;
using namespace orv::test;

// Registering MsgIcon as a metatype lets it be a QTest data column in requiredFields_data and be
// read back with QFETCH.
Q_DECLARE_METATYPE(orv::MsgIcon)

namespace {

// Every send failure text starts with this prefix, whose parts are separated by carriage returns
// rather than newlines; the reason follows the last one, so tests compare with startsWith and
// ignore the library detail that may come after it.
const QString sendFailure = QStringLiteral("Não foi possível enviar o e-mail.\r\rOcorreu o seguinte erro: \r");

// A machine's mail settings in a folder of the test's own, and files to attach.
struct MailFixture
{
    QTemporaryDir settingsDir;
    QTemporaryDir filesDir;
    // Members are initialised in declaration order, so settingsDir already exists when its path is
    // handed to the settings file here; moving this line above settingsDir would pass the path of
    // an unconstructed directory.
    mail::MailSettingsFile settings{settingsDir.path()};

    void useServer(int port, const QString& user = {}, const QString& password = {}, bool allowClear = false)
    {
        mail::MailAccount account;
        account.name = QStringLiteral("Tesouraria de São José");
        account.address = QStringLiteral("caixa@prefeitura.sj.gov.br");
        account.server = QStringLiteral("127.0.0.1");
        account.port = QString::number(port);
        account.authentication = !user.isEmpty();
        account.user = user;
        account.password = password;
        account.allowClearLogin = allowClear;
        settings.saveAccount(account);
    }

    // The write counts as failed when it is short, not only when it errors; qFatal then aborts the
    // whole test program, since every later check would depend on the file.
    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = filesDir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Returns the settings file's raw text, or an empty string when it cannot be opened, for
    // example before anything has been saved.
    QString ini() const
    {
        QFile f(settings.path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// The composer with every field filled and files attached through its file picker.
struct Composer : ShownWindow<TfrmEnviarEmail>
{
    // The settings folder and the files folder go to the window's constructor; the options default
    // to empty, and only the STARTTLS test passes a CA file.
    Composer(MailFixture& fixture, const mail::SmtpOptions& options = {})
        : ShownWindow<TfrmEnviarEmail>(fixture.settingsDir.path(), fixture.filesDir.path())
    {
        window->setSmtpOptions(options);
    }

    // The chooser lambda takes one path from the front of the queue per call, and the button is
    // clicked once per path, so N paths need N clicks, each of which must call the chooser once;
    // the paths are attached in the order given.
    void attach(const QStringList& paths)
    {
        QStringList queue = paths;
        window->setFileChooser([&queue](QWidget*, const QString&) { return queue.takeFirst(); });
        for (qsizetype i = 0; i < paths.size(); ++i)
            test::child<QToolButton>(window.get(), "SPBtnAnexarArquivo")->click();
    }

    // The second recipient's display name contains a comma inside quotes, so the address parser
    // must not split there; the send test expects exactly two To addresses plus one Cc.
    void fill(const QStringList& files)
    {
        test::child<QLineEdit>(window.get(), "EdtPara")
            ->setText(QStringLiteral("contabilidade@banco.com.br, \"Silva, João\" <js@banco.com.br>"));
        test::child<QLineEdit>(window.get(), "EdtCc")->setText(QStringLiteral("copia@prefeitura.sj.gov.br"));
        test::child<QLineEdit>(window.get(), "EdtAssunto")->setText(QStringLiteral("Remessa de março"));
        test::child<QCheckBox>(window.get(), "ChkBxSolicitarConfirmacao")->setChecked(true);
        test::child<QPlainTextEdit>(window.get(), "MemoMensagem")
            ->setPlainText(QStringLiteral("Segue o arquivo de remessa.\nAtenção: conferido.\n"));
        attach(files);
    }

    // Everything typed and attached, to compare before and after a failure.
    QStringList state() const
    {
        // The receipt checkbox becomes "receipt" or an empty string, and the attachments are
        // joined with '|', so the whole form fits one six-entry string list that can be compared
        // before and after a send.
        return {test::child<QLineEdit>(window.get(), "EdtPara")->text(),
                test::child<QLineEdit>(window.get(), "EdtCc")->text(),
                test::child<QLineEdit>(window.get(), "EdtAssunto")->text(),
                test::child<QCheckBox>(window.get(), "ChkBxSolicitarConfirmacao")->isChecked()
                    ? QStringLiteral("receipt")
                    : QString(),
                test::child<QPlainTextEdit>(window.get(), "MemoMensagem")->toPlainText(),
                window->attachments().join(QLatin1Char('|'))};
    }
};

// Keeps the permission, setuid, setgid and sticky bits of the file's mode (mask 07777), or returns
// 0 when stat fails, so a missing file never matches 0600.
unsigned fileMode(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0u;
}

// Each of the 256 byte values, including NUL, CR and LF, repeated 40 times gives 10240 bytes. The
// attachment must therefore survive encoding without any line-ending or text conversion.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes.repeated(40);
}

} // namespace

class TestEmail : public QObject
{
    Q_OBJECT

private slots:
    void sendsHeadersTextAttachmentsAndReadReceipt()
    {
        SmtpTestServer server;
        MailFixture fixture;
        fixture.useServer(server.port());
        // The CRLF line ends inside the text attachment must come back byte for byte after base64
        // decoding, not be normalised as the body is.
        const QByteArray remessa = "01REMESSA\r\n02PAGAMENTO 0000123,45\r\n";
        const QString textFile = fixture.file(QStringLiteral("REM0312.txt"), remessa);
        // The non-ASCII character in this name checks that attachment file names keep their
        // accents on the wire.
        const QString binaryFile = fixture.file(QStringLiteral("relatório.bin"), everyByte());
        ScriptedMessages messages;
        Composer composer(fixture);
        composer.fill({textFile, binaryFile});

        child<QPushButton>(composer.window.get(), "BtnEnviar")->click();

        // Exactly one box is expected: the success notice, with no warning before it.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("E-mail enviado com sucesso!")});
        QCOMPARE(messages.boxes().first().title, QStringLiteral("Informação"));
        QCOMPARE(messages.boxes().first().icon, MsgIcon::Information);
        QCOMPARE(server.messageCount(), 1);
        // Messages on the test server are numbered from 1.
        const QJsonObject got = server.message(1);
        const QJsonObject headers = got[u"headers"].toObject();
        QCOMPARE(headers[u"From"].toString(), QStringLiteral("Tesouraria de São José <caixa@prefeitura.sj.gov.br>"));
        QCOMPARE(headers[u"To"].toString(),
                 QStringLiteral("contabilidade@banco.com.br, \"Silva, João\" <js@banco.com.br>"));
        QCOMPARE(headers[u"Cc"].toString(), QStringLiteral("copia@prefeitura.sj.gov.br"));
        QCOMPARE(headers[u"Subject"].toString(), QStringLiteral("Remessa de março"));
        // The read-receipt header carries the same sender as From, and it is present only because
        // fill checks the receipt box.
        QCOMPARE(headers[u"Disposition-Notification-To"].toString(),
                 QStringLiteral("Tesouraria de São José <caixa@prefeitura.sj.gov.br>"));
        QVERIFY(headers.contains(u"Date"));
        QVERIFY(headers.contains(u"Message-ID"));
        QCOMPARE(got[u"mailFrom"].toString(), QStringLiteral("caixa@prefeitura.sj.gov.br"));
        // The envelope lists the bare addresses of To followed by Cc, with display names and
        // quotes dropped: three recipients from two fields.
        QCOMPARE(got[u"rcptTos"].toArray().toVariantList(),
                 (QVariantList{QStringLiteral("contabilidade@banco.com.br"), QStringLiteral("js@banco.com.br"),
                               QStringLiteral("copia@prefeitura.sj.gov.br")}));
        const QJsonObject text = got[u"text"].toObject();
        // The body goes as ISO-8859-1 even though it holds accented letters, and the server's
        // record gives it back decoded.
        QCOMPARE(text[u"charset"].toString(), QStringLiteral("iso-8859-1"));
        // Line ends are normalised to LF before comparing, since the wire uses CRLF.
        QCOMPARE(text[u"body"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 QStringLiteral("Segue o arquivo de remessa.\nAtenção: conferido.\n"));
        const QJsonArray files = got[u"attachments"].toArray();
        QCOMPARE(files.size(), 2);
        // Attachments arrive in the order they were picked.
        QCOMPARE(files[0][u"filename"].toString(), QStringLiteral("REM0312.txt"));
        QCOMPARE(QByteArray::fromBase64(files[0][u"data"].toString().toLatin1()), remessa);
        QCOMPARE(files[1][u"filename"].toString(), QStringLiteral("relatório.bin"));
        QCOMPARE(QByteArray::fromBase64(files[1][u"data"].toString().toLatin1()), everyByte());

        // Sent: all but "Para:" cleared, and the recipients remembered.
        QCOMPARE(
            composer.state(),
            (QStringList{child<QLineEdit>(composer.window.get(), "EdtPara")->text(), {}, {}, {}, {}, {}}));
        // Para keeps its text after a successful send and takes the focus, while every other field
        // and the attachment list are emptied.
        QVERIFY(!child<QLineEdit>(composer.window.get(), "EdtPara")->text().isEmpty());
        QVERIFY(child<QLineEdit>(composer.window.get(), "EdtPara")->hasFocus());
        // The sent recipients are stored so that the next composer opens with them.
        QCOMPARE(fixture.settings.lastTo(), child<QLineEdit>(composer.window.get(), "EdtPara")->text());
        QCOMPARE(fixture.settings.lastCc(), QStringLiteral("copia@prefeitura.sj.gov.br"));
    }

    void plainMessageWithoutAttachments()
    {
        SmtpTestServer server;
        MailFixture fixture;
        fixture.useServer(server.port());
        ScriptedMessages messages;
        Composer composer(fixture);
        child<QLineEdit>(composer.window.get(), "EdtPara")->setText(QStringLiteral("a@x.com.br"));
        child<QLineEdit>(composer.window.get(), "EdtAssunto")->setText(QStringLiteral("Aviso"));
        // A line made of a single dot must survive SMTP dot-stuffing, and 120 accented characters
        // make one long non-ASCII line.
        child<QPlainTextEdit>(composer.window.get(), "MemoMensagem")
            ->setPlainText(QStringLiteral(".\nlinha de ponto\n") + QString(120, u'ç'));
        child<QPushButton>(composer.window.get(), "BtnEnviar")->click();

        QCOMPARE(messages.texts(), QStringList{QStringLiteral("E-mail enviado com sucesso!")});
        const QJsonObject got = server.message(1);
        // With no attachments the message is a single text/plain part rather than multipart.
        QCOMPARE(got[u"contentType"].toString(), QStringLiteral("text/plain"));
        // An unchecked receipt box and an empty Cc field leave their headers out entirely instead
        // of sending them empty.
        QVERIFY(!got[u"headers"].toObject().contains(u"Disposition-Notification-To"));
        QVERIFY(!got[u"headers"].toObject().contains(u"Cc"));
        // A message ends with a line break on the wire: the text's last line gets one.
        QCOMPARE(got[u"text"][u"body"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 QStringLiteral(".\nlinha de ponto\n") + QString(120, u'ç') + QLatin1Char('\n'));
    }

    // The login goes as AUTH LOGIN; a refused one is the server's word, and nothing typed is lost.
    void authLogin_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right password") << "s3nh@" << true;
        QTest::newRow("refused") << "errada" << false;
    }

    void authLogin()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        // The server's login option takes the form user:password and accepts only that pair.
        SmtpTestServer server({.login = QStringLiteral("tesouraria:s3nh@")});
        MailFixture fixture;
        // allowClear is set so the login may go over this plain connection; without it the login
        // would not be sent at all.
        fixture.useServer(server.port(), QStringLiteral("tesouraria"), password, /*allowClear*/ true);
        const QString file = fixture.file(QStringLiteral("REM.txt"), "x");
        ScriptedMessages messages;
        Composer composer(fixture);
        composer.fill({file});
        const QStringList before = composer.state();

        child<QPushButton>(composer.window.get(), "BtnEnviar")->click();

        // Exactly one attempt is recorded, without TLS, whether the password was right or not.
        QCOMPARE(server.loginAttempts(),
                 QStringList{QStringLiteral("LOGIN tesouraria tls=False ") +
                             (accepted ? QStringLiteral("accepted") : QStringLiteral("refused"))});
        QCOMPARE(messages.boxes().size(), 1);
        if (accepted) {
            // On success the server records the user that logged in on the delivered message.
            QCOMPARE(server.message(1)[u"login"].toString(), QStringLiteral("tesouraria"));
            return;
        }
        QCOMPARE(server.messageCount(), 0);
        QVERIFY2(messages.texts().first().startsWith(sendFailure), qPrintable(messages.texts().first()));
        QCOMPARE(messages.boxes().first().title, QStringLiteral("Erro"));
        QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
        // A refused login leaves every field and attachment as typed and puts the focus on the
        // send button.
        QCOMPARE(composer.state(), before);
        QVERIFY(child<QPushButton>(composer.window.get(), "BtnEnviar")->hasFocus());
    }

    // Without TLS the login is not sent unless the account says so; with STARTTLS it goes encrypted.
    void loginOnlyOverTlsUnlessAllowed()
    {
        // This server offers no STARTTLS and the account does not allow a clear login, so the
        // window has to stop before sending the credentials.
        SmtpTestServer plain({.login = QStringLiteral("tesouraria:s3nh@")});
        MailFixture fixture;
        fixture.useServer(plain.port(), QStringLiteral("tesouraria"), QStringLiteral("s3nh@"));
        ScriptedMessages messages;
        {
            Composer composer(fixture);
            composer.fill({});
            child<QPushButton>(composer.window.get(), "BtnEnviar")->click();
        }
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts().first().startsWith(sendFailure + QStringLiteral("O servidor de e-mail não ofereceu "
                                                                                  "conexão segura (TLS)")),
                 qPrintable(messages.texts().first()));
        // Nothing reached the server: the login was withheld, not refused.
        QVERIFY(plain.loginAttempts().isEmpty());
        QCOMPARE(plain.messageCount(), 0);

        SmtpTestServer secure({.login = QStringLiteral("tesouraria:s3nh@"), .startTls = true});
        fixture.useServer(secure.port(), QStringLiteral("tesouraria"), QStringLiteral("s3nh@"));
        // Clears the collected boxes so that the next check sees only the second send.
        messages.clear();
        // The server's own certificate is given as the CA file, so the TLS handshake verifies and
        // the login goes encrypted.
        Composer composer(fixture, {.caFile = secure.certificate()});
        composer.fill({});
        child<QPushButton>(composer.window.get(), "BtnEnviar")->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("E-mail enviado com sucesso!")});
        QCOMPARE(secure.loginAttempts(), QStringList{QStringLiteral("LOGIN tesouraria tls=True accepted")});
        QVERIFY(secure.message(1)[u"tls"].toBool());
    }

    // A server nobody answers at, or a port that is not one: the error's text, everything kept, and the
    // recipients remembered for the next opening.
    void failureKeepsEverything_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("reason");
        // Listening on port 0 picks a free port; closing the probe leaves nothing listening there,
        // so connecting to it is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const QString closedPort = QString::number(probe.serverPort());
        probe.close();
        QTest::newRow("unreachable") << closedPort
                                     << "O servidor de e-mail recusou a conexão ou não pôde ser alcançado: "
                                        "verifique o servidor e a porta.";
        // A port containing a blank is not a number, so sending fails before any connection is
        // made.
        QTest::newRow("port not a number") << "2 5" << "'2 5' não é um número de porta válido.";
    }

    void failureKeepsEverything()
    {
        QFETCH(QString, port);
        QFETCH(QString, reason);
        MailFixture fixture;
        // The account has no name and no authentication; only address, server and port are set,
        // which is enough for both rows.
        mail::MailAccount account;
        account.address = QStringLiteral("caixa@prefeitura.sj.gov.br");
        account.server = QStringLiteral("127.0.0.1");
        account.port = port;
        fixture.settings.saveAccount(account);
        const QString file = fixture.file(QStringLiteral("REM.txt"), "x");
        ScriptedMessages messages;
        QStringList before;
        {
            Composer composer(fixture);
            composer.fill({file});
            before = composer.state();
            child<QPushButton>(composer.window.get(), "BtnEnviar")->click();
            // The click returns only after the send has ended, so the form can be compared right
            // away; it must be unchanged.
            QCOMPARE(composer.state(), before);
            // After a failure the sending label is hidden again and the send button is usable
            // again.
            QVERIFY(child<QLabel>(composer.window.get(), "JvBehaviorLblEnviando")->isHidden());
            QVERIFY(child<QPushButton>(composer.window.get(), "BtnEnviar")->isEnabled());
        }
        QCOMPARE(messages.texts().size(), 1);
        const QString text = messages.texts().first();
        // The first check makes sure a reason follows the prefix at all; the second checks which
        // reason.
        QVERIFY2(text.startsWith(sendFailure) && text.size() > sendFailure.size(), qPrintable(text));
        QVERIFY2(text.startsWith(sendFailure + reason), qPrintable(text));

        // A new composer restores the recipients typed before the failed send, even though nothing
        // was sent, but not the subject.
        Composer again(fixture);
        QCOMPARE(child<QLineEdit>(again.window.get(), "EdtPara")->text(), before[0]);
        QCOMPARE(child<QLineEdit>(again.window.get(), "EdtCc")->text(), before[1]);
        QCOMPARE(child<QLineEdit>(again.window.get(), "EdtAssunto")->text(), QString());
    }

    // Each way a sending fails says what happened in Portuguese, the library's own words on the next line.
    void failuresSayWhatHappened_data()
    {
        QTest::addColumn<QString>("serverLogin");
        QTest::addColumn<bool>("serverTls");
        QTest::addColumn<double>("serverDelay");
        QTest::addColumn<QString>("password"); // the account's; empty: no login
        QTest::addColumn<bool>("allowClear");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("what");
        const QString to = QStringLiteral("contabilidade@banco.com.br");
        // Its server settings are unused: the test swaps in a closed port for this row.
        QTest::newRow("connection refused")
            << "" << false << 0.0 << "" << false << to
            << "O servidor de e-mail recusou a conexão ou não pôde ser alcançado: "
               "verifique o servidor e a porta.";
        // Wrong password with a clear login allowed, so the server itself refuses it.
        QTest::newRow("login denied") << "tesouraria:s3nh@" << false << 0.0 << "errada" << true << to
                                      << "O servidor de e-mail recusou o usuário ou a senha.";
        // Right password, but no TLS offered and no clear login allowed, so the login is withheld
        // before sending.
        QTest::newRow("no TLS for the login") << "tesouraria:s3nh@" << false << 0.0 << "s3nh@" << false << to
                                              << "O servidor de e-mail não ofereceu conexão segura (TLS), e "
                                                 "o usuário e a senha não são enviados sem "
                                                 "ela. Se o servidor só aceita conexões sem TLS, marque "
                                                 "\"Permitir login sem conexão segura\" na "
                                                 "configuração da conta.";
        // The server offers STARTTLS, but no CA file is given, so its certificate cannot be
        // verified.
        QTest::newRow("TLS certificate not trusted")
            << "" << true << 0.0 << "" << false << to
            << "Não foi possível estabelecer a conexão segura (TLS) com o servidor de e-mail.";
        // The recipient ends in the suffix the server is told to refuse.
        QTest::newRow("recipient refused") << "" << false << 0.0 << "" << false << "ninguem@recusado.gov.br"
                                           << "O servidor de e-mail recusou o destinatário.";
        // A 3-second delay exceeds the 1-second response timeout passed to sendMail below.
        QTest::newRow("no answer in time")
            << "" << false << 3.0 << "" << false << to << "O servidor de e-mail não respondeu a tempo.";
    }

    // Calls sendMail directly, without the window, so the error text can be split and checked line
    // by line.
    void failuresSayWhatHappened()
    {
        QFETCH(QString, serverLogin);
        QFETCH(bool, serverTls);
        QFETCH(double, serverDelay);
        QFETCH(QString, password);
        QFETCH(bool, allowClear);
        QFETCH(QString, to);
        QFETCH(QString, what);
        SmtpTestServer server({.login = serverLogin,
                               .startTls = serverTls,
                               .delaySeconds = serverDelay,
                               .refusedRecipientSuffix = QStringLiteral("@recusado.gov.br")});
        // The server object is built for every row; only the refused-connection row replaces its
        // port.
        int port = server.port();
        QTcpServer closed;
        // The row is chosen by its data tag, so renaming that row in the data function would
        // silently stop the port swap.
        if (QString(QTest::currentDataTag()) == u"connection refused") {
            closed.listen(QHostAddress::LocalHost);
            port = closed.serverPort();
            closed.close();
        }
        mail::MailAccount account;
        account.address = QStringLiteral("caixa@prefeitura.sj.gov.br");
        account.server = QStringLiteral("127.0.0.1");
        account.port = QString::number(port);
        // Authentication is on only for rows that give a password; the user name is set either
        // way.
        account.authentication = !password.isEmpty();
        account.user = QStringLiteral("tesouraria");
        account.password = password;
        account.allowClearLogin = allowClear;
        mail::OutgoingMail mail;
        mail.from = {{}, account.address};
        mail.to = mail::parseAddressList(to);
        mail.subject = QStringLiteral("Remessa");
        try {
            // A 1-second response timeout keeps the slow-server row short; the other rows answer
            // well within it.
            mail::sendMail(account, mail,
                           {.caFile = {}, .connectTimeoutSeconds = 10, .responseTimeoutSeconds = 1});
            // Reaching this line means no MailError was thrown, which fails every row.
            QFAIL("sent");
        } catch (const mail::MailError& e) {
            // Splitting on carriage return must give exactly two lines: the Portuguese reason,
            // then the library's own detail.
            const QStringList lines = e.text().split(u'\r');
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], what);
            QVERIFY2(!lines[1].trimmed().isEmpty(), qPrintable(e.text())); // the library's detail
        }
        // No row may leave a delivered message, not even the refused-recipient one.
        QCOMPARE(server.messageCount(), 0);
    }

    // An option the library refuses stops the sending before anything goes out.
    void aRefusedOptionRefusesTheSending()
    {
        SmtpTestServer server;
        mail::MailAccount account;
        account.address = QStringLiteral("caixa@prefeitura.sj.gov.br");
        account.server = QStringLiteral("127.0.0.1");
        account.port = QString::number(server.port());
        mail::OutgoingMail mail;
        mail.from = {{}, account.address};
        mail.to = {{{}, QStringLiteral("contabilidade@banco.com.br")}};
        try {
            // A negative connect timeout is the option refused here; the error text must name the
            // refused option before anything goes out.
            mail::sendMail(account, mail,
                           {.caFile = {}, .connectTimeoutSeconds = -1, .responseTimeoutSeconds = 5});
            QFAIL("sent");
        } catch (const mail::MailError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("A biblioteca de envio de e-mail recusou uma opção "
                                                        "necessária.\r")),
                     qPrintable(e.text()));
        }
        QCOMPARE(server.messageCount(), 0);
    }

    // "Cc:" is checked as "Para:" is: an address without a domain stops the sending in the window.
    void ccAddressesAreChecked()
    {
        SmtpTestServer server;
        MailFixture fixture;
        fixture.useServer(server.port());
        ScriptedMessages messages;
        Composer composer(fixture);
        composer.fill({});
        // An address without a domain in Cc must be caught by the window's own check.
        child<QLineEdit>(composer.window.get(), "EdtCc")->setText(QStringLiteral("contabilidade"));
        child<QPushButton>(composer.window.get(), "BtnEnviar")->click();
        // The text is exactly the prefix plus the reason, with no library detail after it, because
        // the check stops the send in the window.
        QCOMPARE(messages.texts(), QStringList{sendFailure + QStringLiteral("Endereço de e-mail inválido: "
                                                                            "'contabilidade'")});
        QCOMPARE(server.messageCount(), 0);
    }

    // While the server takes its time the window repaints and the label blinks; nothing can be pressed.
    void staysResponsiveWhileSending()
    {
        // A 0.6-second delay keeps the send busy long enough for the 50 ms probe to fire about a
        // dozen times.
        SmtpTestServer server({.login = {}, .startTls = false, .delaySeconds = 0.6});
        MailFixture fixture;
        fixture.useServer(server.port());
        ScriptedMessages messages;
        Composer composer(fixture);
        composer.fill({});
        int ticks = 0;
        bool labelShown = false;
        bool buttonsLocked = false;
        QTimer probe;
        probe.setInterval(50);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // Ticks count only while a send is in progress, so the three ticks checked below prove
            // the event loop ran during it.
            if (!composer.window->isSending())
                return;
            ++ticks;
            labelShown =
                labelShown || child<QLabel>(composer.window.get(), "JvBehaviorLblEnviando")->isVisible();
            buttonsLocked = !child<QPushButton>(composer.window.get(), "BtnEnviar")->isEnabled() &&
                            !child<QPushButton>(composer.window.get(), "BtnFechar")->isEnabled();
            // A close attempt on every tick must be refused; the window is checked to be visible
            // afterwards.
            composer.window->close(); // refused while sending
        });
        probe.start();
        // The click blocks until the send ends, while the probe keeps firing inside the event loop
        // that runs during it.
        child<QPushButton>(composer.window.get(), "BtnEnviar")->click();
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        QVERIFY(labelShown);
        QVERIFY(buttonsLocked);
        QVERIFY(composer.window->isVisible());
        QVERIFY(child<QLabel>(composer.window.get(), "JvBehaviorLblEnviando")->isHidden());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("E-mail enviado com sucesso!")});
    }

    void requiredFields_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<MsgIcon>("icon");
        QTest::newRow("button, no recipient") << "" << "Assunto" << false << "Informe o destinatário do e-mail."
                                              << "EdtPara" << MsgIcon::Error;
        // A subject of one blank counts as missing, so the subject is trimmed before it is
        // checked.
        QTest::newRow("button, no subject") << "a@x.com" << " " << false << "Informe o assunto do e-mail."
                                            << "EdtAssunto" << MsgIcon::Error;
        // The menu action gives a generic warning instead of naming the field, and this row checks
        // no focus.
        QTest::newRow("menu, no subject") << "a@x.com" << "" << true << "Preencha todos os campos corretamente..."
                                          << "" << MsgIcon::Warning;
    }

    void requiredFields()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(bool, fromMenu);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(MsgIcon, icon);
        MailFixture fixture;
        ScriptedMessages messages;
        Composer composer(fixture);
        child<QLineEdit>(composer.window.get(), "EdtPara")->setText(to);
        child<QLineEdit>(composer.window.get(), "EdtAssunto")->setText(subject);
        if (fromMenu)
            child<QAction>(composer.window.get(), "Enviar1")->trigger();
        else
            child<QPushButton>(composer.window.get(), "BtnEnviar")->click();
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.boxes().first().title, QStringLiteral("Atenção"));
        QCOMPARE(messages.boxes().first().icon, icon);
        // Only the button rows say which field should get the focus.
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // A send stopped by validation must not store the recipients: the settings file is either
        // absent or has no EmailDestino entry.
        QVERIFY(!QFile::exists(fixture.settings.path()) || !fixture.ini().contains(u"EmailDestino"));
    }

    void attachmentListKeys()
    {
        MailFixture fixture;
        const QString a = fixture.file(QStringLiteral("A.txt"), "a");
        const QString b = fixture.file(QStringLiteral("B.txt"), "b");
        ScriptedMessages messages;
        Composer composer(fixture);
        QString startedIn;
        QStringList queue{a, b};
        // This chooser also records the folder it is opened in, which must be the files folder
        // given to the composer.
        composer.window->setFileChooser([&](QWidget*, const QString& folder) {
            startedIn = folder;
            return queue.takeFirst();
        });
        QListWidget* list = child<QListWidget>(composer.window.get(), "ListViewArquivos");
        list->setFocus();
        // Insert on the focused list opens the picker and adds the chosen file; two presses take
        // both queued paths in order.
        QTest::keyClick(list, Qt::Key_Insert);
        QTest::keyClick(list, Qt::Key_Insert);
        QCOMPARE(composer.window->attachments(), (QStringList{a, b}));
        QCOMPARE(startedIn, fixture.filesDir.path());

        list->clearSelection();
        // Delete with nothing selected shows an error and removes nothing.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Selecione o item a ser excluído.")});
        QCOMPARE(messages.boxes().first().icon, MsgIcon::Error);
        QCOMPARE(composer.window->attachments().size(), 2);

        list->setCurrentRow(0);
        // With row 0 current, Delete removes the first file and keeps the second.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(composer.window->attachments(), QStringList{b});
    }

    void accountWindowOnAFreshMachine()
    {
        MailFixture fixture;
        ShownWindow<TfrmConfigurarConta> account(fixture.settings);
        QCOMPARE(child<QLineEdit>(account.window.get(), "EdtNomeConta")->text(), QString());
        QCOMPARE(child<QLineEdit>(account.window.get(), "EdtContaEmail")->text(), QString());
        QCOMPARE(child<QLineEdit>(account.window.get(), "EdtEmailSaida")->text(), QString());
        // On a fresh machine the port defaults to 25, and the user and password fields stay
        // disabled while authentication is unchecked.
        QCOMPARE(child<QLineEdit>(account.window.get(), "EdtPorta")->text(), QStringLiteral("25"));
        QVERIFY(!child<QCheckBox>(account.window.get(), "ChkBxAutenticao")->isChecked());
        QVERIFY(!child<QLineEdit>(account.window.get(), "EdtUsuario")->isEnabled());
        QVERIFY(!child<QLineEdit>(account.window.get(), "EdtSenha")->isEnabled());
        // The name field gets the focus through the event loop, so QTRY_VERIFY waits for it.
        QTRY_VERIFY(child<QLineEdit>(account.window.get(), "EdtNomeConta")->hasFocus());
        // Opening the dialog already writes the default port to the Email section of the file,
        // which is created owner-only (0600).
        QCOMPARE(IniFile(fixture.settings.path()).value(QStringLiteral("Email"), QStringLiteral("Porta")),
                 QStringLiteral("25"));
        QCOMPARE(fileMode(fixture.settings.path()), 0600u);
    }

    // The login is stored scrambled and only while the box is checked; the file stays the user's own.
    void accountSavesTheLoginOnlyWhenAsked()
    {
        MailFixture fixture;
        // The settings folder is made owner-only (0700) before anything is saved.
        QFile::setPermissions(fixture.settingsDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        {
            ShownWindow<TfrmConfigurarConta> account(fixture.settings);
            child<QLineEdit>(account.window.get(), "EdtNomeConta")->setText(QStringLiteral("Tesouraria"));
            child<QLineEdit>(account.window.get(), "EdtContaEmail")
                ->setText(QStringLiteral("caixa@prefeitura.sj.gov.br"));
            child<QLineEdit>(account.window.get(), "EdtEmailSaida")
                ->setText(QStringLiteral("smtp.prefeitura.sj.gov.br"));
            child<QLineEdit>(account.window.get(), "EdtPorta")->setText(QStringLiteral("587"));
            // A real mouse click, unlike setChecked, runs the box's click handling, which enables
            // the login fields and moves the focus to the user field.
            QTest::mouseClick(child<QCheckBox>(account.window.get(), "ChkBxAutenticao"), Qt::LeftButton);
            QVERIFY(child<QLineEdit>(account.window.get(), "EdtUsuario")->isEnabled());
            QVERIFY(child<QLineEdit>(account.window.get(), "EdtUsuario")->hasFocus());
            child<QLineEdit>(account.window.get(), "EdtUsuario")->setText(QStringLiteral("tesouraria"));
            child<QLineEdit>(account.window.get(), "EdtSenha")->setText(QStringLiteral("s3nh@"));
            child<QPushButton>(account.window.get(), "BtnOk")->click();
            QCOMPARE(account.window->result(), int(QDialog::Accepted));
        }
        const QString stored = fixture.ini();
        // The file marks authentication as on, yet neither the user nor the password appears in
        // its text, while account() reads both back unchanged.
        QVERIFY(stored.contains(u"Autenticacao=S"));
        QVERIFY(!stored.contains(u"s3nh@"));
        QVERIFY(!stored.contains(u"tesouraria"));
        const mail::MailAccount saved = fixture.settings.account();
        QCOMPARE(saved.port, QStringLiteral("587"));
        QCOMPARE(saved.user, QStringLiteral("tesouraria"));
        QCOMPARE(saved.password, QStringLiteral("s3nh@"));

        // Opened up by hand; the next save closes it again.
        QFile::setPermissions(fixture.settings.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        {
            ShownWindow<TfrmConfigurarConta> account(fixture.settings);
            QCOMPARE(child<QLineEdit>(account.window.get(), "EdtSenha")->text(), QStringLiteral("s3nh@"));
            // Unchecking the box and saving must clear the stored user and password, not just
            // switch authentication off.
            QTest::mouseClick(child<QCheckBox>(account.window.get(), "ChkBxAutenticao"), Qt::LeftButton);
            child<QPushButton>(account.window.get(), "BtnOk")->click();
        }
        const mail::MailAccount cleared = fixture.settings.account();
        QVERIFY(!cleared.authentication);
        QCOMPARE(cleared.user, QString());
        QCOMPARE(cleared.password, QString());
        // The user key is still written but empty; either line-end style is accepted.
        QVERIFY(fixture.ini().contains(u"Username=\n") || fixture.ini().contains(u"Username=\r\n"));
        // Saving over a file that was opened to others sets it back to 0600.
        QCOMPARE(fileMode(fixture.settings.path()), 0600u);
    }

    void accountChecksTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        // The first three rows fail the account dialog's check; the quoted local part with a blank
        // and the plus sign with an inner hyphen pass.
        QTest::newRow("domain without a dot") << "caixa@prefeitura" << false;
        QTest::newRow("label starting with a digit") << "caixa@1prefeitura.gov.br" << false;
        QTest::newRow("two dots in the local part") << "caixa..sj@prefeitura.gov.br" << false;
        QTest::newRow("quoted local part with a blank") << "\"caixa sj\"@prefeitura.gov.br" << true;
        QTest::newRow("plus and inner hyphen") << "caixa+1@pre-feitura.gov.br" << true;
    }

    void accountChecksTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        MailFixture fixture;
        ScriptedMessages messages;
        ShownWindow<TfrmConfigurarConta> account(fixture.settings);
        child<QLineEdit>(account.window.get(), "EdtContaEmail")->setText(address);
        child<QPushButton>(account.window.get(), "BtnOk")->click();
        // An address that fails the check is not saved, so the stored address stays empty.
        QCOMPARE(fixture.settings.account().address, valid ? address : QString());
        if (valid) {
            QVERIFY(messages.texts().isEmpty());
            return;
        }
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Endereço de e-mail inválido.")});
        QCOMPARE(messages.boxes().first().title, QStringLiteral("Atenção"));
        // After the warning the dialog stays open with the focus on the address field.
        QVERIFY(child<QLineEdit>(account.window.get(), "EdtContaEmail")->hasFocus());
        QVERIFY(account.window->isVisible());
    }
};

// QTEST_MAIN generates main for the suite; the moc include that follows is needed because
// TestEmail declares Q_OBJECT inside this .cpp.
QTEST_MAIN(TestEmail)
#include "tst_email.moc"
