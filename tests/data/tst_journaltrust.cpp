// The treasury's key and the trust the verifier puts in station keys: the private key sealed by a passphrase
// (a wrong one refused, any byte of the file changed refused), certificates made before and after a key's
// first events, a revocation, a key that registered itself, a certificate by another treasury key.

#include "JournalChains.h"
#include "TestDatabase.h"
#include "common/Clock.h"
#include "data/Journal.h"
#include "data/JournalTrust.h"
#include "data/JournalVerifier.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace orv;
using namespace orv::journal;
using namespace Qt::StringLiterals;

namespace {

// Argon2id at its least: what is tested is the file, not the cost.
const SealCost cheap{1, 8192};
// Every treasury key in this test case is sealed and opened with this passphrase; the refusal
// check uses a different one.
const QByteArray passphrase = "tesouro municipal 2026";

QByteArray bytesOf(const QString& path)
{
    // A missing or unreadable file reads as empty, so a comparison against it fails instead of
    // throwing.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Throws when the file cannot be opened or the write comes up short, so a test never goes on
    // to open a file it did not write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test file");
}

// The KeyError's text of opening `path`; empty when it opened.
QString refusalOf(const std::function<void()>& open)
{
    // Only KeyError is caught, so any other exception leaves the test. An open that returns
    // normally yields an empty text.
    try {
        open();
    } catch (const KeyError& e) {
        return e.message();
    }
    return {};
}

QString fingerprintOfFile(const QString& keyPath)
{
    // Called only on paths that initTestCase already passed to loadOrCreate, so it reads those
    // keys.
    return StationKey::loadOrCreate(keyPath).fingerprint();
}

} // namespace

class TstJournalTrust : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sealedKeyOpensOnlyWithItsPassphrase();
    void damagedTreasuryFileIsRefused_data();
    void damagedTreasuryFileIsRefused();
    void trust_data();
    void trust();

private:
    // Holds every key file of the test case; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_stationKey;   // the station that made the database and records
    QString m_otherStation; // a second station
    QString m_forger;       // a key nobody certified
    // The sealed private key. create also writes its public file at this path plus ".pub", which
    // trust() passes to verify as the trust file.
    QString m_treasuryPath;
    QString m_strangerPath; // another treasury key
    // Opened once in initTestCase and shared by every row, so each row certifies with the same two
    // keys.
    std::unique_ptr<TreasuryKey> m_treasury;
    std::unique_ptr<TreasuryKey> m_stranger;
};

void TstJournalTrust::initTestCase()
{
    m_stationKey = m_dir.filePath(u"estacao.chave"_s);
    m_otherStation = m_dir.filePath(u"outra.chave"_s);
    m_forger = m_dir.filePath(u"forjada.chave"_s);
    // Makes the three station key files before any test reads their fingerprints.
    for (const QString& path : {m_stationKey, m_otherStation, m_forger})
        StationKey::loadOrCreate(path);
    // Makes m_stationKey the journal's key path; cleanup sets it again after each test function,
    // so every test starts from it.
    Journal::setKeyPath(m_stationKey);
    m_treasuryPath = m_dir.filePath(u"tesouro.chave"_s);
    m_strangerPath = m_dir.filePath(u"estranho.chave"_s);
    TreasuryKey::create(m_treasuryPath, passphrase, cheap);
    // A second treasury key with the same passphrase and cost. The stranger and forged stories
    // sign certificates with it.
    TreasuryKey::create(m_strangerPath, passphrase, cheap);
    m_treasury = TreasuryKey::open(m_treasuryPath, passphrase);
    m_stranger = TreasuryKey::open(m_strangerPath, passphrase);
}

void TstJournalTrust::cleanup()
{
    // trust() fixes the clock again after its own reset in the revoked story. Resetting here keeps
    // later tests on real time even when a check stops a test midway.
    Clock::reset();
    Journal::setKeyPath(m_stationKey);
}

