/*
 * Runs the febraban subcommand against a demonstration database holding two ledger rows for desk
 * 1, operator 1 on one day: movement N for 10 reais and movement R for 5. init gives each test
 * function a fresh database and folder, and cleanup drops both. The checks cover the JSON summary
 * and the file's size, header and date field, the need for --yes before an existing file is
 * replaced, status 1 with no file when nothing is selected or the database fails, and status 2
 * with the usage text for malformed option sets.
 */
#include "AdminRun.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using orv::test::readAll;
using orv::test::TestDatabase;

namespace {

using test::admin;
using Run = test::AdminRun;

} // namespace

class TestFebrabanCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesTheDayFileAndReplacesItOnlyWithYes();
    void nothingSelectedFailsWithoutAFile();
    void failureIsOneLineAndLeavesNoFile();
    void wrongUsage_data();
    void wrongUsage();

private:
    // Prepends the station's config, the database path and the subcommand name, so each test
    // passes only the febraban options.
    Run febraban(const QStringList& options)
    {
        return admin(
            QStringList{"--config", m_dir->filePath("caixa.ini"), "--database", m_db->path(), "febraban"} +
            options);
    }
    QString out() const { return m_dir->filePath(QStringLiteral("11122026.txt")); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFebrabanCli::init()
{
    m_db = std::make_unique<TestDatabase>(TestDatabase::Content::Demo);
    m_dir = std::make_unique<QTemporaryDir>();
    // Both rows share the same barcode and differ only in sequence, movement and value. Only the
    // movement decides which rows are selected.
    const QString insert = QStringLiteral(
        "INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, "
        "cla_operacao, cla_movimento, cla_barra, cla_valor, cla_vr_total) VALUES (1, 1, :p_data, :p_seq, 2, "
        "'CB', :p_mov, '81690000000100099992026121100000000000000001', :p_valor, :p_valor)");
    const QDate date(2026, 12, 11);
    m_db->db().exec(insert,
                    {{"p_data", date}, {"p_seq", 1}, {"p_mov", "N"}, {"p_valor", Money::fromReais(10)}});
    m_db->db().exec(insert,
                    {{"p_data", date}, {"p_seq", 2}, {"p_mov", "R"}, {"p_valor", Money::fromReais(5)}});
}

void TestFebrabanCli::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestFebrabanCli::writesTheDayFileAndReplacesItOnlyWithYes()
{
    const QStringList request{"--date", "11/12/2026", "--desk",     "1",     "--operator",
                              "1",      "--today",    "12/12/2026", "--out", out()};
    const Run run = febraban(request);
    QCOMPARE(run.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // By default only the N row is selected: one row selected and written, with a total of 10.00.
    QCOMPARE(json,
             (QJsonObject{
                 {"selected", 1}, {"written", 1}, {"notWritten", 0}, {"total", "10.00"}, {"path", out()}}));
    const QByteArray file = readAll(out());
    // One selected row gives three 150-byte records joined by two 2-byte separators: 454 bytes.
    QCOMPARE(file.size(), 3 * 150 + 2 * 2);
    QVERIFY(file.startsWith("A0001001"));
    // Bytes 65 to 72 hold the --today date, written year first, so the file carries that date and
    // not the batch date.
    QVERIFY(file.mid(65, 8) == "20261212");

    // Adding the R row would change the file, so without --yes the run stops with status 1. The
    // byte comparison below proves the file was left untouched.
    const Run refused = febraban(request + QStringList{"--include-r"});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("--yes")), qPrintable(refused.err));
    QCOMPARE(readAll(out()), file);

    const Run replaced = febraban(request + QStringList{"--include-r", "--yes"});
    QCOMPARE(replaced.status, 0);
    // With --include-r both rows are selected: 10 + 5 = 15.00, in four records and three
    // separators, 606 bytes.
    QCOMPARE(QJsonDocument::fromJson(replaced.out.toUtf8()).object().value("total").toString(), "15.00");
    QCOMPARE(readAll(out()).size(), 4 * 150 + 3 * 2);
}

void TestFebrabanCli::nothingSelectedFailsWithoutAFile()
{
    // The requested day has no rows, so the run fails and writes no file.
    const Run run = febraban({"--date", "10/12/2026", "--unified", "--out", out()});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.trimmed(), QStringLiteral("Nenhum registro encontrado. Arquivo não gerado."));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(out()));
}

void TestFebrabanCli::failureIsOneLineAndLeavesNoFile()
{
    // The client variant's message says nothing of the cause; the server's several-line text follows it.
    m_db->db().exec(QStringLiteral("UPDATE controle SET ct_cod_febraban = '3248' WHERE ct_codigo = 1"));
    // Dropping a column the query reads makes the server raise an error that names that column.
    m_db->db().exec(QStringLiteral("ALTER TABLE caixa_lancamentos DROP cla_nossonro"));
    const Run run = febraban({"--date", "11/12/2026", "--unified", "--out", out()});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("febraban: Erro na geração do arquivo. ")),
             qPrintable(run.err));
    // After trimming, the whole error must be one line, even though the server's text spans
    // several.
    QVERIFY2(run.err.trimmed().count(u'\n') == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("CLA_NOSSONRO")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(out()));
}

void TestFebrabanCli::wrongUsage_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("no date") << QStringList{"--unified", "--out", "x.txt"};
    QTest::newRow("date that is not one")
        << QStringList{"--date", "31/02/2026", "--unified", "--out", "x.txt"};
    QTest::newRow("desk without operator")
        << QStringList{"--date", "11/12/2026", "--desk", "1", "--out", "x.txt"};
    QTest::newRow("desk and unified") << QStringList{"--date", "11/12/2026", "--desk", "1",    "--operator",
                                                     "1",      "--unified",  "--out",  "x.txt"};
    QTest::newRow("no output file") << QStringList{"--date", "11/12/2026", "--unified"};
    // Every row here must fail with status 2, a usage text and nothing on standard output.
    QTest::newRow("company only outside the client variant")
        << QStringList{"--date", "11/12/2026", "--unified", "--company-only", "--out", "x.txt"};
}

void TestFebrabanCli::wrongUsage()
{
    QFETCH(QStringList, options);
    const Run run = febraban(options);
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains(QStringLiteral("Uso:")));
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestFebrabanCli)
#include "tst_febraban_cli.moc"
