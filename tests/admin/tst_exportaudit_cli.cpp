// export-audit on the command line: the package written and what it says of it, signed by the treasury's key
// with the passphrase read from standard input or by the station's; a wrong passphrase or an existing file
// refused (1) and a wrong use refused (2), without a file.

#include "AdminRun.h"
#include "JournalChains.h"
#include "TestDatabase.h"

#include "data/Journal.h"
#include "data/JournalTrust.h"
#include "data/StationKey.h"
#include "tools/audit/AuditPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// Passphrase of the treasury key made in initTestCase. The treasury row sends it on standard input
// with a newline. One refusal row appends it as a bare argument.
const QString passphrase = u"frase do tesouro municipal"_s;

} // namespace

// The database and the treasury key are made once and shared by every row of both data-driven
// tests. Each row writes into its own temporary folder.
class TestExportAuditCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesThePackage_data();
    void writesThePackage();
    void refusals_data();
    void refusals();

private:
    // Every call names caixa.ini inside the test database's folder. That folder is also where the
    // station row places SELOS.txt for the command to pick up when --selos is absent.
    AdminRun run(const QStringList& arguments, const QString& input = {})
    {
        return admin(QStringList{u"--config"_s, m_database->folder() + u"/caixa.ini"_s, u"--database"_s,
                                 m_database->path()} +
                         arguments,
                     input);
    }
    // The public half is read from this path plus ".pub" when the expected fingerprint is
    // computed.
    QString treasuryKey() const { return m_files.filePath(u"tesouro.chave"_s); }

    std::unique_ptr<TestDatabase> m_database;
    QTemporaryDir m_files;
};

void TestExportAuditCli::initTestCase()
{
    // One journal event is appended before any export, so the package has content to cover.
    m_database = std::make_unique<TestDatabase>();
    appendNoteEvent(m_database->db(), u"um dia de movimento"_s);
    journal::TreasuryKey::create(treasuryKey(), passphrase.toUtf8(), {1, 8192});
}

void TestExportAuditCli::writesThePackage_data()
{
    QTest::addColumn<bool>("byTreasury");
    QTest::newRow("pelo tesouro") << true;
    QTest::newRow("pela estação") << false;
}

void TestExportAuditCli::writesThePackage()
{
    QFETCH(bool, byTreasury);
    QTemporaryDir folder;
    // The package goes in a folder made for this row, so the final listing can demand exactly one
    // entry.
    const QString zip = folder.filePath(u"auditoria.zip"_s);
    const QDate today = QDate::currentDate();
    QStringList arguments{u"export-audit"_s,
                          u"--from"_s,
                          today.addDays(-1).toString(u"dd/MM/yyyy"_s),
                          u"--to"_s,
                          today.toString(u"dd/MM/yyyy"_s),
                          u"--out"_s,
                          zip};
    // Without --treasury-key, the station's own key signs the manifest.
    if (byTreasury)
        arguments << u"--treasury-key"_s << treasuryKey();
    // Without --selos the seals beside the station's settings are taken when there are any.
    const QString seals = m_database->folder() + u"/SELOS.txt"_s;
    // Only the station row writes a seals file, so the treasury row must report that no seals file
    // was found.
    if (!byTreasury) {
        QFile file(seals);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("14/12/2026 18:00:01 CX 001 OP 002 LOTE 14/12/2026 EVENTO 7 SELO 0123456789ABCDEF TOTAL 1,00\r\n");
    }
    const AdminRun done = run(arguments, byTreasury ? passphrase + u'\n' : QString());
    // The file is removed before any check, because a failing QVERIFY returns at once and would
    // leave it for the next row.
    QFile::remove(seals);
    QVERIFY2(done.status == 0, qPrintable(done.err));
    QVERIFY2(done.err.isEmpty(), qPrintable(done.err));
    // The fingerprint is computed here from the same key material, so the printed value is checked
    // independently of the command.
    const QString signer =
        byTreasury ? journal::fingerprintOf(journal::readTreasuryPublicKey(treasuryKey() + u".pub"_s))
                   : journal::fingerprintOf(
                         journal::StationKey::loadOrCreate(journal::Journal::keyPath()).publicKey());
    QVERIFY2(done.out.startsWith(u"Pacote de auditoria gravado: %1\n  período: %2 a %3\n"_s.arg(
                 zip, today.addDays(-1).toString(u"dd/MM/yyyy"_s), today.toString(u"dd/MM/yyyy"_s))),
             qPrintable(done.out));
    QVERIFY2(done.out.contains(u"  marcos de: %1\n"_s.arg(byTreasury ? u"(nenhum arquivo de selos: use --selos)"_s
                                                                    : QFileInfo(seals).absoluteFilePath())),
             qPrintable(done.out));
    QVERIFY2(done.out.contains(u"  manifesto assinado pela chave %1 (impressão %2)\n"_s.arg(
                 byTreasury ? u"do tesouro"_s : u"desta estação"_s, signer)),
             qPrintable(done.out));
    // Only the package may be left in the folder; any temporary file beside it fails the row.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"auditoria.zip"_s});
    // The manifest signature's first line names which kind of key signed it.
    QVERIFY(audit::readZip(zip)
                .value(audit::file::manifestSignature)
                .startsWith(byTreasury ? "assinante=tesouro\n" : "assinante=estacao\n"));
}