void TstJournalTrust::sealedKeyOpensOnlyWithItsPassphrase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"tesouro.chave"_s);
    // create returns the public key, which both the .pub file and the opened key must match.
    const QByteArray publicKey = TreasuryKey::create(path, passphrase, cheap);
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the owner may read or write the sealed file: mode 0600, with every other permission bit
    // clear.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    // Neither the seed nor the passphrase is in the file.
    const QByteArray sealed = bytesOf(path);
    QVERIFY(!sealed.contains(passphrase));
    // The header records the format and the Argon2id cost, which matches `cheap`: one operation
    // and 8192 of memory.
    QVERIFY(sealed.startsWith("ORV-CAIXA chave do tesouro 1\nkdf=argon2id13\noperacoes=1\nmemoria=8192\n"));
    QCOMPARE(readTreasuryPublicKey(path + u".pub"_s), publicKey);

    const std::unique_ptr<TreasuryKey> opened = TreasuryKey::open(path, passphrase);
    QCOMPARE(opened->publicKey(), publicKey);
    // The key id is keyIdOf the public key.
    QCOMPARE(opened->id(), keyIdOf(publicKey));
    const QString digest = hashHex("abc");
    // A signature made with the opened key over a hex digest must verify against the public key
    // that create returned.
    QVERIFY(signatureValid(publicKey, digest, opened->signHex(digest)));

    const QString wrong = refusalOf([&] { TreasuryKey::open(path, "tesouro municipal 2025"); });
    // The refusal names the file and says the passphrase is wrong.
    QVERIFY2(wrong.contains(path) && wrong.contains(u"frase-senha errada"_s), qPrintable(wrong));

    // Made once: a second init over either file writes nothing.
    const QByteArray before = bytesOf(path);
    const QString again = refusalOf([&] { TreasuryKey::create(path, passphrase, cheap); });
    QVERIFY2(again.contains(path) && again.contains(u"já existe"_s), qPrintable(again));
    // The refused create left the sealed file byte for byte as it was.
    QCOMPARE(bytesOf(path), before);
    // With only the .pub file left, create still refuses, naming that file, and writes no new
    // sealed file.
    QFile::remove(path);
    const QString publicThere = refusalOf([&] { TreasuryKey::create(path, passphrase, cheap); });
    QVERIFY2(publicThere.contains(path + u".pub"_s), qPrintable(publicThere));
    QVERIFY(!QFile::exists(path));
}

void TstJournalTrust::damagedTreasuryFileIsRefused_data()
{
    QTest::addColumn<QString>("file");    // "sealed" or "public"
    // The first line that starts with this name is the one changed.
    QTest::addColumn<QByteArray>("line"); // the line changed, by its name
    QTest::addColumn<bool>("resummed");   // the checksum written again to match
    QTest::addColumn<QString>("reason");
    const QString checksum = u"a soma de verificação não confere"_s;
    // One row per line of the sealed file, with one character changed and the checksum left as it
    // was. The first line is refused for its header, and every other line, "soma" included, for
    // the checksum.
    for (const QByteArray line :
         {"ORV-CAIXA", "kdf", "operacoes", "memoria", "sal", "nonce", "cifrada", "publica", "soma"})
        QTest::newRow(("one character of " + line).constData())
            << u"sealed"_s << line << false << (line == "ORV-CAIXA" ? u"primeira linha"_s : checksum);
    // With the checksum recomputed, the changed seed gets past the checksum and is refused as a
    // wrong passphrase.
    QTest::newRow("the sealed seed changed, checksum made to match")
        << u"sealed"_s << QByteArray("cifrada") << true << u"frase-senha errada"_s;
    // A changed public line with a matching checksum is refused because it does not match the
    // private key.
    QTest::newRow("another public key, checksum made to match")
        << u"sealed"_s << QByteArray("publica") << true << u"não é a da chave privada"_s;
    // The memory cost is replaced whole by a value past Argon2id's limits, with a matching
    // checksum.
    QTest::newRow("a huge memory cost, checksum made to match")
        << u"sealed"_s << QByteArray("memoria") << true << u"limites do Argon2id"_s;
    // In the public file, changing either line makes the fingerprint disagree with the public key.
    QTest::newRow("the public file's key")
        << u"public"_s << QByteArray("publica") << false << u"a impressão não é a da chave pública"_s;
    QTest::newRow("the public file's fingerprint")
        << u"public"_s << QByteArray("impressao") << false << u"a impressão não é a da chave pública"_s;
}

