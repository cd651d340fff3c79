// The auditor's package of a day recorded through both entry sessions: the program's own verifier and the
// package's independent one (tools/verificar-pacote) both find it clean, and both name a receipt changed with
// SQL; a period longer than the limit is refused without a file; a restore that lost part of the period is
// named in the package; the LEIAME's worked examples hash and verify as it says.

#include "AuditPackageFixture.h"
#include "JournalChains.h"
#include "TestDatabase.h"
#include "common/Clock.h"
#include "data/Checkpoints.h"
#include "data/Journal.h"
#include "data/JournalVerifier.h"
#include "tools/audit/AuditPackage.h"
#include "tools/backup/BackupRestore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// PACOTE.txt's lines as name -> values (janela_perdida may repeat).
QMultiMap<QString, QString> packageLines(const QByteArray& text)
{
    // Each non-empty line is split at its first '=', so "assinatura=ab=c" gives the key
    // "assinatura" and the value "ab=c". A line with no '=' has indexOf return -1, and left(-1)
    // and mid(0) both return the whole line, so that line becomes both the key and the value.
    // QMultiMap::value returns the value inserted last for a key, and values() returns all of
    // them.
    QMultiMap<QString, QString> lines;
    for (const QString& line : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        lines.insert(line.left(eq), line.mid(eq + 1));
    }
    return lines;
}

// The program's verifier on the day, given what left the machine: the treasury's public key and the seals.
journal::Verification verifyTheDay(Database& db, const AuditDay& fixture)
{
    // Both dates are set to the fixture's day, so the check covers only that day's chains and
    // receipts.
    journal::VerifyOptions options;
    options.from = options.to = AuditDay::day();
    options.trustFile = fixture.treasuryPublicFile();
    options.headsFile = fixture.sealsFile();
    // Checkpoint files are passed only when the seals file opens and parses to at least one
    // checkpoint. If it does not, the day is still verified against the trust key and the heads
    // file. The "SELOS.txt" label is the name parseCheckpoints is given for that input.
    QFile seals(fixture.sealsFile());
    if (seals.open(QIODevice::ReadOnly) &&
        !journal::parseCheckpoints(seals.readAll(), u"SELOS.txt"_s).isEmpty())
        options.checkpointFiles = {fixture.sealsFile()};
    return journal::verify(db, options);
}

// This is the QSKIP text used once the program's own checks have passed. The skip comes after
// those checks, so they still run without the separate verifier.
const char noPackageVerifier[] = "tools/verificar-pacote não está na árvore do código (ORV_SOURCE_DIR): só o "
                                 "verificador do programa conferiu.";

// Joins findings as "kind: text", one per line, as the failure message of QVERIFY2. An empty list
// gives an empty string.
QString findingLines(const QList<journal::Finding>& findings)
{
    QStringList lines;
    for (const journal::Finding& f : findings)
        lines << f.kind + u": "_s + f.text;
    return lines.join(u'\n');
}

} // namespace

// All slots share a single recorded day, built once in initTestCase. Slots that only read use it
// directly. Slots that write to the database, or that need a changed database, first take a copy
// through copyOfTheDay, so later slots still see the day as it was recorded.
class TestAuditPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dayVerifiesCleanByBoth_data();
    void dayVerifiesCleanByBoth();
    void receiptChangedBySqlIsNamedByBoth();
    void recordingMeanwhileIsReadAgain();
    void period_data();
    void period();
    void restoreNamesTheLostWindow();
    void readmeExamplesHashAndVerify();

private:
    // A copy of the recorded day under the same file name (checkpoints name the database's file), attached.
    std::unique_ptr<Database> copyOfTheDay(QTemporaryDir& folder);

    // Set only in initTestCase and kept until the test object is destroyed. Its files (keys,
    // seals, database) are what the slots export and verify against.
    std::unique_ptr<AuditDay> m_day;
};

