/*
 * Loads the station's Ed25519 signing key from its key file, creates the file from a fresh random
 * seed when none exists, and signs hashes with the key. loadOrCreate checks the file's type, size
 * and exact text. It then rebuilds the key pair from the seed with libsodium, compares the result
 * with the stored public key and checksum, and rewrites a format 1 file in format 2. writeWhole
 * puts files in place by writing a uniquely named temporary, syncing it, linking or renaming it
 * over the target and then syncing the folder. Secret bytes in local buffers are wiped with
 * sodium_memzero once used, and a newly made key is announced through the KeyNotice or on standard
 * error.
 */
#include "data/StationKey.h"

#include "data/Journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv::journal {

namespace {

const QByteArray headerV1 = "ORV-CAIXA chave da estacao 1\n";
const QByteArray headerV2 = "ORV-CAIXA chave da estacao 2\n";

KeyNotice& keyNotice()
{
    // The notice lives for the whole process and is replaced by setKeyNotice. An empty
    // std::function means none was set.
    static KeyNotice notice;
    return notice;
}

QString keyProblem(const QString& path, const QString& what)
{
    return u"A chave de assinatura desta estação (%1) %2.\r\rNenhum lançamento pode ser gravado sem ela: "
           u"chame o suporte. A chave nunca é substituída automaticamente."_s.arg(path, what);
}

// Format 2: the seed, its public key and a checksum of both lines.
QByteArray fileText(const QByteArray& seed, const QByteArray& publicKey)
{
    // The checksum covers the header and both lines exactly as written, newlines included.
    // loadOrCreate recomputes it over everything before "soma=".
    QByteArray text = headerV2 + "semente=" + seed.toHex() + "\npublica=" + publicKey.toHex() + '\n';
    text += "soma=" + hashHex(text).toLatin1() + '\n';
    return text;
}

QString systemError()
{
    // This reads errno, so it has to be called before anything else can change it. That is why
    // writeWhole restores errno before returning.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// `text` written whole under a name of this process and call (threads of one process may write at once too),
// flushed to the disk, then put at `path`: linked when `replace` is false (the first writer wins, an existing
// file stays), renamed over it otherwise.
enum class Written
{
    No,
    Yes,
    AlreadyThere
};
Written writeWhole(const QByteArray& native, const QByteArray& text, bool replace)
{
    // The pid and a random number give the temporary a name that differs across processes and
    // across threads of one process. O_EXCL then refuses a name that already exists.
    const QByteArray temporary = native + ".novo." + QByteArray::number(qint64(::getpid())) + '.' +
                                 QByteArray::number(randombytes_random(), 16);
    // Mode 0600 gives the owner alone read and write access. The umask can only take bits away
    // from that.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Written::No;
    // A short write counts as failure. Only text that was written in full and reached the disk
    // through fsync goes on to be published.
    bool done = ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    bool there = false;
    if (done) {
        // link fails with EEXIST when the target exists, so of two creators only the first puts
        // its key in place. rename replaces the target in one step.
        done = replace ? ::rename(temporary.constData(), native.constData()) == 0
                       : ::link(temporary.constData(), native.constData()) == 0;
        // AlreadyThere tells losing the race apart from a real failure, so the caller reads the
        // other writer's key instead of throwing.
        there = !done && !replace && errno == EEXIST;
    }
    const int saved = errno;
    // After a successful rename the temporary name no longer exists. In every other case it is
    // unlinked, and after a successful link that still leaves the file under its final name.
    if (!replace || !done)
        ::unlink(temporary.constData());
    // The new name is part of the folder: it lasts only once the folder is on the disk too.
    if (done) {
        const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(native)).absolutePath());
        if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    // errno is restored so that the caller's systemError reports the failed open, write, link or
    // rename, not the cleanup after it.
    errno = saved;
    return done ? Written::Yes : there ? Written::AlreadyThere : Written::No;
}

} // namespace

KeyError::KeyError(const QString& message) : std::runtime_error(message.toStdString()) {}

