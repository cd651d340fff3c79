// The checkpoints that leave the station: the MARCO event's interval, the checkpoint kept in the seals file
// and e-mailed to a real SMTP server (queued while the server is down), and what `verify` makes of a
// journal rewritten or cut back after a checkpoint left.
#include "JournalChains.h"
#include "TestDatabase.h"
#include "tools/SmtpTestServer.h"

#include "cashier/checkpoint/CheckpointKeeper.h"
#include "common/Clock.h"
#include "data/Checkpoints.h"
#include "data/JournalTrust.h"
#include "data/JournalVerifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::cashier;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

const BatchKey batch{1, 2, QDate(2026, 12, 14)};

void openBatch(Database& db)
{
    db.exec(u"INSERT INTO caixa_lotes VALUES (1, 2, :p_data, '08:00:00', 'A', NULL, NULL, NULL)"_s,
            {{"p_data", batch.date}});
    appendNoteEvent(db, u"aberto"_s, journal::batchChain(batch));
}

int checkpointEvents(Database& db)
{
    int count = 0;
    for (const journal::Event& e : journal::readChain(db, journal::globalChain))
        count += e.kind == journal::kind::checkpoint;
    return count;
}

mail::MailAccount accountOn(int port)
{
    mail::MailAccount account;
    account.name = u"ORV - CAIXA"_s;
    account.address = u"caixa@prefeitura.example"_s;
    account.server = u"127.0.0.1"_s;
    account.port = QString::number(port);
    return account;
}

// A port nothing listens on: a server's, after it ended.
int deadPort()
{
    return SmtpTestServer().port();
}

CheckpointKeeper::Options options(const QString& sealPath, std::optional<mail::MailAccount> account = {})
{
    CheckpointKeeper::Options o;
    o.sealPath = [sealPath] { return sealPath; };
    o.account = std::move(account);
    o.smtp.connectTimeoutSeconds = 5;
    return o;
}

// A checkpoint made now and e-mailed to the server, its sending waited for.
std::optional<journal::Checkpoint> mailCheckpoint(Database& db, const QString& seals,
                                                  const SmtpTestServer& server)
{
    CheckpointKeeper keeper(db, options(seals, accountOn(server.port())));
    std::optional<journal::Checkpoint> made = keeper.checkpointNow();
    keeper.flush();
    return made;
}

void setInternalControl(Database& db)
{
    journal::saveCheckpointSettings(db, {5, u"controle@prefeitura.example"_s});
}

// A database with an open batch whose checkpoints go to the internal control's address, and its seals file.
struct ControlledDesk
{
    ControlledDesk()
    {
        setInternalControl(db());
        openBatch(db());
    }
    Database& db() { return database.db(); }
    TestDatabase database;
    const QString seals = database.folder() + u"/SELOS.txt"_s;
};

QStringList checkpointKinds(const journal::Verification& result)
{
    QStringList kinds;
    for (const QString& kind : findingKinds(result))
        if (kind.startsWith(u"marco-"_s) || kind == u"arquivo-marcos"_s)
            kinds << kind;
    return kinds;
}

// The checkpoint findings of a verification given `files`.
QStringList checkpointKinds(Database& db, const QStringList& files = {})
{
    journal::VerifyOptions options;
    options.checkpointFiles = files;
    return checkpointKinds(journal::verify(db, options));
}

QList<journal::Checkpoint> keptIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? journal::parseCheckpoints(file.readAll(), QFileInfo(path).fileName())
               : QList<journal::Checkpoint>();
}

} // namespace

class TestCheckpoints : public QObject
{
    Q_OBJECT

private slots:
    void intervalIsKept_data();
    void intervalIsKept();
    void checkpointIsKeptAndMailed();
    void failedSendingIsQueuedAndDeliveredLater();
    void rewriteMeetsTheMailedCheckpoint();
    void tailRemovedAfterACheckpoint();
    void restoreIsCheckpointedAtOnce();
    void treasuryLineNamesTheCertifyingKey();
    void uncertifiedCheckpointIsRefusedWithTheTreasuryKey();
    void typedSealsAndSlipLines_data();
    void typedSealsAndSlipLines();
};

