/*
 * Sends a composed message over SMTP through libcurl. smtpConnection checks the typed port and
 * server and derives the URL and the TLS rule. sendMail composes the message, sets each transfer
 * option with a check, and uploads the bytes from memory. A libcurl failure becomes MailError text
 * in the cashier's words, with the library's own text on a second line. runKeepingEventsRunning
 * runs such work on a worker thread while the calling thread keeps processing events, and rethrows
 * any exception on the caller.
 */
#include "tools/mail/SmtpSender.h"

#include "common/Clock.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

namespace orv::mail {

namespace {

// call_once runs curl_global_init a single time, however many calls reach it; sendMail and
// runKeepingEventsRunning both call it before a transfer.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The upload's read cursor: sendMail keeps ownership of the message, and offset counts the bytes
// already handed to the library.
struct Upload
{
    const QByteArray* data;
    qsizetype offset = 0;
};

// Copies at most size*count bytes from the offset onward, and returns 0 once the offset reaches
// the end, which ends the upload. A 10000-byte message asked for 16384 bytes hands over all 10000,
// then 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const size_t left = size_t(upload->data->size() - upload->offset);
    const size_t n = std::min(left, size * count);
    std::memcpy(buffer, upload->data->constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

struct CurlDeleter
{
    // Lets unique_ptr free both the easy handle and the recipient list with the matching libcurl
    // call, on success and when an exception leaves sendMail.
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// What happened, in the cashier's words; the library's own text follows on the next line.
QString whatHappened(CURLcode code, const QString& detail, const SmtpConnection& connection)
{
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        // When TLS was required, the text says the login is withheld without it and names the
        // account option that allows a login without TLS.
        if (connection.requireTls)
            return QStringLiteral(
                "O servidor de e-mail não ofereceu conexão segura (TLS), e o usuário e a senha "
                "não são enviados sem ela. Se o servidor só aceita conexões sem TLS, marque "
                "\"Permitir login sem conexão segura\" na configuração da conta.");
        return QStringLiteral("O servidor de e-mail recusou a conexão segura (TLS).");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("O servidor de e-mail não foi encontrado: verifique o nome do servidor.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("O servidor de e-mail recusou a conexão ou não pôde ser alcançado: verifique "
                              "o servidor e a porta.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor de e-mail recusou o usuário ou a senha.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor de e-mail não respondeu a tempo.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return QStringLiteral(
            "Não foi possível estabelecer a conexão segura (TLS) com o servidor de e-mail.");
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        // These codes say only that the exchange broke off. The library's text is searched for the
        // SMTP command it had reached: RCPT means a recipient was refused, MAIL means the sender
        // was.
        if (detail.contains(u"RCPT"))
            return QStringLiteral("O servidor de e-mail recusou o destinatário.");
        if (detail.contains(u"MAIL"))
            return QStringLiteral("O servidor de e-mail recusou o remetente.");
        return QStringLiteral("A conexão com o servidor de e-mail foi interrompida.");
    default:
        if (detail.contains(u"RCPT"))
            return QStringLiteral("O servidor de e-mail recusou o destinatário.");
        return QStringLiteral("O servidor de e-mail não aceitou a mensagem.");
    }
}

QString failureText(CURLcode code, const char* detail, const SmtpConnection& connection)
{
    // The error buffer stays empty when the library wrote nothing into it, and then the generic
    // text for the code is used.
    const QString library = QString::fromUtf8(*detail ? detail : curl_easy_strerror(code)).trimmed();
    // The reason and the library's text are joined by "\r", the same two-line form as the option
    // failure in setOption.
    return whatHappened(code, library, connection) + QLatin1Char('\r') + library;
}

// Every option the transfer depends on, checked: a library that refuses one (an older build, one without
// TLS) refuses the sending instead of sending under rules it ignored.
template <typename Value> void setOption(CURL* curl, CURLoption option, Value value)
{
    if (const CURLcode code = curl_easy_setopt(curl, option, value); code != CURLE_OK)
        throw MailError(QStringLiteral("A biblioteca de envio de e-mail recusou uma opção necessária.\r") +
                        QString::fromUtf8(curl_easy_strerror(code)));
}

bool isAddress(int family, const QString& text)
{
    unsigned char buffer[sizeof(in6_addr)];
    // The buffer is sized for in6_addr, so it also holds an in_addr. inet_pton returns 1 only when
    // the whole text is an address of that family.
    return inet_pton(family, text.toLatin1().constData(), buffer) == 1;
}

// The server as the URL names it: a host name, an IPv4 address in its four decimal parts, or an IPv6
// address (in brackets or not). Anything else is refused, so that a number typed as a server ("2526",
// which the resolver would read as 0.0.9.222) or a text that says more than a host never reaches the URL.
QString urlHost(const QString& typed)
{
    if (typed.startsWith(u'[') && typed.endsWith(u']'))
        return isAddress(AF_INET6, typed.mid(1, typed.size() - 2)) ? typed : QString();
    if (typed.contains(u':'))
        return isAddress(AF_INET6, typed) ? u'[' + typed + u']' : QString();
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    // A text of only digits and dots passes only as a full four-part IPv4 address.
    if (digitsAndDots.match(typed).hasMatch())
        return isAddress(AF_INET, typed) ? typed : QString();
    // A host name: labels of letters, digits, hyphens (and the underscores some internal names carry),
    // none starting or ending with a hyphen, the last one not a number.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?$"));
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    QStringList labels = typed.split(u'.');
    if (labels.size() > 1 && labels.last().isEmpty())
        labels.removeLast(); // the root's dot of a fully qualified name
    // A name longer than 253 characters is refused, and so is a numeric last label such as
    // "host.123", which would read as an address.
    if (typed.size() > 253 || number.match(labels.last()).hasMatch())
        return {};
    for (const QString& part : labels)
        if (!label.match(part).hasMatch())
            return {};
    return typed;
}

} // namespace

SmtpConnection smtpConnection(const MailAccount& account)
{
    bool number = false;
    // Surrounding blanks are allowed, so " 587 " is port 587. Zero, values above 65535 and
    // non-numbers are refused with the text as typed.
    const int port = account.port.trimmed().toInt(&number);
    if (!number || port < 1 || port > 65535)
        throw MailError(QStringLiteral("'%1' não é um número de porta válido.").arg(account.port));
    const QString typed = account.server.trimmed();
    if (typed.isEmpty())
        throw MailError(QStringLiteral("O servidor de e-mails de saída SMTP não foi configurado."));
    const QString host = urlHost(typed);
    if (host.isEmpty())
        throw MailError(QStringLiteral("'%1' não é um nome de servidor válido.").arg(account.server));

    SmtpConnection connection;
    // TLS is required on port 465, which starts TLS at once. On other ports it is required when a
    // login is sent and clear login is not allowed; otherwise it is only tried.
    connection.implicitTls = port == 465;
    connection.requireTls = connection.implicitTls || (account.authentication && !account.allowClearLogin);
    // The path names this machine in the greeting (EHLO).
    const QString machine = QSysInfo::machineHostName();
    const QByteArray me = QUrl::toPercentEncoding(machine.isEmpty() ? QStringLiteral("localhost") : machine);
    connection.url = (connection.implicitTls ? "smtps://" : "smtp://") + host.toLatin1() + ':' +
                     QByteArray::number(port) + '/' + me;
    return connection;
}

void sendMail(const MailAccount& account, const OutgoingMail& mail, const SmtpOptions& options)
{
    initialiseCurl();
    // The settings and the recipients are checked before composing, so a bad account fails before
    // any attachment is read.
    const SmtpConnection connection = smtpConnection(account);
    if (mail.to.isEmpty() && mail.cc.isEmpty())
        throw MailError(QStringLiteral("Nenhum destinatário informado."));
    const QByteArray message = composeMessage(mail, Clock::now());

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw MailError(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
    CURL* c = curl.get();
    // The library writes its failure text here during curl_easy_perform; the buffer lives in this
    // frame until the perform returns.
    char detail[CURL_ERROR_SIZE] = {};
    setOption(c, CURLOPT_ERRORBUFFER, detail);
    // libcurl then uses no signals for its timeouts, which matters because sendMail may run on a
    // worker thread started by runKeepingEventsRunning.
    setOption(c, CURLOPT_NOSIGNAL, 1L);
    setOption(c, CURLOPT_URL, connection.url.constData());
    setOption(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL fails the transfer with CURLE_USE_SSL_FAILED when the server offers no TLS.
    // CURLUSESSL_TRY goes on in the clear.
    setOption(c, CURLOPT_USE_SSL, long(connection.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // The certificate and the host name are always verified; a CA file replaces the default bundle
    // only when options name one.
    setOption(c, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = options.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        setOption(c, CURLOPT_CAINFO, caFile.constData());
    setOption(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    setOption(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, options.responseTimeoutSeconds);

    // The byte arrays are declared outside the branch, so they stay alive to the end of the
    // function, past the perform.
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    if (account.authentication) {
        setOption(c, CURLOPT_USERNAME, user.constData());
        setOption(c, CURLOPT_PASSWORD, password.constData());
        // Asks the library to log in with the LOGIN mechanism.
        setOption(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    // The envelope takes the bare addresses in angle brackets. Every To and Cc mailbox becomes a
    // recipient, while the display names travel only in the composed headers.
    const QByteArray from = '<' + mail.from.address.toUtf8() + '>';
    setOption(c, CURLOPT_MAIL_FROM, from.constData());
    std::unique_ptr<curl_slist, CurlDeleter> recipients;
    for (const QList<Mailbox>* list : {&mail.to, &mail.cc})
        for (const Mailbox& box : *list) {
            const QByteArray address = '<' + box.address.toUtf8() + '>';
            // curl_slist_append takes the current head and returns the new one, so the unique_ptr
            // releases the list and takes it back on each append.
            recipients.reset(curl_slist_append(recipients.release(), address.constData()));
        }
    setOption(c, CURLOPT_MAIL_RCPT, recipients.get());

    // The Upload and the message stay in this frame through curl_easy_perform, which calls
    // readUpload with &upload.
    Upload upload{&message};
    setOption(c, CURLOPT_UPLOAD, 1L);
    setOption(c, CURLOPT_READFUNCTION, readUpload);
    setOption(c, CURLOPT_READDATA, &upload);
    setOption(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));

    const CURLcode result = curl_easy_perform(c);
    // On failure, detail holds whatever text the library wrote during the perform.
    if (result != CURLE_OK)
        throw MailError(failureText(result, detail, connection));
}

// Runs work on a new QThread while a local event loop keeps processing the calling thread's events
// until the thread finishes. Any exception from work is then rethrown here.
void runKeepingEventsRunning(const std::function<void()>& work)
{
    initialiseCurl(); // once, on the calling thread, before any worker starts
    std::exception_ptr failure;
    QEventLoop loop;
    // Every exception is caught inside the thread function, because none may leave it. It is
    // stored for the caller to rethrow.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // The connection is queued, so quit runs in the loop's own thread. A finish that comes before
    // exec stays queued and still ends the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    // wait makes sure the thread has ended before failure is read and before the QThread is
    // deleted.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace orv::mail
