/*
 * Runs the administration "report" command for several reports against a demonstration database
 * and checks what it gives back. Each run puts a configuration file in a temporary folder and the
 * test database's path before the report's own arguments. A successful run exits with 0, prints a
 * JSON object with pages, path and title, and writes a PDF whose title and first page are checked.
 * Exit status 1 is expected when there is nothing to report or the output file already exists, and
 * 2 for wrong usage. Fixture commits its one batch and receipt before any command runs so the
 * command can see them.
 */
#include "TestDatabase.h"
#include "admin/AdminRun.h"
#include "reports/ReportTesting.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;
using namespace Qt::StringLiterals;

namespace {

// Members are initialised in the order declared, so the temporary folder exists before the output
// path is taken from it.
struct Fixture
{
    TestDatabase t{TestDatabase::Content::Demo};
    QTemporaryDir dir;
    QString out = dir.filePath(u"relatorio.pdf"_s);

    Fixture()
    {
        addBatch(t.db());
        addReceipt(t.db(), {.sequence = 1, .revenue = 2, .total = u"100.50"_s});
        // The command reads the database through its own connection, so the batch and receipt must
        // be committed first.
        t.db().commit();
    }
    // Puts the configuration file, the database path and the "report" command before the given
    // arguments.
    AdminRun run(const QStringList& args)
    {
        return admin(QStringList{u"--config"_s, dir.filePath(u"caixa.ini"_s), u"--database"_s, t.path(), u"report"_s} +
                     args);
    }
};

// The desk, operator and date under which the tests expect to find the fixture's 100.50 receipt.
const QStringList batchOptions{u"--desk"_s, u"1"_s, u"--operator"_s, u"2"_s, u"--date"_s, u"02/05/2024"_s};

} // namespace