void TstJournalTrust::damagedTreasuryFileIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, line);
    QFETCH(bool, resummed);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString sealedPath = dir.filePath(u"tesouro.chave"_s);
    TreasuryKey::create(sealedPath, passphrase, cheap);
    const QString path = file == u"sealed" ? sealedPath : sealedPath + u".pub"_s;
    QList<QByteArray> lines = bytesOf(path).split('\n');
    for (QByteArray& text : lines) {
        if (!text.startsWith(line))
            continue;
        // The last character becomes another of its kind: a digit, a hex digit, a letter.
        char& last = text.back();
        // For the huge memory row the character is kept, since the whole line is rewritten next.
        last = line == "memoria" && resummed ? last
               : last == '0'                 ? '1'
               : last == 'a'                 ? 'b'
               : last == 'A'                 ? 'B'
                                             : '0';
        if (line == "memoria" && resummed)
            text = "memoria=4294967296000";
        // Only the first matching line changes.
        break;
    }
    // If the file ended with a newline, split left an empty last element, and the join puts that
    // newline back.
    QByteArray changed = lines.join('\n');
    if (resummed) {
        const qsizetype sum = changed.indexOf("soma=");
        // Keeps everything before "soma=" and appends a new checksum line made by hashHex of that
        // prefix; anything after the old checksum line is dropped.
        changed = changed.left(sum) + "soma=" + hashHex(changed.left(sum)).toLatin1() + '\n';
    }
    writeBytes(path, changed);
    const QString refusal = refusalOf([&] {
        if (file == u"sealed")
            TreasuryKey::open(path, passphrase);
        else
            readTreasuryPublicKey(path);
    });
    // Each refusal must name the damaged file and the row's reason.
    QVERIFY2(refusal.contains(path) && refusal.contains(reason), qPrintable(refusal));
}

void TstJournalTrust::trust_data()
{
    QTest::addColumn<QString>("story");
    QTest::addColumn<QStringList>("withTrust");    // the kinds verify --trust finds
    QTest::addColumn<QStringList>("withoutTrust"); // the kinds verify finds without it
    const QString uncertified = finding::uncertifiedKey;
    QTest::newRow("enrolled after its first events") << u"after"_s << QStringList() << QStringList();
    QTest::newRow("enrolled before its first events") << u"before"_s << QStringList() << QStringList();
    // Without a trust file the keys are not checked against the treasury, so an uncertified key is
    // found only with --trust.
    QTest::newRow("never enrolled") << u"never"_s << QStringList{uncertified} << QStringList();
    QTest::newRow("a key that registered itself")
        << u"self-registered"_s << QStringList{uncertified} << QStringList();
    QTest::newRow("revoked: the events after it")
        << u"revoked"_s << QStringList{finding::revokedKey} << QStringList();
    QTest::newRow("certified by another treasury key")
        << u"stranger"_s << QStringList{finding::invalidCertificate, uncertified} << QStringList();
    // A certificate signed by the stranger but naming the treasury's key is invalid even without a
    // trust file. The stranger's honest certificate is found only with one.
    QTest::newRow("a certificate naming the treasury's key, signed by another")
        << u"forged"_s << QStringList{finding::invalidCertificate, uncertified}
        << QStringList{finding::invalidCertificate};
}

