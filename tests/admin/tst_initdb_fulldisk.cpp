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
    void halfBuiltDatabaseIsRemoved()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("caixa.ini"));
        const QString path = dir.filePath(QStringLiteral("ORV.FDB"));
        // Room for the engine's own files but not for the whole demonstration database.
        const int status = testing::runWithFileSizeLimit(
            2 * 1024 * 1024,
            [&] { return test::admin({"--config", config, "--database", path, "init-db", "--demo"}).status; });
        QCOMPARE(status, 1);
        QVERIFY2(!QFileInfo::exists(path), qPrintable(QString::number(QFileInfo(path).size())));

        const test::AdminRun again = test::admin({"--config", config, "--database", path, "init-db", "--demo"});
        QVERIFY2(again.status == 0, qPrintable(again.err));
    }
};

QTEST_GUILESS_MAIN(TestInitDbFullDisk)
#include "tst_initdb_fulldisk.moc"
