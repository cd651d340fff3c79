// Ferramentas > Exportar para Auditoria: the period, the folder and the treasury's key typed, the package
// written under its name with the progress bar at its end and one box saying where and who signed; what is
// refused is said in a box with the cursor on the field to fix, and leaves no file.

#include "Controls.h"
#include "JournalChains.h"
#include "TestDatabase.h"
#include "data/JournalTrust.h"
#include "tools/UExportarAuditoria.h"
#include "tools/audit/AuditPackage.h"
#include "ui/Edits.h"
#include "ui/Messages.h"

#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// The passphrase the treasury key is created with in initTestCase; the export test types it back
// as UTF-8 and the refusal rows type either it, nothing or another phrase.
const QByteArray passphrase = "frase-senha da janela";

// What exportWith types into the window, filled by brace initialisers in field order: period start
// and end, output folder, path of the treasury key file and the passphrase.
struct Typed
{
    QDate from;
    QDate to;
    QString folder;
    QString key;
    QString passphrase;
};

} // namespace

class TestExportarAuditoria : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportsThePeriodSignedByTheTreasury();
    void refusals_data();
    void refusals();

private:
    // The window with the fields typed and "Exportar" clicked: the boxes it showed and where it left things.
    struct Outcome
    {
        // Every box the window showed during the click, in order; each test expects exactly one.
        QList<ScriptedMessages::Box> boxes;
        // objectName of the window's focus widget after the click, or empty when nothing inside
        // the window has focus; refusals compare it with the field to fix.
        QString focus;
        // Value and maximum of the progress bar; the successful export expects them equal, the bar
        // run to its end.
        int progress = 0;
        int progressEnd = 0;
        // Text left in the passphrase field; the successful export expects it emptied.
        QString passphraseLeft;
    };
    Outcome exportWith(const Typed& typed);

    // One database shared by every test function, created once in initTestCase.
    std::unique_ptr<TestDatabase> m_fixture;
    // Holds the treasury key for the whole run, apart from each test's own output folder, so that
    // folder's listing can only show what the window wrote.
    QTemporaryDir m_files;
};

void TestExportarAuditoria::initTestCase()
{
    // Demo content, then one note event appended to the database's journal before any export runs.
    m_fixture = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
    appendNoteEvent(m_fixture->db(), u"um dia de movimento"_s);
    // The key file is created once under m_files with the shared passphrase; every row opens this
    // same file.
    journal::TreasuryKey::create(m_files.filePath(u"tesouro.chave"_s), passphrase, {1, 8192});
}

TestExportarAuditoria::Outcome TestExportarAuditoria::exportWith(const Typed& typed)
{
    // Declared before the window, so it exists for the window's whole lifetime and is destroyed
    // after it.
    ScriptedMessages messages;
    TfrmExportarAuditoria window(m_fixture->db(), QString());
    window.show();
    child<DateEdit>(&window, "DateEdtDataIni")->setDate(typed.from);
    child<DateEdit>(&window, "DateEdtDataFim")->setDate(typed.to);
    child<QLineEdit>(&window, "EdtPasta")->setText(typed.folder);
    child<QLineEdit>(&window, "EdtChaveTesouro")->setText(typed.key);
    child<QLineEdit>(&window, "EdtFraseSenha")->setText(typed.passphrase);
    // The outcome is read straight after the click returns, so the test relies on the export, or
    // its refusal, finishing inside the click.
    QTest::mouseClick(child<QPushButton>(&window, "BtnExportar"), Qt::LeftButton);
    const auto* bar = child<QProgressBar>(&window, "PbExportacao");
    // Braced in Outcome's field order: boxes, focus, bar value, bar maximum, passphrase left.
    return {messages.boxes(), window.focusWidget() ? window.focusWidget()->objectName() : QString(),
            bar->value(), bar->maximum(), child<QLineEdit>(&window, "EdtFraseSenha")->text()};
}