void TestAuditPackage::initTestCase()
{
    // Building AuditDay records the day through both entry sessions. Anything that went wrong is
    // collected in errors(), not thrown. A failed check in initTestCase stops every later slot
    // from running.
    m_day = std::make_unique<AuditDay>();
    QVERIFY2(m_day->errors().isEmpty(), qPrintable(m_day->errors().join(u'\n')));
    QVERIFY(!m_day->sealsFile().isEmpty());
}

std::unique_ptr<Database> TestAuditPackage::copyOfTheDay(QTemporaryDir& folder)
{
    // The shared database is detached while its file is copied, then attached again whether or not
    // the copy worked. A copy that failed returns an empty pointer, and the caller's QVERIFY(copy)
    // rejects it.
    m_day->db().disconnect();
    const QString path = folder.filePath(u"ORV.FDB"_s);
    const bool copied = QFile::copy(m_day->database().path(), path);
    m_day->db().reconnect();
    if (!copied)
        return {};
    // The copy gets owner read and write only, so the UPDATE and the appends made by the tests can
    // write to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return Database::attach({path, u"SYSDBA"_s, {}});
}

void TestAuditPackage::dayVerifiesCleanByBoth_data()
{
    // true signs the package with the treasury key, and false signs it with the station's key. The
    // signer name checked below follows this flag.
    QTest::addColumn<bool>("byTreasury");
    QTest::newRow("assinado pelo tesouro") << true;
    QTest::newRow("assinado pela estação") << false;
}

