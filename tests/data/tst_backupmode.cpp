// The backup copy holds every receipt: it is never readable by more people than the database file is, nor
// by anyone beyond the owner's group, whatever the umask.

#include "TestDatabase.h"
#include "data/Services.h"

#include <QTest>

#include <sys/stat.h>

using namespace orv;
using orv::test::TestDatabase;

class TestBackupMode : public QObject
{
    Q_OBJECT

private slots:
    void copyIsNoMoreReadableThanTheDatabase_data();
    void copyIsNoMoreReadableThanTheDatabase();
};

void TestBackupMode::copyIsNoMoreReadableThanTheDatabase_data()
{
    QTest::addColumn<uint>("databaseMode");
    QTest::addColumn<uint>("copyMode");
    QTest::newRow("group shares the database") << 0660u << 0640u;
    QTest::newRow("owner only") << 0600u << 0600u;
    QTest::newRow("everyone reads the database") << 0644u << 0640u;
}

void TestBackupMode::copyIsNoMoreReadableThanTheDatabase()
{
    QFETCH(uint, databaseMode);
    QFETCH(uint, copyMode);
    TestDatabase data(TestDatabase::Content::Schema);
    QCOMPARE(::chmod(QFile::encodeName(data.path()).constData(), databaseMode), 0);
    const QString copy = QDir(data.folder()).filePath(QStringLiteral("copia.fbk"));
    const mode_t previous = ::umask(0);
    runBackupService(data.settings(), copy, {});
    ::umask(previous);
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(copy).constData(), &info), 0);
    QCOMPARE(uint(info.st_mode & 07777), copyMode);
    QVERIFY(info.st_size > 0);
}

QTEST_GUILESS_MAIN(TestBackupMode)

#include "tst_backupmode.moc"