class TstReportCli : public QObject
{
    Q_OBJECT

private slots:
    void writesTheReport_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("title");
        QTest::newRow("entries of a batch") << QStringList{u"lancamentos"_s} + batchOptions
                                            << u"RELATÓRIO DE LANÇAMENTOS DO CAIXA"_s;
        QTest::newRow("cash summary") << QStringList{u"resumo"_s} + batchOptions << u"RELATÓRIO DE RESUMO DO CAIXA"_s;
        // A minimum of 100,00 keeps the fixture's receipt of 100.50; the amount is written with a
        // decimal comma.
        QTest::newRow("by value") << QStringList{u"valor"_s, u"--min"_s, u"100,00"_s}
                                  << u"RELATÓRIO DE LANÇAMENTOS DO CAIXA POR VALOR"_s;
    }
    void writesTheReport()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, title);
        Fixture f;
        const AdminRun run = f.run(args + QStringList{u"--out"_s, f.out});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // The receipt fits on one page, and the path the command reports is the one it was given.
        QCOMPARE(json.value(u"pages"_s).toInt(), 1);
        QCOMPARE(json.value(u"path"_s).toString(), f.out);
        QCOMPARE(json.value(u"title"_s).toString(), title);
        const QByteArray pdf = fileBytes(f.out);
        QCOMPARE(pdfTitle(pdf), title);
        // The receipt's total of 100.50 is printed with a decimal comma.
        QVERIFY(pdfPages(pdf).value(0).contains(u"100,50"_s));
        // The receipts are not for every user of the machine.
        QCOMPARE(QFile::permissions(f.out), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadUser | QFile::WriteUser);
    }

    // An existing output file is left as it was unless --yes is given.
    void existingFileReplacedOnlyWithYes()
    {
        Fixture f;
        {
            QFile file(f.out);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier");
        }
        // The same arguments are run twice: without --yes, then with it.
        const QStringList args = QStringList{u"lancamentos"_s} + batchOptions + QStringList{u"--out"_s, f.out};
        const AdminRun refused = f.run(args);
        // The refusal exits with 1 and the file still holds its earlier bytes.
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains(u"já existe; --yes o substitui."_s));
        QCOMPARE(fileBytes(f.out), QByteArray("earlier"));
        const AdminRun replaced = f.run(args + QStringList{u"--yes"_s});
        QCOMPARE(replaced.status, 0);
        // With --yes the file is replaced by a PDF, which begins with "%PDF".
        QVERIFY(fileBytes(f.out).startsWith("%PDF"));
    }

    void nothingToReport_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // There is no batch for desk 3, so the batch lookup fails before any report is made.
        QTest::newRow("no batch") << QStringList{u"lancamentos"_s, u"--desk"_s, u"3"_s, u"--operator"_s, u"2"_s,
                                                 u"--date"_s, u"02/05/2024"_s}
                                  << u"report: Nenhum lote encontrado.\n"_s;
        // The fixture's receipt is not one with a bar code, so this report has nothing to list.
        QTest::newRow("no bar-code receipt") << QStringList{u"codigo-barras"_s} + batchOptions
                                             << u"report: Nenhum registro de código de barras encontrado.\n"_s;
        QTest::newRow("no water-authority receipt")
            << QStringList{u"hulb"_s, u"--from"_s, u"01/05/2024"_s, u"--to"_s, u"31/05/2024"_s}
            << u"report: Nenhum registro encontrado.\n"_s;
    }
    void nothingToReport()
    {
        QFETCH(QStringList, args);
        Fixture f;
        const AdminRun run = f.run(args + QStringList{u"--out"_s, f.out});
        QCOMPARE(run.status, 1);
        // The message goes to standard error, prefixed with "report: " and ended by a newline.
        QTEST(run.err, "message");
        QVERIFY(run.out.isEmpty());
        // Nothing is printed on standard output and no file is left behind when there is nothing
        // to report.
        QVERIFY(!QFile::exists(f.out));
    }

    // The demonstration of organization 0392 has paid slips of its slip register to list, each with its tax,
    // year, instalment and taxpayer, and a receipt keyed by its revenue without them.
    void demo0392ListsTaxpayers_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("listed");
        // The expected rows are joined with spaces and must appear in that order on the folded
        // first page, so the order of the rows in each list matters.
        const QString keyed = u"09/03/2026 TAXA DE EXPEDIENTE 35,50 35,50"_s;
        const QString iptu1 = u"09/03/2026 1 2026 01 4521 IPTU 120,00 120,00"_s;
        const QString iss = u"09/03/2026 2 2026 03 7788 ISSQN 345,60 345,60"_s;
        const QString debt = u"10/03/2026 1 2025 05 10342 DÍVIDA ATIVA 98,40 98,40"_s;
        const QString iptu2 = u"10/03/2026 1 2026 02 4521 IPTU 120,00 120,00"_s;
        const QString licence = u"10/03/2026 4 2026 01 7788 TAXA DE LICENÇA 512,00 512,00"_s;
        QTest::newRow("every receipt") << QStringList{u"contribuinte"_s}
                                       << QStringList{keyed, iptu1, iss, debt, iptu2, licence}.join(u' ');
        // Only taxpayer 7788 is kept: the ISSQN slip and the licence fee.
        QTest::newRow("one taxpayer")
            << QStringList{u"contribuinte"_s, u"--taxpayer"_s, u"7788"_s} << iss + u' ' + licence;
        // Tax 1 and year 2026 keep the two IPTU instalments; the debt slip also has tax 1 but year
        // 2025, so it drops out.
        QTest::newRow("tax and year")
            << QStringList{u"contribuinte"_s, u"--tax"_s, u"1"_s, u"--year"_s, u"2026"_s}
            << iptu1 + u' ' + iptu2;
        QTest::newRow("a year of debt") << QStringList{u"contribuinte"_s, u"--year"_s, u"2025"_s} << debt;
        // The "valor" report with only a maximum is checked by the filter line it prints, not by
        // its rows.
        QTest::newRow("values up to")
            << QStringList{u"valor"_s, u"--max"_s, u"500,00"_s} << u"Valores até R$ 500,00 "_s;
    }
    void demo0392ListsTaxpayers()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, listed);
        QTemporaryDir dir;
        const QStringList where{u"--config"_s, dir.filePath(u"caixa.ini"_s), u"--database"_s,
                                dir.filePath(u"DEMO.FDB"_s)};
        // These rows come from the demonstration data that init-db creates for organization 0392,
        // not from Fixture, so a new database is made in the temporary folder.
        const AdminRun created = admin(where + QStringList{u"init-db"_s, u"--demo"_s, u"--org"_s, u"0392"_s});
        QVERIFY2(created.status == 0, qPrintable(created.err));
        const QString out = dir.filePath(u"relatorio.pdf"_s);
        const AdminRun run = admin(where + QStringList{u"report"_s} + args + QStringList{u"--out"_s, out});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Only the first page is read; every expected row must be on it.
        const QString page = folded(pdfPages(fileBytes(out)).value(0));
        QVERIFY2(page.contains(listed), qPrintable(page));
    }

    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown report") << QStringList{u"balancete"_s, u"--out"_s, u"x.pdf"_s};
        QTest::newRow("option of another report") << QStringList{u"hulb"_s, u"--from"_s, u"01/05/2024"_s, u"--to"_s,
                                                                 u"31/05/2024"_s, u"--desk"_s, u"1"_s, u"--out"_s,
                                                                 u"x.pdf"_s};
        QTest::newRow("batch key incomplete") << QStringList{u"resumo"_s, u"--desk"_s, u"1"_s, u"--out"_s, u"x.pdf"_s};
        // Every other option is right, but there is no --out.
        QTest::newRow("no output") << QStringList{u"lancamentos"_s} + batchOptions;
        // 32/05/2024 is not a valid day, so the date is refused while the arguments are read.
        QTest::newRow("not a date") << QStringList{u"hulb"_s, u"--from"_s, u"32/05/2024"_s, u"--to"_s,
                                                   u"31/05/2024"_s, u"--out"_s, u"x.pdf"_s};
    }
    void wrongUsage()
    {
        QFETCH(QStringList, args);
        Fixture f;
        // Fixture supplies a real database and configuration, so exit status 2 can only come from
        // the arguments.
        QCOMPARE(f.run(args).status, 2);
    }
};

QTEST_MAIN(TstReportCli)
#include "tst_report_cli.moc"