void TestAuditPackage::dayVerifiesCleanByBoth()
{
    QFETCH(bool, byTreasury);
    // The program's own verifier is given the treasury public key and the seals. keysChecked shows
    // that the key check was actually done, and not skipped for lack of a trust file.
    const journal::Verification own = verifyTheDay(m_day->db(), *m_day);
    QVERIFY2(own.findings.isEmpty(), qPrintable(findingLines(own.findings)));
    QVERIFY(own.keysChecked);

    // Each row writes its own file in the fixture's folder, so both packages can exist side by
    // side.
    const QString zip = m_day->filePath(byTreasury ? u"tesouro.zip"_s : u"estacao.zip"_s);
    const audit::ExportResult result = m_day->exportTo(zip, byTreasury);
    QCOMPARE(result.path, zip);
    QCOMPARE(result.signedByTreasury, byTreasury);
    QVERIFY(!result.signerUnregistered);
    QCOMPARE(result.closings, 3); // the standard batch closed twice, the variant's once
    QCOMPARE(result.checkpoints, 1);
    QVERIFY(result.lostWindows.isEmpty());
    // The temporary ".parcial" file must be gone once the export has succeeded.
    QVERIFY(!QFileInfo::exists(zip + u".parcial"_s));
    // Nobody but its owner reads a package of taxpayers' payments.
    QCOMPARE(QFileInfo(zip).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // The manifest covers every other file by its SHA-256 and is signed by the key it names.
    const QMap<QString, QByteArray> entries = audit::readZip(zip);
    // Each manifest line holds the 64 hex characters of a SHA-256, then two separator characters,
    // then the entry's name starting at position 66. The hash is recomputed from the zip's own
    // bytes for that name.
    QStringList listed;
    for (const QString& line :
         QString::fromUtf8(entries.value(audit::file::manifest)).split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = line.mid(66);
        listed << name;
        QCOMPARE(line.left(64).toLatin1(),
                 QCryptographicHash::hash(entries.value(name), QCryptographicHash::Sha256).toHex());
    }
    // QMap keys come out sorted, so this comparison requires the manifest to list every entry
    // except itself and its signature, in sorted order, with nothing extra.
    QStringList others = entries.keys();
    others.removeAll(audit::file::manifest);
    others.removeAll(audit::file::manifestSignature);
    QCOMPARE(listed, others);
    QVERIFY(listed.contains(audit::file::treasury));
    // The signature file uses the same name=value lines. The signature is checked over hashHex of
    // the manifest's bytes, with the public key that the file itself names in "publica".
    const QMultiMap<QString, QString> signature = packageLines(entries.value(audit::file::manifestSignature));
    QCOMPARE(signature.value(u"assinante"_s), byTreasury ? u"tesouro"_s : u"estacao"_s);
    QVERIFY(journal::signatureValid(QByteArray::fromHex(signature.value(u"publica"_s).toLatin1()),
                                    journal::hashHex(entries.value(audit::file::manifest)),
                                    signature.value(u"assinatura"_s)));
    QCOMPARE(entries.value(audit::file::readme), audit::readmeText());

    // The package's summary must agree with the database. Its receipt count is compared with a
    // direct COUNT of that day's rows, and "3" matches result.closings.
    const QMultiMap<QString, QString> package = packageLines(entries.value(audit::file::package));
    QCOMPARE(package.value(u"periodo_inicio"_s), u"2026-12-01"_s);
    QCOMPARE(package.value(u"linhas_fechamentos"_s), u"3"_s);
    QCOMPARE(package.value(u"linhas_lancamentos"_s).toInt(),
             int(m_day->db()
                     .queryOne(u"SELECT COUNT(*) AS n FROM caixa_lancamentos WHERE cla_data = '2026-12-01'"_s)
                     ->toInt(u"n")));
    QVERIFY(!package.contains(u"janela_perdida"_s));

    // Without the separate verifier in the source tree, the rest of the slot is skipped.
    // Everything above has still been checked.
    if (packageVerifierPath().isEmpty())
        QSKIP(noPackageVerifier);
    // The separate verifier must exit with 0 and report no findings for either signer. Its full
    // output is shown if it does not.
    const PackageVerdict verdict = verifyPackage(zip, m_day->treasuryPublicFile());
    QVERIFY2(verdict.exitCode == 0 && verdict.findings.isEmpty(), qPrintable(verdict.output));
}

void TestAuditPackage::receiptChangedBySqlIsNamedByBoth()
{
    QTemporaryDir folder;
    // The change is made on a copy, so the shared day stays unchanged for the other slots.
    const std::unique_ptr<Database> copy = copyOfTheDay(folder);
    QVERIFY(copy);
    const BatchKey batch = AuditDay::standardBatch();
    // Adds 1 to the total of receipt 3 of the standard batch directly in SQL. No journal event
    // records this change.
    copy->exec(u"UPDATE caixa_lancamentos SET cla_vr_total = cla_vr_total + 1 WHERE cla_caixa = :p_caixa AND "
               u"cla_operador = :p_operador AND cla_data = :p_data AND cla_sequencia = 3"_s,
               batchKeyParams(batch));

    // No trust or seal files are given here: the stored rows and their chains are enough to name
    // the change.
    journal::VerifyOptions options;
    options.from = options.to = AuditDay::day();
    // The receipt, and the closing whose totals it no longer adds up to.
    const journal::Verification own = journal::verify(*copy, options);
    QStringList kinds;
    for (const journal::Finding& f : own.findings) {
        kinds << f.kind;
        QVERIFY(f.batch == batch);
        if (f.kind == journal::finding::receiptChanged)
            QCOMPARE(f.sequence, 3);
    }
    // Exactly two findings are expected, in this order. The receipt comes first, and the closing
    // whose totals no longer add up comes second. Both are tied to the altered batch.
    QVERIFY2(kinds == (QStringList{journal::finding::receiptChanged, journal::finding::closingChanged}),
             qPrintable(findingLines(own.findings)));

    audit::ExportRequest request;
    request.from = request.to = AuditDay::day();
    request.outputPath = folder.filePath(u"alterado.zip"_s);
    request.treasuryKeyPath = m_day->treasuryKeyFile();
    request.treasuryPassphrase = AuditDay::passphrase();
    // The package is exported from the changed copy. Its result is not checked here, because the
    // separate verifier below judges the file.
    audit::exportPackage(*copy, request);

    if (packageVerifierPath().isEmpty())
        QSKIP(noPackageVerifier);
    const PackageVerdict verdict = verifyPackage(request.outputPath, m_day->treasuryPublicFile());
    // The separate verifier must exit with 1 and report a single "lancamento-difere" finding. That
    // finding names the batch as caixa 1, operador 2, lote 2026-12-01, plus receipt 3 and the
    // column cla_vr_total.
    QVERIFY2(verdict.exitCode == 1, qPrintable(verdict.output));
    QVERIFY2(verdict.findings.size() == 1, qPrintable(verdict.output));
    const QString finding = verdict.findings.first();
    QVERIFY2(finding.startsWith(u"lancamento-difere:"_s) &&
                 finding.contains(u"caixa 1, operador 2, lote 2026-12-01"_s) &&
                 finding.contains(u"lançamento 3"_s) && finding.contains(u"cla_vr_total"_s),
             qPrintable(finding));
}

// A desk recording while the package is written: rows read after the events of their batch would be set
// against events of another moment, so the package is read again, and holds what was recorded.
void TestAuditPackage::recordingMeanwhileIsReadAgain()
{
    QTemporaryDir folder;
    const std::unique_ptr<Database> copy = copyOfTheDay(folder);
    QVERIFY(copy);
    // Notes are appended to the standard batch's chain, which makes that batch look changed to the
    // export.
    const QString chain = journal::batchChain(AuditDay::standardBatch());
    int recorded = 0;
    int readings = 0;
    audit::ExportRequest request;
    request.from = request.to = AuditDay::day();
    request.outputPath = folder.filePath(u"durante.zip"_s);
    request.treasuryKeyPath = m_day->treasuryKeyFile();
    request.treasuryPassphrase = AuditDay::passphrase();
    // Only the step that writes the receipts file counts. On the first reading recorded goes from
    // 0 to 1 and a note is appended. On the second it goes from 1 to 2 and another note is
    // appended. On the third, 2 < 2 is false, so nothing changes and the export settles after
    // three readings.
    request.progress = [&](int, int, const QString& step) {
        if (step != u"Gravando %1"_s.arg(audit::file::receipts))
            return;
        ++readings;
        if (recorded++ < 2) // twice: the third reading finds the batch still
            appendNoteEvent(*copy, u"gravado durante a exportação %1"_s.arg(recorded), chain);
    };
    const audit::ExportResult result = audit::exportPackage(*copy, request);
    QCOMPARE(readings, 3);
    const QByteArray journalCsv = audit::readZip(request.outputPath).value(audit::file::journal);
    // The journal file holds the second note, so the package comes from the last reading, not the
    // first.
    QVERIFY(journalCsv.contains("gravado durante a exportação 2"));
    // The event count reported must match the journal table's rows as this query counts them. A
    // reading that dropped the notes would fall short.
    QCOMPARE(result.events,
             int(copy->queryOne(u"SELECT COUNT(*) AS n FROM caixa_jornal WHERE cj_cadeia <> 'G' "
                                u"OR cj_numero <= (SELECT MAX(cj_numero) FROM caixa_jornal "
                                u"WHERE cj_cadeia = 'G')"_s)
                     ->toInt(u"n")));

    // A batch closed after the global chain was read, before its own chain was: its closing cites a global
    // event the package would lack, so it is read again.
    int globalReadings = 0;
    bool closed = false;
    request.outputPath = folder.filePath(u"fechado-durante.zip"_s);
    // std::exchange returns the old flag and sets it to true. Only the first "Lendo o lote" step
    // therefore closes the batch, and later batch reads leave it alone.
    request.progress = [&](int, int, const QString& step) {
        if (step == u"Lendo a cadeia global do diário"_s)
            ++globalReadings;
        if (!step.startsWith(u"Lendo o lote"_s) || std::exchange(closed, true))
            return;
        // The global event and the batch closing that cites its number and hash are written
        // together, inside one write scope.
        WriteScope scope(*copy);
        const journal::Head cited =
            copy->journal().append(journal::globalChain, journal::kind::schemaStep, {},
                                   journal::Body().field(u"descricao"_s, u"global"_s));
        copy->journal().append(chain, journal::kind::batchClosed, {AuditDay::standardBatch(), std::nullopt},
                               journal::Body()
                                   .field(u"global_numero"_s, qint64(cited.number))
                                   .rawField(u"global_hash"_s, cited.hash));
        scope.commit();
    };
    // The closing cites a global event that was not yet there when the global chain was read. The
    // export therefore reads the global chain a second time, and the package holds more events
    // than before.
    QVERIFY(audit::exportPackage(*copy, request).events > result.events);
    QCOMPARE(globalReadings, 2);

    // A desk that never stops: refused, and nothing is left.
    request.outputPath = folder.filePath(u"sempre.zip"_s);
    // Every receipts reading appends a note, so the batch never stays still between two readings.
    request.progress = [&](int, int, const QString& step) {
        if (step == u"Gravando %1"_s.arg(audit::file::receipts))
            appendNoteEvent(*copy, u"sem parar"_s, chain);
    };
    // refused stays empty if nothing is thrown, so the comparison below also fails when the export
    // accepts.
    QString refused;
    try {
        audit::exportPackage(*copy, request);
    } catch (const audit::ExportError& e) {
        refused = e.message();
    }
    QCOMPARE(refused, u"Os lotes do período receberam lançamentos enquanto o pacote era gravado, três vezes "
                      u"seguidas; exporte-o quando os lotes do período estiverem fechados."_s);
    // A refused export leaves neither the package nor its temporary ".parcial" file behind.
    QVERIFY(!QFileInfo::exists(request.outputPath));
    QVERIFY(!QFileInfo::exists(request.outputPath + u".parcial"_s));
}

void TestAuditPackage::period_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    QTest::newRow("um dia") << AuditDay::day() << AuditDay::day() << QString();
    // Both ends of the period count. 2024-01-01 to 2024-12-31 is 365 days apart, which makes 366
    // days, the most allowed.
    QTest::newRow("366 dias num ano bissexto") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << QString();
    // 2025-12-01 to 2026-12-01 is 365 days apart plus the first day, which makes 366 days and is
    // accepted. Moving the start back one day, as in the next row, makes 367.
    QTest::newRow("366 dias") << QDate(2025, 12, 1) << QDate(2026, 12, 1) << QString();
    QTest::newRow("367 dias")
        << QDate(2025, 11, 30) << QDate(2026, 12, 1)
        << u"O período vai de 30/11/2025 a 01/12/2026: 367 dias. Um pacote cobre no máximo "
           u"366 dias."_s;
    QTest::newRow("invertido") << QDate(2026, 12, 2) << QDate(2026, 12, 1)
                               << u"A data final (01/12/2026) é anterior à inicial (02/12/2026)."_s;
    // A period with either date invalid is refused, with a message asking for both dates.
    QTest::newRow("sem data") << QDate() << QDate(2026, 12, 1) << u"Informe as duas datas do período."_s;
}