void TestCheckpoints::intervalIsKept_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QList<int>>("minutes"); // when a recording is committed, from the first
    QTest::addColumn<QList<int>>("written"); // MARCO events after each
    QTest::newRow("default five minutes")
        << 0 << QList<int>{0, 1, 4, 5, 6, 11} << QList<int>{1, 1, 1, 2, 2, 3};
    QTest::newRow("every two minutes") << 2 << QList<int>{0, 1, 2, 3, 4} << QList<int>{1, 1, 2, 2, 3};
}

void TestCheckpoints::intervalIsKept()
{
    QFETCH(int, interval);
    QFETCH(QList<int>, minutes);
    QFETCH(QList<int>, written);
    TestDatabase database;
    Database& db = database.db();
    if (interval > 0)
        journal::saveCheckpointSettings(db, {interval, {}});
    openBatch(db);
    const QDateTime start(batch.date, QTime(9, 0));
    CheckpointKeeper keeper(db, options(database.folder() + u"/SELOS.txt"_s));
    for (qsizetype i = 0; i < minutes.size(); ++i) {
        ScopedFixedClock clock(start.addSecs(60 * minutes[i]));
        appendNoteEvent(db, u"lançamento %1"_s.arg(i), journal::batchChain(batch));
        keeper.recorded(batch);
        QCOMPARE(checkpointEvents(db), written[i]);
    }
    // Each MARCO cites the batch chain's head as it stood.
    const journal::Verification result = journal::verify(db);
    QCOMPARE(checkpointKinds(result), QStringList());
}

void TestCheckpoints::checkpointIsKeptAndMailed()
{
    ControlledDesk desk;
    Database& db = desk.db();
    const QString& seals = desk.seals;
    SmtpTestServer server;
    const std::optional<journal::Checkpoint> made = mailCheckpoint(db, seals, server);
    QVERIFY(made);
    const journal::Head global = db.journal().head(journal::globalChain);
    QCOMPARE(made->number, global.number);
    QCOMPARE(made->hash, global.hash);

    // In the seals file, with the treasury's line; in the message the server received.
    QFile file(seals);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    QVERIFY2(kept.contains(made->signedText().replace(u"\n"_s, u"\r\n"_s).toLatin1()), kept.constData());
    QVERIFY(kept.contains("Tesouro: estacao nao certificada\r\n"));
    QCOMPARE(server.messageCount(), 1);
    const QList<journal::Checkpoint> mailed = journal::parseCheckpoints(server.rawMessage(1), u"mensagem"_s);
    QCOMPARE(mailed.size(), 1);
    QCOMPARE(mailed[0].signedText(), made->signedText());
    QCOMPARE(mailed[0].signatures.size(), 1);
    QVERIFY(journal::checkpointSignatureValid(mailed[0], mailed[0].signatures[0],
                                              db.journal().key().publicKey()));
    QVERIFY(QDir(pendingFolderOf(seals)).isEmpty());

    QCOMPARE(checkpointKinds(db, {seals}), QStringList());
}

void TestCheckpoints::failedSendingIsQueuedAndDeliveredLater()
{
    ControlledDesk desk;
    Database& db = desk.db();
    const QString& seals = desk.seals;
    const QString pending = pendingFolderOf(seals);
    {
        CheckpointKeeper keeper(db, options(seals, accountOn(deadPort())));
        QVERIFY(keeper.checkpointNow());
        keeper.flush();
    }
    QCOMPARE(QDir(pending).entryList(QDir::Files).size(), 1);

    SmtpTestServer server;
    // A later run of the station sends what the earlier one left, before any checkpoint of its own.
    {
        CheckpointKeeper keeper(db, options(seals, accountOn(server.port())));
        keeper.flush();
    }
    QCOMPARE(server.messageCount(), 1);
    QVERIFY(QDir(pending).entryList(QDir::Files).isEmpty());
    QCOMPARE(journal::parseCheckpoints(server.rawMessage(1), {}).value(0).number,
             db.journal().head(journal::globalChain).number);
}