void TestExportAuditCli::refusals_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // the first line on standard error

    // A one-day period shared by the rows that test other options.
    const QStringList period{u"--from"_s, u"01/12/2026"_s, u"--to"_s, u"01/12/2026"_s};
    // Both ends of the period count: the two dates are 366 days apart, which makes 367 days, one
    // over the limit.
    QTest::newRow("367 dias")
        << QStringList{u"--from"_s, u"30/11/2025"_s, u"--to"_s, u"01/12/2026"_s, u"--out"_s, u"{zip}"_s}
        << QString() << 2
        << u"orv-caixa-admin: export-audit: O período vai de 30/11/2025 a 01/12/2026: 367 "
           u"dias. Um pacote cobre no máximo 366 dias."_s;
    QTest::newRow("invertido")
        << QStringList{u"--from"_s, u"02/12/2026"_s, u"--to"_s, u"01/12/2026"_s, u"--out"_s, u"{zip}"_s}
        << QString() << 2
        << u"orv-caixa-admin: export-audit: A data final (01/12/2026) é anterior à inicial "
           u"(02/12/2026)."_s;
    QTest::newRow("sem --to") << QStringList{u"--from"_s, u"01/12/2026"_s, u"--out"_s, u"{zip}"_s}
                              << QString() << 2 << u"orv-caixa-admin: export-audit: Falta a opção --to."_s;
    QTest::newRow("sem --out") << period << QString() << 2
                               << u"orv-caixa-admin: export-audit: Falta a opção --out."_s;
    // Status-2 usage refusals carry the program name before "export-audit:". Status-1 refusals
    // start at "export-audit:".
    QTest::newRow("frase-senha na linha de comando")
        << period + QStringList{u"--out"_s, u"{zip}"_s, u"--treasury-key"_s, u"{chave}"_s, passphrase}
        << QString() << 2
        << u"orv-caixa-admin: export-audit: A senha é lida da entrada padrão, nunca da linha de comando."_s;
    QTest::newRow("sem frase-senha") << period + QStringList{u"--out"_s, u"{zip}"_s, u"--treasury-key"_s,
                                                             u"{chave}"_s}
                                     << QString() << 1
                                     << u"export-audit: Nenhuma frase-senha na entrada padrão."_s;
    // Only the start of the message is checked, so the wording that follows "A chave do tesouro"
    // may change.
    QTest::newRow("frase-senha errada")
        << period + QStringList{u"--out"_s, u"{zip}"_s, u"--treasury-key"_s, u"{chave}"_s}
        << u"outra frase qualquer\n"_s << 1 << u"export-audit: A chave do tesouro"_s;
    QTest::newRow("o pacote já existe") << period + QStringList{u"--out"_s, u"{existente}"_s} << QString()
                                        << 1 << u"export-audit: {existente} já existe; nada foi gravado."_s;
}

void TestExportAuditCli::refusals()
{
    QFETCH(QStringList, options);
    QFETCH(QString, input);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir folder;
    // An empty existente.zip is made in every row. It is the target of the last row, and for all
    // rows it is the only entry allowed at the end.
    const QString existing = folder.filePath(u"existente.zip"_s);
    QFile(existing).open(QIODevice::WriteOnly);
    // The same placeholders are filled in the options and in the expected message, so paths inside
    // the message match the ones the command saw.
    const auto filled = [&](QString text) {
        return text.replace(u"{zip}"_s, folder.filePath(u"p.zip"_s))
            .replace(u"{chave}"_s, treasuryKey())
            .replace(u"{existente}"_s, existing);
    };
    for (QString& option : options)
        option = filled(option);
    const AdminRun refused = run(QStringList{u"export-audit"_s} + options, input);
    QCOMPARE(refused.status, status);
    QVERIFY2(refused.err.startsWith(filled(said)), qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());
    // The listing proves no p.zip, and no leftover of a half-written package, was made by a
    // refused run.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"existente.zip"_s});
}

QTEST_GUILESS_MAIN(TestExportAuditCli)
#include "tst_exportaudit_cli.moc"