void TestAuditPackage::period()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, refusal);
    // periodProblem returns the same message as the export's refusal, or an empty string when the
    // period is accepted.
    QCOMPARE(audit::periodProblem(from, to), refusal);

    QTemporaryDir folder;
    audit::ExportRequest request;
    request.from = from;
    request.to = to;
    request.outputPath = folder.filePath(u"p.zip"_s);
    QString thrown;
    try {
        // No signing key is set in the request. The refused rows throw before any file is written,
        // which the folder listing below confirms.
        audit::exportPackage(m_day->db(), request);
    } catch (const audit::ExportError& e) {
        thrown = e.message();
    }
    QCOMPARE(thrown, refusal);
    // An accepted period leaves exactly p.zip in the folder. A refused one leaves nothing, not
    // even a partial file.
    QCOMPARE(QFileInfo::exists(request.outputPath), refusal.isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             refusal.isEmpty() ? QStringList{u"p.zip"_s} : QStringList());
}

void TestAuditPackage::restoreNamesTheLostWindow()
{
    TestDatabase fixture(TestDatabase::Content::Demo);
    Database& db = fixture.db();
    QTemporaryDir folder;
    // The fixed clock dates the note at when. The note's text is that time in ISO form.
    const auto appendAt = [&db](const QDateTime& when, const QString& chain = journal::globalChain) {
        ScopedFixedClock clock(when);
        appendNoteEvent(db, when.toString(Qt::ISODate), chain);
    };
    // Days after the template database's own events, which the real clock dated.
    const QDate first = QDate::currentDate().addDays(10);
    // This is the newest event the backup will hold, and the lost window starts from it.
    appendAt(QDateTime(first, QTime(18, 0, 0)));
    db.disconnect();
    QVERIFY(tools::backupDatabase(fixture.settings(), folder.path(), {}).ok);
    db.reconnect();
    // Both of these events are lost in the restore. The newer one is in a batch chain, so the
    // window's end comes from that chain, not from the global chain.
    appendAt(QDateTime(first.addDays(1), QTime(9, 0, 0)));
    appendAt(QDateTime(first.addDays(2), QTime(18, 5, 10)), journal::batchChain({1, 2, first.addDays(2)}));
    db.disconnect();
    {
        // The restore's own record is dated at this fixed time. The clock is released at the end
        // of the block, before the database is attached again.
        ScopedFixedClock restoredAt(QDateTime(first.addDays(3), QTime(8, 10, 0)));
        const tools::ServiceOutcome restored = tools::restoreDatabase(
            fixture.settings(), QDir(folder.path()).filePath(tools::backupFileName), {});
        QVERIFY2(restored.ok, qPrintable(restored.reason));
    }
    db.reconnect();

    // The lost window runs from the backup's newest event to the replaced database's newest, in any chain.
    const QString lostFrom =
        QDateTime(first, QTime(18, 0, 0)).toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z';
    const QString lostTo =
        QDateTime(first.addDays(2), QTime(18, 5, 10)).toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z';
    audit::ExportRequest request;
    // The period from day+1 to day+3 overlaps the window, which runs from the first day at
    // 18:00:00 to day+2 at 18:05:10.
    request.from = first.addDays(1);
    request.to = first.addDays(3);
    request.outputPath = folder.filePath(u"restaurado.zip"_s);
    const audit::ExportResult result = audit::exportPackage(db, request);
    QCOMPARE(result.lostWindows.size(), 1);

    const QMap<QString, QByteArray> entries = audit::readZip(request.outputPath);
    // A single janela_perdida line is expected, holding the start and end of the window separated
    // by a space.
    QCOMPARE(packageLines(entries.value(audit::file::package)).values(u"janela_perdida"_s),
             QStringList{lostFrom + u' ' + lostTo});
    const QStringList restores =
        QString::fromUtf8(entries.value(audit::file::restores)).split(u'\n', Qt::SkipEmptyParts);
    // The restores file has two non-empty lines. The second must end with the window's bounds and
    // "sim", which marks a restore that meets the asked period.
    QCOMPARE(restores.size(), 2);
    QVERIFY2(restores[1].endsWith(u",%1,%2,\"sim\""_s.arg(lostFrom, lostTo)), qPrintable(restores[1]));

    journal::VerifyOptions options;
    options.from = request.from;
    options.to = request.to;
    const journal::Verification own = journal::verify(db, options);
    QCOMPARE(own.findings.size(), 1);
    QCOMPARE(own.findings.first().kind, journal::finding::restore);

    // A period after the window: the restore is listed, touching nothing.
    request.from = request.to = first.addDays(3);
    request.outputPath = folder.filePath(u"depois.zip"_s);
    QVERIFY(audit::exportPackage(db, request).lostWindows.isEmpty());
    const QMap<QString, QByteArray> after = audit::readZip(request.outputPath);
    QVERIFY(!packageLines(after.value(audit::file::package)).contains(u"janela_perdida"_s));
    QVERIFY(after.value(audit::file::restores).endsWith(",\"nao\"\n"));

    if (packageVerifierPath().isEmpty())
        QSKIP(noPackageVerifier);
    // Neither call passes a trust file. The package that overlaps the window gets a single
    // "restauracao" finding and exit code 1, while the later one passes with exit code 0.
    const PackageVerdict verdict = verifyPackage(folder.filePath(u"restaurado.zip"_s));
    QVERIFY2(verdict.exitCode == 1, qPrintable(verdict.output));
    QVERIFY2(verdict.findings.size() == 1 && verdict.findings.first().startsWith(u"restauracao:"_s),
             qPrintable(verdict.output));
    const PackageVerdict later = verifyPackage(request.outputPath);
    QVERIFY2(later.exitCode == 0, qPrintable(later.output));
}