// Someone who holds the database and makes a key of their own rewrites the whole journal and the seals
// file: only the checkpoint that already left by e-mail tells.
void TestCheckpoints::rewriteMeetsTheMailedCheckpoint()
{
    ControlledDesk desk;
    Database& db = desk.db();
    const QString& seals = desk.seals;
    SmtpTestServer server;
    QVERIFY(mailCheckpoint(db, seals, server));
    QCOMPARE(server.messageCount(), 1);
    const QString mailbox = desk.database.folder() + u"/caixa-de-entrada"_s;
    QVERIFY(QDir().mkpath(mailbox));
    QFile saved(mailbox + u"/marco.eml"_s);
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.write(server.rawMessage(1));
    saved.close();
    const int events = db.journal().head(journal::globalChain).number;

    // The forger's key, a journal made anew with as many events, and a seals file to match.
    QTemporaryDir forger;
    const QString honestKey = journal::Journal::keyPath();
    journal::Journal::setKeyPath(forger.filePath(u"outra.chave"_s));
    const auto restoreKey = qScopeGuard([&] { journal::Journal::setKeyPath(honestKey); });
    db.exec(u"ALTER TRIGGER caixa_jornal_so_inclusao INACTIVE"_s);
    db.exec(u"DELETE FROM caixa_jornal"_s);
    db.exec(u"DELETE FROM caixa_jornal_chave"_s);
    db.exec(u"ALTER TRIGGER caixa_jornal_so_inclusao ACTIVE"_s);
    {
        const std::unique_ptr<Database> other = desk.database.attachAnother();
        while (other->journal().head(journal::globalChain).number < events)
            appendNoteEvent(*other, u"refeito"_s);
        appendNoteEvent(*other, u"aberto"_s, journal::batchChain(batch));
        QFile::remove(seals);
        CheckpointKeeper keeper(*other, options(seals));
        QVERIFY(keeper.checkpointNow());
    }

    QCOMPARE(checkpointKinds(db, {seals}), QStringList());
    journal::VerifyOptions withMail;
    withMail.checkpointFiles = {mailbox};
    const journal::Verification result = journal::verify(db, withMail);
    QCOMPARE(checkpointKinds(result), (QStringList{u"marco-perdido"_s, u"marco-assinatura"_s}));
    QVERIFY2(findingLines(result).join(u'\n').contains(u"marco.eml, mensagem 1"_s),
             qPrintable(findingLines(result).join(u'\n')));
}

void TestCheckpoints::tailRemovedAfterACheckpoint()
{
    TestDatabase database;
    Database& db = database.db();
    openBatch(db);
    appendNoteEvent(db, u"lançamento"_s, journal::batchChain(batch));
    const QString seals = database.folder() + u"/SELOS.txt"_s;
    CheckpointKeeper keeper(db, options(seals));
    QVERIFY(keeper.checkpointNow());
    QCOMPARE(checkpointKinds(db), QStringList());

    // The batch's last event goes, and with it the MARCO that cited it, and the global chain's tail.
    const int batchHead = db.journal().head(journal::batchChain(batch)).number;
    db.exec(u"ALTER TRIGGER caixa_jornal_so_inclusao INACTIVE"_s);
    db.exec(u"DELETE FROM caixa_jornal WHERE cj_cadeia = :p_cadeia AND cj_numero = :p_numero"_s,
            {{"p_cadeia", journal::batchChain(batch)}, {"p_numero", batchHead}});
    QCOMPARE(checkpointKinds(db), QStringList{u"marco-citacao"_s});

    db.exec(u"DELETE FROM caixa_jornal WHERE cj_cadeia = 'G' AND cj_tipo = :p_tipo"_s,
            {{"p_tipo", journal::kind::checkpoint}});
    QCOMPARE(checkpointKinds(db), QStringList());
    QCOMPARE(checkpointKinds(db, {seals}), QStringList{u"marco-perdido"_s});
}