void TestExportarAuditoria::exportsThePeriodSignedByTheTreasury()
{
    // A fresh, empty folder per test, so the listing below holds only the window's output.
    QTemporaryDir folder;
    const QDate today = QDate::currentDate();
    // A 30-day period ending today, well inside the 366-day limit the refusals test.
    const Outcome outcome = exportWith({today.addDays(-30), today, folder.path(),
                                        m_files.filePath(u"tesouro.chave"_s), QString::fromUtf8(passphrase)});
    const QList<ScriptedMessages::Box>& boxes = outcome.boxes;
    const QString zip =
        QDir(folder.path()).filePath(TfrmExportarAuditoria::packageName(today.addDays(-30), today));
    // Hidden entries are listed too, so any extra file left beside the package, hidden or not,
    // fails the comparison.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(zip).fileName()});
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().icon, MsgIcon::Information);
    const QString publicKey =
        journal::TreasuryKey::open(m_files.filePath(u"tesouro.chave"_s), passphrase)->fingerprint();
    // Only the start is compared, so the box may say more after the signing line; lines are
    // separated by "\r" and the fingerprint comes from reopening the key with the right
    // passphrase.
    QVERIFY2(boxes.first().text.startsWith(
                 u"Pacote de auditoria gravado em:\r%1\r\rO manifesto foi assinado pela "
                 u"chave do tesouro (impressão %2)."_s.arg(QDir::toNativeSeparators(zip), publicKey)),
             qPrintable(boxes.first().text));
    QCOMPARE(outcome.progress, outcome.progressEnd);
    QVERIFY(outcome.passphraseLeft.isEmpty());
    // The package read back by entry name: the signature entry names the treasury as signer and
    // the package entry records the period start in ISO form.
    const QMap<QString, QByteArray> entries = audit::readZip(zip);
    QVERIFY(entries.value(audit::file::manifestSignature).startsWith("assinante=tesouro\n"));
    QVERIFY(entries.value(audit::file::package)
                .contains("periodo_inicio=" + today.addDays(-30).toString(Qt::ISODate).toLatin1()));
}

void TestExportarAuditoria::refusals_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("folderGiven");
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("focus");

    // A fixed day keeps the message stable: 2026-12-01 minus 366 days is 2025-11-30, and counting
    // both ends gives 367 days, one over the limit, with the cursor sent to the end date.
    const QDate day(2026, 12, 1);
    const QString right = QString::fromUtf8(passphrase);
    QTest::newRow("367 dias")
        << day.addDays(-366) << day << true << right
        << u"O período vai de 30/11/2025 a 01/12/2026: 367 dias. Um pacote cobre no máximo "
           u"366 dias."_s
        << u"DateEdtDataFim"_s;
    // A null QDate leaves the start date blank; the end date alone is not enough.
    QTest::newRow("sem data inicial")
        << QDate() << day << true << right << u"Informe as duas datas do período."_s << u"DateEdtDataIni"_s;
    QTest::newRow("sem pasta") << day << day << false << right << u"Informe a pasta onde gravar o pacote."_s
                               << u"EdtPasta"_s;
    QTest::newRow("sem frase-senha") << day << day << true << QString()
                                     << u"Informe a frase-senha da chave do tesouro."_s << u"EdtFraseSenha"_s;
    // A wrong passphrase is only found when the key is opened, so just the message's start is
    // fixed; the rest depends on the key's own error.
    QTest::newRow("frase-senha errada")
        << day << day << true << u"outra frase-senha"_s
        << u"Não foi possível exportar o pacote.\r\rA chave do tesouro"_s << u"EdtFraseSenha"_s;
}

void TestExportarAuditoria::refusals()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, folderGiven);
    QFETCH(QString, passphrase);
    QFETCH(QString, said);
    QFETCH(QString, focus);
    QTemporaryDir folder;
    // With folderGiven false an empty folder is typed, yet the temporary folder still exists so
    // the final emptiness check can run on every row.
    const Outcome outcome = exportWith({from, to, folderGiven ? folder.path() : QString(),
                                        m_files.filePath(u"tesouro.chave"_s), passphrase});
    QCOMPARE(outcome.boxes.size(), 1);
    QCOMPARE(outcome.boxes.first().icon, MsgIcon::Error);
    QVERIFY2(outcome.boxes.first().text.startsWith(said), qPrintable(outcome.boxes.first().text));
    QCOMPARE(outcome.focus, focus);
    // Refused exports write nothing, even the wrong-passphrase row whose refusal comes after the
    // folder was accepted.
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

QTEST_MAIN(TestExportarAuditoria)
#include "tst_exportarauditoria.moc"