void TestAuditPackage::readmeExamplesHashAndVerify()
{
    const QString readme = QString::fromUtf8(audit::readmeText());
    // The LEIAME in the program is the one in the source tree, which the verifier's author reads.
    QFile source(qEnvironmentVariable("ORV_SOURCE_DIR") + u"/src/tools/audit/LEIAME.txt"_s);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(readme.toUtf8(), source.readAll());

    // The backreference \1 makes each end marker carry the same single-digit number as its start
    // marker. With DotMatchesEverything, the lazy capture of the text spans lines but stops at the
    // first matching end marker. The hash, signature and public key must have exactly 64, 128 and
    // 64 lowercase hex characters.
    const QRegularExpression example(
        u"----- INÍCIO DO EXEMPLO (\\d) -----\n(.*?)----- FIM DO EXEMPLO \\1 -----\n"
        u"hash=([0-9a-f]{64})\nassinatura=([0-9a-f]{128})\npublica=([0-9a-f]{64})\n"_s,
        QRegularExpression::DotMatchesEverythingOption);
    QStringList hashes;
    QStringList formats;
    for (QRegularExpressionMatchIterator it = example.globalMatch(readme); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString text = m.captured(2);
        const QString hash = m.captured(3);
        const QByteArray publicKey = QByteArray::fromHex(m.captured(5).toLatin1());
        // The example's text, encoded as UTF-8, must hash to the value printed under it, and that
        // hash must carry a valid signature under the printed key.
        QCOMPARE(journal::hashHex(text.toUtf8()), hash);
        QVERIFY(journal::signatureValid(publicKey, hash, m.captured(4)));
        // Its text as any event's: readable, naming the key that signs it, chained to the example before it.
        journal::Event event;
        event.content = text;
        journal::parseContent(event);
        QVERIFY2(event.problem.isEmpty(), qPrintable(event.problem));
        QCOMPARE(event.field(u"chave"_s), journal::keyIdOf(publicKey));
        // The first example's "anterior" is "~". Each later one must cite the hash of the example
        // before it, so the order in the LEIAME matters.
        QCOMPARE(event.field(u"anterior"_s), hashes.isEmpty() ? u"~"_s : hashes.last());
        hashes << hash;
        formats << *event.field(u"formato"_s);
    }
    // Exactly two examples must match, with formato "1" and then "2".
    QCOMPARE(formats, (QStringList{u"1"_s, u"2"_s}));
}

QTEST_GUILESS_MAIN(TestAuditPackage)
#include "tst_auditpackage.moc"