void TstJournalTrust::trust()
{
    QFETCH(QString, story);
    QFETCH(QStringList, withTrust);
    QFETCH(QStringList, withoutTrust);
    test::TestDatabase fixture;
    Database& db = fixture.db();
    // Events get fixed instants from a base one minute ahead of now. at(n) sets the clock n
    // minutes past that base, so the story runs in order from minute 1 to minute 7.
    QDateTime moment = QDateTime::currentDateTime().addSecs(60);
    const auto at = [&](int minutes) { Clock::setFixed(moment.addSecs(60 * minutes)); };
    const QString station = fingerprintOfFile(m_stationKey);
    const QString other = fingerprintOfFile(m_otherStation);

    at(1);
    if (story == u"before") {
        // Both stations are certified at minute 1, before either appends anything; the second one
        // is given a station name.
        certifyStation(db, *m_treasury, station);
        certifyStation(db, *m_treasury, other, u"CAIXA-2"_s);
        // Only the fingerprint was known: the certificate names no public key yet.
        const QList<Event> global = readChain(db, globalChain);
        QCOMPARE(global.last().kind, kind::certificate);
        // Only the fingerprint was given, so chave_publica holds "~"; the event's key id is still
        // the treasury's.
        QCOMPARE(global.last().field(u"chave_publica"_s), u"~"_s);
        QCOMPARE(global.last().keyId, m_treasury->id());
    }
    at(2);
    // The first note, at minute 2, is appended under the station key path.
    test::appendNoteEvent(db, u"primeiro"_s);
    at(3);
    // In the before story the certified second station appends at minute 3; in the self-registered
    // story the uncertified forger key does.
    if (story == u"before" || story == u"self-registered")
        test::appendAsAnotherStation(fixture, story == u"before" ? m_otherStation : m_forger,
                                     u"da outra chave"_s);
    at(4);
    // Certification at minute 4 comes after the station's first note at minute 2.
    if (story == u"after" || story == u"self-registered" || story == u"revoked")
        certifyStation(db, *m_treasury, station);
    if (story == u"stranger")
        certifyStation(db, *m_stranger, station);
    if (story == u"revoked")
        revokeStation(db, *m_treasury, station, moment.addSecs(60 * 6));
    if (story == u"forged") {
        // The body names the treasury's public key and fingerprint, but the event is appended with
        // the stranger key as signer.
        Body body;
        body.field(u"impressao"_s, station)
            .field(u"chave_publica"_s, SqlValue())
            .field(u"estacao"_s, SqlValue())
            .field(u"tesouro_publica"_s, QString::fromLatin1(m_treasury->publicKey().toHex()))
            .field(u"tesouro_impressao"_s, m_treasury->fingerprint());
        WriteScope scope(db);
        db.journal().append(globalChain, kind::certificate, {}, body, m_stranger.get());
        scope.commit();
    }
    at(5);
    test::appendNoteEvent(db, u"antes da revogação"_s);
    at(7);
    test::appendNoteEvent(db, u"depois da revogação"_s);
    // Back to real time before verifying; the revoked story fixes the clock again afterwards.
    Clock::reset();

    VerifyOptions trusted;
    // The treasury's public file is what the signing keys are checked against.
    trusted.trustFile = m_treasuryPath + u".pub"_s;
    const Verification checked = verify(db, trusted);
    QVERIFY2(test::findingKinds(checked) == withTrust, qPrintable(test::findingLines(checked).join(u'\n')));
    QVERIFY(checked.keysChecked);
    QVERIFY2(checked.coverageText.contains(
                 u"foram conferidas com a chave do tesouro (impressão %1)"_s.arg(m_treasury->fingerprint())),
             qPrintable(checked.coverageText));
    const Verification unchecked = verify(db);
    QVERIFY2(test::findingKinds(unchecked) == withoutTrust,
             qPrintable(test::findingLines(unchecked).join(u'\n')));
    QVERIFY(!unchecked.keysChecked);
    QVERIFY2(unchecked.coverageText.endsWith(
                 u"as chaves que assinaram NÃO foram conferidas com a chave do tesouro"_s),
             qPrintable(unchecked.coverageText));

    // Every key that signed is listed, the treasury's own never as a station's.
    QStringList listed;
    for (const SigningKey& key : checked.keys)
        listed << key.fingerprint;
    QVERIFY(listed.contains(station));
    QVERIFY(!listed.contains(m_treasury->fingerprint()));
    // The station's key comes first: it signed the first note, in the global chain.
    const SigningKey& first = checked.keys.first();
    QCOMPARE(first.fingerprint, station);
    QCOMPARE(first.firstChain, globalChain);
    // certifiedBy stays empty when no treasury certificate of the station holds: never certified,
    // certified by the stranger, or only the forged certificate.
    QCOMPARE(first.certifiedBy, story == u"never" || story == u"forged" || story == u"stranger"
                                    ? QString()
                                    : m_treasury->fingerprint());
    QVERIFY(first.lastInstant >= first.firstInstant);

    const StationKey stationKey = StationKey::loadOrCreate(m_stationKey);
    if (story == u"revoked") {
        // The finding names the one event after the revocation; the events before it stand.
        QCOMPARE(checked.findings.size(), 1);
        QVERIFY2(checked.findings[0].text.startsWith(
                     u"Cadeia global: o evento %1 "_s.arg(readChain(db, globalChain).last().number)),
                 qPrintable(checked.findings[0].text));
        QVERIFY(first.revokedFrom.has_value());
        // A printout made before the revocation's moment still names the treasury; one after it, nothing.
        at(5);
        QCOMPARE(certifyingTreasury(db, stationKey.id()), m_treasury->fingerprint());
        at(7);
        QCOMPARE(certifyingTreasury(db, stationKey.id()), QString());
    } else if (story == u"never" || story == u"self-registered") {
        // One line per key and chain, naming the key, however many events it signed.
        const QString keyOf = story == u"never" ? station : fingerprintOfFile(m_forger);
        QVERIFY2(checked.findings[0].text.contains(u"(impressão %1,"_s.arg(keyOf)) &&
                     checked.findings[0].text.contains(u"não certificou"_s),
                 qPrintable(checked.findings[0].text));
    }
    // Certification after the first events still makes the treasury the station's certifier.
    if (story == u"after")
        QCOMPARE(certifyingTreasury(db, stationKey.id()), m_treasury->fingerprint());
    if (story == u"never")
        QCOMPARE(certifyingTreasury(db, stationKey.id()), QString());
}

QTEST_GUILESS_MAIN(TstJournalTrust)
#include "tst_journaltrust.moc"
