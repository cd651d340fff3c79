// init-db on a disk that fills while the database is built: what it created goes again, so the next run
// starts afresh instead of finding a half database that "already exists". Its own executable: the child
// process that meets the full disk must be forked before the engine runs in this process.

#include "AdminRun.h"
#include "FileSizeLimit.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;

class TestInitDbFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void halfBuiltDatabaseIsRemoved_data()
    {
        // The engine's lock table alone takes 1 MB; the demonstration database 2.6 MB.
        QTest::addColumn<int>("limit");
        QTest::newRow("disk full while the file is created") << 1100 * 1024;
        QTest::newRow("disk full while the scripts run") << 2000 * 1024;
    }

    void halfBuiltDatabaseIsRemoved()
    {
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("caixa.ini"));
        const QString path = dir.filePath(QStringLiteral("ORV.FDB"));
        const int status = testing::runWithFileSizeLimit(
            limit, [&] { return test::admin({"--config", config, "--database", path, "init-db", "--demo"}).status; });
        QCOMPARE(status, 1);
        QVERIFY2(!QFileInfo::exists(path), qPrintable(QString::number(QFileInfo(path).size())));
    }

    // After the failures the engine in this process builds the database as usual.
    void nextRunCreatesTheDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ORV.FDB"));
        const test::AdminRun run =
            test::admin({"--config", dir.filePath(QStringLiteral("caixa.ini")), "--database", path, "init-db"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestInitDbFullDisk)
#include "tst_initdb_fulldisk.moc"
