#pragma once

// A cash day for the auditor's package: on a fresh demonstration database the standard screen (desk 1,
// operator 2) and the client variant (desk 3, operator 3) each record, pay, reverse and close a batch of the
// same day (the standard one also corrects a receipt and is reopened and closed again), the station's key is
// certified by a treasury key made for the test, a checkpoint of the day goes into the seals file, and the day
// is exported. Also the package's own verifier,
// tools/verificar-pacote, run on a package.

#include "EntryDesk.h"
#include "TestDatabase.h"
#include "cashier/dailylog/DailyLog.h"
#include "closing/summary/DrawerCountStore.h"
#include "common/Clock.h"
#include "data/Checkpoints.h"
#include "data/Journal.h"
#include "data/JournalTrust.h"
#include "tools/audit/AuditPackage.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace orv::test {

class AuditDay
{
public:
    static QDate day() { return {2026, 12, 1}; }
    static BatchKey standardBatch() { return {1, 2, day()}; }
    static BatchKey variantBatch() { return {3, 3, day()}; }
    static QByteArray passphrase() { return QByteArrayLiteral("frase-senha do tesouro de teste"); }

    // Records the day; a step that went wrong fails the calling test (check QTest::currentTestFailed()).
    AuditDay() : m_db(std::make_unique<TestDatabase>(TestDatabase::Content::Demo))
    {
        ScopedFixedClock clock(QDateTime(day(), QTime(10, 30, 15)));
        closing::DrawerCountStore(db()).setCountingOn(true);
        QDir().mkpath(m_files.filePath(u"padrao"_s));
        QDir().mkpath(m_files.filePath(u"variante"_s));
        {
            EntryDesk standard(db(), m_files.filePath(u"padrao"_s), false);
            standard.open(standardBatch());
            standard.record(10000);
            standard.pay(Money::fromReais(100));
            standard.record(25000);
            standard.pay(Money::fromReais(300));
            standard.reverse(1);
            standard.pay(Money());
            standard.record(5000);
            standard.pay(Money::fromReais(50));
            standard.correct(2);
            standard.close();
            standard.show(standardBatch());
            standard.errors(); // "Este lote está FECHADO"
            standard.prompter().answer({true});
            standard.entry().reopenBatch();
            standard.record(2000);
            standard.pay(Money::fromReais(20));
            standard.close();
            m_errors << standard.errors();

            EntryDesk variant(db(), m_files.filePath(u"variante"_s), true);
            variant.open(variantBatch());
            variant.entry().toggleAccumulation();
            variant.record(10000);
            variant.record(5000);
            variant.reverse(2);
            variant.entry().toggleAccumulation();
            variant.payCash(Money::fromReais(100));
            variant.record(5000);
            variant.payCash(Money::fromReais(50));
            variant.close();
            m_errors << variant.errors();
        }
        journal::TreasuryKey::create(treasuryKeyFile(), passphrase(), {1, 8192});
        const std::unique_ptr<journal::TreasuryKey> treasury =
            journal::TreasuryKey::open(treasuryKeyFile(), passphrase());
        journal::certifyStation(db(), *treasury, db().journal().key().fingerprint());
        // A checkpoint of the day in the seals file, as the station's keeper writes one.
        const std::optional<journal::Head> head = journal::appendCheckpointEvent(
            db(), {journal::batchChain(standardBatch()), journal::batchChain(variantBatch())}, true);
        const journal::Checkpoint checkpoint = journal::signCheckpoint(
            db().journal().key(), journal::checkpointOrigin(db()), *head, Clock::now().toUTC());
        if (cashier::appendCheckpointText(sealsFile(), checkpoint.text(), QString()).failed())
            m_errors << u"o marco não foi gravado em "_s + sealsFile();
    }

    Database& db() { return m_db->db(); }
    TestDatabase& database() { return *m_db; }
    // Boxes of the error kind the desks showed while recording: none is expected.
    const QStringList& errors() const { return m_errors; }
    // The standard desk's seals file, beside its daily log: its closings' seals and checkpoints.
    QString sealsFile() const
    {
        const QStringList seals = QDir(m_files.filePath(u"padrao"_s)).entryList({u"SELOS*"_s});
        return seals.isEmpty() ? QString() : m_files.filePath(u"padrao/"_s + seals.first());
    }
    QString treasuryKeyFile() const { return m_files.filePath(u"tesouro.chave"_s); }
    QString treasuryPublicFile() const { return treasuryKeyFile() + u".pub"_s; }
    // A path in the fixture's own temporary folder.
    QString filePath(const QString& name) const { return m_files.filePath(name); }

    // The day exported to `zip` (in the fixture's folder when relative), signed by the treasury's key or the
    // station's.
    audit::ExportResult exportTo(const QString& zip, bool signedByTreasury = true)
    {
        audit::ExportRequest request;
        request.from = request.to = day();
        request.outputPath = QDir(m_files.path()).absoluteFilePath(zip);
        request.sealsFile = sealsFile();
        if (signedByTreasury) {
            request.treasuryKeyPath = treasuryKeyFile();
            request.treasuryPassphrase = passphrase();
        }
        return audit::exportPackage(db(), request);
    }

private:
    QTemporaryDir m_files;
    std::unique_ptr<TestDatabase> m_db;
    QStringList m_errors;
};

// What tools/verificar-pacote said of a package.
struct PackageVerdict
{
    int exitCode = -1;
    QStringList findings; // standard output's lines, but the notes ("# ...")
    QString output;       // everything it wrote, for a failure's message
};

// The source tree's tools/verificar-pacote, or empty when it is not there.
inline QString packageVerifierPath()
{
    const QString path = qEnvironmentVariable("ORV_SOURCE_DIR") + u"/tools/verificar-pacote"_s;
    return QFileInfo::exists(path) ? path : QString();
}

// Runs tools/verificar-pacote on `zip` with the system's python3 (its standard library and openssl only),
// with `treasuryPublic` as --tesouro when given.
inline PackageVerdict verifyPackage(const QString& zip, const QString& treasuryPublic = {})
{
    QStringList arguments{packageVerifierPath(), zip};
    if (!treasuryPublic.isEmpty())
        arguments << u"--tesouro"_s << treasuryPublic;
    QProcess process;
    process.start(u"python3"_s, arguments);
    PackageVerdict verdict;
    if (!process.waitForFinished(300000)) {
        verdict.output = u"verificar-pacote não terminou: "_s + process.errorString();
        process.kill();
        process.waitForFinished();
        return verdict;
    }
    verdict.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    verdict.output = out + QString::fromUtf8(process.readAllStandardError());
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u'#'))
            verdict.findings << line;
    return verdict;
}

} // namespace orv::test