void setKeyNotice(KeyNotice notice)
{
    keyNotice() = std::move(notice);
}

QString StationKey::defaultPath()
{
    // A non-empty ORV_CAIXA_CHAVE wins over the standard data folder.
    const QByteArray configured = qgetenv("ORV_CAIXA_CHAVE");
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/orv-caixa/estacao.chave"_s;
}

StationKey StationKey::loadOrCreate(const QString& path)
{
    // sodium_init has to succeed before any randombytes or signing call. It returns 1 when
    // libsodium is already initialized, which is not below zero.
    if (sodium_init() < 0)
        throw KeyError(u"A biblioteca de criptografia não pôde ser iniciada."_s);
    const QByteArray native = QFile::encodeName(path);
    bool madeNow = false;
    struct stat st
    {
    };
    // Any stat failure leads to creating the file. An existing entry of any kind goes straight to
    // the checks below.
    if (::stat(native.constData(), &st) != 0) {
        // Only a folder made here is closed to others: one that was there may hold other things.
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        // These are libsodium's crypto_sign sizes: a 32-byte seed, a 32-byte public key and a
        // 64-byte secret key.
        QByteArray seed(crypto_sign_SEEDBYTES, '\0');
        QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
        QByteArray secret(crypto_sign_SECRETKEYBYTES, '\0');
        randombytes_buf(seed.data(), size_t(seed.size()));
        crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                                 reinterpret_cast<unsigned char*>(secret.data()),
                                 reinterpret_cast<const unsigned char*>(seed.constData()));
        // Only the seed and public key are stored. The secret key is derived again on every load,
        // so this copy is wiped at once.
        QByteArray text = fileText(seed, publicKey);
        sodium_memzero(seed.data(), size_t(seed.size()));
        sodium_memzero(secret.data(), size_t(secret.size()));
        // Two processes starting at once both end with the one that was linked first.
        const Written written = writeWhole(native, text, false);
        sodium_memzero(text.data(), size_t(text.size()));
        if (written == Written::No)
            throw KeyError(keyProblem(path, u"não pôde ser criada: %1"_s.arg(systemError())));
        // stat runs again so the checks below see the file now at path, whichever process wrote
        // it.
        if (::stat(native.constData(), &st) != 0)
            throw KeyError(keyProblem(path, u"não pôde ser criada"_s));
        // madeNow stays false when another process linked its key first, so only the creator
        // reports a new key.
        madeNow = written == Written::Yes;
    }
    if (!S_ISREG(st.st_mode))
        throw KeyError(keyProblem(path, u"não é um arquivo comum"_s));
    // A format 2 file is a few hundred bytes. A larger file is refused before it is read into
    // memory.
    if (st.st_size > 4096)
        throw KeyError(keyProblem(path, u"não é um arquivo de chave"_s));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeyError(keyProblem(path, u"não pôde ser lida: %1"_s.arg(file.errorString())));
    QByteArray text = file.readAll();
    file.close();
    // The guard wipes the text on every way out of the function, each throw below included.
    const auto forgetText = qScopeGuard([&] { sodium_memzero(text.data(), size_t(text.size())); });

    // Exactly the digits the key was written as: a stray character would otherwise be skipped and another
    // key taken without a word.
    QByteArray seedHex;
    QByteArray publicHex;
    bool oldFormat = false;
    if (text.startsWith(headerV1)) {
        // The pattern takes lower-case hex digits only, exactly 64 of them, with a newline after
        // them. Upper-case letters, non-hex characters or a wrong count reject the file.
        static const QRegularExpression seedLine(u"^[0-9a-f]{64}\n$"_s);
        const QByteArray digits = text.mid(headerV1.size());
        if (!seedLine.match(QString::fromLatin1(digits)).hasMatch())
            throw KeyError(
                keyProblem(path, u"está danificada: a semente não tem 64 algarismos hexadecimais"_s));
        // trimmed drops the newline the pattern required and leaves the 64 digits.
        seedHex = digits.trimmed();
        oldFormat = true;
    } else if (text.startsWith(headerV2)) {
        static const QRegularExpression lines(
            u"^semente=([0-9a-f]{64})\npublica=([0-9a-f]{64})\nsoma=([0-9a-f]{64})\n$"_s);
        const QRegularExpressionMatch m = lines.match(QString::fromLatin1(text.mid(headerV2.size())));
        if (!m.hasMatch())
            throw KeyError(keyProblem(path,
                                      u"está danificada: o texto não tem as linhas semente, publica e soma "
                                      u"de uma chave"_s));
        // The pattern has just fixed what comes before "soma=" as the header and the two lines,
        // and the checksum is recomputed over exactly that.
        const qsizetype sumAt = text.indexOf("soma=");
        if (hashHex(text.left(sumAt)) != m.captured(3))
            throw KeyError(keyProblem(path,
                                      u"está danificada: a soma de verificação não confere com a semente "
                                      u"e a chave pública (um algarismo foi alterado?)"_s));
        seedHex = m.captured(1).toLatin1();
        publicHex = m.captured(2).toLatin1();
    } else {
        throw KeyError(keyProblem(path, u"não é um arquivo de chave desta versão"_s));
    }

    // fromHex on 64 checked digits gives the 32-byte seed.
    QByteArray seed = QByteArray::fromHex(seedHex);
    sodium_memzero(seedHex.data(), size_t(seedHex.size()));
    StationKey key;
    key.m_public.resize(crypto_sign_PUBLICKEYBYTES);
    key.m_secret.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(key.m_public.data()),
                             reinterpret_cast<unsigned char*>(key.m_secret.data()),
                             reinterpret_cast<const unsigned char*>(seed.constData()));
    // Format 1 stored no public key, so only format 2 is compared. A mismatch means the stored
    // public key is not the one the seed gives.
    if (!oldFormat && key.m_public.toHex() != publicHex) {
        sodium_memzero(seed.data(), size_t(seed.size()));
        throw KeyError(keyProblem(path, u"está danificada: a chave pública gravada não é a da semente"_s));
    }
    if (oldFormat) {
        // A folder that cannot take the new file leaves the old one, read again next time: the key is the
        // same.
        QByteArray rewritten = fileText(seed, key.m_public);
        // Where a link leads, so that the link stays a link.
        writeWhole(QFile::encodeName(QFileInfo(path).canonicalFilePath()), rewritten, true);
        sodium_memzero(rewritten.data(), size_t(rewritten.size()));
    }
    sodium_memzero(seed.data(), size_t(seed.size()));
    key.m_id = keyIdOf(key.m_public);
    key.m_madeNow = madeNow;
    if (madeNow) {
        const QString text =
            u"Esta estação não tinha chave de assinatura em %1: uma chave nova foi criada "
            u"(impressão %2).\r\rSe a estação já tinha uma chave, ela se perdeu: avise o suporte. "
            u"A chave nova precisa ser certificada pelo tesouro."_s.arg(path, key.fingerprint());
        // With no notice set, the text goes to standard error with its \r separators turned into
        // newlines.
        if (keyNotice())
            keyNotice()(text);
        else
            std::fprintf(stderr, "%s\n", qUtf8Printable(QString(text).replace(u'\r', u'\n')));
    }
    return key;
}

QString StationKey::fingerprint() const
{
    return fingerprintOf(m_public);
}

QString StationKey::signHex(const QString& hashHexText) const
{
    // The signature covers the decoded bytes of the hash, not its hex text. crypto_sign_detached
    // writes crypto_sign_BYTES (64) bytes, which come back as 128 hex digits.
    const QByteArray digest = QByteArray::fromHex(hashHexText.toLatin1());
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(digest.constData()),
                         quint64(digest.size()),
                         reinterpret_cast<const unsigned char*>(m_secret.constData()));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toHex());
}

} // namespace orv::journal
