// The Firebird root the program writes (firebird.conf and the links to the engine's files): a failure to
// prepare it is reported, never left for the engine to fall back on a mode that locks other processes out.

#include "data/Database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;

class TstFirebirdRoot : public QObject
{
    Q_OBJECT

private slots:
    void rootThatCannotBeWrittenIsReported()
    {
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        // A file where the program's cache folder should be: nothing under it can be created.
        QFile blocker(cache.filePath(QStringLiteral("orv-caixa")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qunsetenv("FIREBIRD");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));

        QVERIFY_THROWS_EXCEPTION(DatabaseError, prepareFirebirdEnvironment());
        QVERIFY(!qEnvironmentVariableIsSet("FIREBIRD"));

        // Once the way is clear the root is written and named for the engine.
        QVERIFY(QFile::remove(blocker.fileName()));
        prepareFirebirdEnvironment();
        const QString root = cache.filePath(QStringLiteral("orv-caixa/firebird"));
        QCOMPARE(qEnvironmentVariable("FIREBIRD"), root);
        QFile conf(root + QStringLiteral("/firebird.conf"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QCOMPARE(conf.readAll(), QByteArray("ServerMode = SuperClassic\n"));
    }
};

QTEST_GUILESS_MAIN(TstFirebirdRoot)
#include "tst_firebirdroot.moc"