// After a restore the head is signed at once, even when no batch has anything new to cite: the MARCO cites
// nothing and is this station's to sign.
void TestCheckpoints::restoreIsCheckpointedAtOnce()
{
    TestDatabase database;
    Database& db = database.db();
    appendNoteEvent(db, u"restaurado"_s);
    const QString seals = database.folder() + u"/SELOS.txt"_s;
    keepRestoreCheckpoint(db, options(seals));
    const journal::Head global = db.journal().head(journal::globalChain);
    QCOMPARE(journal::readChain(db, journal::globalChain).last().kind, journal::kind::checkpoint);
    const QList<journal::Checkpoint> kept = keptIn(seals);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].number, global.number);
    QCOMPARE(checkpointKinds(db, {seals}), QStringList());
}

// The slip and the seals file print the fingerprint of the treasury key that certified this station's key,
// and say so while none has.
void TestCheckpoints::treasuryLineNamesTheCertifyingKey()
{
    TestDatabase database;
    Database& db = database.db();
    openBatch(db);
    QCOMPARE(treasuryLine(db), u"Tesouro: estacao nao certificada"_s);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tesouro.chave"_s);
    const QByteArray passphrase = "frase-senha do tesouro";
    journal::TreasuryKey::create(path, passphrase, journal::SealCost{1, 8192});
    const std::unique_ptr<journal::TreasuryKey> treasury = journal::TreasuryKey::open(path, passphrase);
    journal::certifyStation(db, *treasury, db.journal().key().fingerprint());
    QCOMPARE(treasuryLine(db), u"Tesouro: "_s + treasury->fingerprint());
    QVERIFY(treasuryLine(db).size() <= 48);
}

// Given the treasury's key, a checkpoint counts only when the key that signed it is certified at its instant.
void TestCheckpoints::uncertifiedCheckpointIsRefusedWithTheTreasuryKey()
{
    TestDatabase database;
    Database& db = database.db();
    openBatch(db);
    const QString seals = database.folder() + u"/SELOS.txt"_s;
    QVERIFY(CheckpointKeeper(db, options(seals)).checkpointNow());
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tesouro.chave"_s);
    const QByteArray passphrase = "frase-senha do tesouro";
    journal::TreasuryKey::create(path, passphrase, journal::SealCost{1, 8192});
    journal::VerifyOptions trusted;
    trusted.checkpointFiles = {seals};
    trusted.trustFile = path + u".pub"_s;
    QCOMPARE(checkpointKinds(journal::verify(db, trusted)), QStringList{u"marco-assinatura"_s});
    const std::unique_ptr<journal::TreasuryKey> treasury = journal::TreasuryKey::open(path, passphrase);
    journal::certifyStation(db, *treasury, db.journal().key().fingerprint());
    QCOMPARE(checkpointKinds(journal::verify(db, trusted)), QStringList());
}

void TestCheckpoints::typedSealsAndSlipLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("found");
    QTest::newRow("typed") << QByteArray("MARCO 12 0123456789ABCDEF\n") << 1;
    QTest::newRow("the two figures alone")
        << QByteArray("12 0123456789abcdef\r\n13 FEDCBA9876543210\r\n") << 2;
    QTest::newRow("the slip's line") << QByteArray("Marco Global --->          12 0123456789ABCDEF\r\n") << 1;
    QTest::newRow("the seals file's line")
        << QByteArray("14/12/2026 18:00:01 CX 001 OP 002 LOTE 14/12/2026 MARCO 12 0123456789ABCDEF\r\n") << 1;
    QTest::newRow("a closing seal is no checkpoint")
        << QByteArray(
               "14/12/2026 18:00:01 CX 001 OP 002 LOTE 14/12/2026 EVENTO 7 SELO 0123456789ABCDEF TOTAL "
               "158,00\r\n")
        << 0;
    QTest::newRow("a prefix too short") << QByteArray("MARCO 12 0123456789\n") << 0;
}

void TestCheckpoints::typedSealsAndSlipLines()
{
    QFETCH(QByteArray, text);
    QFETCH(int, found);
    const QList<journal::Checkpoint> read = journal::parseCheckpoints(text, u"selos"_s);
    QCOMPARE(read.size(), found);
    for (const journal::Checkpoint& c : read) {
        QVERIFY(c.typed);
        QVERIFY(c.number == 12 || c.number == 13);
    }
}

QTEST_GUILESS_MAIN(TestCheckpoints)
#include "tst_checkpoints.moc"
