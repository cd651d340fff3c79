#include "tools/mail/SmtpSender.h"

#include "common/Clock.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

namespace orv::mail {

namespace {

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload
{
    const QByteArray* data;
    qsizetype offset = 0;
};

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
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

QString failureText(CURLcode code, const char* detail, const SmtpConnection& connection)
{
    if (code == CURLE_USE_SSL_FAILED && connection.requireTls)
        return QStringLiteral("O servidor de e-mail não ofereceu conexão segura (TLS), e o usuário e a senha "
                              "não são enviados sem ela. Se o servidor só aceita conexões sem TLS, marque "
                              "\"Permitir login sem conexão segura\" na configuração da conta.");
    return QString::fromUtf8(*detail ? detail : curl_easy_strerror(code)).trimmed();
}

} // namespace

SmtpConnection smtpConnection(const MailAccount& account)
{
    bool number = false;
    const int port = account.port.trimmed().toInt(&number);
    if (!number || port < 1 || port > 65535)
        throw MailError(QStringLiteral("'%1' não é um número de porta válido.").arg(account.port));
    // A host name or an address: anything else could make the URL say more than the server.
    static const QRegularExpression hostName(QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9._-]+)$"));
    const QString host = account.server.trimmed();
    if (host.isEmpty())
        throw MailError(QStringLiteral("O servidor de e-mails de saída SMTP não foi configurado."));
    if (!hostName.match(host).hasMatch())
        throw MailError(QStringLiteral("'%1' não é um nome de servidor válido.").arg(account.server));

    SmtpConnection connection;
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
    const SmtpConnection connection = smtpConnection(account);
    if (mail.to.isEmpty() && mail.cc.isEmpty())
        throw MailError(QStringLiteral("Nenhum destinatário informado."));
    const QByteArray message = composeMessage(mail, Clock::now());

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw MailError(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
    CURL* c = curl.get();
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_URL, connection.url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(connection.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    const QByteArray caFile = options.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, options.responseTimeoutSeconds);

    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    if (account.authentication) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    const QByteArray from = '<' + mail.from.address.toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    std::unique_ptr<curl_slist, CurlDeleter> recipients;
    for (const QList<Mailbox>* list : {&mail.to, &mail.cc})
        for (const Mailbox& box : *list) {
            const QByteArray address = '<' + box.address.toUtf8() + '>';
            recipients.reset(curl_slist_append(recipients.release(), address.constData()));
        }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    Upload upload{&message};
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));

    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK)
        throw MailError(failureText(result, detail, connection));
}

void runKeepingEventsRunning(const std::function<void()>& work)
{
    initialiseCurl(); // once, on the calling thread, before any worker starts
    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace orv::mail
